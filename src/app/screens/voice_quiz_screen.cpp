#include "voice_quiz_screen.h"

#include "app_state.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "platform/speech_engine.h"
#include "platform/speech_recognizer.h"
#include "store/store_error.h"
#include "text/match_display.h"
#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/metrics.h"
#include "theme/recite_colors.h"
#include "theme/theme.h"
#include "widgets/app_bar.h"
#include "widgets/app_dialog.h"
#include "widgets/bottom_sheet.h"
#include "widgets/flow_text_view.h"
#include "widgets/icon_label.h"
#include "widgets/mastery_tag.h"
#include "widgets/modal_overlay.h"
#include "widgets/motion.h"
#include "widgets/navigator.h"
#include "widgets/pager.h"
#include "widgets/scroll_page.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"
#include "widgets/talk_bar.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QString ContinuousKey = QStringLiteral("quiz_continuous");
const QString HintLevelKey = QStringLiteral("blank_hint_level");

struct ModeInfo
{
    QString label;
    QString icon;
    QString objectName;
};

ModeInfo modeInfo(QuizMode mode)
{
    switch (mode) {
    case QuizMode::Voice:
        return { QStringLiteral("语音背诵"), QStringLiteral("mic"), QStringLiteral("switchToVoice") };
    case QuizMode::Blank:
        return { QStringLiteral("挖空填空"), QStringLiteral("blur_on"), QStringLiteral("switchToBlank") };
    case QuizMode::Keyboard:
        break;
    }
    return { QStringLiteral("键盘输入"), QStringLiteral("keyboard"), QStringLiteral("switchToKeyboard") };
}

struct LevelInfo
{
    int level;
    QString label;
};

// Chip order differs from level order: the two clause-hiding levels sit at the ends of the middle.
const LevelInfo kLevelChips[] = {
    { 0, QStringLiteral("全遮") },     { 1, QStringLiteral("首句提示") }, { 2, QStringLiteral("挖空多") },
    { 4, QStringLiteral("首字提示") }, { 3, QStringLiteral("挖空少") },
};

QLabel *label(const QString &text, int size, QFont::Weight weight, const QColor &color,
              QWidget *parent = nullptr)
{
    auto *l = new QLabel(text, parent);
    l->setFont(Theme::font(size, weight));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    return l;
}

/// A rounded white box with a thin border, painted directly: a page holds dozens, and a style sheet
/// of its own each would cost more than all their text.
class Box : public QWidget
{
public:
    explicit Box(const QColor &ground)
        : m_ground(ground)
    { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ReciteColors::BoxBorder, 1));
        p.setBrush(m_ground);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    QColor m_ground;
};

QWidget *box(QWidget *inner, const QColor &ground, const QString &objectName, int padding = 12)
{
    auto *frame = new Box(ground);
    frame->setObjectName(objectName);
    auto *l = new QVBoxLayout(frame);
    l->setContentsMargins(padding, padding - 4, padding, padding - 4);
    l->addWidget(inner);
    return frame;
}

QPushButton *filledButton(const QString &icon, const QString &text, const QColor &color,
                          const QString &objectName)
{
    auto *b = new QPushButton(Icons::icon(icon, Colors::White, 20), text);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; } QPushButton:hover { background: %2; }")
                         .arg(color.name(), color.darker(112).name()));
    return b;
}

QString withKey(const QString &text, const QString &key)
{
    return QStringLiteral("%1 (%2)").arg(text, key);
}

/// One page of the pager: a scrolling column. Whatever the page must remember lives in the screen;
/// these pointers only let the screen update what is shown without building the page again.
class QuizPage : public ScrollPage
{
public:
    enum Kind
    {
        Blank,
        Keyboard,
        Result,
        Voice,
    };

    // Built inside the pager: a finished page moved into a styled window would be styled twice over.
    QuizPage(Kind kind, QWidget *pager)
        : ScrollPage(pager)
        , kind(kind)
        , content(ScrollPage::content())
        , column(ScrollPage::column())
    {
        setObjectName(QStringLiteral("quizPage"));
        // At the pager's size from the start: a first layout at a default size would be thrown away.
        resize(pager->size());
        column->setSpacing(Metrics::Gap);
        setPadding(Metrics::PagePadding, Metrics::PagePadding, Metrics::PagePadding, 24);
    }

    const Kind kind;
    QWidget *content;
    QVBoxLayout *column;
    QWidget *reviewedMark = nullptr;
    // Blank mode
    FlowTextView *blanks = nullptr;
    QWidget *rateButtons = nullptr;
    QPushButton *remembered = nullptr;
    QFrame *banner = nullptr;
    IconLabel *bannerIcon = nullptr;
    QLabel *bannerText = nullptr;
    QPushButton *reRate = nullptr;
    // Keyboard mode
    QPlainTextEdit *input = nullptr;
    // Voice mode
    QWidget *speakingRow = nullptr;
    QPushButton *replay = nullptr;
    QWidget *heardBox = nullptr;
    QLabel *heard = nullptr;
    QWidget *continuousNote = nullptr;
};

QuizPage *quizPage(QWidget *w)
{
    return dynamic_cast<QuizPage *>(w);
}

FlowRun diffRun(const DisplaySpan &span)
{
    switch (span.kind) {
    case DisplaySpanKind::Marker:
        return { span.text, ReciteColors::Marker, {}, {}, true, QStringLiteral("marker") };
    case DisplaySpanKind::Matched:
        return { span.text, ReciteColors::RightText,  ReciteColors::RightGround, {},
                 false,     QStringLiteral("matched") };
    case DisplaySpanKind::Unmatched:
        return { span.text, ReciteColors::WrongText,  ReciteColors::WrongGround, {},
                 false,     QStringLiteral("missing") };
    case DisplaySpanKind::Plain:
        break;
    }
    return { span.text, ReciteColors::Ink, {}, {}, false, QStringLiteral("plain") };
}

/// The display lines of one side of a comparison over its written text, each in its own box; an
/// empty line is a small gap.
QWidget *displayLines(const QString &written, const QList<MatchSpan> &spans, bool highlight,
                      const QString &objectName)
{
    QList<FlowBlock> blocks;
    for (const DisplayLine &line : MatchDisplay::lines(written, spans, highlight)) {
        FlowBlock runs;
        runs.reserve(line.spans.size());
        for (const DisplaySpan &span : line.spans)
            runs.append(diffRun(span));
        blocks.append(runs);
    }
    auto *view = new FlowTextView;
    view->setObjectName(objectName);
    view->setTextFont(Theme::font(15));
    view->setLineHeight(1.6);
    view->setBoxes(ReciteColors::LineBox, ReciteColors::BoxBorder);
    view->setBlocks(blocks);
    return view;
}

// A blank's slot number within the page's one text view.
int slotOf(int paragraph, int token)
{
    return (paragraph << 16) | token;
}

/// "（　　　）" for every empty pair of full-width brackets: the blank of a fill-in question.
QList<FlowRun> stemRuns(const QString &text)
{
    static const QRegularExpression blank(QStringLiteral("（[\\s\\x{3000}\\x{00A0}\\x{FEFF}]*）"));
    const QStringList pieces = text.split(blank);
    if (pieces.size() == 1)
        return { { text, Colors::Text, {}, {}, false, QStringLiteral("plain") } };
    QList<FlowRun> runs;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (!pieces.at(i).isEmpty())
            runs.append({ pieces.at(i), Colors::Text, {}, {}, false, QStringLiteral("plain") });
        if (i + 1 < pieces.size())
            runs.append({ QStringLiteral("（\u3000\u3000\u3000）"),
                          Colors::Teal,
                          {},
                          Colors::Teal,
                          true,
                          QStringLiteral("stemBlank") });
    }
    return runs;
}
} // namespace

VoiceQuizScreen::VoiceQuizScreen(const Subject &subject, std::optional<int> initialMode,
                                 const std::optional<QList<qint64>> &questionIds, QWidget *parent)
    : QWidget(parent)
    , m_subject(subject)
    , m_mode(initialMode && *initialMode >= 0 && *initialMode <= 2 ? QuizMode(*initialMode) : QuizMode::Blank)
    , m_questionIds(questionIds)
{
    setObjectName(QStringLiteral("voiceQuizScreen"));
    Theme::markPage(this);
    m_sttLang
        = m_subject.name.contains(QStringLiteral("英语")) || m_subject.name.contains(QStringLiteral("英文"))
        ? QStringLiteral("en")
        : QStringLiteral("zh");
    initTts();
    loadPrefs();
    if (m_mode == QuizMode::Voice)
        initStt();
    loadQuestions();
    buildBody();
    // Space anywhere on the screen holds the talk bar, unless a text field takes the key.
    if (m_mode == QuizMode::Voice && m_talkBar)
        qApp->installEventFilter(this);
}

VoiceQuizScreen::~VoiceQuizScreen()
{
    stopSpeaking();
    abandonRecognition();
}

QVariantMap VoiceQuizScreen::routeArguments(const Subject &subject, std::optional<int> initialMode,
                                            const std::optional<QList<qint64>> &questionIds)
{
    QVariantMap args { { QStringLiteral("subjectId"), subject.id ? QVariant(*subject.id) : QVariant() },
                       { QStringLiteral("initialMode"), initialMode ? QVariant(*initialMode) : QVariant() } };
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

void VoiceQuizScreen::loadPrefs()
{
    m_continuous = Preferences::getBool(ContinuousKey, false);
    // A damaged value (out of range, or not a number) reads as the default level.
    m_hintLevel = BlankGenerator::normalizedHintLevel(
        Preferences::getInt(HintLevelKey, BlankGenerator::DefaultHintLevel));
    const double rate = Preferences::getDouble(TtsRateKey, 0.5);
    // A damaged value (not a number, out of range) reads as the default speed.
    m_ttsRate = rate >= 0.1 && rate <= 1.0 ? rate : 0.5;
    if (m_tts)
        m_tts->setRate(m_ttsRate);
    m_prefsLoaded = true;
}

void VoiceQuizScreen::loadQuestions()
{
    try {
        DatabaseService &store = DatabaseService::instance();
        if (m_questionIds) {
            m_questions = store.getQuestionsByIds(*m_questionIds);
        } else {
            QuestionFilter filter;
            filter.onlyEssay = true;
            const QList<Question> all = store.getQuestionsBySubject(m_subject.id.value_or(-1), filter);
            for (const Question &q : all) {
                if (q.correctAnswer && !q.correctAnswer->isEmpty())
                    m_questions.append(q);
            }
        }
    } catch (const StoreError &e) {
        m_loadError = e.message();
    }
}

void VoiceQuizScreen::buildBody()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_bar = new AppBar(m_subject.name, this);
    m_bar->setBackVisible(true);
    // A long subject name gives way before the position in the run.
    m_bar->setTitleElideMode(Qt::ElideMiddle);
    root->addWidget(m_bar);

    if (m_loadError || m_questions.isEmpty()) {
        // Nothing to recite: a message, and the bar to go back.
        auto *message = new QWidget(this);
        auto *col = new QVBoxLayout(message);
        col->setContentsMargins(24, 24, 24, 24);
        col->setSpacing(12);
        col->addStretch(1);
        if (m_loadError) {
            QLabel *error = label(QStringLiteral("加载失败: %1").arg(*m_loadError), Metrics::Body,
                                  QFont::Normal, Colors::Red, message);
            error->setObjectName(QStringLiteral("loadError"));
            error->setWordWrap(true);
            error->setAlignment(Qt::AlignCenter);
            col->addWidget(error);
        } else {
            QLabel *party = label(QStringLiteral("🎉"), 56, QFont::Normal, Colors::Text, message);
            party->setAlignment(Qt::AlignCenter);
            col->addWidget(party);
            QLabel *text = label(m_questionIds ? QStringLiteral("今日没有待复习的题目")
                                               : QStringLiteral("该科目没有可用的问答题"),
                                 Metrics::Body, QFont::Normal, Colors::TextSecondary, message);
            text->setObjectName(QStringLiteral("emptyMessage"));
            text->setAlignment(Qt::AlignCenter);
            text->setWordWrap(true);
            col->addWidget(text);
        }
        col->addStretch(2);
        root->addWidget(message, 1);
        return;
    }

    m_continuousButton = m_bar->addAction(QStringLiteral("fast_forward"), QStringLiteral("连续背诵"),
                                          QStringLiteral("continuousToggle"));
    m_continuousButton->setCheckable(true);
    m_continuousButton->setChecked(m_continuous);
    m_continuousButton->setIcon(
        Icons::icon(QStringLiteral("fast_forward"), m_continuous ? ReciteColors::Amber : Colors::White));
    connect(m_continuousButton, &QToolButton::clicked, this, &VoiceQuizScreen::toggleContinuous);
    if (m_mode == QuizMode::Voice) {
        m_speedButton = m_bar->addAction(QStringLiteral("speed"), QStringLiteral("朗读语速"),
                                         QStringLiteral("speedButton"));
        m_speedButton->setEnabled(m_prefsLoaded);
        connect(m_speedButton, &QToolButton::clicked, this, &VoiceQuizScreen::showSpeedSheet);
        m_langButton = m_bar->addAction(QStringLiteral("language"), QStringLiteral("识别语言"),
                                        QStringLiteral("langToggle"));
        m_langButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_langButton->setIconSize(QSize(20, 20));
        m_langButton->setFont(Theme::font(Metrics::Small, QFont::Medium));
        m_langButton->setStyleSheet(
            QStringLiteral("QToolButton { color: white; padding: 8px 8px 8px 4px; }"));
        m_langButton->setText(m_sttLang == QLatin1String("en") ? QStringLiteral("英文")
                                                               : QStringLiteral("中文"));
        connect(m_langButton, &QToolButton::clicked, this, &VoiceQuizScreen::toggleLang);
    }

    m_pager = new Pager(this);
    root->addWidget(m_pager, 1);

    // Blank and voice mode turn pages with buttons too; keyboard mode by keys and swipes only.
    if (m_mode != QuizMode::Keyboard) {
        m_bottomBar = new QWidget(this);
        m_bottomBar->setObjectName(QStringLiteral("quizBottomBar"));
        m_bottomBar->setAttribute(Qt::WA_StyledBackground);
        m_bottomBar->setStyleSheet(
            QStringLiteral("QWidget#quizBottomBar { background: white; border-top: 1px solid %1; }")
                .arg(Colors::Divider.name()));
        auto *row = new QHBoxLayout(m_bottomBar);
        row->setContentsMargins(Metrics::PagePadding, 8, Metrics::PagePadding, 8);
        row->setSpacing(10);
        // The talk bar takes the width; the page buttons beside it are icons alone.
        m_talkBar = new TalkBar(m_bottomBar);
        m_talkBar->setAvailable(m_sttAvailable);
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
    addShortcut(QKeySequence(Qt::Key_PageUp), [this] { m_pager->previous(); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Right), [this] { m_pager->next(); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left), [this] { m_pager->previous(); });
    if (m_mode == QuizMode::Blank) {
        addShortcut(QKeySequence(Qt::Key_Y), [this] {
            if (!m_blankRatings.contains(m_current))
                rateBlank(m_current, true);
        });
        addShortcut(QKeySequence(Qt::Key_N), [this] {
            if (!m_blankRatings.contains(m_current))
                rateBlank(m_current, false);
        });
        addShortcut(QKeySequence(Qt::Key_R), [this] {
            if (m_blankRatings.contains(m_current))
                reRateAnswer(m_current);
        });
        addShortcut(QKeySequence(Qt::Key_S), [this] { shuffleGroup(m_current); });
    }

    connect(m_pager, &Pager::currentChanged, this, &VoiceQuizScreen::onPageChanged);
    m_pager->reset(int(m_questions.size()), [this](int index) { return buildPage(index); });
}

void VoiceQuizScreen::addShortcut(const QKeySequence &keys, std::function<void()> action)
{
    auto *shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [action = std::move(action)] { action(); });
}

void VoiceQuizScreen::onPageChanged(int position)
{
    const int left = m_current;
    m_current = position;
    // A visit ends when its page is left: a later rating there is a new review.
    m_visitBefore.clear();
    if (left != position && m_retrying.remove(left))
        m_pager->rebuild(left);
    if (QuizPage *page = quizPage(m_pager->currentPage());
        page && page->input && page->input->toPlainText() != m_draft)
        page->input->setPlainText(m_draft);
    updateTitle();
    updateBottomBar();
    focusPage();
    // Whatever was being read or heard belonged to the page just left.
    stopSpeaking();
    abandonRecognition();
    if (m_mode == QuizMode::Voice)
        speakQuestion(position);
}

void VoiceQuizScreen::updateTitle()
{
    m_bar->setTitle(
        QStringLiteral("%1 · %2/%3")
            .arg(m_subject.name, QString::number(m_current + 1), QString::number(m_questions.size())));
}

void VoiceQuizScreen::updateBottomBar()
{
    if (!m_bottomBar)
        return;
    m_previous->setVisible(m_current > 0);
    m_next->setVisible(m_current < m_questions.size() - 1);
}

QWidget *VoiceQuizScreen::buildPage(int index)
{
    if (m_results.contains(index) && !m_retrying.contains(index))
        return buildDiffView(index);
    switch (m_mode) {
    case QuizMode::Voice:
        return buildVoiceModeView(index);
    case QuizMode::Keyboard:
        return buildKeyboardModeView(index);
    case QuizMode::Blank:
        break;
    }
    return buildBlankModeView(index);
}

void VoiceQuizScreen::buildQuestionHeader(const Question &question, int position, QVBoxLayout *column,
                                          QWidget *page)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    QLabel *number
        = label(QStringLiteral("第%1题").arg(question.questionNumber.value_or(QString::number(position + 1))),
                Metrics::Caption, QFont::Normal, Colors::TextSecondary);
    number->setObjectName(QStringLiteral("questionNumber"));
    row->addWidget(number);
    auto *mastery = new MasteryTag(question.mastery);
    mastery->setObjectName(QStringLiteral("masteryTag"));
    row->addWidget(mastery);

    auto *mark = new QWidget;
    mark->setObjectName(QStringLiteral("reviewedMark"));
    auto *markRow = new QHBoxLayout(mark);
    markRow->setContentsMargins(0, 0, 0, 0);
    markRow->setSpacing(2);
    markRow->addWidget(new IconLabel(QStringLiteral("check_circle"), 16, Colors::Green));
    markRow->addWidget(label(QStringLiteral("已排入复习"), 12, QFont::Normal, Colors::Green));
    mark->setVisible(question.id && m_reviewedIds.contains(*question.id));
    row->addWidget(mark);
    row->addStretch(1);
    column->addLayout(row);
    if (QuizPage *p = quizPage(page))
        p->reviewedMark = mark;

    QWidget *stem = buildStemText(question.content);
    stem->setObjectName(QStringLiteral("questionStem"));
    column->addWidget(stem);
}

QWidget *VoiceQuizScreen::buildStemText(const QString &text, int fontSize)
{
    auto *view = new FlowTextView;
    view->setTextFont(Theme::font(fontSize));
    view->setLineHeight(1.6);
    view->setRuns(stemRuns(text));
    return view;
}

QWidget *VoiceQuizScreen::buildModeSwitchRow(const QList<QuizMode> &modes)
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("modeSwitchRow"));
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(10);
    for (QuizMode mode : modes) {
        if (mode == QuizMode::Voice)
            continue;
        const ModeInfo info = modeInfo(mode);
        auto *b = new QPushButton(Icons::icon(info.icon, Colors::Teal, 20), info.label, w);
        b->setObjectName(info.objectName);
        b->setProperty("variant", QStringLiteral("outlined"));
        b->setCursor(Qt::PointingHandCursor);
        b->setEnabled(mode != m_mode);
        connect(b, &QPushButton::clicked, this, [this, mode] { switchTo(mode); });
        row->addWidget(b, 1);
    }
    return w;
}

void VoiceQuizScreen::switchTo(QuizMode mode)
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    // A new screen with fresh state, in place of this one.
    auto *next = new VoiceQuizScreen(m_subject, int(mode), m_questionIds);
    nav->replace(next, QStringLiteral("VoiceQuizScreen"),
                 routeArguments(m_subject, int(mode), m_questionIds));
}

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

// ---- Keyboard mode -------------------------------------------------------------------------------

QWidget *VoiceQuizScreen::buildKeyboardModeView(int index)
{
    auto *page = new QuizPage(QuizPage::Keyboard, m_pager);
    buildQuestionHeader(m_questions.at(index), index, page->column, page);
    page->column->addWidget(buildModeSwitchRow({ QuizMode::Voice, QuizMode::Blank }));

    auto *input = new QPlainTextEdit(page->content);
    input->setObjectName(QStringLiteral("answerInput"));
    input->setPlaceholderText(QStringLiteral("在此输入你的答案..."));
    input->setFont(Theme::font(Metrics::Body));
    input->setTabChangesFocus(true);
    input->setToolTip(QStringLiteral("Enter 换行，Ctrl+Enter 提交；PageUp/PageDown 换题"));
    input->setStyleSheet(
        QStringLiteral(
            "QPlainTextEdit#answerInput { border: 1px solid #B7C4C2; border-radius: 12px; padding: 8px;"
            " background: white; color: %1; selection-background-color: %2; selection-color: white; }"
            "QPlainTextEdit#answerInput:focus { border: 2px solid %2; padding: 7px; }")
            .arg(Colors::Text.name(), Colors::Teal.name()));
    input->setPlainText(m_draft);
    // Four to eight lines, never under 160 pixels: it grows with the answer, then scrolls.
    auto fit = [input] {
        const int lineHeight = input->fontMetrics().lineSpacing();
        const int lines = std::clamp(int(input->document()->documentLayout()->documentSize().height()), 4, 8);
        input->setFixedHeight(std::max(160, lines * lineHeight + 24));
    };
    fit();
    connect(input, &QPlainTextEdit::textChanged, this, [this, input, index, fit] {
        fit();
        if (index == m_current)
            m_draft = input->toPlainText();
    });
    input->installEventFilter(this);
    page->column->addWidget(input);
    page->input = input;

    auto *submit = new QPushButton(QStringLiteral("提交"), page->content);
    submit->setObjectName(QStringLiteral("submitAnswer"));
    submit->setToolTip(withKey(QStringLiteral("提交"), QStringLiteral("Ctrl+Enter")));
    submit->setCursor(Qt::PointingHandCursor);
    connect(submit, &QPushButton::clicked, this, &VoiceQuizScreen::submitCurrentAnswer);
    page->column->addWidget(submit);
    page->column->addStretch(1);
    return page;
}

bool VoiceQuizScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (m_mode == QuizMode::Voice && spaceTalks(watched, event))
        return true;
    auto *input = qobject_cast<QPlainTextEdit *>(watched);
    if (input && isAncestorOf(input) && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (ctrl && enter) {
            submitCurrentAnswer();
            return true;
        }
        // The field keeps Ctrl+arrows for moving by word once something is typed.
        const bool empty = input->document()->isEmpty();
        if (key->key() == Qt::Key_PageDown || (ctrl && empty && key->key() == Qt::Key_Right)) {
            m_pager->next();
            return true;
        }
        if (key->key() == Qt::Key_PageUp || (ctrl && empty && key->key() == Qt::Key_Left)) {
            m_pager->previous();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VoiceQuizScreen::submitCurrentAnswer()
{
    const QString text = m_draft.trimmed();
    if (text.isEmpty() || m_current >= m_questions.size())
        return;
    const int index = m_current;
    const Question &question = m_questions.at(index);
    const TextMatchResult result = TextMatcher::compare(question.correctAnswer.value_or(QString()), text);
    m_answerTexts.insert(index, text);
    m_results.insert(index, result);
    m_retrying.remove(index);
    m_draft.clear();
    m_pager->rebuild(index);
    focusPage();
    afterAnswered(index,
                  { .matchRate = result.matchRate,
                    .pointHits = result.pointHits,
                    .pointTotal = result.pointTotal,
                    .userAnswer = text },
                  false);
}

QWidget *VoiceQuizScreen::buildDiffView(int index)
{
    const Question &question = m_questions.at(index);
    const TextMatchResult &result = m_results[index];
    auto *page = new QuizPage(QuizPage::Result, m_pager);
    QVBoxLayout *col = page->column;

    QLabel *number
        = label(QStringLiteral("第%1题").arg(question.questionNumber.value_or(QString::number(index + 1))),
                Metrics::Caption, QFont::Normal, Colors::TextSecondary);
    number->setObjectName(QStringLiteral("questionNumber"));
    col->addWidget(number);
    QWidget *stem = buildStemText(question.content, 16);
    stem->setObjectName(QStringLiteral("questionStem"));
    col->addWidget(stem);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    QLabel *rate = label(QStringLiteral("匹配率: %1%").arg(result.matchRate), Metrics::TitleMedium,
                         QFont::DemiBold, result.matchRate < 60 ? Colors::Red : Colors::Green);
    rate->setObjectName(QStringLiteral("matchRate"));
    row->addWidget(rate);
    if (result.pointTotal > 0) {
        QLabel *points
            = label(QStringLiteral("答到 %1/%2 个要点")
                        .arg(QString::number(result.pointHits), QString::number(result.pointTotal)),
                    Metrics::Caption, QFont::Medium, Colors::Teal);
        points->setObjectName(QStringLiteral("pointHits"));
        row->addWidget(points);
    }
    row->addStretch(1);
    auto *retry = new QPushButton(QStringLiteral("重新答题"));
    retry->setObjectName(QStringLiteral("retryAnswer"));
    retry->setProperty("variant", QStringLiteral("text"));
    retry->setCursor(Qt::PointingHandCursor);
    connect(retry, &QPushButton::clicked, this, [this, index] { retryCurrent(index); });
    row->addWidget(retry);
    col->addLayout(row);

    col->addWidget(label(QStringLiteral("标准答案:"), Metrics::Small, QFont::DemiBold, Colors::Text));
    col->addWidget(displayLines(question.correctAnswer.value_or(QString()), result.expected, true,
                                QStringLiteral("expectedLines")));
    col->addWidget(label(QStringLiteral("我的回答:"), Metrics::Small, QFont::DemiBold, Colors::Text));
    col->addWidget(
        displayLines(m_answerTexts.value(index), result.actual, false, QStringLiteral("actualLines")));
    col->addStretch(1);
    return page;
}

void VoiceQuizScreen::retryCurrent(int index)
{
    // The stored answer and result stay: coming back to the page later shows them again.
    m_retrying.insert(index);
    m_pager->rebuild(index);
    focusPage();
}

// ---- Blank mode ----------------------------------------------------------------------------------

const QList<BlankParagraph> &VoiceQuizScreen::blankTokensOf(int index)
{
    const QString key = BlankGenerator::cacheKey(index, m_hintLevel, m_shuffleCount);
    auto it = m_blankCache.find(key);
    if (it == m_blankCache.end()) {
        const quint64 seed
            = BlankGenerator::blankSeed(Clock::now().toMSecsSinceEpoch(), index, m_shuffleCount);
        it = m_blankCache.insert(
            key,
            BlankGenerator::blankTokensFor(m_questions.at(index).correctAnswer.value_or(QString()),
                                           m_hintLevel, seed));
    }
    return *it;
}

QString VoiceQuizScreen::keyOfBlank(int index, int paragraph, int token) const
{
    // The level is part of the key: a state belongs to the blanks it was given on, never to whatever
    // blank another level puts at the same place.
    return BlankGenerator::blankKey(index, paragraph, token, m_shuffleCount) + QLatin1Char('@')
        + QString::number(m_hintLevel);
}

QWidget *VoiceQuizScreen::buildBlankModeView(int index)
{
    auto *page = new QuizPage(QuizPage::Blank, m_pager);
    QVBoxLayout *col = page->column;
    buildQuestionHeader(m_questions.at(index), index, col, page);

    auto *chips = new QWidget;
    chips->setObjectName(QStringLiteral("levelChips"));
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(6);
    auto *group = new QButtonGroup(chips);
    for (const LevelInfo &info : kLevelChips) {
        auto *chip = new QPushButton(info.label, chips);
        chip->setObjectName(QStringLiteral("levelChip"));
        chip->setProperty("level", info.level);
        chip->setCheckable(true);
        chip->setChecked(info.level == m_hintLevel);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(
            QStringLiteral(
                "QPushButton { min-height: 32px; padding: 0 10px; border-radius: 16px; background: white;"
                " color: %1; border: 1px solid %2; font-size: 13px; }"
                "QPushButton:hover { background: %3; }"
                "QPushButton:checked { background: %4; color: white; border-color: %4; }")
                .arg(Colors::Text.name(), Colors::GreyLight.name(), Colors::TealTint.name(),
                     Colors::Teal.name()));
        group->addButton(chip);
        chipRow->addWidget(chip);
        const int level = info.level;
        connect(chip, &QPushButton::clicked, this, [this, level] { setHintLevel(level); });
    }
    chipRow->addStretch(1);
    col->addWidget(chips);

    auto *hintRow = new QHBoxLayout;
    QLabel *hint = label(QStringLiteral("点空格凭记忆默写，写错字判错（考试标准）"), 12, QFont::Normal,
                         Colors::TextSecondary);
    hint->setWordWrap(true);
    hintRow->addWidget(hint, 1);
    auto *shuffle
        = new QPushButton(Icons::icon(QStringLiteral("shuffle"), Colors::Teal, 18), QStringLiteral("换一组"));
    shuffle->setObjectName(QStringLiteral("shuffleBlanks"));
    shuffle->setProperty("variant", QStringLiteral("text"));
    shuffle->setToolTip(withKey(QStringLiteral("换一组"), QStringLiteral("S")));
    shuffle->setCursor(Qt::PointingHandCursor);
    connect(shuffle, &QPushButton::clicked, this, [this, index] { shuffleGroup(index); });
    hintRow->addWidget(shuffle);
    col->addLayout(hintRow);

    const QList<BlankParagraph> &tokens = blankTokensOf(index);
    if (tokens.isEmpty()) {
        QLabel *none = label(QStringLiteral("这道题没有答案可以挖空"), Metrics::Small, QFont::Normal,
                             Colors::TextSecondary);
        none->setObjectName(QStringLiteral("noBlanks"));
        col->addWidget(none);
    }
    page->blanks = new FlowTextView;
    page->blanks->setObjectName(QStringLiteral("blankParagraphs"));
    page->blanks->setTextFont(Theme::font(17));
    page->blanks->setLineHeight(1.7);
    page->blanks->setBoxes(ReciteColors::ParagraphBox, ReciteColors::BoxBorder);
    connect(page->blanks, &FlowTextView::slotActivated, this,
            [this, index](int slot) { attemptBlank(index, slot >> 16, slot & 0xFFFF); });
    col->addWidget(page->blanks);

    // Rating: two buttons, or the banner with "重评".
    page->rateButtons = new QWidget;
    page->rateButtons->setObjectName(QStringLiteral("rateButtons"));
    auto *rateRow = new QHBoxLayout(page->rateButtons);
    rateRow->setContentsMargins(0, 4, 0, 0);
    rateRow->setSpacing(12);
    page->remembered = filledButton(QStringLiteral("check"), QStringLiteral("记住了"), Colors::Green,
                                    QStringLiteral("rememberedButton"));
    page->remembered->setToolTip(withKey(QStringLiteral("记住了"), QStringLiteral("Y")));
    QPushButton *forgotten = filledButton(QStringLiteral("close"), QStringLiteral("没记住"), Colors::Red,
                                          QStringLiteral("forgottenButton"));
    forgotten->setToolTip(withKey(QStringLiteral("没记住"), QStringLiteral("N")));
    rateRow->addWidget(page->remembered, 1);
    rateRow->addWidget(forgotten, 1);
    connect(page->remembered, &QPushButton::clicked, this, [this, index] { rateBlank(index, true); });
    connect(forgotten, &QPushButton::clicked, this, [this, index] { rateBlank(index, false); });
    col->addWidget(page->rateButtons);

    page->banner = new QFrame;
    page->banner->setObjectName(QStringLiteral("ratingBanner"));
    page->banner->setAttribute(Qt::WA_StyledBackground);
    auto *bannerRow = new QHBoxLayout(page->banner);
    bannerRow->setContentsMargins(14, 6, 6, 6);
    bannerRow->setSpacing(8);
    page->bannerIcon = new IconLabel(QStringLiteral("check_circle"), 22, Colors::Green);
    page->bannerText = label(QString(), Metrics::Small, QFont::Medium, Colors::Text);
    page->bannerText->setObjectName(QStringLiteral("ratingBannerText"));
    page->bannerText->setWordWrap(true);
    page->reRate = new QPushButton(QStringLiteral("重评"));
    page->reRate->setObjectName(QStringLiteral("reRateButton"));
    page->reRate->setProperty("variant", QStringLiteral("text"));
    page->reRate->setToolTip(withKey(QStringLiteral("重评"), QStringLiteral("R")));
    page->reRate->setCursor(Qt::PointingHandCursor);
    connect(page->reRate, &QPushButton::clicked, this, [this, index] { reRateAnswer(index); });
    bannerRow->addWidget(page->bannerIcon);
    bannerRow->addWidget(page->bannerText, 1);
    bannerRow->addWidget(page->reRate);
    col->addWidget(page->banner);

    col->addWidget(buildModeSwitchRow({ QuizMode::Voice, QuizMode::Keyboard }));
    col->addStretch(1);

    QList<FlowBlock> paragraphs;
    for (int p = 0; p < tokens.size(); ++p)
        paragraphs.append(blankRuns(index, p));
    page->blanks->setBlocks(paragraphs);
    showRating(page, index);
    return page;
}

QList<FlowRun> VoiceQuizScreen::blankRuns(int index, int paragraph)
{
    const BlankParagraph &tokens = blankTokensOf(index).at(paragraph);
    QList<FlowRun> runs;
    runs.reserve(tokens.size());
    for (int t = 0; t < tokens.size(); ++t) {
        const BlankToken &token = tokens.at(t);
        if (!token.isBlank) {
            runs.append({ token.text, ReciteColors::Ink, {}, {}, false, QStringLiteral("text") });
            continue;
        }
        const auto state = m_blankStates.constFind(keyOfBlank(index, paragraph, t));
        if (state == m_blankStates.cend()) {
            // As wide as the hidden text: one invisible ideograph per character. Not U+3000: white
            // space at a line's end hangs past the edge instead of wrapping with the slot.
            runs.append({ QString(token.text.size(), QChar(0x4E00)), Qt::transparent,
                          ReciteColors::SlotGround, Colors::Teal, false, QStringLiteral("slot"),
                          slotOf(paragraph, t) });
        } else if (*state == BlankState::Correct) {
            runs.append({ token.text,
                          ReciteColors::RightText,
                          ReciteColors::RightGround,
                          {},
                          false,
                          QStringLiteral("correct") });
        } else if (*state == BlankState::Wrong) {
            runs.append({ token.text,
                          ReciteColors::WrongText,
                          ReciteColors::WrongGround,
                          {},
                          false,
                          QStringLiteral("wrong") });
        } else {
            runs.append({ token.text, ReciteColors::Revealed, {}, {}, true, QStringLiteral("revealed") });
        }
    }
    return runs;
}

void VoiceQuizScreen::refreshBlankParagraph(int index, int paragraph)
{
    QuizPage *page = quizPage(m_pager->page(index));
    if (page && page->kind == QuizPage::Blank)
        page->blanks->setBlock(paragraph, blankRuns(index, paragraph));
}

void VoiceQuizScreen::showRating(QWidget *pageWidget, int index)
{
    QuizPage *page = quizPage(pageWidget);
    if (!page || page->kind != QuizPage::Blank)
        return;
    const auto rating = m_blankRatings.constFind(index);
    const bool rated = rating != m_blankRatings.cend();
    page->rateButtons->setVisible(!rated);
    page->banner->setVisible(rated);
    if (!rated)
        return;
    const bool passed = *rating;
    page->bannerIcon->setIcon(passed ? QStringLiteral("check_circle") : QStringLiteral("error"),
                              passed ? Colors::Green : Colors::Red);
    page->bannerText->setText(passed ? QStringLiteral("已记牢，已排入复习计划")
                                     : QStringLiteral("已标记生疏，明天再来一遍"));
    page->banner->setStyleSheet(
        QStringLiteral("QFrame#ratingBanner { background: %1; border-radius: 10px; }")
            .arg((passed ? ReciteColors::RememberedGround : ReciteColors::ForgottenGround).name()));
}

void VoiceQuizScreen::attemptBlank(int index, int paragraph, int token)
{
    const QList<BlankParagraph> &tokens = blankTokensOf(index);
    if (paragraph >= tokens.size() || token >= tokens.at(paragraph).size())
        return;
    const QString key = keyOfBlank(index, paragraph, token);
    // Only an untouched slot opens.
    if (m_blankStates.contains(key))
        return;
    const QString expected = tokens.at(paragraph).at(token).text;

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
    QPushButton *peek = dialog->addButton(QStringLiteral("看答案"), QStringLiteral("peek"),
                                          AppDialog::ButtonStyle::Text, QStringLiteral("blankPeek"));
    peek->setToolTip(withKey(QStringLiteral("看答案"), QStringLiteral("Alt+K")));
    auto *peekKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_K), dialog);
    connect(peekKey, &QShortcut::activated, peek, &QPushButton::click);
    // The default button: Enter confirms once the input method has committed its text.
    dialog
        ->addButton(QStringLiteral("确定"), QStringLiteral("typed"), AppDialog::ButtonStyle::Filled,
                    QStringLiteral("blankConfirm"))
        ->setToolTip(withKey(QStringLiteral("确定"), QStringLiteral("Enter")));
    field->setFocus();
    QString typed;
    connect(dialog, &QDialog::accepted, this, [field, &typed] { typed = field->text(); });

    const std::optional<QVariant> result = dialog->run();
    if (!mounted(self) || !result || !result->isValid())
        return;
    if (result->toString() == QLatin1String("peek")) {
        m_blankStates.insert(key, BlankState::Revealed);
    } else {
        typed = typed.trimmed();
        if (typed.isEmpty())
            return;
        m_blankStates.insert(
            key, TextMatcher::typedEquals(typed, expected) ? BlankState::Correct : BlankState::Wrong);
    }
    // The blanks may have been drawn again meanwhile; the key then names blanks no longer shown.
    if (key != keyOfBlank(index, paragraph, token))
        return;
    refreshBlankParagraph(index, paragraph);
    if (index == m_current)
        focusNextSlot(index, paragraph, token);
}

void VoiceQuizScreen::focusNextSlot(int index, int paragraph, int token)
{
    QuizPage *page = quizPage(m_pager->page(index));
    if (!page || page->kind != QuizPage::Blank)
        return;
    for (int slot : page->blanks->slotIds()) {
        if (slot > slotOf(paragraph, token)) {
            page->blanks->focusSlot(slot);
            return;
        }
    }
    if (page->remembered->isVisibleTo(page))
        page->remembered->setFocus(Qt::OtherFocusReason);
    else
        page->setFocus(Qt::OtherFocusReason);
}

void VoiceQuizScreen::rateBlank(int index, bool passed)
{
    if (index >= m_questions.size())
        return;
    m_blankRatings.insert(index, passed);
    showRating(m_pager->page(index), index);
    if (!afterAnswered(index, { .passed = passed }, true)) {
        // Not stored: the buttons come back so the rating can be given again.
        m_blankRatings.remove(index);
        showRating(m_pager->page(index), index);
        return;
    }
    if (QuizPage *page = quizPage(m_pager->page(index)); page && index == m_current)
        page->reRate->setFocus(Qt::OtherFocusReason);
}

void VoiceQuizScreen::reRateAnswer(int index)
{
    m_blankRatings.remove(index);
    QuizPage *page = quizPage(m_pager->page(index));
    showRating(page, index);
    if (page && index == m_current)
        page->remembered->setFocus(Qt::OtherFocusReason);
}

void VoiceQuizScreen::shuffleGroup(int index)
{
    ++m_shuffleCount;
    const QString prefix = BlankGenerator::questionKeyPrefix(index);
    m_blankCache.removeIf(
        [&](QHash<QString, QList<BlankParagraph>>::iterator it) { return it.key().startsWith(prefix); });
    m_blankStates.removeIf(
        [&](QHash<QString, BlankState>::iterator it) { return it.key().startsWith(prefix); });
    // The counter is shared: every page draws anew when it is shown next.
    rebuildBuiltPages();
    focusPage();
}

void VoiceQuizScreen::setHintLevel(int level)
{
    level = BlankGenerator::normalizedHintLevel(level);
    if (level == m_hintLevel)
        return;
    m_hintLevel = level;
    // The page starts afresh at the new level: no state of the old blanks carries over.
    const QString prefix = BlankGenerator::questionKeyPrefix(m_current);
    m_blankStates.removeIf(
        [&](QHash<QString, BlankState>::iterator it) { return it.key().startsWith(prefix); });
    Preferences::setValue(HintLevelKey, level);
    rebuildBuiltPages();
    if (QuizPage *page = quizPage(m_pager->currentPage())) {
        for (QPushButton *chip : page->findChildren<QPushButton *>(QStringLiteral("levelChip"))) {
            if (chip->property("level").toInt() == level)
                chip->setFocus(Qt::OtherFocusReason);
        }
    }
}

void VoiceQuizScreen::rebuildBuiltPages()
{
    for (int i = m_current - Pager::kKeep; i <= m_current + Pager::kKeep; ++i) {
        if (m_pager->page(i))
            m_pager->rebuild(i);
    }
}

// ---- Voice mode ----------------------------------------------------------------------------------

QString VoiceQuizScreen::speedLabel(double rate)
{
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

int VoiceQuizScreen::speakingTimeoutMs(qsizetype textLength, double rate)
{
    // About twice a normal speaking pace, and twice that again at the slowest speed.
    const double slower = rate < 0.5 ? 1.0 + (0.5 - std::max(rate, 0.1)) / 0.4 : 1.0;
    return int(5000 + double(textLength) * 400 * slower);
}

void VoiceQuizScreen::initTts()
{
    // Only voice mode reads aloud. Creating the engine is cheap; the platform's engine starts on its
    // own thread with the first utterance, so opening the screen never waits for it.
    if (m_mode != QuizMode::Voice)
        return;
    m_tts = SpeechEngine::create(this);
    if (!m_tts)
        return;
    m_speakingTimeout = new QTimer(this);
    m_speakingTimeout->setObjectName(QStringLiteral("speakingTimeout"));
    m_speakingTimeout->setSingleShot(true);
    connect(m_speakingTimeout, &QTimer::timeout, this, &VoiceQuizScreen::stopSpeaking);
    connect(m_tts, &SpeechEngine::completed, this, [this] { setSpeaking(false); });
    connect(m_tts, &SpeechEngine::errorOccurred, this, [this] { setSpeaking(false); });
}

void VoiceQuizScreen::initStt()
{
    m_recognizer = SpeechRecognizer::instance();
    // Bound to this screen: nothing arrives once it is gone.
    connect(m_recognizer, &SpeechRecognizer::result, this, &VoiceQuizScreen::onSttResult);
    connect(m_recognizer, &SpeechRecognizer::statusChanged, this, &VoiceQuizScreen::onSttStatus);
    connect(m_recognizer, &SpeechRecognizer::errorOccurred, this, &VoiceQuizScreen::onSttError);
    m_sttAvailable = m_recognizer->initialize();
    if (!m_sttAvailable)
        return;
    QList<SpeechRecognizer::Locale> locales;
    try {
        locales = m_recognizer->locales();
    } catch (const std::exception &) {
        return; // the default ids stay
    }
    std::optional<QString> zh, en;
    for (const SpeechRecognizer::Locale &locale : std::as_const(locales)) {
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
    m_zhLocaleId = zh.value_or(m_zhLocaleId);
    m_enLocaleId = en.value_or(m_enLocaleId);
}

QString VoiceQuizScreen::detectLocale(const QString &text)
{
    qsizetype letters = 0;
    for (QChar c : text) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            ++letters;
    }
    return letters * 2 > text.size() ? QStringLiteral("en-US") : QStringLiteral("zh-CN");
}

void VoiceQuizScreen::speakQuestion(int position)
{
    if (!m_tts || position < 0 || position >= m_questions.size())
        return;
    const Question &question = m_questions.at(position);
    const QString n = question.questionNumber.value_or(QString::number(position + 1));
    const QString language = detectLocale(question.content);
    QString utterance;
    if (language == QLatin1String("en-US")) {
        utterance = QStringLiteral("Question %1. %2").arg(n, question.content);
    } else {
        static const QRegularExpression blank(QStringLiteral("（[\\s\\x{3000}\\x{00A0}\\x{FEFF}]*）"));
        QString content = question.content;
        content.replace(blank, QStringLiteral("什么"));
        utterance = QStringLiteral("第%1题。%2").arg(n, content);
    }
    setSpeaking(true);
    m_tts->setLanguage(language);
    m_tts->speak(utterance);
    m_speakingTimeout->start(speakingTimeoutMs(utterance.size(), m_ttsRate));
}

void VoiceQuizScreen::setSpeaking(bool speaking)
{
    if (!speaking && m_speakingTimeout)
        m_speakingTimeout->stop();
    if (speaking == m_speaking)
        return;
    m_speaking = speaking;
    updateVoiceView();
}

void VoiceQuizScreen::stopSpeaking()
{
    if (m_tts && m_speaking)
        m_tts->stop();
    setSpeaking(false);
}

void VoiceQuizScreen::talkPressed()
{
    // Not refused while a press is outstanding: a release that went elsewhere (Space let go in a
    // dialog) must not leave the bar dead.
    m_talkHeld = true;
    if (m_talkBar)
        m_talkBar->setHeld(true);
    startListening();
}

void VoiceQuizScreen::talkReleased()
{
    if (!m_talkHeld)
        return;
    m_talkHeld = false;
    if (m_talkBar)
        m_talkBar->setHeld(false);
    // The answer comes as a final result or with the status that follows.
    if (m_listening)
        m_recognizer->stop();
}

void VoiceQuizScreen::startListening()
{
    if (m_listening) {
        m_recognizer->stop();
        m_listening = false;
        updateVoiceView();
        return;
    }
    if (!m_sttAvailable) {
        showSnackBar(this, QStringLiteral("语音识别未可用"), 4000);
        return;
    }
    stopSpeaking();
    m_listening = true;
    m_committed = false;
    m_partialWords.clear();
    m_listenPosition = m_current;
    updateVoiceView();
    m_recognizer->listen(m_sttLang == QLatin1String("en") ? m_enLocaleId : m_zhLocaleId, {});
}

void VoiceQuizScreen::abandonRecognition()
{
    // Whatever the recogniser still reports of this recognition is dropped, not filed under
    // whichever question is shown by then.
    m_committed = true;
    if (m_listening && m_recognizer)
        m_recognizer->stop();
    if (m_listening) {
        m_listening = false;
        updateVoiceView();
    }
}

void VoiceQuizScreen::onSttResult(const QString &words, bool isFinal)
{
    if (m_listenPosition < 0 || m_committed)
        return;
    m_partialWords = words;
    if (isFinal) {
        m_committed = true;
        if (words.trimmed().isEmpty())
            m_listening = false;
        else
            commitVoiceAnswer(m_listenPosition, words);
    }
    updateVoiceView();
}

void VoiceQuizScreen::onSttStatus(const QString &status)
{
    if (status != SpeechRecognizer::StatusDone && status != SpeechRecognizer::StatusNotListening)
        return;
    if (!m_committed && !m_partialWords.trimmed().isEmpty() && m_listenPosition >= 0
        && m_listenPosition < m_questions.size()) {
        m_committed = true;
        commitVoiceAnswer(m_listenPosition, m_partialWords);
    } else {
        m_listening = false;
    }
    updateVoiceView();
}

void VoiceQuizScreen::onSttError()
{
    // Listening ends without an answer; nothing this recognition still reports is taken.
    m_committed = true;
    m_listening = false;
    updateVoiceView();
}

void VoiceQuizScreen::commitVoiceAnswer(int position, const QString &words)
{
    const QString text = words.trimmed();
    if (text.isEmpty() || position < 0 || position >= m_questions.size())
        return;
    const Question &question = m_questions.at(position);
    const TextMatchResult result
        = TextMatcher::compare(question.correctAnswer.value_or(QString()), text, true);
    m_answerTexts.insert(position, text);
    m_results.insert(position, result);
    m_retrying.remove(position);
    m_listening = false;
    if (m_pager->page(position))
        m_pager->rebuild(position);
    updateVoiceView();
    focusPage();
    afterAnswered(position,
                  { .matchRate = result.matchRate,
                    .pointHits = result.pointHits,
                    .pointTotal = result.pointTotal,
                    .userAnswer = text },
                  false);
}

void VoiceQuizScreen::toggleLang()
{
    const bool english = m_sttLang != QLatin1String("en");
    m_sttLang = english ? QStringLiteral("en") : QStringLiteral("zh");
    m_langButton->setText(english ? QStringLiteral("英文") : QStringLiteral("中文"));

    // A small dark notice; tapping beside it closes it, and it closes itself a little later.
    // Closed through its own pointer: never whatever else is open by then.
    auto *notice = new ModalOverlay(this, ModalOverlay::Placement::Center);
    notice->setObjectName(QStringLiteral("langNotice"));
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->panel()->setObjectName(QStringLiteral("langNoticePanel"));
    notice->panel()->setStyleSheet(QStringLiteral(
        "QFrame#langNoticePanel { background: rgba(33, 33, 33, 0.92); border-radius: 14px; }"));
    notice->panelLayout()->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(10);
    row->addStretch(1);
    row->addWidget(new IconLabel(QStringLiteral("language"), 24, Colors::White));
    QLabel *text = label(english ? QStringLiteral("英文语音解析") : QStringLiteral("中文语音解析"),
                         Metrics::Body, QFont::Medium, Colors::White);
    text->setObjectName(QStringLiteral("langNoticeText"));
    row->addWidget(text);
    row->addStretch(1);
    notice->panelLayout()->addLayout(row);
    QPointer<ModalOverlay> handle(notice);
    QTimer::singleShot(LanguageNoticeMs, notice, [handle] {
        if (handle)
            handle->close();
    });
    notice->open();
}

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
    bubble->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: white; border-radius: 10px; padding: 2px 8px; }")
            .arg(Colors::Teal.name()));
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("speedSlider"));
    slider->setRange(1, 10);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setValue(int(std::lround(m_ttsRate * 10)));
    slider->setCursor(Qt::PointingHandCursor);
    QLabel *below = label(QString(), Metrics::Small, QFont::Medium, Colors::TextSecondary);
    below->setObjectName(QStringLiteral("speedLabel"));
    below->setAlignment(Qt::AlignCenter);
    col->addWidget(track);
    col->addWidget(slider);
    col->addWidget(below);
    sheet->addContent(body);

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
    connect(slider, &QSlider::valueChanged, this, [this, show](int value) {
        show();
        setTtsRate(value / 10.0);
    });
    // Placed once the sheet has its width.
    QTimer::singleShot(0, slider, show);
    show();
    sheet->setInitialFocus(slider);
    sheet->run();
}

void VoiceQuizScreen::setTtsRate(double rate)
{
    m_ttsRate = rate;
    if (m_tts)
        m_tts->setRate(rate);
    Preferences::setValue(TtsRateKey, rate);
}

void VoiceQuizScreen::updateVoiceView()
{
    if (m_talkBar) {
        m_talkBar->setListening(m_listening);
        m_talkBar->setAvailable(m_sttAvailable);
    }
    QuizPage *page = m_pager ? quizPage(m_pager->currentPage()) : nullptr;
    if (!page || page->kind != QuizPage::Voice)
        return;
    page->speakingRow->setVisible(m_speaking);
    page->replay->setEnabled(!m_speaking);
    page->continuousNote->setVisible(m_continuous);
    page->heardBox->setVisible(m_listening);
    page->heard->setText(m_partialWords.trimmed().isEmpty() ? QStringLiteral("正在听…") : m_partialWords);
}

bool VoiceQuizScreen::spaceTalks(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Space || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto *target = qobject_cast<QWidget *>(watched);
    if (!target || target->window() != window() || QApplication::activeModalWidget() || !isVisible()
        || !Navigator::isMounted(this))
        return false;
    if (Navigator *nav = Navigator::of(this); nav && nav->top() != this)
        return false;
    // Text fields keep their spaces.
    QWidget *focus = QApplication::focusWidget();
    if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus)
        || qobject_cast<QTextEdit *>(focus) || (focus && focus->testAttribute(Qt::WA_InputMethodEnabled)))
        return false;
    // Held down, the key repeats: only the first press and the last release count.
    if (!key->isAutoRepeat()) {
        if (event->type() == QEvent::KeyPress)
            talkPressed();
        else
            talkReleased();
    }
    return true;
}

QWidget *VoiceQuizScreen::buildVoiceModeView(int index)
{
    auto *page = new QuizPage(QuizPage::Voice, m_pager);
    QVBoxLayout *col = page->column;

    page->speakingRow = new QWidget;
    page->speakingRow->setObjectName(QStringLiteral("speakingRow"));
    auto *speakingLine = new QHBoxLayout(page->speakingRow);
    speakingLine->setContentsMargins(0, 0, 0, 0);
    speakingLine->setSpacing(8);
    speakingLine->addWidget(new Spinner(16, Colors::Grey));
    speakingLine->addWidget(
        label(QStringLiteral("正在读题..."), Metrics::Caption, QFont::Normal, Colors::TextSecondary));
    speakingLine->addStretch(1);
    col->addWidget(page->speakingRow);

    buildQuestionHeader(m_questions.at(index), index, col, page);

    auto *buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("voiceButtons"));
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(8);
    auto outlined = [&](const QString &icon, const QString &text, const QString &name) {
        auto *b = new QPushButton(Icons::icon(icon, Colors::Teal, 18), text, buttons);
        b->setObjectName(name);
        b->setProperty("variant", QStringLiteral("outlined"));
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton { padding-left: 8px; padding-right: 10px; }"));
        row->addWidget(b, 1);
        return b;
    };
    page->replay
        = outlined(QStringLiteral("replay"), QStringLiteral("重新朗读"), QStringLiteral("replayButton"));
    page->replay->setVisible(bool(m_tts));
    connect(page->replay, &QPushButton::clicked, this, [this, index] { speakQuestion(index); });
    connect(outlined(QStringLiteral("blur_on"), QStringLiteral("挖空填空"), QStringLiteral("switchToBlank")),
            &QPushButton::clicked, this, [this] { switchTo(QuizMode::Blank); });
    connect(outlined(QStringLiteral("keyboard"), QStringLiteral("键盘"), QStringLiteral("switchToKeyboard")),
            &QPushButton::clicked, this, [this] { switchTo(QuizMode::Keyboard); });
    col->addWidget(buttons);

    page->continuousNote = new QWidget;
    page->continuousNote->setObjectName(QStringLiteral("continuousNote"));
    auto *noteRow = new QHBoxLayout(page->continuousNote);
    noteRow->setContentsMargins(0, 0, 0, 0);
    noteRow->setSpacing(6);
    noteRow->addWidget(new IconLabel(QStringLiteral("fast_forward"), 18, Colors::Teal));
    QLabel *note
        = label(QStringLiteral("连续背诵中：答完自动下一题"), Metrics::Caption, QFont::Normal, Colors::Teal);
    note->setWordWrap(true);
    noteRow->addWidget(note, 1);
    col->addWidget(page->continuousNote);

    // What the recogniser has heard so far, while listening.
    auto *heardInner = new QWidget;
    auto *heardRow = new QHBoxLayout(heardInner);
    heardRow->setContentsMargins(0, 0, 0, 0);
    heardRow->setSpacing(8);
    heardRow->addWidget(new IconLabel(QStringLiteral("mic"), 22, Colors::Red), 0, Qt::AlignTop);
    page->heard = label(QString(), Metrics::Body, QFont::Normal, Colors::Text);
    page->heard->setObjectName(QStringLiteral("heardWords"));
    page->heard->setWordWrap(true);
    heardRow->addWidget(page->heard, 1);
    page->heardBox = box(heardInner, ReciteColors::ParagraphBox, QStringLiteral("heardBox"));
    col->addWidget(page->heardBox);
    col->addStretch(1);

    if (!m_sttAvailable) {
        QLabel *none = label(QStringLiteral("这台电脑上没有可用的语音识别，可改用挖空填空或键盘输入。"),
                             Metrics::Caption, QFont::Normal, Colors::TextSecondary);
        none->setObjectName(QStringLiteral("voiceUnavailable"));
        none->setWordWrap(true);
        col->insertWidget(col->count() - 1, none);
    }

    page->speakingRow->setVisible(m_speaking && index == m_current);
    page->replay->setEnabled(!m_speaking);
    page->continuousNote->setVisible(m_continuous);
    page->heardBox->setVisible(m_listening && index == m_current);
    return page;
}

// ---- Recording -----------------------------------------------------------------------------------

bool VoiceQuizScreen::afterAnswered(int position, const ReviewOutcome &outcome, bool correctsWithinVisit)
{
    const Question &question = m_questions.at(position);
    if (!question.id)
        return false;
    const qint64 id = *question.id;
    DatabaseService &store = DatabaseService::instance();
    bool recorded = false;
    QString failure;
    try {
        const auto before = m_visitBefore.constFind(id);
        if (correctsWithinVisit && before != m_visitBefore.cend()) {
            store.replaceReview(*before, outcome);
        } else {
            const ReviewSnapshot snapshot
                = correctsWithinVisit ? store.snapshotReview(id) : ReviewSnapshot {};
            store.recordReview(id, outcome);
            if (correctsWithinVisit)
                m_visitBefore.insert(id, snapshot);
        }
        recorded = true;
        m_reviewedIds.insert(id);
        showReviewed(position);
        // The review changed the question's mastery: the tag shows the stored level, not the old one.
        if (const QList<Question> stored = store.getQuestionsByIds({ id }); !stored.isEmpty()) {
            m_questions[position].mastery = stored.first().mastery;
            if (QWidget *page = m_pager->page(position)) {
                for (auto *tag : page->findChildren<MasteryTag *>(QStringLiteral("masteryTag")))
                    tag->setLevel(stored.first().mastery);
            }
        }
    } catch (const StoreError &e) {
        failure = QStringLiteral("记录失败: %1").arg(e.message());
    }
    // Refreshed even after a failure: what did reach the store shows everywhere.
    if (const QString error = AppState::instance().tryRefresh(); !error.isEmpty() && failure.isEmpty())
        failure = QStringLiteral("加载失败: %1").arg(error);
    if (!failure.isEmpty())
        showSnackBar(this, failure);

    if (m_continuous && position < m_questions.size() - 1) {
        QTimer::singleShot(Motion::duration(ContinuousDelayMs), this, [this, position] {
            // Only from the page that was answered: the student may have moved on meanwhile.
            if (Navigator::isMounted(this) && m_pager->currentIndex() == position)
                m_pager->setCurrentIndex(position + 1);
        });
    }
    return recorded;
}

void VoiceQuizScreen::showReviewed(int position)
{
    if (QuizPage *page = quizPage(m_pager->page(position)); page && page->reviewedMark)
        page->reviewedMark->show();
}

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
    if (focus && focus != this && !isAncestorOf(focus))
        return;
    QuizPage *page = quizPage(m_pager->currentPage());
    if (!page)
        return;
    if (page->kind == QuizPage::Keyboard) {
        page->input->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (page->kind == QuizPage::Blank) {
        if (const QList<int> slots = page->blanks->slotIds(); !slots.isEmpty()) {
            page->blanks->focusSlot(slots.first());
            return;
        }
        if (page->rateButtons->isVisibleTo(page)) {
            page->remembered->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    page->setFocus(Qt::OtherFocusReason);
}
