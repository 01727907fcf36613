/*
 * Builds the statistics page and fills it from the store. An overview read gives the streaks, the
 * calendar days and the due forecast, and per-subject stats are read in slices into progress cards
 * kept by subject id. reload() reads the overview, rebuilds the filter box's items only when they
 * differ, queues the subject ids to show, drops cards no longer shown and loads the first slice.
 * loadSubjects() then runs again through the single-shot m_more timer until m_pending is empty,
 * appending each loaded subject to m_stats.subjects as its card is placed.
 */
#include "statistics_screen.h"

#include "app_state.h"
#include "platform/clock.h"
#include "revision_follower.h"
#include "store/database_service.h"
#include "store/store_error.h"
#include "store/study_stats.h"
#include "theme/colors.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "widgets/app_bar.h"
#include "widgets/card.h"
#include "widgets/due_forecast_chart.h"
#include "widgets/icon_label.h"
#include "widgets/scroll_page.h"
#include "widgets/study_calendar.h"
#include "widgets/subject_progress_card.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Sets WindowText, the role a QLabel draws its text with, on this label's own palette.
void setTextColor(QLabel *label, const QColor &color)
{
    // The palette, not a style sheet per label.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

// Labels here are plain text, so subject names or store messages containing markup characters show
// as typed; they wrap instead of widening the page.
QLabel *label(const QString &text, int size, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(Theme::font(size, weight));
    setTextColor(l, color);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

/// A card with a heading, for one chart.
Card *chartCard(const QString &title, const QString &icon, const QString &objectName, QVBoxLayout *&column,
                QWidget *parent)
{
    // column is an out parameter: it receives the card's vertical layout, whose first row is the
    // icon and the stretching title, so the caller adds its chart below.
    auto *card = new Card(parent);
    card->setObjectName(objectName);
    column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new IconLabel(icon, 20, Colors::Teal, card));
    head->addWidget(label(title, Metrics::Body, QFont::DemiBold, Colors::Text, card), 1);
    column->addLayout(head);
    return card;
}

} // namespace

StatisticsScreen::StatisticsScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("statisticsScreen"));
    Theme::markPage(this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("学习统计"), this);
    bar->setBackVisible(true);
    root->addWidget(bar);

    auto *scroll = new ScrollPage(this);
    scroll->setObjectName(QStringLiteral("statisticsScroll"));
    scroll->setPadding(Metrics::PagePadding, 12, Metrics::PagePadding, 24);
    QWidget *content = scroll->content();
    QVBoxLayout *col = scroll->column();
    col->setSpacing(14);
    root->addWidget(scroll, 1);

    // The subject filter: one list however many subjects there are.
    auto *filterRow = new QHBoxLayout;
    filterRow->setSpacing(10);
    QLabel *filterLabel
        = label(QStringLiteral("科目"), Metrics::Small, QFont::DemiBold, Colors::GreyDark, content);
    filterRow->addWidget(filterLabel);
    m_subjectBox = new QComboBox(content);
    m_subjectBox->setObjectName(QStringLiteral("subjectFilter"));
    m_subjectBox->setFont(Theme::font(Metrics::Small));
    m_subjectBox->setMinimumHeight(40);
    m_subjectBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_subjectBox->setMinimumContentsLength(8);
    m_subjectBox->setAccessibleName(QStringLiteral("科目"));
    filterLabel->setBuddy(m_subjectBox);
    filterRow->addWidget(m_subjectBox, 1);
    col->addLayout(filterRow);
    // The first item "全部科目" carries no data, so choosing it gives an invalid QVariant and clears
    // the filter; every other item carries a subject id.
    connect(m_subjectBox, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_subjectBox->itemData(index);
        setSubjectFilter(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });

    m_error = label(QString(), Metrics::Small, QFont::Normal, Colors::RedDark, content);
    m_error->setObjectName(QStringLiteral("statisticsError"));
    m_error->hide();
    col->addWidget(m_error);

    // The calendar and the streaks
    QVBoxLayout *calendarColumn = nullptr;
    Card *calendarCard = chartCard(QStringLiteral("学习日历"), QStringLiteral("event_available"),
                                   QStringLiteral("calendarCard"), calendarColumn, content);
    m_streak = label(QString(), Metrics::TitleMedium, QFont::Bold, Colors::TealDark, calendarCard);
    m_streak->setObjectName(QStringLiteral("currentStreak"));
    calendarColumn->addWidget(m_streak);
    m_longest = label(QString(), Metrics::Caption, QFont::Normal, Colors::TextSecondary, calendarCard);
    m_longest->setObjectName(QStringLiteral("longestStreak"));
    calendarColumn->addWidget(m_longest);
    m_calendar = new StudyCalendar(calendarCard);
    calendarColumn->addWidget(m_calendar);
    m_calendarCaption
        = label(QString(), Metrics::Caption, QFont::Normal, Colors::TextSecondary, calendarCard);
    m_calendarCaption->setObjectName(QStringLiteral("calendarCaption"));
    calendarColumn->addWidget(m_calendarCaption);
    connect(m_calendar, &ChartView::currentTextChanged, m_calendarCaption, &QLabel::setText);
    col->addWidget(calendarCard);

    // What comes due
    QVBoxLayout *forecastColumn = nullptr;
    Card *forecastCard = chartCard(QStringLiteral("未来 14 天待复习"), QStringLiteral("date_range"),
                                   QStringLiteral("forecastCard"), forecastColumn, content);
    m_forecast = new DueForecastChart(forecastCard);
    forecastColumn->addWidget(m_forecast);
    m_forecastCaption
        = label(QString(), Metrics::Caption, QFont::Normal, Colors::TextSecondary, forecastCard);
    m_forecastCaption->setObjectName(QStringLiteral("forecastCaption"));
    forecastColumn->addWidget(m_forecastCaption);
    connect(m_forecast, &ChartView::currentTextChanged, m_forecastCaption, &QLabel::setText);
    col->addWidget(forecastCard);

    // Each subject
    col->addWidget(
        label(QStringLiteral("各科进度"), Metrics::Small, QFont::DemiBold, Colors::GreyDark, content));
    m_subjectColumn = new QVBoxLayout;
    m_subjectColumn->setSpacing(12);
    col->addLayout(m_subjectColumn);
    m_noSubjects
        = label(QStringLiteral("还没有科目"), Metrics::Small, QFont::Normal, Colors::TextSecondary, content);
    m_noSubjects->setObjectName(QStringLiteral("noSubjects"));
    col->addWidget(m_noSubjects);
    col->addStretch(1);

    // Single-shot: loadSubjects() re-arms it while ids remain, so each timeout loads one slice of
    // kMoreSubjects (8).
    m_more = new QTimer(this);
    m_more->setSingleShot(true);
    connect(m_more, &QTimer::timeout, this, [this] { loadSubjects(kMoreSubjects); });
    // All loading goes through reload(), which is handed to the follower as its callback; the
    // constructor itself reads nothing.
    m_follower = new RevisionFollower(this, [this] { reload(); });
}

QString StatisticsScreen::streakText(int days)
{
    return QStringLiteral("已连续学习 %1 天").arg(days);
}

void StatisticsScreen::setSubjectFilter(std::optional<qint64> subjectId)
{
    // Stored before reload(), which may still clear it if that subject no longer exists.
    m_filter = subjectId;
    reload();
}

void StatisticsScreen::reload()
{
    const QList<Subject> &subjects = AppState::instance().subjects();
    // A filtered subject that is gone (deleted here or by another program) leaves the filter.
    if (m_filter && std::none_of(subjects.cbegin(), subjects.cend(), [this](const Subject &s) {
            return s.id == m_filter;
        }))
        m_filter.reset();
    try {
        m_stats = StudyStatsReader::readOverview(DatabaseService::instance(),
                                                 { m_filter, StudyStats::calendarDays(Clock::today()) });
        m_error->hide();
    } catch (const StoreError &e) {
        // What the last good load showed stays below the message.
        m_error->setText(QStringLiteral("加载失败: %1").arg(e.message()));
        m_error->show();
        return;
    }
    // Reached only after a good read, so a failed reload leaves the box, streaks, charts and cards
    // as they were.
    updateSubjectFilter();
    m_streak->setText(streakText(m_stats.currentStreak));
    m_longest->setText(QStringLiteral("最长连续 %1 天").arg(m_stats.longestStreak));
    m_calendar->setDays(m_stats.days);
    m_forecast->setForecast(m_stats.forecast);

    // m_pending lists the ids to show in AppState order: just the filtered subject, or every
    // subject; a subject without an id is queued as 0.
    m_pending.clear();
    if (m_filter) {
        m_pending.append(*m_filter);
    } else {
        for (const Subject &s : subjects)
            m_pending.append(s.id.value_or(0));
    }
    // Cards of subjects no longer shown go; the others are updated in place as their slice comes.
    const QSet<qint64> shown(m_pending.cbegin(), m_pending.cend());
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (shown.contains(it.key())) {
            ++it;
        } else {
            // erase() returns the next iterator, so the loop neither skips nor revisits entries
            // while it deletes cards.
            delete it.value();
            it = m_cards.erase(it);
        }
    }
    // Example with 5 subjects: this loads 3 and leaves 2 in m_pending, and loadSubjects() starts
    // m_more at 0 ms.
    loadSubjects(kFirstSubjects);
    // A running timer here means loadSubjects() just armed it at 0; only this first later slice is
    // pushed back to kFirstSliceDelayMs (16), and the slices after it are chained at 0.
    if (m_more->isActive())
        m_more->start(kFirstSliceDelayMs);
}

void StatisticsScreen::loadSubjects(int count)
{
    // mid() takes at most count ids, fewer when fewer remain, and exactly as many are removed from
    // the front.
    const QList<qint64> ids = m_pending.mid(0, count);
    m_pending.remove(0, ids.size());
    QList<SubjectStudyStats> loaded;
    try {
        loaded = StudyStatsReader::readSubjects(DatabaseService::instance(), ids);
    } catch (const StoreError &e) {
        m_error->setText(QStringLiteral("加载失败: %1").arg(e.message()));
        m_error->show();
        // Clearing m_pending stops the slices, since m_more is re-armed only at the end of a call
        // that read successfully.
        m_pending.clear();
        return;
    }
    for (const SubjectStudyStats &s : std::as_const(loaded)) {
        const qint64 id = s.subject.id.value_or(0);
        // The reference into m_cards lets a new card be stored under its id in the same step; the
        // card is parented to the widget that holds m_noSubjects.
        SubjectProgressCard *&card = m_cards[id];
        if (!card) {
            card = new SubjectProgressCard(m_noSubjects->parentWidget());
            card->setObjectName(QStringLiteral("subjectProgress_%1").arg(id));
        }
        // Cards stand in the order of the subjects, each after the ones loaded before it.
        const int position = int(m_stats.subjects.size());
        // A kept card may sit at another index after subjects were removed or reordered, so it is
        // moved only when it is out of place.
        if (m_subjectColumn->indexOf(card) != position) {
            m_subjectColumn->removeWidget(card);
            m_subjectColumn->insertWidget(position, card);
        }
        card->setStats(s);
        card->show();
        m_stats.subjects.append(s);
    }
    // The empty note shows only when nothing was loaded and nothing is left to load, so it does
    // not flash up between slices.
    m_noSubjects->setVisible(m_stats.subjects.isEmpty() && m_pending.isEmpty());
    // The rest come a slice at a time after this frame, so the screen shows at once however many
    // subjects there are.
    if (!m_pending.isEmpty())
        m_more->start(0);
}

void StatisticsScreen::updateSubjectFilter()
{
    // The list is made again only when the subjects changed, so an open list is not disturbed.
    const QList<Subject> &subjects = AppState::instance().subjects();
    // A matching box holds "全部科目" plus one item per subject, so it has one more item than there
    // are subjects; item i+1 is compared with subject i by id and by name.
    bool same = m_subjectBox->count() == subjects.size() + 1;
    for (qsizetype i = 0; same && i < subjects.size(); ++i) {
        same = m_subjectBox->itemData(int(i + 1)).toLongLong() == subjects.at(i).id.value_or(0)
            && m_subjectBox->itemText(int(i + 1)) == subjects.at(i).name;
    }
    // The box sends no signals for the rest of the function, so rebuilding it and setting its
    // index are not reported as changes.
    const QSignalBlocker block(m_subjectBox);
    if (!same) {
        m_subjectBox->clear();
        m_subjectBox->addItem(QStringLiteral("全部科目"));
        for (const Subject &s : subjects)
            m_subjectBox->addItem(s.name, s.id.value_or(0));
    }
    // findData gives -1 when the filtered id is not in the box, and max with 0 then falls back to
    // "全部科目".
    m_subjectBox->setCurrentIndex(m_filter ? std::max(0, m_subjectBox->findData(*m_filter)) : 0);
}
