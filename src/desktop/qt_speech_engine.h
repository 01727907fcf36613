#pragma once

#include "platform/speech_engine.h"

#include <QPointer>

class QThread;
class QtSpeechWorker;

/// Read-aloud through Qt TextToSpeech (speech-dispatcher on Linux). Starting the engine launches a
/// daemon and takes seconds, so the Qt engine lives on a thread of its own, created with the first
/// call; the calls and the engine's reports cross over as queued signals.
class QtSpeechEngine : public SpeechEngine
{
    Q_OBJECT
public:
    explicit QtSpeechEngine(QObject *parent = nullptr);
    ~QtSpeechEngine() override;

    void setLanguage(const QString &languageTag) override;
    void setRate(double rate) override;
    void speak(const QString &text) override;
    void stop() override;

    /// Installs the factory of this engine (main.cpp).
    static void registerEngine();

private:
    QtSpeechWorker *worker();

    QThread *m_thread = nullptr;
    QPointer<QtSpeechWorker> m_worker;
    /// Counts utterances, so that a report of one stopped or replaced is not taken for the current one.
    int m_utterance = 0;
};
