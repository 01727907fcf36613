#pragma once

#include "models/question.h"
#include "models/subject.h"
#include "store/database_service.h"
#include "text/blank_generator.h"
#include "text/text_matcher.h"

#include <QHash>
#include <QSet>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class AppBar;
struct FlowRun;
class Pager;
class QKeySequence;
class QPushButton;
class QTimer;
class QToolButton;
class QVBoxLayout;
class SpeechEngine;
class SpeechRecognizer;
class TalkBar;

/// The ways of answering; the number is the index callers pass as the initial mode.
enum class QuizMode
{
    Voice = 0,
    Blank = 1,
    Keyboard = 2,
};

/// Recitation of question-and-answer items, one page per question: filling blanks at five hint
/// levels and rating oneself, or typing the answer and seeing it compared point by point. Every
/// judged answer is recorded as a review, which moves the question along the review schedule.
///
/// In voice mode each question is read aloud and answered by speaking while the talk bar is held;
/// the recognised words are compared with homophones tolerated.
///
/// Keys: PageUp/PageDown and Ctrl+Left/Right change the question; Ctrl+Enter submits a typed answer;
/// on a blank page Tab walks the slots, Enter or Space opens one, Y 记住了, N 没记住, R 重评, S 换一组;
/// in voice mode holding Space holds the talk bar (unless a text field has the focus).
class VoiceQuizScreen : public QWidget
{
    Q_OBJECT
public:
    /// Continuous mode turns the page this long after an answer was recorded (no wait in tests).
    static constexpr int ContinuousDelayMs = 1600;
    /// How long the language notice stays up unless closed before.
    static constexpr int LanguageNoticeMs = 2000;
    static inline const QString TtsRateKey = QStringLiteral("tts_rate");

    /// `initialMode` indexes QuizMode (none, or a number out of range: blank). With `questionIds` the
    /// run is exactly those questions in that order; without, the subject's essay questions that
    /// have an answer.
    explicit VoiceQuizScreen(const Subject &subject, std::optional<int> initialMode = std::nullopt,
                             const std::optional<QList<qint64>> &questionIds = std::nullopt,
                             QWidget *parent = nullptr);
    ~VoiceQuizScreen() override;

    /// What the navigator records for a quiz screen: subjectId, initialMode and the ids of a run.
    static QVariantMap routeArguments(const Subject &subject, std::optional<int> initialMode,
                                      const std::optional<QList<qint64>> &questionIds);

    QuizMode mode() const { return m_mode; }
    const QList<Question> &questions() const { return m_questions; }
    int currentIndex() const;
    int hintLevel() const { return m_hintLevel; }
    bool continuous() const { return m_continuous; }
    bool hasReviewed(qint64 questionId) const { return m_reviewedIds.contains(questionId); }

    // Voice mode
    bool speaking() const { return m_speaking; }
    bool listening() const { return m_listening; }
    bool sttAvailable() const { return m_sttAvailable; }
    /// "zh" or "en".
    QString sttLang() const { return m_sttLang; }
    double ttsRate() const { return m_ttsRate; }
    /// The word for a read-aloud speed: "很慢" up to 0.25 … "很快" over 0.75.
    static QString speedLabel(double rate);
    /// How long an utterance may take before the screen stops waiting for its end: engines without
    /// an audio device never report one.
    static int speakingTimeoutMs(qsizetype textLength, double rate);

protected:
    void focusInEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class BlankState
    {
        Correct,
        Wrong,
        Revealed,
    };

    void loadPrefs();
    void loadQuestions();
    void buildBody();
    void onPageChanged(int position);
    void updateTitle();
    void updateBottomBar();
    QWidget *buildPage(int index);
    void buildQuestionHeader(const Question &question, int position, QVBoxLayout *column, QWidget *page);
    QWidget *buildStemText(const QString &text, int fontSize = 18);
    QWidget *buildModeSwitchRow(const QList<QuizMode> &modes);
    void switchTo(QuizMode mode);
    void toggleContinuous();

    // Keyboard mode and the result view
    QWidget *buildKeyboardModeView(int index);
    void submitCurrentAnswer();
    QWidget *buildDiffView(int index);
    void retryCurrent(int index);

    // Blank mode
    QWidget *buildBlankModeView(int index);
    const QList<BlankParagraph> &blankTokensOf(int index);
    QString keyOfBlank(int index, int paragraph, int token) const;
    QList<FlowRun> blankRuns(int index, int paragraph);
    void refreshBlankParagraph(int index, int paragraph);
    /// The rating buttons or the banner of `page`, a blank page of question `index`.
    void showRating(QWidget *page, int index);
    /// Moves the focus to the first untouched slot after (paragraph, token), else to the rating.
    void focusNextSlot(int index, int paragraph, int token);
    void attemptBlank(int index, int paragraph, int token);
    void rateBlank(int index, bool passed);
    void reRateAnswer(int index);
    void shuffleGroup(int index);
    void setHintLevel(int level);
    void rebuildBuiltPages();

    // Voice mode
    void initTts();
    void initStt();
    void speakQuestion(int position);
    static QString detectLocale(const QString &text);
    void setSpeaking(bool speaking);
    void stopSpeaking();
    /// Holding the talk bar, by mouse or by Space.
    void talkPressed();
    void talkReleased();
    void startListening();
    /// Ends the running recognition without an answer (a page change, the screen closing).
    void abandonRecognition();
    void onSttResult(const QString &words, bool isFinal);
    void onSttStatus(const QString &status);
    void onSttError();
    /// Files the spoken answer under the question at `position`, the one listened for.
    void commitVoiceAnswer(int position, const QString &words);
    void toggleLang();
    void showSpeedSheet();
    void setTtsRate(double rate);
    void updateVoiceView();
    bool spaceTalks(QObject *watched, QEvent *event);
    QWidget *buildVoiceModeView(int index);

    /// Records one judged answer, refreshes the app state and, in continuous mode, turns the page.
    /// A blank rating that corrects an earlier one of the same visit replaces it. False on failure.
    bool afterAnswered(int position, const ReviewOutcome &outcome, bool correctsWithinVisit);
    void showReviewed(int position);
    /// Puts the keyboard focus where the student goes on with the current page.
    void focusPage();
    void addShortcut(const QKeySequence &keys, std::function<void()> action);

    Subject m_subject;
    QuizMode m_mode;
    std::optional<QList<qint64>> m_questionIds;

    QList<Question> m_questions;
    std::optional<QString> m_loadError;
    QHash<int, QString> m_answerTexts;
    QHash<int, TextMatchResult> m_results;
    /// Answered pages turned back to the answer view by "重新答题", until the page is left.
    QSet<int> m_retrying;
    /// The typed answer not yet submitted: one for every page.
    QString m_draft;
    int m_current = 0;

    int m_hintLevel = BlankGenerator::DefaultHintLevel;
    int m_shuffleCount = 0;
    QHash<QString, QList<BlankParagraph>> m_blankCache;
    QHash<QString, BlankState> m_blankStates;
    QHash<int, bool> m_blankRatings;
    /// Each question as it was before the first rating of the current visit of its page.
    QHash<qint64, ReviewSnapshot> m_visitBefore;

    bool m_continuous = false;
    QSet<qint64> m_reviewedIds;

    // Voice mode. The engine exists in voice mode only; recognition is set up in voice mode only.
    SpeechEngine *m_tts = nullptr;
    bool m_speaking = false;
    QTimer *m_speakingTimeout = nullptr;
    double m_ttsRate = 0.5;
    bool m_prefsLoaded = false;
    SpeechRecognizer *m_recognizer = nullptr;
    bool m_sttAvailable = false;
    QString m_zhLocaleId = QStringLiteral("zh-CN");
    QString m_enLocaleId = QStringLiteral("en-US");
    QString m_sttLang;
    bool m_listening = false;
    /// The current recognition has produced its answer, or must produce none.
    bool m_committed = false;
    QString m_partialWords;
    /// The question a recognition was started for; -1 before the first.
    int m_listenPosition = -1;
    /// The talk bar is held (mouse or Space).
    bool m_talkHeld = false;

    AppBar *m_bar = nullptr;
    QToolButton *m_continuousButton = nullptr;
    Pager *m_pager = nullptr;
    QWidget *m_bottomBar = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    TalkBar *m_talkBar = nullptr;
    QToolButton *m_speedButton = nullptr;
    QToolButton *m_langButton = nullptr;
};
