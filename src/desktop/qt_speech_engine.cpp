/*
 * QtSpeechEngine faces the caller. On its first call it creates a QThread and a QtSpeechWorker
 * moved onto that thread, then posts every call to the worker as a queued lambda. The worker
 * therefore creates and uses the QTextToSpeech only on the speech thread. The worker creates the
 * engine lazily and remembers a failure to create it. It reports completion or error with the
 * utterance number it was given. The engine raises its own counter on each speak and stop, and it
 * forwards a report only when the number matches, so reports from stopped or replaced speech are
 * dropped.
 */
#include "qt_speech_engine.h"

#include "speech_voices.h"

#include <QLocale>
#include <QTextToSpeech>
#include <QThread>
#include <QVoice>

/// Owns the Qt engine on the speech thread.
class QtSpeechWorker : public QObject
{
    Q_OBJECT
public:
    void setLanguage(const QString &tag)
    {
        // If the engine cannot be created, the language is dropped silently; the next speak
        // reports the error.
        if (!ensureEngine())
            return;
        if (!m_voicesListed)
            listVoices();
        // m_voices and m_voiceNames are filled in the same loop, so the index from pick fits both
        // lists. If pick returns -1, only the locale built from the tag is set.
        const int i = SpeechVoices::pick(m_voiceNames, tag);
        if (i >= 0) {
            m_tts->setLocale(m_voices.at(i).first);
            m_tts->setVoice(m_voices.at(i).second);
        } else {
            m_tts->setLocale(QLocale(tag));
        }
    }

    void setRate(double engineRate)
    {
        // The rate is stored so that an engine created later starts at it.
        m_rate = engineRate;
        if (m_tts)
            m_tts->setRate(engineRate);
    }

    void speak(const QString &text, int utterance)
    {
        if (!ensureEngine()) {
            Q_EMIT failed(utterance, m_error);
            return;
        }
        m_utterance = utterance;
        // m_speaking is reset so that completion is reported only after this utterance has reached
        // Speaking, not on an earlier Ready.
        m_speaking = false;
        m_tts->say(text);
    }

    void stop()
    {
        // -1 stops any report, completed or failed, for the speech being cut off.
        m_utterance = -1;
        if (m_tts)
            m_tts->stop();
    }

Q_SIGNALS:
    void completed(int utterance);
    void failed(int utterance, const QString &message);

private:
    bool ensureEngine()
    {
        if (m_tts)
            return true;
        // A failure to create the engine is kept and never retried, so every later speak fails
        // with the same message.
        if (!m_error.isEmpty())
            return false;
        const QStringList engines = QTextToSpeech::availableEngines();
        if (engines.isEmpty()) {
            m_error = QStringLiteral("no text-to-speech engine installed");
            return false;
        }
        // speechd is used when it is listed; otherwise the first engine listed is used.
        const QString engine
            = engines.contains(QLatin1String("speechd")) ? QStringLiteral("speechd") : engines.first();
        m_tts = new QTextToSpeech(engine, this);
        // An engine already in Error right after construction is deleted, and its error string
        // becomes the lasting failure.
        if (m_tts->state() == QTextToSpeech::Error) {
            m_error = m_tts->errorString();
            delete m_tts;
            m_tts = nullptr;
            return false;
        }
        m_tts->setRate(m_rate);
        connect(m_tts, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
            // Ready counts as completion only after Speaking was seen.
            if (state == QTextToSpeech::Speaking) {
                m_speaking = true;
            } else if (state == QTextToSpeech::Ready && m_speaking) {
                m_speaking = false;
                if (m_utterance >= 0)
                    Q_EMIT completed(m_utterance);
            }
        });
        connect(m_tts, &QTextToSpeech::errorOccurred, this,
                [this](QTextToSpeech::ErrorReason, const QString &message) {
                    m_speaking = false;
                    if (m_utterance >= 0)
                        Q_EMIT failed(m_utterance, message);
                });
        return true;
    }

    void listVoices()
    {
        m_voicesListed = true;
        // Asking every locale for its voices is the only way to see them all.
        const QLocale before = m_tts->locale();
        for (const QLocale &locale : m_tts->availableLocales()) {
            m_tts->setLocale(locale);
            for (const QVoice &voice : m_tts->availableVoices()) {
                m_voices.append({ locale, voice });
                m_voiceNames.append({ voice.name(), locale.name() });
            }
        }
        m_tts->setLocale(before);
    }

    QTextToSpeech *m_tts = nullptr;
    QString m_error;
    double m_rate = 0;
    bool m_voicesListed = false;
    QList<std::pair<QLocale, QVoice>> m_voices;
    QList<SpeechVoices::Voice> m_voiceNames;
    int m_utterance = -1;
    bool m_speaking = false;
};

QtSpeechEngine::QtSpeechEngine(QObject *parent)
    : SpeechEngine(parent)
{ }

QtSpeechEngine::~QtSpeechEngine()
{
    if (!m_thread)
        return;
    if (m_worker)
        QMetaObject::invokeMethod(m_worker, &QtSpeechWorker::stop, Qt::QueuedConnection);
    // Not waited for: the engine may still be starting. The thread cleans up after itself.
    m_thread->quit();
}

void QtSpeechEngine::registerEngine()
{
    SpeechEngine::setFactory([](QObject *parent) { return new QtSpeechEngine(parent); });
}

QtSpeechWorker *QtSpeechEngine::worker()
{
    // Created on the first call, so an engine that is never used starts no thread.
    if (!m_thread) {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("speech"));
        auto *w = new QtSpeechWorker;
        w->moveToThread(m_thread);
        // Once quit() ends the thread, these two connections delete the worker and the thread; no
        // other object owns them.
        connect(m_thread, &QThread::finished, w, &QObject::deleteLater);
        connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
        connect(w, &QtSpeechWorker::completed, this, [this](int utterance) {
            // Reports arrive queued on this object's thread and are compared with the current
            // count there.
            if (utterance == m_utterance)
                Q_EMIT completed();
        });
        connect(w, &QtSpeechWorker::failed, this, [this](int utterance, const QString &message) {
            if (utterance == m_utterance)
                Q_EMIT errorOccurred(message);
        });
        m_worker = w;
        m_thread->start();
    }
    return m_worker;
}

void QtSpeechEngine::setLanguage(const QString &languageTag)
{
    // Both worker() calls return the same worker; whichever call runs first creates it.
    QMetaObject::invokeMethod(
        worker(), [w = worker(), languageTag] { w->setLanguage(languageTag); }, Qt::QueuedConnection);
}

void QtSpeechEngine::setRate(double rate)
{
    // The rate is converted to the engine's scale on the caller's side, before it crosses to the
    // speech thread.
    const double engineRate = SpeechEngine::engineRate(rate);
    QMetaObject::invokeMethod(
        worker(), [w = worker(), engineRate] { w->setRate(engineRate); }, Qt::QueuedConnection);
}

void QtSpeechEngine::speak(const QString &text)
{
    // For example, the counter is 0 and speak makes it 1; a stop then makes it 2, so a later
    // completed(1) no longer matches and is ignored.
    const int utterance = ++m_utterance;
    QMetaObject::invokeMethod(
        worker(), [w = worker(), text, utterance] { w->speak(text, utterance); }, Qt::QueuedConnection);
}

void QtSpeechEngine::stop()
{
    ++m_utterance;
    // m_worker is null when no call has started the thread yet, and then there is nothing to stop.
    if (m_worker)
        QMetaObject::invokeMethod(m_worker, &QtSpeechWorker::stop, Qt::QueuedConnection);
}

#include "qt_speech_engine.moc"
