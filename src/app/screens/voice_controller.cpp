/*
 * Reads questions aloud and hears spoken answers for the quiz, reporting every state change
 * through changed. Text-to-speech is created lazily by ensureEngine. Each speak arms a single-shot
 * timer, sized by speakingTimeoutMs, that forces stopSpeaking if the engine never reports an end.
 * Recognition must be set up by initRecognition before pressTalk. pressTalk and releaseTalk start
 * and stop a listen tied to a question position. Results, status changes and errors from the
 * shared recogniser all pass through m_committed, so each listen emits at most one answerHeard.
 */
#include "voice_controller.h"

#include "models/question.h"
#include "platform/preferences.h"
#include "platform/speech_engine.h"
#include "platform/speech_recognizer.h"

#include <QRegularExpression>
#include <QTimer>

#include <optional>

VoiceController::VoiceController(const QString &sttLang, QObject *parent)
    : QObject(parent)
    , m_speakingTimeout(new QTimer(this))
    , m_sttLang(sttLang)
{
    m_speakingTimeout->setObjectName(QStringLiteral("speakingTimeout"));
    m_speakingTimeout->setSingleShot(true);
    connect(m_speakingTimeout, &QTimer::timeout, this, &VoiceController::stopSpeaking);
    const double rate = Preferences::getDouble(TtsRateKey, 0.5);
    // A damaged value (not a number, out of range) reads as the default speed.
    m_ttsRate = rate >= 0.1 && rate <= 1.0 ? rate : 0.5;
}

VoiceController::~VoiceController()
{
    // Stopping both here halts the engine and the recogniser and stops the timeout timer before
    // the object goes away.
    stopSpeaking();
    abandonRecognition();
}

bool VoiceController::ensureEngine()
{
    if (m_tts)
        return true;
    // Creating the engine is cheap; the platform's engine starts on its own thread with the first
    // utterance, so nothing waits for it here.
    m_tts = SpeechEngine::create(this);
    // No platform engine: m_tts stays null and speak does nothing.
    if (!m_tts)
        return false;
    m_tts->setRate(m_ttsRate);
    // Both the end of an utterance and an engine error clear the speaking flag, which also stops
    // the timeout timer.
    connect(m_tts, &SpeechEngine::completed, this, [this] { setSpeaking(false); });
    connect(m_tts, &SpeechEngine::errorOccurred, this, [this] { setSpeaking(false); });
    return true;
}

bool VoiceController::initRecognition()
{
    m_recognizer = SpeechRecognizer::instance();
    // Bound to this controller: nothing arrives once it is gone.
    connect(m_recognizer, &SpeechRecognizer::result, this, &VoiceController::onResult);
    connect(m_recognizer, &SpeechRecognizer::statusChanged, this, &VoiceController::onStatus);
    connect(m_recognizer, &SpeechRecognizer::errorOccurred, this, &VoiceController::onError);
    // When this fails, pressTalk emits recognitionUnavailable instead of listening.
    m_sttAvailable = m_recognizer->initialize();
    if (!m_sttAvailable)
        return false;
    QList<SpeechRecognizer::Locale> locales;
    try {
        locales = m_recognizer->locales();
    } catch (const std::exception &) {
        // Recognition still counts as available when listing locales fails.
        return true; // the default ids stay
    }
    std::optional<QString> zh, en;
    // A zh_cn or zh_sg locale replaces any earlier choice, and the last one found wins. Another zh
    // locale is taken only while none is chosen. For [zh-TW, zh-CN] the result is zh-CN; for
    // [zh-CN, zh-HK] it stays zh-CN. English follows the same rule with en_us.
    for (const SpeechRecognizer::Locale &locale : std::as_const(locales)) {
        // Only the comparison is normalised; the locale's own id is what gets stored and passed to
        // listen.
        const QString id = locale.localeId.toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
        if (id.startsWith(QLatin1String("zh_cn")) || id.startsWith(QLatin1String("zh_sg")))
            zh = locale.localeId;
        else if (id.startsWith(QLatin1String("zh")) && !zh)
            zh = locale.localeId;
        if (id.startsWith(QLatin1String("en_us")))
            en = locale.localeId;
        else if (id.startsWith(QLatin1String("en")) && !en)
            en = locale.localeId;
    }
    // Languages without a match keep the ids they already had.
    m_zhLocaleId = zh.value_or(m_zhLocaleId);
    m_enLocaleId = en.value_or(m_enLocaleId);
    return true;
}

QString VoiceController::toggleLang()
{
    // Any language other than "en" switches to English; "en" switches to Chinese.
    m_sttLang = m_sttLang != QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("zh");
    return m_sttLang;
}

void VoiceController::setTtsRate(double rate)
{
    m_ttsRate = rate;
    if (m_tts)
        m_tts->setRate(rate);
    Preferences::setValue(TtsRateKey, rate);
}

QString VoiceController::speedLabel(double rate)
{
    // Upper bounds are inclusive, so the default 0.5 reads as normal speed.
    if (rate <= 0.25)
        return QStringLiteral("很慢");
    if (rate <= 0.4)
        return QStringLiteral("慢");
    if (rate <= 0.55)
        return QStringLiteral("正常");
    if (rate <= 0.75)
        return QStringLiteral("快");
    return QStringLiteral("很快");
}

int VoiceController::speakingTimeoutMs(qsizetype textLength, double rate)
{
    // About twice a normal speaking pace, and twice that again at the slowest speed.
    const double slower = rate < 0.5 ? 1.0 + (0.5 - std::max(rate, 0.1)) / 0.4 : 1.0;
    // At rate 0.5, a 10-character text gets 5000+10*400=9000 ms. At 0.1, or below since the rate
    // is floored at 0.1, slower is 2 and the text gets 13000 ms. At 0.3, slower is 1.5 and the
    // text gets 11000 ms.
    return int(5000 + double(textLength) * 400 * slower);
}

QString VoiceController::detectLocale(const QString &text)
{
    qsizetype letters = 0;
    for (QChar c : text) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            ++letters;
    }
    // Only ASCII letters count, but every character, including spaces and digits, counts toward
    // the size. "Hello 世界" has 5 letters in 8 characters: 10>8, so it is English. "ab 12" has 2
    // letters in 5 characters, so it is Chinese. Empty text is Chinese.
    return letters * 2 > text.size() ? QStringLiteral("en-US") : QStringLiteral("zh-CN");
}

QString VoiceController::questionUtterance(const Question &question, int position)
{
    // Without a question number, the 1-based position is read instead.
    const QString n = question.questionNumber.value_or(QString::number(position + 1));
    if (detectLocale(question.content) == QLatin1String("en-US"))
        return QStringLiteral("Question %1. %2").arg(n, question.content);
    // A full-width bracket pair holding only whitespace (ideographic space, no-break space, BOM)
    // marks a blank. It is spoken as a question word instead of being skipped.
    static const QRegularExpression blank(QStringLiteral("（[\\s\\x{3000}\\x{00A0}\\x{FEFF}]*）"));
    QString content = question.content;
    content.replace(blank, QStringLiteral("什么"));
    return QStringLiteral("第%1题。%2").arg(n, content);
}

void VoiceController::speakQuestion(const Question &question, int position)
{
    // The language comes from the content alone, not from the numbered utterance built around it.
    speak(questionUtterance(question, position), detectLocale(question.content));
}

void VoiceController::speak(const QString &text, const QString &language)
{
    if (!m_tts)
        return;
    setSpeaking(true);
    m_tts->setLanguage(language);
    m_tts->speak(text);
    // Each speak restarts the timeout for its own text length.
    m_speakingTimeout->start(speakingTimeoutMs(text.size(), m_ttsRate));
}

void VoiceController::setSpeaking(bool speaking)
{
    // The timer is stopped on every call that clears the flag, even if the flag was already false.
    if (!speaking)
        m_speakingTimeout->stop();
    if (speaking == m_speaking)
        return;
    m_speaking = speaking;
    Q_EMIT changed();
}

void VoiceController::stopSpeaking()
{
    if (m_tts && m_speaking)
        m_tts->stop();
    setSpeaking(false);
}

void VoiceController::pressTalk(int position)
{
    // Not refused while a press is outstanding: a release that went elsewhere (Space let go in a
    // dialog) must not leave the bar dead.
    m_talkHeld = true;
    // A press while listening ends the listen instead of starting a second one.
    if (m_listening) {
        m_recognizer->stop();
        m_listening = false;
        Q_EMIT changed();
        return;
    }
    if (!m_sttAvailable) {
        Q_EMIT recognitionUnavailable();
        return;
    }
    stopSpeaking();
    m_listening = true;
    // Clearing m_committed lets this listen's results be taken. Clearing the partial words keeps
    // text from an earlier listen out of it.
    m_committed = false;
    m_partialWords.clear();
    m_listenPosition = position;
    Q_EMIT changed();
    m_recognizer->listen(m_sttLang == QLatin1String("en") ? m_enLocaleId : m_zhLocaleId, {});
}

bool VoiceController::releaseTalk()
{
    // A release with no press outstanding, such as a second release, reports false and changes
    // nothing.
    if (!m_talkHeld)
        return false;
    m_talkHeld = false;
    // The answer comes as a final result or with the status that follows.
    if (m_listening)
        m_recognizer->stop();
    return true;
}

void VoiceController::abandonRecognition()
{
    // Whatever the recogniser still reports of this recognition is dropped, not filed under
    // whichever question is shown by then.
    m_committed = true;
    // m_recognizer is null until initRecognition has run.
    if (m_listening && m_recognizer)
        m_recognizer->stop();
    if (m_listening) {
        m_listening = false;
        Q_EMIT changed();
    }
}

void VoiceController::onResult(const QString &words, bool isFinal)
{
    // Results are ignored while the listen position is negative and once this listen has been
    // committed or abandoned.
    if (m_listenPosition < 0 || m_committed)
        return;
    m_partialWords = words;
    if (isFinal) {
        m_committed = true;
        // An empty final result ends listening without an answer.
        if (words.trimmed().isEmpty())
            m_listening = false;
        else
            commit(words);
    }
    Q_EMIT changed();
}

void VoiceController::onStatus(const QString &status)
{
    if (status != SpeechRecognizer::StatusDone && status != SpeechRecognizer::StatusNotListening)
        return;
    // When no final result came, the last partial words become the answer once listening ends. For
    // example, a partial result followed by StatusDone commits that partial text.
    if (!m_committed && !m_partialWords.trimmed().isEmpty() && m_listenPosition >= 0) {
        m_committed = true;
        commit(m_partialWords);
    } else {
        // Already committed, or nothing heard: listening simply ends.
        m_listening = false;
    }
    Q_EMIT changed();
}

void VoiceController::onError()
{
    // Listening ends without an answer; nothing this recognition still reports is taken.
    m_committed = true;
    m_listening = false;
    Q_EMIT changed();
}

void VoiceController::commit(const QString &words)
{
    // Listening is cleared before answerHeard, so handlers already see the listen as over.
    m_listening = false;
    Q_EMIT answerHeard(m_listenPosition, words);
}
