#pragma once

#include "answer_result_page.h"
#include "quiz_mode.h"
#include "quiz_run.h"
#include "voice_controller.h"

#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class AppBar;
struct FlowRun;
class Pager;
class QKeySequence;
class QPushButton;
class QToolButton;
class QuizPage;
class TalkBar;

/// Recitation of question-and-answer items, one page per question: filling blanks at five hint
/// levels and rating oneself, or typing the answer and seeing it compared point by point. Every
/// judged answer is recorded as a review, which moves the question along the review schedule.
///
/// In voice mode each question is read aloud and answered by speaking while the talk bar is held;
/// the recognised words are compared with homophones tolerated.
///
/// The screen is the frame: the bar, the pager and the bottom bar. The pages, the run's state and
/// the voice controller live in their own classes.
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
    /// The notice's time now: LanguageNoticeMs unless a test set a shorter one.
    static int languageNoticeMs();
    static void setLanguageNoticeMs(int ms);
    static inline const QString TtsRateKey = VoiceController::TtsRateKey;

    /// Starts in `initialMode` (none, or a value outside QuizMode: blank). With `questionIds` the
    /// run is exactly those questions in that order; without, the subject's essay questions that
    /// have an answer.
    explicit VoiceQuizScreen(const Subject &subject, std::optional<QuizMode> initialMode = std::nullopt,
                             const std::optional<QList<qint64>> &questionIds = std::nullopt,
                             QWidget *parent = nullptr);
    ~VoiceQuizScreen() override;

    /// What the navigator records for a quiz screen: subjectId, initialMode and the ids of a run.
    static QVariantMap routeArguments(const Subject &subject, std::optional<QuizMode> initialMode,
                                      const std::optional<QList<qint64>> &questionIds);

    QuizMode mode() const { return m_mode; }
    const QList<Question> &questions() const { return m_run.questions(); }
    int currentIndex() const;
    int hintLevel() const { return m_run.hintLevel(); }
    bool continuous() const { return m_continuous; }
    bool hasReviewed(qint64 questionId) const { return m_run.hasReviewed(questionId); }

    // Voice mode
    bool speaking() const { return m_voice->speaking(); }
    bool listening() const { return m_voice->listening(); }
    bool sttAvailable() const { return m_voice->sttAvailable(); }
    /// "zh" or "en".
    QString sttLang() const { return m_voice->sttLang(); }
    double ttsRate() const { return m_voice->ttsRate(); }
    /// The word for a read-aloud speed: "很慢" up to 0.25 … "很快" over 0.75.
    static QString speedLabel(double rate) { return VoiceController::speedLabel(rate); }
    /// How long an utterance may take before the screen stops waiting for its end.
    static int speakingTimeoutMs(qsizetype textLength, double rate)
    {
        return VoiceController::speakingTimeoutMs(textLength, rate);
    }

protected:
    void focusInEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildBody();
    void onPageChanged(int position);
    void updateTitle();
    void updateBottomBar();
    QWidget *buildPage(int index);
    QuizPage *page(int index) const;
    void switchTo(QuizMode mode);
    void toggleContinuous();

    // Typed answers
    void submitCurrentAnswer();
    void retryCurrent(int index);
    /// "我答对了": the failed typed answer of question `index` is recorded as passed instead.
    void countAsPassed(int index);
    AnswerResultPage::Override overrideState(int index) const;

    // Blank mode
    QList<FlowRun> blankRuns(int index, int paragraph);
    void refreshBlankParagraph(int index, int paragraph);
    void showRating(int index);
    void attemptBlank(int index, int paragraph, int token);
    void rateBlank(int index, bool passed);
    void reRateAnswer(int index);
    void shuffleGroup(int index);
    void setHintLevel(int level);
    void rebuildBuiltPages();

    // Reading aloud in the typed modes
    /// The page of question `index` shows its result or rating.
    bool answered(int index) const;
    /// Reads the current question, or its reference once answered; stops a reading under way.
    void readAloud();

    // Voice mode
    void talkPressed();
    void talkReleased();
    /// Files the spoken answer under the question at `position`, the one listened for.
    void commitVoiceAnswer(int position, const QString &words);
    void toggleLang();
    void showSpeedSheet();
    void updateVoiceView();
    bool spaceTalks(QObject *watched, QEvent *event);

    /// Records one judged answer, refreshes the app state and, in continuous mode, turns the page.
    /// A blank rating that corrects an earlier one of the same visit replaces it. False on failure.
    bool afterAnswered(int position, const ReviewOutcome &outcome, bool correctsWithinVisit);
    /// Puts the keyboard focus where the student goes on with the current page.
    void focusPage();
    void addShortcut(const QKeySequence &keys, std::function<void()> action);

    QuizMode m_mode;
    QuizRun m_run;
    int m_current = 0;
    bool m_continuous = false;
    VoiceController *m_voice;

    AppBar *m_bar = nullptr;
    QToolButton *m_continuousButton = nullptr;
    QToolButton *m_readAloudButton = nullptr;
    Pager *m_pager = nullptr;
    QWidget *m_bottomBar = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    TalkBar *m_talkBar = nullptr;
    QToolButton *m_speedButton = nullptr;
    QToolButton *m_langButton = nullptr;
};
