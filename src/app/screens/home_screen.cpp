/*
 * Builds the home tab and keeps it current: a loading note, a totals row, today's review card,
 * three quick actions and a list of subject cards. The constructor only lays out widgets; each
 * time the revision follower fires, updateView re-reads the app state's totals and due count and
 * the store's subject overviews. Subject cards live in a KeyedWidgets keyed by subject id, so a
 * refresh edits the existing cards rather than rebuilding them. A long first list is built in
 * batches across turns of the event loop, with m_pendingCards and m_buildScheduled carrying the
 * work between turns. Taps open bottom sheets whose choices lead to the quiz, exam, wrong-list and
 * question-list screens.
 */
#include "home_screen.h"

#include "app.h"
#include "app_state.h"
#include "platform/clock.h"
#include "revision_follower.h"
#include "screens/voice_quiz_screen.h"
#include "store/database_service.h"
#include "store/exam_schedule.h"
#include "store/store_error.h"
#include "store_action.h"
#include "text/format_date.h"
#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "widgets/app_bar.h"
#include "widgets/bottom_sheet.h"
#include "widgets/card.h"
#include "widgets/chip.h"
#include "widgets/elided_label.h"
#include "widgets/empty_state.h"
#include "widgets/exam_countdown.h"
#include "widgets/icon_label.h"
#include "widgets/navigator.h"
#include "widgets/scroll_page.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"
#include "widgets/subject_picker.h"
#include "widgets/totals_row.h"
#include "widgets/ui_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
/// Cards built in one turn of the event loop: a screenful at first, then batches small enough to
/// keep every frame on time while two hundred subjects come in.
constexpr int kFirstCards = 8;
// With kFirstCards at 8 and this at 16, a first list of 200 subjects shows 8 cards at once and
// then 24, 40, … up to 200, which takes twelve more turns of the loop.
constexpr int kCardBatch = 16;

// The chip's colours for one level of urgency, as chosen by countdownLook.
struct ChipLook
{
    QColor background;
    QColor foreground;
};

// The nearer the exam, the louder the chip.
ChipLook countdownLook(int days)
{
    // A negative day count gets the muted grey look. A count of 0 or 1 is red, 2 to 7 is deep
    // orange, and anything from 8 up is teal; for example, 5 days gives deep orange on white.
    if (days < 0)
        return { Colors::GreyLight, Colors::GreyDark };
    if (days <= 1)
        return { Colors::Red, Colors::White };
    if (days <= 7)
        return { Colors::DeepOrange, Colors::White };
    return { Colors::Teal, Colors::White };
}

// Builds one square shortcut: an icon centred over its text. The text also becomes the accessible
// name, and the caller connects the card's clicked signal.
Card *quickAction(const QString &icon, const QString &text, const QColor &color, const QString &objectName,
                  QWidget *parent)
{
    auto *card = new Card(parent);
    card->setObjectName(objectName);
    card->setTappable(true);
    card->setAccessibleName(text);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(6, 16, 6, 14);
    col->setSpacing(8);
    col->addWidget(new IconLabel(icon, 30, color, card), 0, Qt::AlignHCenter);
    col->addWidget(textLabel(text, Metrics::Small, QFont::Medium, Colors::Text, card), 0, Qt::AlignHCenter);
    return card;
}
} // namespace

// Builds every widget once, in display order, with the loading note on top. Nothing is read from
// the store here, so the numbers stay hidden until the first updateView.
HomeScreen::HomeScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("homeScreen"));
    auto *bar = new AppBar(QStringLiteral("Solvane · Tarnvik"), this);
    QToolButton *settings = bar->addAction(QStringLiteral("settings"), QStringLiteral("科目管理"),
                                           QStringLiteral("manageSubjectsAction"));
    // The app-bar action and the "管理" button further down open the same subject management screen.
    connect(settings, &QToolButton::clicked, this, [this] { openSubjectManageScreen(this); });
    QVBoxLayout *root = screenFrame(this, bar);

    auto *scroll = new ScrollPage(this);
    m_scroll = scroll;
    m_scroll->setObjectName(QStringLiteral("homeScroll"));
    scroll->setPadding(Metrics::PagePadding, Metrics::PagePadding, Metrics::PagePadding, 24);
    QWidget *content = scroll->content();
    QVBoxLayout *col = scroll->column();
    col->setSpacing(14);
    root->addWidget(m_scroll, 1);

    // Before the first refresh: no numbers at all rather than zeros that are not true.
    m_loading = new QWidget(content);
    m_loading->setObjectName(QStringLiteral("homeLoading"));
    auto *loadingRow = new QHBoxLayout(m_loading);
    loadingRow->setContentsMargins(4, 8, 4, 8);
    loadingRow->setSpacing(10);
    // Shown until the first refresh; the refreshFailed handler below hides it if that refresh
    // fails.
    m_loadingSpinner = new Spinner(20, Colors::Teal, m_loading);
    loadingRow->addWidget(m_loadingSpinner);
    m_loadingText = textLabel(QStringLiteral("正在读取题库…"), Metrics::Small, QFont::Normal,
                              Colors::TextSecondary, m_loading);
    m_loadingText->setObjectName(QStringLiteral("homeLoadingText"));
    m_loadingText->setWordWrap(true);
    loadingRow->addWidget(m_loadingText, 1);
    col->addWidget(m_loading);

    // Totals
    m_totals = new TotalsRow(content);
    col->addWidget(m_totals);

    // Today's review
    m_review = new Card(content);
    // Its look depends on whether anything is due; showReview sets the colours through the "due"
    // style property.
    m_review->setObjectName(QStringLiteral("reviewCard"));
    m_review->setTappable(true);
    auto *reviewRow = new QHBoxLayout(m_review);
    reviewRow->setContentsMargins(18, 16, 14, 16);
    reviewRow->setSpacing(14);
    auto *repeat = new IconLabel(QStringLiteral("event_repeat"), 32, Colors::White, m_review);
    reviewRow->addWidget(repeat);
    auto *reviewTexts = new QVBoxLayout;
    reviewTexts->setSpacing(4);
    m_reviewTitle = textLabel({}, Metrics::TitleMedium, QFont::DemiBold, Colors::White, m_review);
    m_reviewTitle->setObjectName(QStringLiteral("reviewCardTitle"));
    m_reviewSubtitle = textLabel({}, Metrics::Caption, QFont::Normal, Colors::White, m_review);
    m_reviewSubtitle->setObjectName(QStringLiteral("reviewCardSubtitle"));
    m_reviewSubtitle->setWordWrap(true);
    reviewTexts->addWidget(m_reviewTitle);
    reviewTexts->addWidget(m_reviewSubtitle);
    reviewRow->addLayout(reviewTexts, 1);
    auto *chevron = new IconLabel(QStringLiteral("chevron_right"), 26, Colors::White, m_review);
    reviewRow->addWidget(chevron);
    // Kept so that showReview can recolour both icons when the card switches between due and not
    // due.
    m_reviewIcons = { repeat, chevron };
    connect(m_review, &Card::clicked, this, [this] { openReviewListScreen(this); });
    col->addWidget(m_review);

    // Quick actions
    auto *actions = new QHBoxLayout;
    actions->setSpacing(10);
    Card *note = quickAction(QStringLiteral("edit_note"), QStringLiteral("课堂速记"), Colors::Indigo,
                             QStringLiteral("quickClassNote"), content);
    Card *import = quickAction(QStringLiteral("download"), QStringLiteral("导入题目"), Colors::Teal,
                               QStringLiteral("quickImport"), content);
    Card *start = quickAction(QStringLiteral("play_circle"), QStringLiteral("开始答题"), Colors::Teal,
                              QStringLiteral("quickStart"), content);
    connect(note, &Card::clicked, this, [this] { openClassNoteScreen(this); });
    connect(import, &Card::clicked, this, [this] { openImportScreen(this); });
    connect(start, &Card::clicked, this, &HomeScreen::startAnswer);
    // Stretch factor 1 on each card splits the row into three equal widths.
    for (Card *c : { note, import, start })
        actions->addWidget(c, 1);
    col->addLayout(actions);

    // Subjects
    auto *header = new QHBoxLayout;
    header->setContentsMargins(2, 6, 0, 0);
    header->addWidget(
        textLabel(QStringLiteral("我的科目"), Metrics::TitleMedium, QFont::DemiBold, Colors::Text, content));
    header->addStretch(1);
    auto *manage = new QPushButton(Icons::icon(QStringLiteral("manage_accounts"), Colors::Teal, 20),
                                   QStringLiteral("管理"), content);
    manage->setObjectName(QStringLiteral("manageSubjectsButton"));
    manage->setProperty("variant", QStringLiteral("text"));
    manage->setCursor(Qt::PointingHandCursor);
    connect(manage, &QPushButton::clicked, this, [this] { openSubjectManageScreen(this); });
    header->addWidget(manage);
    col->addLayout(header);

    // The subject cards' parent. showLoading hides it as a whole, and createCard parents new cards
    // to it through m_subjects->parentWidget().
    auto *list = new QWidget(content);
    list->setObjectName(QStringLiteral("subjectList"));
    m_subjects = new QVBoxLayout(list);
    m_subjects->setContentsMargins(0, 0, 0, 0);
    m_subjects->setSpacing(10);
    col->addWidget(list);
    // Shown only when a successful load returns no subjects. Its button runs createFirstSubject.
    m_subjectsEmpty = new EmptyState(
        QStringLiteral("library_books"), QStringLiteral("还没有科目，先创建一个科目并导入题目吧"),
        QStringLiteral("新建科目"), [this] { createFirstSubject(); }, content);
    m_subjectsEmpty->setObjectName(QStringLiteral("subjectsEmptyState"));
    m_subjectsEmpty->hide();
    col->addWidget(m_subjectsEmpty);
    // Holds the text of a failed overview load. The next successful load hides it again.
    m_subjectsError = textLabel({}, Metrics::Small, QFont::Normal, Colors::Red, content);
    m_subjectsError->setObjectName(QStringLiteral("subjectsError"));
    m_subjectsError->setWordWrap(true);
    m_subjectsError->hide();
    col->addWidget(m_subjectsError);
    col->addStretch(1);

    // The key is the subject id, or 0 when the subject has none; createCard captures the same
    // value for its click handlers. The create hook builds a card through createCard, and the
    // update hook refills an existing card through updateCard.
    m_cards = std::make_unique<KeyedWidgets<qint64, SubjectOverviewCardData>>(
        m_subjects,
        KeyedWidgets<qint64, SubjectOverviewCardData>::Hooks {
            [](const SubjectOverviewCardData &d) { return d.subject.id.value_or(0); },
            [this](const SubjectOverviewCardData &d) { return createCard(d); },
            [this](QWidget *card, const SubjectOverviewCardData &d) { updateCard(card, d); } });
    // Tab reaches the cards right after "管理", before the tab bar, in the order shown.
    m_cards->setTabAnchor(manage);
    // The first refresh comes from the event loop, after the first frame: nothing is loaded here.
    showReview(0);
    // The property "due" is still unset, so this first showReview call always passes its look
    // check and gives the card its not-due colours. The loading note shows only while the app
    // state's revision is still 0.
    showLoading(AppState::instance().revision() == 0);
    // isVisibleTo checks visibility relative to this screen, so the note changes even while the
    // home tab itself is hidden.
    connect(&AppState::instance(), &AppState::refreshFailed, this, [this](const QString &error) {
        // A first load that failed says so where the numbers would be.
        if (m_loading->isVisibleTo(this)) {
            // The spinner goes, and the note's text is replaced by the error. Totals and cards
            // stay hidden because showLoading(false) has not run.
            m_loadingSpinner->hide();
            m_loadingText->setText(QStringLiteral("加载失败: %1").arg(error));
        }
    });
    // Every refresh of the screen goes through this follower, which calls updateView.
    m_follower = new RevisionFollower(this, [this] { updateView(); });
}

// Hides or shows the totals, the review card and the subject list together. The quick actions, the
// empty state and the error line are left as they are.
void HomeScreen::showLoading(bool loading)
{
    m_loading->setVisible(loading);
    m_totals->setVisible(!loading);
    m_review->setVisible(!loading);
    // The list widget is hidden rather than the layout, because a layout has no visibility of its
    // own.
    m_subjects->parentWidget()->setVisible(!loading);
}

HomeScreen::~HomeScreen() = default;

// Reads the app state's totals and due count, then the store's overviews for the cards. It also
// ends the loading state.
void HomeScreen::updateView()
{
    const AppState &state = AppState::instance();
    // Running this first means a refresh that succeeds after a failed first load still swaps the
    // error note for the numbers.
    showLoading(false);
    m_totals->setTotals(state.totalAnswered(), state.totalCorrect(), state.wrongPending());

    showReview(state.dueCount());
    showSubjects();
}

// The title follows every change in the count. The colours change only when the card crosses
// between due and not due: going from 3 due to 5 due changes the title alone, while going from 5
// to 0 also restyles the card.
void HomeScreen::showReview(int due)
{
    // A zero or negative count both count as nothing due.
    const bool hasDue = due > 0;
    m_reviewTitle->setText(hasDue ? QStringLiteral("今日该背 %1 题").arg(due)
                                  : QStringLiteral("今日无待复习题目"));
    // Restyling costs a style-sheet pass over the card: only when the card changes its look.
    if (m_review->property("due") != QVariant(hasDue)) {
        // Only this branch writes "due", so the property always records the look the card has
        // right now.
        Theme::setStyleProperty(m_review, "due", hasDue);
        m_reviewSubtitle->setText(hasDue ? QStringLiteral("按记忆曲线安排，背完打钩")
                                         : QStringLiteral("背诵新题后会自动排进复习计划"));
        const QColor ink = hasDue ? Colors::White : Colors::GreyDark;
        const QColor soft = hasDue ? QColor(255, 255, 255, 225) : Colors::TextSecondary;
        Theme::setTextColor(m_reviewTitle, ink);
        Theme::setTextColor(m_reviewSubtitle, soft);
        for (IconLabel *icon : std::as_const(m_reviewIcons))
            icon->setColor(hasDue ? Colors::White : Colors::TextSecondary);
    }
}

// Turns each store overview into card data as of today's date. A StoreError thrown by the read
// reaches showSubjects.
QList<SubjectOverviewCardData> HomeScreen::loadOverviews()
{
    QList<SubjectOverviewCardData> cards;
    const QDate today = Clock::now().date();
    // Read once per load, so every card of one load uses the same setting.
    const bool examPlan = ExamSchedule::enabled();
    for (const SubjectOverview &o : DatabaseService::instance().getSubjectOverviews()) {
        // Worked out against today's date at load time. When the day changes, the day count
        // changes, the data no longer compares equal, and the card is redrawn.
        const std::optional<int> days = o.subject.daysUntilExam(today);
        // The sprint button appears only when the exam schedule is enabled and sprintOffered
        // accepts this day count.
        cards.append({ o.subject, o.questionCount, o.pendingWrongCount, o.lastAnsweredAt, days,
                       examPlan && ExamSchedule::sprintOffered(days) });
    }
    return cards;
}

// Loads the overviews and hands them to the keyed cards. It picks one of three paths: building a
// long first list in batches, refreshing while a batch build is still running, or syncing
// everything at once.
void HomeScreen::showSubjects()
{
    QList<SubjectOverviewCardData> cards;
    try {
        // If this throws, the cards and empty state from the last good load stay as they are.
        cards = loadOverviews();
    } catch (const StoreError &e) {
        // The cards of the last good load stay; the failure is said above them.
        m_subjectsError->setText(QStringLiteral("加载失败: %1").arg(e.message()));
        m_subjectsError->show();
        return;
    }
    m_subjectsError->hide();
    // An empty result still reaches sync below, which receives an empty list.
    m_subjectsEmpty->setVisible(cards.isEmpty());
    // A long first list: the cards on screen now, the rest in batches while the window already
    // answers. Later refreshes update the cards in place in one go.
    if (m_cards->count() == 0 && cards.size() > kFirstCards) {
        // Holds the whole list. Each batch reads its next slice from here.
        m_pendingCards = cards;
        // These first cards are the ones a screen can show right away. buildMoreCards schedules
        // the rest.
        m_cards->sync(cards.mid(0, kFirstCards));
        buildMoreCards();
        return;
    }
    // A refresh while batches are still pending replaces the pending data, so later batches build
    // from the newest load. Cards already built are synced only with the new list's first count()
    // entries, which keeps the build going from where it stopped.
    if (m_buildScheduled) {
        m_pendingCards = cards;
        m_cards->sync(cards.mid(0, m_cards->count()));
        return;
    }
    // Covers later refreshes and any first list of eight subjects or fewer.
    m_cards->sync(cards);
}

// Schedules one batch for the next turn of the event loop. Each batch schedules the next until
// m_pendingCards is used up.
void HomeScreen::buildMoreCards()
{
    // A batch already queued will pick up the newest m_pendingCards, so a second timer is not
    // needed.
    if (m_buildScheduled)
        return;
    m_buildScheduled = true;
    // With a zero timeout the batch runs after pending events such as painting, so the window
    // keeps responding between batches. With this as the context, the batch is dropped if the
    // screen is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the sync so the recursive call below can queue the next batch.
        m_buildScheduled = false;
        // Grows the built prefix by one batch, capped at the pending list's length. With 200
        // pending and 24 built, next is 40.
        const qsizetype next = std::min<qsizetype>(m_pendingCards.size(), m_cards->count() + kCardBatch);
        m_cards->sync(m_pendingCards.mid(0, next));
        // When every card is built, the pending copy is cleared. From then on showSubjects takes
        // the plain sync path.
        if (next < m_pendingCards.size())
            buildMoreCards();
        else
            m_pendingCards.clear();
    });
}

// Builds the card's widget tree and fills it through updateCard, so new cards and updated cards
// share one code path. updateCard finds the labels, the chip and the button by the object names
// set here.
QWidget *HomeScreen::createCard(const SubjectOverviewCardData &data)
{
    // Parented to the list widget so that hiding the list during loading hides every card too.
    auto *card = new Card(m_subjects->parentWidget());
    card->setObjectName(QStringLiteral("subjectCard"));
    card->setTappable(true);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(16, 14, 12, 14);
    col->setSpacing(6);

    auto *top = new QHBoxLayout;
    // One line each, cut with "…": wrapped labels are measured again on every layout, which made
    // a home screen of 200 subjects take most of a second to lay out.
    auto *name = new ElidedLabel({}, card);
    name->setFont(Theme::font(Metrics::TitleMedium, QFont::DemiBold));
    Theme::setTextColor(name, Colors::Text);
    name->setObjectName(QStringLiteral("subjectCardName"));
    top->addWidget(name, 1);
    top->addWidget(new IconLabel(QStringLiteral("chevron_right"), 24, Colors::Grey, card));
    col->addLayout(top);

    auto *info = new ElidedLabel({}, card);
    info->setFont(Theme::font(Metrics::Caption, QFont::Normal));
    Theme::setTextColor(info, Colors::TextSecondary);
    info->setObjectName(QStringLiteral("subjectCardInfo"));
    col->addWidget(info);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    // Created with placeholder values. updateCard sets the chip's text and colours, and hides the
    // chip when there is no exam date.
    auto *chip = new Chip(QStringLiteral("event"), {}, Colors::Teal, Colors::White, card);
    chip->setObjectName(QStringLiteral("examCountdownChip"));
    bottom->addWidget(chip, 0, Qt::AlignLeft);
    bottom->addStretch(1);
    // Matches the key the KeyedWidgets hook derives from the same subject, so m_cards->data(id)
    // finds this card's current entry.
    const qint64 id = data.subject.id.value_or(0);
    // The last week before an exam: a run over the subject's weakest items first.
    auto *sprint = new QPushButton(Icons::icon(QStringLiteral("bolt"), Colors::White, 18),
                                   QStringLiteral("考前冲刺"), card);
    sprint->setObjectName(QStringLiteral("examSprintButton"));
    sprint->setCursor(Qt::PointingHandCursor);
    sprint->setToolTip(QStringLiteral("从最薄弱的题开始背：红色错题、黄色错题，再按掌握程度"));
    // Looks up the data at click time, so the sprint uses the subject as of the latest refresh. If
    // the id is gone, data() returns null and the click does nothing.
    connect(sprint, &QPushButton::clicked, this, [this, id] {
        if (const SubjectOverviewCardData *current = m_cards->data(id))
            startSprint(current->subject);
    });
    bottom->addWidget(sprint);
    col->addLayout(bottom);

    // Captures only the id, not the data, for the same reason as the sprint button.
    connect(card, &Card::clicked, this, [this, id] {
        // A copy: the sheet is modal, and a refresh meanwhile may replace the card's data.
        if (const SubjectOverviewCardData *current = m_cards->data(id))
            onSubjectTap(SubjectOverviewCardData(*current));
    });
    // Fills the fresh card from the same data the caller passed in.
    updateCard(card, data);
    return card;
}

// Applies one overview to an existing card. Every lookup depends on the object names set in
// createCard, so renaming one there means renaming it here too.
void HomeScreen::updateCard(QWidget *card, const SubjectOverviewCardData &data)
{
    // A subject without an id gets an invalid QVariant instead of a number.
    card->setProperty("subjectId", data.subject.id ? QVariant(*data.subject.id) : QVariant());
    card->setAccessibleName(data.subject.name);
    card->findChild<QLabel *>(QStringLiteral("subjectCardName"))->setText(data.subject.name);
    card->findChild<QLabel *>(QStringLiteral("subjectCardInfo"))
        ->setText(QStringLiteral("%1 道题 · %2 道错题待复习 · 上次答题 %3")
                      .arg(QString::number(data.questionCount), QString::number(data.pendingWrongCount),
                           formatDate(data.lastAnsweredAt)));
    auto *chip = card->findChild<Chip *>(QStringLiteral("examCountdownChip"));
    // The text and colours change only when there is a day count. Otherwise the chip keeps its old
    // values and is just hidden below.
    if (data.examDays) {
        const ChipLook look = countdownLook(*data.examDays);
        chip->set(QStringLiteral("event"), examCountdownText(data.examDays), look.background,
                  look.foreground);
    }
    // Visibility is set on every update, so a subject whose exam date was cleared loses its chip.
    chip->setVisible(data.examDays.has_value());
    card->findChild<QPushButton *>(QStringLiteral("examSprintButton"))->setVisible(data.sprint);
}

// Loads the sprint's question ids for the subject and opens a blank-mode recitation over exactly
// those ids.
void HomeScreen::startSprint(const Subject &subject)
{
    QList<qint64> ids;
    // A subject without an id asks for id -1. If runStoreAction returns false, the screen stays as
    // it is.
    if (!runStoreAction(this, QStringLiteral("加载"),
                        [&] { ids = ExamSchedule::sprintQuestionIds(subject.id.value_or(-1)); }))
        return;
    // An empty list gets a short note instead of opening an empty quiz.
    if (ids.isEmpty()) {
        showSnackBar(this, QStringLiteral("该科目没有可用的问答题"));
        return;
    }
    openVoiceQuizScreen(this, subject, QuizMode::Blank, ids);
}

// Offers the subject's five entry points in a bottom sheet, then opens the screen that matches the
// chosen key.
void HomeScreen::onSubjectTap(const SubjectOverviewCardData &data)
{
    // showBottomSheet returns only after the student chooses, and the screen may be destroyed
    // while the sheet is open. The guard lets the code after the sheet check for that.
    QPointer<HomeScreen> self(this);
    // Every entry of the sheet reads this subject's questions. Read them once the sheet is painted,
    // while the student chooses: on a big subject that is most of what opening the next screen costs.
    constexpr int ReadAheadDelayMs = 30;
    // The timer's context is this screen, so the read-ahead is dropped if the screen goes away
    // within the delay. A subject without an id reads ahead for -1.
    QTimer::singleShot(ReadAheadDelayMs, this,
                       [id = data.subject.id.value_or(-1)] { DatabaseService::instance().readAhead(id); });
    // The first value of each entry is the key checked below. The divider separates the three ways
    // to practise from the two lists.
    const std::optional<QVariant> choice
        = showBottomSheet(this,
                          {
                              { QStringLiteral("blank"),
                                QStringLiteral("blur_on"),
                                Colors::Purple,
                                QStringLiteral("挖空填空"),
                                {},
                                QStringLiteral("menuBlank") },
                              { QStringLiteral("keyboard"),
                                QStringLiteral("keyboard"),
                                Colors::Teal,
                                QStringLiteral("打字默写"),
                                {},
                                QStringLiteral("menuKeyboard") },
                              { QStringLiteral("answer"), QStringLiteral("play_circle"), Colors::Orange,
                                QStringLiteral("选择题考试"), QStringLiteral("自动判分，计入答题记录"),
                                QStringLiteral("menuAnswer") },
                              SheetEntry::divider(),
                              { QStringLiteral("wrong"),
                                QStringLiteral("book"),
                                Colors::Red,
                                QStringLiteral("查看错题"),
                                {},
                                QStringLiteral("menuWrong") },
                              { QStringLiteral("manage"),
                                QStringLiteral("list"),
                                Colors::BlueGrey,
                                QStringLiteral("题目管理"),
                                {},
                                QStringLiteral("menuManage") },
                          },
                          data.subject.name);
    // nullopt means the sheet was dismissed without a choice.
    if (!choice || !mounted(self))
        return;
    const QString word = choice->toString();
    if (word == QLatin1String("blank"))
        openVoiceQuizScreen(this, data.subject, QuizMode::Blank);
    else if (word == QLatin1String("keyboard"))
        openVoiceQuizScreen(this, data.subject, QuizMode::Keyboard);
    else if (word == QLatin1String("answer"))
        startExam(this, data.subject);
    else if (word == QLatin1String("wrong"))
        openWrongListScreen(this, data.subject.id);
    else if (word == QLatin1String("manage"))
        openQuestionListScreen(this, data.subject);
}

// Two modal steps: first the practice mode, then the subject. Cancelling either step, or losing
// the screen during either one, ends the flow.
void HomeScreen::startAnswer()
{
    QPointer<HomeScreen> self(this);
    // Entries 1 and 2 are converted straight to QuizMode below, so their numbers must be those of
    // the modes their labels name. Entry 3 is handled separately as the exam.
    const std::optional<QVariant> mode = showBottomSheet(
        this,
        {
            { 1,
              QStringLiteral("blur_on"),
              Colors::Purple,
              QStringLiteral("挖空填空"),
              {},
              QStringLiteral("startBlank") },
            { 2,
              QStringLiteral("keyboard"),
              Colors::Teal,
              QStringLiteral("打字默写"),
              {},
              QStringLiteral("startKeyboard") },
            { 3, QStringLiteral("play_circle"), Colors::Orange, QStringLiteral("选择题考试"),
              QStringLiteral("自动判分，计入答题记录"), QStringLiteral("startExam") },
        });
    if (!mode || !mounted(self))
        return;
    // Asked only after a mode is chosen. The screen is checked again, since this dialog is modal
    // too.
    const std::optional<Subject> subject = showSubjectPickerDialog(this, QStringLiteral("选择科目"));
    if (!subject || !mounted(self))
        return;
    // 3 is the only value that goes to the exam. Every other value is treated as a QuizMode.
    if (mode->toInt() == 3)
        startExam(this, *subject);
    else
        openVoiceQuizScreen(this, *subject, QuizMode(mode->toInt()));
}

// Called from the empty state's button. The import screen opens only when the dialog returned a
// subject and this screen still exists.
void HomeScreen::createFirstSubject()
{
    QPointer<HomeScreen> self(this);
    const std::optional<Subject> subject = showCreateSubjectDialog(this);
    if (subject && mounted(self))
        openImportScreen(this);
}
