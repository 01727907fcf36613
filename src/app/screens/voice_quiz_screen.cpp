/*
 * Runs one recitation of a subject's questions in one of three modes (voice, keyboard or blank
 * filling), with one page per question in a Pager that calls buildPage to make each page when it
 * is needed. m_run holds the run's questions, draft, results, blank states and ratings, and pages
 * are rebuilt from it after each change. The VoiceController does the reading aloud and the
 * recognition; its changed and answerHeard signals lead to updateVoiceView and commitVoiceAnswer.
 * Every typed answer, heard answer or blank rating goes through afterAnswered, which records it in
 * the store, marks the shown page reviewed and, in continuous mode, moves on after a delay. Each
 * page change goes through onPageChanged, which ends the last visit and stops reading and
 * listening before the new page is shown.
 */
#include "voice_quiz_screen.h"

#include "answer_result_page.h"
#include "app_state.h"
#include "blank_fill_page.h"
#include "platform/preferences.h"
#include "platform/speech_engine.h"
#include "platform/speech_recognizer.h"
#include "store_action.h"
#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/metrics.h"
#include "theme/recite_colors.h"
#include "theme/theme.h"
#include "typed_answer_page.h"
#include "voice_answer_page.h"
#include "widgets/app_bar.h"
#include "widgets/app_dialog.h"
#include "widgets/bottom_sheet.h"
#include "widgets/icon_label.h"
#include "widgets/modal_overlay.h"
#include "widgets/motion.h"
#include "widgets/navigator.h"
#include "widgets/pager.h"
#include "widgets/snack_bar.h"
#include "widgets/talk_bar.h"
#include "widgets/ui_parts.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using QuizParts::withKey;

namespace {
// Preference key for continuous mode, read in the constructor and written by toggleContinuous; it
// defaults to off.
const QString ContinuousKey = QStringLiteral("quiz_continuous");
// Preference key for the blank hint level, read in the constructor and written by setHintLevel
// after each accepted change.
const QString HintLevelKey = QStringLiteral("blank_hint_level");
// A function-local static shared by every screen, starting at LanguageNoticeMs;
// setLanguageNoticeMs changes it for all later language notices.
int &noticeMs()
{
    static int ms = VoiceQuizScreen::LanguageNoticeMs;
    return ms;
}
} // namespace

int VoiceQuizScreen::languageNoticeMs()
{
    return noticeMs();
}

// Affects each notice opened afterwards, on this screen and on any other, because the value is one
// shared static.
void VoiceQuizScreen::setLanguageNoticeMs(int ms)
{
    noticeMs() = ms;
}

// The mode is taken from initialMode only when its integer value lies between Voice and Keyboard;
// an absent or out-of-range value gives Blank. The recognition language starts as "en" when the
// subject name contains 英语 or 英文, and as "zh" otherwise.
VoiceQuizScreen::VoiceQuizScreen(const Subject &subject, std::optional<QuizMode> initialMode,
                                 const std::optional<QList<qint64>> &questionIds, QWidget *parent)
    : QWidget(parent)
    , m_mode(initialMode && int(*initialMode) >= int(QuizMode::Voice)
                     && int(*initialMode) <= int(QuizMode::Keyboard)
                 ? *initialMode
                 : QuizMode::Blank)
    , m_run(subject, questionIds)
    , m_voice(new VoiceController(subject.name.contains(QStringLiteral("英语"))
                                          || subject.name.contains(QStringLiteral("英文"))
                                      ? QStringLiteral("en")
                                      : QStringLiteral("zh"),
                                  this))
{
    setObjectName(QStringLiteral("voiceQuizScreen"));
    Theme::markPage(this);
    // Only voice mode reads aloud from the start.
    if (m_mode == QuizMode::Voice)
        m_voice->ensureEngine();
    // Continuous mode is remembered across screens and is off until it is first switched on.
    m_continuous = Preferences::getBool(ContinuousKey, false);
    // A damaged value (out of range, or not a number) reads as the default level.
    m_run.setHintLevelQuietly(BlankGenerator::normalizedHintLevel(
        Preferences::getInt(HintLevelKey, BlankGenerator::DefaultHintLevel)));
    // Recognition is set up here in voice mode only, so the other modes keep the controller's
    // initial unavailable state.
    if (m_mode == QuizMode::Voice)
        m_voice->initRecognition();
    // Any change in speaking, listening or words heard redraws the read-aloud button, the talk bar
    // and the current voice page.
    connect(m_voice, &VoiceController::changed, this, &VoiceQuizScreen::updateVoiceView);
    // A heard answer arrives with the position it was started on, which may no longer be the page
    // shown.
    connect(m_voice, &VoiceController::answerHeard, this, &VoiceQuizScreen::commitVoiceAnswer);
    connect(m_voice, &VoiceController::recognitionUnavailable, this,
            [this] { showSnackBar(this, QStringLiteral("语音识别未可用"), 4000); });
    // Loaded before buildBody, which chooses between the message and the quiz from loadError and
    // the question list.
    m_run.load();
    buildBody();
    // Space anywhere on the screen holds the talk bar, unless a text field takes the key.
    if (m_mode == QuizMode::Voice && m_talkBar)
        qApp->installEventFilter(this);
}

VoiceQuizScreen::~VoiceQuizScreen()
{
    // Nothing the controller still reports reaches a half-destroyed screen.
    m_voice->disconnect(this);
    // Reading and listening are ended explicitly so that neither continues after the screen is
    // gone.
    m_voice->stopSpeaking();
    m_voice->abandonRecognition();
}

// Builds the arguments the navigator keeps with this route. An absent subject id or mode becomes
// an invalid QVariant, and questionIds is added only when given, so an absent list stays distinct
// from an empty one.
QVariantMap VoiceQuizScreen::routeArguments(const Subject &subject, std::optional<QuizMode> initialMode,
                                            const std::optional<QList<qint64>> &questionIds)
{
    QVariantMap args { { QStringLiteral("subjectId"), subject.id ? QVariant(*subject.id) : QVariant() },
                       { QStringLiteral("initialMode"),
                         initialMode ? QVariant(int(*initialMode)) : QVariant() } };
    if (questionIds) {
        QVariantList ids;
        for (qint64 id : *questionIds)
            ids.append(id);
        args.insert(QStringLiteral("questionIds"), ids);
    }
    return args;
}

int VoiceQuizScreen::currentIndex() const
{
    return m_current;
}

// Null before the pager exists (an empty or failed run), and for an index whose page is not built
// or is not a QuizPage.
QuizPage *VoiceQuizScreen::page(int index) const
{
    return m_pager ? qobject_cast<QuizPage *>(m_pager->page(index)) : nullptr;
}

// Lays out the app bar and then either a message, when there is nothing to recite, or the bar
// actions, pager, bottom bar and shortcuts. In the message case every quiz widget member stays
// null, which updateBottomBar, page and focusPage check for.
void VoiceQuizScreen::buildBody()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    const Subject &subject = m_run.subject();
    m_bar = new AppBar(subject.name, this);
    m_bar->setBackVisible(true);
    // A long subject name gives way before the position in the run.
    m_bar->setTitleElideMode(Qt::ElideMiddle);
    root->addWidget(m_bar);

    // A load error takes precedence over an empty list, so a failed load never shows the
    // empty-list message.
    if (m_run.loadError() || m_run.questions().isEmpty()) {
        // Nothing to recite: a message, and the bar to go back.
        auto *message = new QWidget(this);
        auto *col = new QVBoxLayout(message);
        col->setContentsMargins(24, 24, 24, 24);
        col->setSpacing(12);
        col->addStretch(1);
        if (m_run.loadError()) {
            QLabel *error = textLabel(QStringLiteral("加载失败: %1").arg(*m_run.loadError()), Metrics::Body,
                                      QFont::Normal, Colors::Red, message);
            error->setObjectName(QStringLiteral("loadError"));
            error->setWordWrap(true);
            error->setAlignment(Qt::AlignCenter);
            col->addWidget(error);
        } else {
            QLabel *party = textLabel(QStringLiteral("🎉"), 56, QFont::Normal, Colors::Text, message);
            party->setAlignment(Qt::AlignCenter);
            col->addWidget(party);
            // A run given an id list (the day's review) and a whole subject's run are empty for
            // different reasons, so each gets its own message.
            QLabel *text = textLabel(m_run.questionIds() ? QStringLiteral("今日没有待复习的题目")
                                                         : QStringLiteral("该科目没有可用的问答题"),
                                     Metrics::Body, QFont::Normal, Colors::TextSecondary, message);
            text->setObjectName(QStringLiteral("emptyMessage"));
            text->setAlignment(Qt::AlignCenter);
            text->setWordWrap(true);
            col->addWidget(text);
        }
        col->addStretch(2);
        root->addWidget(message, 1);
        // Returning here leaves no actions, shortcuts or pager that could refer to questions that
        // do not exist.
        return;
    }

    // The toggle is amber while continuous mode is on and white while it is off; toggleContinuous
    // keeps the same colours.
    m_continuousButton = m_bar->addAction(QStringLiteral("fast_forward"), QStringLiteral("连续背诵"),
                                          QStringLiteral("continuousToggle"));
    m_continuousButton->setCheckable(true);
    m_continuousButton->setChecked(m_continuous);
    m_continuousButton->setIcon(
        Icons::icon(QStringLiteral("fast_forward"), m_continuous ? ReciteColors::Amber : Colors::White));
    connect(m_continuousButton, &QToolButton::clicked, this, &VoiceQuizScreen::toggleContinuous);
    // Typed modes read aloud on request; the engine is made on the first press.
    if (m_mode != QuizMode::Voice && SpeechEngine::available()) {
        // Offered only where the platform has a read-aloud engine, checked without making one.
        m_readAloudButton = m_bar->addAction(QStringLiteral("volume_up"), QStringLiteral("朗读题目"),
                                             QStringLiteral("readAloudButton"));
        connect(m_readAloudButton, &QToolButton::clicked, this, &VoiceQuizScreen::readAloud);
    }
    // Speed and language matter only while reading and recognising, so only voice mode shows them.
    if (m_mode == QuizMode::Voice) {
        m_speedButton = m_bar->addAction(QStringLiteral("speed"), QStringLiteral("朗读语速"),
                                         QStringLiteral("speedButton"));
        connect(m_speedButton, &QToolButton::clicked, this, &VoiceQuizScreen::showSpeedSheet);
        m_langButton = m_bar->addAction(QStringLiteral("language"), QStringLiteral("识别语言"),
                                        QStringLiteral("langToggle"));
        m_langButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_langButton->setIconSize(QSize(20, 20));
        m_langButton->setFont(Theme::font(Metrics::Small, QFont::Medium));
        // The button shows the recognition language the controller starts with, as a word beside
        // the icon.
        m_langButton->setText(m_voice->sttLang() == QLatin1String("en") ? QStringLiteral("英文")
                                                                        : QStringLiteral("中文"));
        connect(m_langButton, &QToolButton::clicked, this, &VoiceQuizScreen::toggleLang);
    }

    m_pager = new Pager(this);
    root->addWidget(m_pager, 1);

    // Blank and voice mode turn pages with buttons too; keyboard mode by keys and swipes only.
    if (m_mode != QuizMode::Keyboard) {
        // Blank mode gets the talk bar too. It is shown with whatever availability recognition
        // has, and this screen sets recognition up only in voice mode.
        m_bottomBar = new QWidget(this);
        m_bottomBar->setObjectName(QStringLiteral("quizBottomBar"));
        m_bottomBar->setAttribute(Qt::WA_StyledBackground);
        auto *row = new QHBoxLayout(m_bottomBar);
        row->setContentsMargins(Metrics::PagePadding, 8, Metrics::PagePadding, 8);
        row->setSpacing(10);
        // The talk bar takes the width; the page buttons beside it are icons alone.
        m_talkBar = new TalkBar(m_bottomBar);
        // The bar is marked available only when recognition is on this computer, and
        // updateVoiceView refreshes this after each change.
        m_talkBar->setAvailable(m_voice->sttAvailable());
        connect(m_talkBar, &TalkBar::pressed, this, &VoiceQuizScreen::talkPressed);
        connect(m_talkBar, &TalkBar::released, this, &VoiceQuizScreen::talkReleased);
        m_previous = new QPushButton(Icons::icon(QStringLiteral("chevron_left"), Colors::Teal, 26), QString(),
                                     m_bottomBar);
        m_previous->setObjectName(QStringLiteral("previousQuestion"));
        m_previous->setToolTip(withKey(QStringLiteral("上一题"), QStringLiteral("PageUp")));
        m_previous->setAccessibleName(QStringLiteral("上一题"));
        m_next = new QPushButton(Icons::icon(QStringLiteral("chevron_right"), Colors::Teal, 26), QString(),
                                 m_bottomBar);
        m_next->setObjectName(QStringLiteral("nextQuestion"));
        m_next->setToolTip(withKey(QStringLiteral("下一题"), QStringLiteral("PageDown")));
        m_next->setAccessibleName(QStringLiteral("下一题"));
        // A fixed 48 px square with a 24 px radius makes each page button a circle, and
        // focusRadius matches the focus ring to it.
        for (QPushButton *b : { m_previous, m_next }) {
            b->setProperty("variant", QStringLiteral("outlined"));
            b->setCursor(Qt::PointingHandCursor);
            b->setIconSize(QSize(26, 26));
            b->setFixedSize(48, 48);
            b->setProperty("focusRadius", 24);
            b->setStyleSheet(QStringLiteral("QPushButton { padding: 0; border-radius: 24px; }"));
        }
        row->addWidget(m_talkBar, 1);
        row->addWidget(m_previous);
        row->addWidget(m_next);
        connect(m_previous, &QPushButton::clicked, m_pager, &Pager::previous);
        connect(m_next, &QPushButton::clicked, m_pager, &Pager::next);
        root->addWidget(m_bottomBar);
    }

    // Keys work wherever the focus is on this screen; the answer field passes them on itself.
    addShortcut(QKeySequence(Qt::Key_PageDown), [this] { m_pager->next(); });
    // PageUp and Ctrl+Left both step back; together with the two forward keys they work in
    // keyboard mode, which has no page buttons.
    addShortcut(QKeySequence(Qt::Key_PageUp), [this] { m_pager->previous(); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Right), [this] { m_pager->next(); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left), [this] { m_pager->previous(); });
    // Blank-mode letters. Y and N rate a page only while it is unrated, R clears the rating only
    // once one is given, and S draws the blanks again.
    if (m_mode == QuizMode::Blank) {
        addShortcut(QKeySequence(Qt::Key_Y), [this] {
            if (!m_run.blankRating(m_current))
                rateBlank(m_current, true);
        });
        addShortcut(QKeySequence(Qt::Key_N), [this] {
            if (!m_run.blankRating(m_current))
                rateBlank(m_current, false);
        });
        addShortcut(QKeySequence(Qt::Key_R), [this] {
            if (m_run.blankRating(m_current))
                reRateAnswer(m_current);
        });
        addShortcut(QKeySequence(Qt::Key_S), [this] { shuffleGroup(m_current); });
    }

    // Connected before reset so that any currentChanged the reset emits reaches onPageChanged.
    connect(m_pager, &Pager::currentChanged, this, &VoiceQuizScreen::onPageChanged);
    // Pages are made lazily: the pager calls buildPage for an index when it needs that page.
    m_pager->reset(m_run.size(), [this](int index) { return buildPage(index); });
}

// WidgetWithChildrenShortcut makes a key act only while the focus is inside this screen, so
// another screen on the navigator does not trigger it.
void VoiceQuizScreen::addShortcut(const QKeySequence &keys, std::function<void()> action)
{
    auto *shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [action = std::move(action)] { action(); });
}

// Runs for each page change. It ends the visit to the page left, puts that page back to its result
// if a retry was left unfinished, and then refreshes the title, buttons, focus and voice state for
// the new page.
void VoiceQuizScreen::onPageChanged(int position)
{
    // m_current is updated first because updateTitle, focusPage, answered and updateVoiceView all
    // read it.
    const int left = m_current;
    m_current = position;
    m_run.endVisit();
    // A retry left unfinished is dropped. For example, retrying page 2 and then turning to page 3
    // rebuilds page 2 as its stored result page.
    if (left != position && m_run.retrying(left)) {
        m_run.setRetrying(left, false);
        m_pager->rebuild(left);
    }
    // The run keeps one draft, so text typed and not submitted follows the student onto the new
    // page.
    if (auto *typed = qobject_cast<TypedAnswerPage *>(m_pager->currentPage()))
        typed->setDraft(m_run.draft());
    updateTitle();
    updateBottomBar();
    focusPage();
    // Whatever was being read or heard belonged to the page just left.
    m_voice->stopSpeaking();
    m_voice->abandonRecognition();
    // Voice mode reads each new question aloud without being asked.
    if (m_mode == QuizMode::Voice)
        m_voice->speakQuestion(m_run.questions().at(position), position);
    updateVoiceView();
}

// The title shows the name and the position, counted from one: index 2 of 10 gives "… · 3/10".
void VoiceQuizScreen::updateTitle()
{
    QString name = m_run.subject().name;
    // The day's run mixes subjects: each question says which one it is from.
    if (m_run.subject().id.value_or(0) < 0 && m_current >= 0 && m_current < m_run.size()) {
        const qint64 subjectId = m_run.questions().at(m_current).subjectId;
        for (const Subject &s : AppState::instance().subjects()) {
            if (s.id == subjectId)
                name = QStringLiteral("%1 · %2").arg(name, s.name);
        }
    }
    m_bar->setTitle(QStringLiteral("%1 · %2/%3")
                        .arg(name, QString::number(m_current + 1), QString::number(m_run.size())));
}

void VoiceQuizScreen::updateBottomBar()
{
    if (!m_bottomBar)
        return;
    // The first page hides the back button and the last hides the forward one: with 5 questions
    // and index 4, only previous shows.
    m_previous->setVisible(m_current > 0);
    m_next->setVisible(m_current < m_run.size() - 1);
}

// Makes the widget for question index: a result page once it has a result and is not being
// retried, otherwise the answering page of the current mode, wired back to this screen.
QWidget *VoiceQuizScreen::buildPage(int index)
{
    const Question &question = m_run.questions().at(index);
    const bool reviewed = question.id && m_run.hasReviewed(*question.id);
    QuizPage *built = nullptr;
    // The answer text and match are shown from the run. !spoken tells the page whether the answer
    // was typed, and the override state decides the count-as-passed button.
    if (m_run.hasResult(index) && !m_run.retrying(index)) {
        auto *result = new AnswerResultPage(question, index, m_run.result(index), m_run.answerText(index),
                                            !m_run.spoken(index), overrideState(index), m_pager);
        connect(result, &AnswerResultPage::retryRequested, this, [this, index] { retryCurrent(index); });
        connect(result, &AnswerResultPage::overrideRequested, this, [this, index] { countAsPassed(index); });
        return result;
    }
    switch (m_mode) {
    case QuizMode::Voice: {
        // The page is told whether an engine and recognition exist so that it can offer replay and
        // listening only where they work.
        auto *voice = new VoiceAnswerPage(question, index, reviewed, m_voice->hasEngine(),
                                          m_voice->sttAvailable(), m_pager);
        connect(voice, &VoiceAnswerPage::replayRequested, this,
                [this, index] { m_voice->speakQuestion(m_run.questions().at(index), index); });
        // The controller's speaking and listening belong to the current question, so any other
        // page is built showing them as off.
        const bool current = index == m_current;
        voice->showVoiceState(m_voice->speaking() && current, m_voice->listening() && current, m_continuous,
                              m_voice->partialWords());
        built = voice;
        break;
    }
    case QuizMode::Keyboard: {
        auto *typed = new TypedAnswerPage(question, index, reviewed, m_run.draft(), m_pager);
        // Edits from a page other than the current one are ignored, so a page kept alive beside it
        // cannot overwrite the shared draft.
        connect(typed, &TypedAnswerPage::draftEdited, this, [this, index](const QString &text) {
            if (index == m_current)
                m_run.setDraft(text);
        });
        connect(typed, &TypedAnswerPage::submitRequested, this, &VoiceQuizScreen::submitCurrentAnswer);
        connect(typed, &TypedAnswerPage::nextRequested, m_pager, &Pager::next);
        connect(typed, &TypedAnswerPage::previousRequested, m_pager, &Pager::previous);
        built = typed;
        break;
    }
    case QuizMode::Blank: {
        // A question with no blank tokens still gets a page, told through the flag that it has no
        // blanks.
        const QList<BlankParagraph> &tokens = m_run.blankTokensOf(index);
        auto *blank
            = new BlankFillPage(question, index, reviewed, m_run.hintLevel(), !tokens.isEmpty(), m_pager);
        connect(blank, &BlankFillPage::levelChosen, this, &VoiceQuizScreen::setHintLevel);
        connect(blank, &BlankFillPage::shuffleRequested, this, [this, index] { shuffleGroup(index); });
        connect(blank, &BlankFillPage::slotActivated, this,
                [this, index](int paragraph, int token) { attemptBlank(index, paragraph, token); });
        connect(blank, &BlankFillPage::rated, this, [this, index](bool passed) { rateBlank(index, passed); });
        connect(blank, &BlankFillPage::reRateRequested, this, [this, index] { reRateAnswer(index); });
        // Each paragraph's runs are built from the blank states already recorded, so a rebuilt
        // page shows earlier attempts.
        QList<FlowBlock> paragraphs;
        for (int p = 0; p < tokens.size(); ++p)
            paragraphs.append(blankRuns(index, p));
        blank->setParagraphs(paragraphs);
        blank->showRating(m_run.blankRating(index));
        built = blank;
        break;
    }
    }
    // Result pages return before this point, so only answering pages offer a mode switch.
    connect(built, &QuizPage::switchRequested, this, &VoiceQuizScreen::switchTo);
    return built;
}

void VoiceQuizScreen::switchTo(QuizMode mode)
{
    Navigator *nav = Navigator::of(this);
    // Without a navigator there is nothing to replace this screen with, and the switch does
    // nothing.
    if (!nav)
        return;
    // A new screen with fresh state, in place of this one.
    auto *next = new VoiceQuizScreen(m_run.subject(), mode, m_run.questionIds());
    // Same subject and question ids in the new mode; drafts, results and blank states of this run
    // are not carried over.
    nav->replace(next, QStringLiteral("VoiceQuizScreen"),
                 routeArguments(m_run.subject(), mode, m_run.questionIds()));
}

// Flips continuous mode, repaints the toggle, saves the choice and briefly tells the student which
// way it went.
void VoiceQuizScreen::toggleContinuous()
{
    m_continuous = !m_continuous;
    m_continuousButton->setChecked(m_continuous);
    m_continuousButton->setIcon(
        Icons::icon(QStringLiteral("fast_forward"), m_continuous ? ReciteColors::Amber : Colors::White));
    Preferences::setValue(ContinuousKey, m_continuous);
    updateVoiceView();
    showSnackBar(this,
                 m_continuous ? QStringLiteral("连续背诵：答完自动下一题") : QStringLiteral("已关闭连续背诵"),
                 1000);
}

// Only voice mode lets Space drive the talk bar; a key taken by spaceTalks goes no further.
bool VoiceQuizScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (m_mode == QuizMode::Voice && spaceTalks(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

// ---- Typed answers -------------------------------------------------------------------------------

void VoiceQuizScreen::submitCurrentAnswer()
{
    // A blank or whitespace-only draft submits nothing, and neither does a position past the end.
    const QString text = m_run.draft().trimmed();
    if (text.isEmpty() || m_current >= m_run.size())
        return;
    const int index = m_current;
    // false marks the answer as typed rather than spoken.
    const TextMatchResult &result = m_run.answer(index, text, false);
    const ReviewOutcome outcome { .matchRate = result.matchRate,
                                  .pointHits = result.pointHits,
                                  .pointTotal = result.pointTotal,
                                  .userAnswer = text };
    // The draft is cleared first; the rebuild then makes a result page, because the run now holds
    // a result for this index.
    m_run.setDraft(QString());
    m_pager->rebuild(index);
    focusPage();
    afterAnswered(index, outcome, false);
    // Whether the answer may be counted as passed is known once it is recorded.
    if (auto *shown = qobject_cast<AnswerResultPage *>(page(index)))
        shown->setOverride(overrideState(index));
    updateVoiceView();
}

// Done once the answer has been counted as passed, Offered while the run allows it, None
// otherwise.
AnswerResultPage::Override VoiceQuizScreen::overrideState(int index) const
{
    if (m_run.overridden(index))
        return AnswerResultPage::Override::Done;
    return m_run.canOverride(index) ? AnswerResultPage::Override::Offered : AnswerResultPage::Override::None;
}

// Counts a recorded answer as passed inside a store write labelled "记录", then updates the shown
// result page. It does nothing when the run does not allow an override.
void VoiceQuizScreen::countAsPassed(int index)
{
    if (!m_run.canOverride(index))
        return;
    runStoreWrite(
        this, QStringLiteral("记录"),
        [&] {
            m_run.overrideAsPassed(index);
            if (auto *result = qobject_cast<AnswerResultPage *>(page(index))) {
                result->setOverride(overrideState(index));
                // The button that had the focus is gone.
                if (index == m_current)
                    focusPage();
            }
        },
        RefreshAfter::Always);
}

// The retry flag makes buildPage give the answering page again; onPageChanged clears it if the
// student leaves without answering.
void VoiceQuizScreen::retryCurrent(int index)
{
    // The stored answer and result stay: coming back to the page later shows them again.
    m_run.setRetrying(index, true);
    m_pager->rebuild(index);
    focusPage();
    updateVoiceView();
}

// ---- Blank mode ----------------------------------------------------------------------------------

FlowBlock VoiceQuizScreen::blankRuns(int index, int paragraph)
{
    // Each token's state is looked up by the key keyOfBlank gives it, so the shown runs follow the
    // states stored in the run.
    return BlankFillPage::paragraphRuns(m_run.blankTokensOf(index).at(paragraph), paragraph, [&](int token) {
        return m_run.blankState(m_run.keyOfBlank(index, paragraph, token));
    });
}

void VoiceQuizScreen::refreshBlankParagraph(int index, int paragraph)
{
    // Nothing happens when that page is not built or is not a blank page.
    if (auto *blank = qobject_cast<BlankFillPage *>(page(index)))
        blank->setParagraph(paragraph, blankRuns(index, paragraph));
}

void VoiceQuizScreen::showRating(int index)
{
    if (auto *blank = qobject_cast<BlankFillPage *>(page(index)))
        blank->showRating(m_run.blankRating(index));
}

// Opens a dialog for one blank slot and records Revealed, Correct or Wrong for it, then redraws
// that paragraph.
void VoiceQuizScreen::attemptBlank(int index, int paragraph, int token)
{
    const QList<BlankParagraph> &tokens = m_run.blankTokensOf(index);
    // Positions come from a page that may have been built before the blanks were drawn again, so
    // out-of-range positions are dropped.
    if (paragraph >= tokens.size() || token >= tokens.at(paragraph).size())
        return;
    const QString key = m_run.keyOfBlank(index, paragraph, token);
    // Only an untouched slot opens.
    if (m_run.blankState(key))
        return;
    const QString expected = tokens.at(paragraph).at(token).text;

    // run() waits for the dialog while events go on, and the screen may be closed meanwhile;
    // mounted(self) checks this afterwards.
    QPointer<VoiceQuizScreen> self(this);
    auto *dialog = new AppDialog(this, QStringLiteral("这里应该是什么？"));
    dialog->setObjectName(QStringLiteral("blankDialog"));
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("blankField"));
    field->setPlaceholderText(QStringLiteral("凭记忆默写，要写对字（同音字判错）"));
    dialog->addContent(field);
    dialog
        ->addButton(QStringLiteral("取消"), QVariant(), AppDialog::ButtonStyle::Text,
                    QStringLiteral("blankCancel"))
        ->setToolTip(withKey(QStringLiteral("取消"), QStringLiteral("Esc")));
    // Peeking returns "peek", confirming returns "typed", and cancelling returns an invalid value,
    // which ends the attempt unchanged.
    QPushButton *peek = dialog->addButton(QStringLiteral("看答案"), QStringLiteral("peek"),
                                          AppDialog::ButtonStyle::Text, QStringLiteral("blankPeek"));
    peek->setToolTip(withKey(QStringLiteral("看答案"), QStringLiteral("Alt+K")));
    // Alt+K clicks the peek button, so it goes through the same result as a mouse click.
    auto *peekKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_K), dialog);
    connect(peekKey, &QShortcut::activated, peek, &QPushButton::click);
    // The default button: Enter confirms once the input method has committed its text.
    dialog
        ->addButton(QStringLiteral("确定"), QStringLiteral("typed"), AppDialog::ButtonStyle::Filled,
                    QStringLiteral("blankConfirm"))
        ->setToolTip(withKey(QStringLiteral("确定"), QStringLiteral("Enter")));
    field->setFocus();
    QString typed;
    // typed is captured by reference; this holds because run() returns before typed goes out of
    // scope.
    connect(dialog, &QDialog::accepted, this, [field, &typed] { typed = field->text(); });

    const std::optional<QVariant> result = dialog->run();
    if (!mounted(self) || !result || !result->isValid())
        return;
    // A revealed slot counts as touched, so it cannot be opened again.
    if (result->toString() == QLatin1String("peek")) {
        m_run.setBlankState(key, BlankState::Revealed);
    } else {
        // An empty answer leaves the slot untouched, so it can be opened again.
        typed = typed.trimmed();
        if (typed.isEmpty())
            return;
        m_run.setBlankState(
            key, TextMatcher::typedEquals(typed, expected) ? BlankState::Correct : BlankState::Wrong);
    }
    // The blanks may have been drawn again meanwhile; the key then names blanks no longer shown.
    if (key != m_run.keyOfBlank(index, paragraph, token))
        return;
    // The focus moves to the next place only on the current page, so it never jumps to a page kept
    // aside.
    refreshBlankParagraph(index, paragraph);
    if (auto *blank = qobject_cast<BlankFillPage *>(page(index)); blank && index == m_current)
        blank->focusAfter(paragraph, token);
}

// Stores a pass or fail for a blank page and records it. If recording fails, the rating is taken
// back.
void VoiceQuizScreen::rateBlank(int index, bool passed)
{
    if (index >= m_run.size())
        return;
    // The rating is shown before recording, so the page reacts at once.
    m_run.setBlankRating(index, passed);
    showRating(index);
    updateVoiceView();
    if (!afterAnswered(index, { .passed = passed }, true)) {
        // Not stored: the buttons come back so the rating can be given again.
        m_run.setBlankRating(index, std::nullopt);
        showRating(index);
        updateVoiceView();
        return;
    }
    // After a stored rating the focus goes to the re-rate control so that R or Enter can undo it.
    if (auto *blank = qobject_cast<BlankFillPage *>(page(index)); blank && index == m_current)
        blank->focusReRate();
}

// Only the rating on screen is cleared; nothing already written to the store is changed.
void VoiceQuizScreen::reRateAnswer(int index)
{
    m_run.setBlankRating(index, std::nullopt);
    showRating(index);
    updateVoiceView();
    if (auto *blank = qobject_cast<BlankFillPage *>(page(index)); blank && index == m_current)
        blank->focusRating();
}

void VoiceQuizScreen::shuffleGroup(int index)
{
    // The shuffle changes the blank draws for all pages.
    m_run.shuffle(index);
    // The counter is shared: every page draws anew when it is shown next.
    rebuildBuiltPages();
    focusPage();
}

void VoiceQuizScreen::setHintLevel(int level)
{
    // Nothing is saved or rebuilt when the run's setHintLevel returns false.
    if (!m_run.setHintLevel(level, m_current))
        return;
    // The run's level is saved rather than the requested one, so the stored preference matches
    // what the pages show.
    Preferences::setValue(HintLevelKey, m_run.hintLevel());
    rebuildBuiltPages();
    if (auto *blank = qobject_cast<BlankFillPage *>(m_pager->currentPage()))
        blank->focusLevelChip(m_run.hintLevel());
}

// Rebuilds the pages that are kept built around the current one, skipping indices with no page.
// For example, were kKeep 2 and the current page 5, pages 3 to 7 would be checked.
void VoiceQuizScreen::rebuildBuiltPages()
{
    for (int i = m_current - Pager::kKeep; i <= m_current + Pager::kKeep; ++i) {
        if (m_pager->page(i))
            m_pager->rebuild(i);
    }
}

// ---- Voice mode ----------------------------------------------------------------------------------

void VoiceQuizScreen::talkPressed()
{
    // The bar is shown held before the controller starts, which also stops a running recognition
    // when pressed again.
    if (m_talkBar)
        m_talkBar->setHeld(true);
    m_voice->pressTalk(m_current);
}

void VoiceQuizScreen::talkReleased()
{
    // A release without a press (for example, Space let go after being pressed elsewhere) leaves
    // the bar as it is.
    if (!m_voice->releaseTalk())
        return;
    if (m_talkBar)
        m_talkBar->setHeld(false);
}

// Records a heard answer for the question the recognition started on, whether or not that page is
// still shown.
void VoiceQuizScreen::commitVoiceAnswer(int position, const QString &words)
{
    const QString text = words.trimmed();
    if (text.isEmpty() || position < 0 || position >= m_run.size())
        return;
    const TextMatchResult &result = m_run.answer(position, text, true);
    const ReviewOutcome outcome { .matchRate = result.matchRate,
                                  .pointHits = result.pointHits,
                                  .pointTotal = result.pointTotal,
                                  .userAnswer = text };
    // Only a built page is rebuilt; a page out of view gets its result page when it is next built.
    if (m_pager->page(position))
        m_pager->rebuild(position);
    updateVoiceView();
    focusPage();
    afterAnswered(position, outcome, false);
}

// Switches the recognition language, relabels the button and shows a short centred notice naming
// the new language.
void VoiceQuizScreen::toggleLang()
{
    const bool english = m_voice->toggleLang() == QLatin1String("en");
    m_langButton->setText(english ? QStringLiteral("英文") : QStringLiteral("中文"));

    // A small dark notice; tapping beside it closes it, and it closes itself a little later.
    // Closed through its own pointer: never whatever else is open by then.
    auto *notice = new ModalOverlay(this, ModalOverlay::Placement::Center);
    notice->setObjectName(QStringLiteral("langNotice"));
    notice->setAttribute(Qt::WA_DeleteOnClose);
    // Its own dark look instead of the overlay's white one, taken when the panel was made.
    notice->panel()->setObjectName(QStringLiteral("langNoticePanel"));
    Theme::repolish(notice->panel());
    notice->panelLayout()->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(10);
    row->addStretch(1);
    row->addWidget(new IconLabel(QStringLiteral("language"), 24, Colors::White));
    QLabel *text = textLabel(english ? QStringLiteral("英文语音解析") : QStringLiteral("中文语音解析"),
                             Metrics::Body, QFont::Medium, Colors::White);
    text->setObjectName(QStringLiteral("langNoticeText"));
    row->addWidget(text);
    row->addStretch(1);
    notice->panelLayout()->addLayout(row);
    // The notice deletes itself on close, so the timer reaches it only through the guarded
    // pointer; a notice the student already closed is left alone.
    QPointer<ModalOverlay> handle(notice);
    QTimer::singleShot(languageNoticeMs(), notice, [handle] {
        if (handle)
            handle->close();
    });
    notice->open();
}

// Shows a sheet with a slider from 1 to 10 for the read-aloud rate times ten: a rate of 0.5 starts
// the slider at 5, and moving it to 7 sets the rate to 0.7.
void VoiceQuizScreen::showSpeedSheet()
{
    auto *sheet = new BottomSheet(this, QStringLiteral("朗读语速"));
    sheet->setObjectName(QStringLiteral("speedSheet"));

    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(20, 8, 20, 16);
    col->setSpacing(4);
    // The speed's word rides above the handle, and is repeated below the slider.
    auto *track = new QWidget;
    track->setFixedHeight(28);
    auto *bubble = new QLabel(track);
    bubble->setObjectName(QStringLiteral("speedBubble"));
    bubble->setAlignment(Qt::AlignCenter);
    bubble->setFont(Theme::font(12, QFont::Medium));
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("speedSlider"));
    slider->setRange(1, 10);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setValue(int(std::lround(m_voice->ttsRate() * 10)));
    slider->setCursor(Qt::PointingHandCursor);
    QLabel *below = textLabel(QString(), Metrics::Small, QFont::Medium, Colors::TextSecondary);
    below->setObjectName(QStringLiteral("speedLabel"));
    below->setAlignment(Qt::AlignCenter);
    col->addWidget(track);
    col->addWidget(slider);
    col->addWidget(below);
    sheet->addContent(body);

    // Sets both labels and centres the bubble over the handle, using the style's handle rectangle
    // mapped into the track's coordinates. The bubble is clamped inside the track: with a 300 px
    // track, a 40 px bubble and the handle centre at 290, it moves to 260, not 270.
    auto show = [slider, bubble, below, track] {
        const QString word = speedLabel(slider->value() / 10.0);
        below->setText(word);
        bubble->setText(word);
        bubble->adjustSize();
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = Qt::Horizontal;
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->value();
        option.sliderValue = slider->value();
        const QRect handle
            = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
        const int x = slider->mapTo(track->parentWidget(), handle.center()).x() - track->x();
        bubble->move(std::clamp(x - bubble->width() / 2, 0, std::max(0, track->width() - bubble->width())),
                     (track->height() - bubble->height()) / 2);
    };
    // The rate changes with every step, so the next utterance already uses it.
    connect(slider, &QSlider::valueChanged, this, [this, show](int value) {
        show();
        m_voice->setTtsRate(value / 10.0);
    });
    // Placed once the sheet has its width.
    QTimer::singleShot(0, slider, show);
    // Called at once as well, so the labels have their text before the sheet first paints.
    show();
    sheet->setInitialFocus(slider);
    sheet->run();
}

// Blank pages count as answered once rated; other pages once they hold a result that is not being
// retried.
bool VoiceQuizScreen::answered(int index) const
{
    if (m_mode == QuizMode::Blank)
        return m_run.blankRating(index).has_value();
    return m_run.hasResult(index) && !m_run.retrying(index);
}

// The button toggles: a press while speaking only stops reading. Otherwise it makes the engine on
// first use and reads the question or, once answered, the reference answer.
void VoiceQuizScreen::readAloud()
{
    if (m_voice->speaking()) {
        m_voice->stopSpeaking();
        return;
    }
    // No engine on the platform, or a position past the end, leaves the press without effect.
    if (m_current >= m_run.size() || !m_voice->ensureEngine())
        return;
    const Question &question = m_run.questions().at(m_current);
    // Once the page is answered, the reference is what the student wants to hear.
    if (answered(m_current))
        m_voice->speak(question.correctAnswer.value_or(QString()));
    else
        m_voice->speakQuestion(question, m_current);
}

void VoiceQuizScreen::updateVoiceView()
{
    // The tooltip has three states (stop, read answer, read question), and the accessible name
    // follows it.
    if (m_readAloudButton) {
        const bool speaking = m_voice->speaking();
        m_readAloudButton->setIcon(
            Icons::icon(speaking ? QStringLiteral("stop") : QStringLiteral("volume_up"), Colors::White));
        m_readAloudButton->setToolTip(speaking                  ? QStringLiteral("停止朗读")
                                          : answered(m_current) ? QStringLiteral("朗读答案")
                                                                : QStringLiteral("朗读题目"));
        m_readAloudButton->setAccessibleName(m_readAloudButton->toolTip());
    }
    if (m_talkBar) {
        m_talkBar->setListening(m_voice->listening());
        m_talkBar->setAvailable(m_voice->sttAvailable());
    }
    // Only the current page is updated, because the controller's state belongs to the question
    // shown.
    if (auto *voice = m_pager ? qobject_cast<VoiceAnswerPage *>(m_pager->currentPage()) : nullptr)
        voice->showVoiceState(m_voice->speaking(), m_voice->listening(), m_continuous,
                              m_voice->partialWords());
}

// Turns Space presses and releases into talk-bar presses and releases. It returns true when the
// key is used here.
bool VoiceQuizScreen::spaceTalks(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Space with any modifier other than the keypad one, such as Shift+Space, is left to the other
    // widgets.
    if (key->key() != Qt::Key_Space || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto *target = qobject_cast<QWidget *>(watched);
    // The key must come from this screen's window while no modal dialog is open and the screen is
    // shown and mounted.
    if (!target || target->window() != window() || QApplication::activeModalWidget() || !isVisible()
        || !Navigator::isMounted(this))
        return false;
    // A screen covered by another on the navigator does not listen.
    if (Navigator *nav = Navigator::of(this); nav && nav->top() != this)
        return false;
    // Text fields keep their spaces.
    QWidget *focus = QApplication::focusWidget();
    // Any widget taking input-method text keeps Space too, not only the three text classes.
    if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus)
        || qobject_cast<QTextEdit *>(focus) || (focus && focus->testAttribute(Qt::WA_InputMethodEnabled)))
        return false;
    // Held down, the key repeats: only the first press and the last release count.
    if (!key->isAutoRepeat()) {
        // The press and the release go through the same paths as the mouse, so the held state
        // stays the same for both.
        if (event->type() == QEvent::KeyPress)
            talkPressed();
        else
            talkReleased();
    }
    // Auto-repeated events are consumed too, so the repeats do not reach other widgets.
    return true;
}

// ---- Recording -----------------------------------------------------------------------------------

bool VoiceQuizScreen::afterAnswered(int position, const ReviewOutcome &outcome, bool correctsWithinVisit)
{
    // A question without an id cannot be stored, so it is reported as not recorded; rateBlank then
    // takes the rating back.
    if (!m_run.questions().at(position).id)
        return false;
    // Set only once record has returned inside the write, so it tells the caller whether the
    // answer was stored.
    bool recorded = false;
    runStoreWrite(
        this, QStringLiteral("记录"),
        [&] {
            const std::optional<int> mastery = m_run.record(position, outcome, correctsWithinVisit);
            recorded = true;
            if (QuizPage *shown = page(position)) {
                shown->showReviewed();
                if (mastery)
                    shown->setMastery(*mastery);
            }
        },
        RefreshAfter::Always);

    // Continuous mode moves on after a delay, except on the last question.
    if (m_continuous && position < m_run.size() - 1) {
        QTimer::singleShot(Motion::duration(ContinuousDelayMs), this, [this, position] {
            // Only from the page that was answered: the student may have moved on meanwhile.
            if (Navigator::isMounted(this) && m_pager->currentIndex() == position)
                m_pager->setCurrentIndex(position + 1);
        });
    }
    return recorded;
}

// Focus reaching the screen itself is handed to the current page's starting control.
void VoiceQuizScreen::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    focusPage();
}

void VoiceQuizScreen::focusPage()
{
    if (!m_pager || !isVisible())
        return;
    // Never take the focus from a dialog or another screen.
    QWidget *focus = QApplication::focusWidget();
    // Focus already held outside this screen, such as in a dialog or another screen, is left where
    // it is.
    if (focus && focus != this && !isAncestorOf(focus))
        return;
    if (QuizPage *current = page(m_current))
        current->focusStart();
}
