#pragma once

#include <QObject>
#include <QString>

class QTimer;
class SpeechEngine;
class SpeechRecognizer;
struct Question;

/// Reading aloud and listening for one recitation, without widgets: it owns the read-aloud engine
/// (made when first needed), follows a recognition from the talk bar's press to the answer it
/// yields, and tells the screen what to show through changed().
class VoiceController : public QObject
{
    Q_OBJECT
public:
    static inline const QString TtsRateKey = QStringLiteral("tts_rate");

    /// `sttLang` is "zh" or "en", the recognition language to start with.
    explicit VoiceController(const QString &sttLang, QObject *parent = nullptr);
    ~VoiceController() override;

    /// Makes the read-aloud engine unless it exists; false when the platform has none.
    bool ensureEngine();
    bool hasEngine() const { return m_tts; }
    /// Sets up recognition; false when there is none on this computer.
    bool initRecognition();

    bool speaking() const { return m_speaking; }
    bool listening() const { return m_listening; }
    bool sttAvailable() const { return m_sttAvailable; }
    QString sttLang() const { return m_sttLang; }
    /// Switches between "zh" and "en"; returns the new one.
    QString toggleLang();
    double ttsRate() const { return m_ttsRate; }
    void setTtsRate(double rate);
    /// The words heard so far in the running recognition.
    QString partialWords() const { return m_partialWords; }
    /// The question a recognition was started for; -1 before the first.
    int listenPosition() const { return m_listenPosition; }

    /// What is read for a question: its number and text, a blank read as "什么" in Chinese.
    static QString questionUtterance(const Question &question, int position);
    /// "en-US" for a text mostly of Latin letters, else "zh-CN".
    static QString detectLocale(const QString &text);
    /// The word for a read-aloud speed: "很慢" up to 0.25 … "很快" over 0.75.
    static QString speedLabel(double rate);
    /// How long an utterance may take before the controller stops waiting for its end: engines
    /// without an audio device never report one.
    static int speakingTimeoutMs(qsizetype textLength, double rate);

    /// Reads `text` in the language it is mostly written in. Nothing without an engine.
    void speak(const QString &text) { speak(text, detectLocale(text)); }
    /// Reads `text` with the voice of `language` ("zh-CN" or "en-US").
    void speak(const QString &text, const QString &language);
    /// Reads the question, in the language of its text.
    void speakQuestion(const Question &question, int position);
    void stopSpeaking();

    /// The talk bar was pressed while question `position` is shown: listening starts (or, when it
    /// was running, stops).
    void pressTalk(int position);
    /// The talk bar was let go; false when it was not held.
    bool releaseTalk();
    bool talkHeld() const { return m_talkHeld; }
    /// Ends the running recognition without an answer (a page change, the screen closing).
    void abandonRecognition();

Q_SIGNALS:
    /// Something shown changed: speaking, listening, the words heard, availability.
    void changed();
    /// A recognition produced its answer, for the question it was started on.
    void answerHeard(int position, const QString &words);
    /// Listening was asked for where there is no recognition.
    void recognitionUnavailable();

private:
    void setSpeaking(bool speaking);
    void onResult(const QString &words, bool isFinal);
    void onStatus(const QString &status);
    void onError();
    void commit(const QString &words);

    SpeechEngine *m_tts = nullptr;
    bool m_speaking = false;
    QTimer *m_speakingTimeout;
    double m_ttsRate = 0.5;
    SpeechRecognizer *m_recognizer = nullptr;
    bool m_sttAvailable = false;
    QString m_zhLocaleId = QStringLiteral("zh-CN");
    QString m_enLocaleId = QStringLiteral("en-US");
    QString m_sttLang;
    bool m_listening = false;
    /// The current recognition has produced its answer, or must produce none.
    bool m_committed = false;
    QString m_partialWords;
    int m_listenPosition = -1;
    /// The talk bar is held (mouse or Space).
    bool m_talkHeld = false;
};
