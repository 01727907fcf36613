#pragma once

#include "platform/speech_engine.h"
#include "platform/speech_recognizer.h"

#include <QPointer>
#include <QStringList>

#include <stdexcept>

/// A read-aloud engine that speaks nothing: it records what it was asked and finishes or fails
/// when the test says so.
class FakeSpeechEngine : public SpeechEngine
{
    Q_OBJECT
public:
    using SpeechEngine::SpeechEngine;

    void setLanguage(const QString &languageTag) override { language = languageTag; }
    void setRate(double r) override { rates.append(r); }
    void speak(const QString &text) override
    {
        spoken.append(text);
        languages.append(language);
        speaking = true;
    }
    void stop() override
    {
        ++stops;
        speaking = false;
    }

    /// The utterance reaches its end.
    void finish()
    {
        speaking = false;
        Q_EMIT completed();
    }
    void fail(const QString &message = QStringLiteral("audio device lost"))
    {
        speaking = false;
        Q_EMIT errorOccurred(message);
    }

    QString language;
    QStringList languages;
    QStringList spoken;
    QList<double> rates;
    int stops = 0;
    bool speaking = false;

    /// Every fake made since install(), newest last.
    static QList<QPointer<FakeSpeechEngine>> &made();
    /// Makes the app create fakes; uninstall() puts no engine back.
    static void install();
    static void uninstall();
    static FakeSpeechEngine *last();
};

/// A recogniser driven by the test: it reports partial and final results, status changes and
/// errors in whatever order the test sends them.
class FakeSpeechRecognizer : public SpeechRecognizer
{
    Q_OBJECT
public:
    using SpeechRecognizer::SpeechRecognizer;

    bool initialize() override
    {
        ++initializations;
        return available;
    }
    QList<Locale> locales() override
    {
        if (failLocales)
            throw std::runtime_error("locales unavailable");
        return localeList;
    }
    void listen(const QString &localeId, const ListenOptions &options) override
    {
        listenedWith.append(localeId);
        lastOptions = options;
        active = true;
    }
    void stop() override
    {
        ++stops;
        active = false;
    }

    void partial(const QString &words) { Q_EMIT result(words, false); }
    void finalResult(const QString &words) { Q_EMIT result(words, true); }
    void status(const QString &s) { Q_EMIT statusChanged(s); }
    void error(const QString &message = QStringLiteral("error_no_match")) { Q_EMIT errorOccurred(message); }

    bool available = true;
    bool failLocales = false;
    QList<Locale> localeList;
    QStringList listenedWith;
    ListenOptions lastOptions;
    int initializations = 0;
    int stops = 0;
    bool active = false;
};
