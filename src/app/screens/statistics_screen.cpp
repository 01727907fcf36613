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
#include "widgets/filter_chip.h"
#include "widgets/flow_layout.h"
#include "widgets/icon_label.h"
#include "widgets/scroll_page.h"
#include "widgets/study_calendar.h"
#include "widgets/subject_progress_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *label(const QString &text, int size, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(Theme::font(size, weight));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

/// A card with a heading, for one chart.
Card *chartCard(const QString &title, const QString &icon, const QString &objectName, QVBoxLayout *&column,
                QWidget *parent)
{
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

    // The subject filter, as in the wrong-answer book.
    m_chipArea = new QWidget(content);
    m_chipArea->setObjectName(QStringLiteral("subjectChips"));
    m_chipFlow = new FlowLayout(m_chipArea, 8);
    m_allChip = new FilterChip(QStringLiteral("全部科目"), m_chipArea);
    m_allChip->setObjectName(QStringLiteral("subjectChipAll"));
    m_chipFlow->addWidget(m_allChip);
    connect(m_allChip, &FilterChip::clicked, this, [this] { setSubjectFilter(std::nullopt); });
    col->addWidget(m_chipArea);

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

    m_follower = new RevisionFollower(this, [this] { reload(); });
}

QString StatisticsScreen::streakText(int days)
{
    return QStringLiteral("已连续学习 %1 天").arg(days);
}

void StatisticsScreen::setSubjectFilter(std::optional<qint64> subjectId)
{
    m_filter = subjectId;
    reload();
}

void StatisticsScreen::reload()
{
    auto read = [](std::optional<qint64> subjectId) {
        return StudyStatsReader::read(DatabaseService::instance(),
                                      { subjectId, StudyStats::calendarDays(Clock::today()) });
    };
    try {
        m_stats = read(m_filter);
        if (m_filter && m_stats.subjects.isEmpty()) {
            // The subject was deleted, here or by another program: back to all subjects.
            m_filter.reset();
            m_stats = read(std::nullopt);
        }
        m_error->hide();
    } catch (const StoreError &e) {
        // What the last good load showed stays below the message.
        m_error->setText(QStringLiteral("加载失败: %1").arg(e.message()));
        m_error->show();
        return;
    }
    updateSubjectChips();
    m_streak->setText(streakText(m_stats.currentStreak));
    m_longest->setText(QStringLiteral("最长连续 %1 天").arg(m_stats.longestStreak));
    m_calendar->setDays(m_stats.days);
    m_forecast->setForecast(m_stats.forecast);
    updateSubjectCards();
}

void StatisticsScreen::updateSubjectChips()
{
    // The chips follow the app's subjects in place: kept ones stay, new ones come, gone ones go.
    const QList<Subject> &subjects = AppState::instance().subjects();
    QHash<qint64, FilterChip *> kept;
    for (const Subject &s : subjects) {
        const qint64 id = s.id.value_or(0);
        FilterChip *chip = m_subjectChips.take(id);
        if (!chip) {
            chip = new FilterChip(s.name, m_chipArea);
            chip->setObjectName(QStringLiteral("subjectChip_%1").arg(id));
            connect(chip, &FilterChip::clicked, this, [this, id] { setSubjectFilter(id); });
            m_chipFlow->addWidget(chip);
        } else {
            chip->setLabel(s.name);
        }
        kept.insert(id, chip);
    }
    for (FilterChip *gone : std::as_const(m_subjectChips))
        delete gone;
    m_subjectChips = kept;
    m_allChip->setSelected(!m_filter);
    for (auto it = m_subjectChips.cbegin(); it != m_subjectChips.cend(); ++it)
        it.value()->setSelected(m_filter == it.key());
}

void StatisticsScreen::updateSubjectCards()
{
    QHash<qint64, SubjectProgressCard *> kept;
    int position = 0;
    for (const SubjectStudyStats &s : std::as_const(m_stats.subjects)) {
        const qint64 id = s.subject.id.value_or(0);
        SubjectProgressCard *card = m_cards.take(id);
        if (!card) {
            card = new SubjectProgressCard(m_noSubjects->parentWidget());
            card->setObjectName(QStringLiteral("subjectProgress_%1").arg(id));
        }
        // Cards stand in the store's order of subjects.
        if (m_subjectColumn->indexOf(card) != position) {
            m_subjectColumn->removeWidget(card);
            m_subjectColumn->insertWidget(position, card);
        }
        card->setStats(s);
        card->show();
        kept.insert(id, card);
        ++position;
    }
    for (SubjectProgressCard *gone : std::as_const(m_cards))
        delete gone;
    m_cards = kept;
    m_noSubjects->setVisible(m_stats.subjects.isEmpty());
}
