#include "subject_progress_card.h"

#include "accuracy_line.h"
#include "exam_countdown.h"
#include "mastery_bar.h"
#include "theme/colors.h"
#include "theme/metrics.h"
#include "theme/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
QLabel *label(int size, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setFont(Theme::font(size, weight));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    l->setTextFormat(Qt::PlainText); // names are the student's own text, never markup
    l->setWordWrap(true);
    return l;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    QLabel *l = label(Metrics::Caption, QFont::DemiBold, Colors::GreyDark, parent);
    l->setText(text);
    return l;
}
} // namespace

SubjectProgressCard::SubjectProgressCard(QWidget *parent)
    : Card(parent)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(6);
    m_name = label(Metrics::Body, QFont::DemiBold, Colors::Text, this);
    m_name->setObjectName(QStringLiteral("subjectName"));
    col->addWidget(m_name);
    m_countdown = label(Metrics::Caption, QFont::Normal, Colors::TealDark, this);
    m_countdown->setObjectName(QStringLiteral("examCountdown"));
    col->addWidget(m_countdown);
    col->addSpacing(4);

    col->addWidget(heading(QStringLiteral("掌握程度"), this));
    m_mastery = new MasteryBar(this);
    col->addWidget(m_mastery);
    m_masteryCaption = label(Metrics::Caption, QFont::Normal, Colors::TextSecondary, this);
    m_masteryCaption->setObjectName(QStringLiteral("masteryCaption"));
    col->addWidget(m_masteryCaption);
    connect(m_mastery, &ChartView::currentTextChanged, m_masteryCaption, &QLabel::setText);
    col->addSpacing(4);

    col->addWidget(heading(QStringLiteral("最近考试正确率"), this));
    m_accuracy = new AccuracyLine(this);
    col->addWidget(m_accuracy);
    m_accuracyCaption = label(Metrics::Caption, QFont::Normal, Colors::TextSecondary, this);
    m_accuracyCaption->setObjectName(QStringLiteral("accuracyCaption"));
    col->addWidget(m_accuracyCaption);
    connect(m_accuracy, &ChartView::currentTextChanged, m_accuracyCaption, &QLabel::setText);
}

QString SubjectProgressCard::countdownText(const SubjectStudyStats &stats)
{
    const QString countdown = examCountdownText(stats.daysUntilExam);
    if (!stats.dueBeforeExam)
        return countdown;
    if (*stats.dueBeforeExam == 0)
        return QStringLiteral("%1 · 考前没有待复习的题").arg(countdown);
    return QStringLiteral("%1 · 考前还要复习 %2 题").arg(countdown, QString::number(*stats.dueBeforeExam));
}

void SubjectProgressCard::setStats(const SubjectStudyStats &stats)
{
    m_name->setText(stats.subject.name);
    m_countdown->setText(countdownText(stats));
    m_countdown->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                   .arg((stats.daysUntilExam ? Colors::TealDark : Colors::Grey).name()));
    m_mastery->setCounts(stats.mastery);
    m_accuracy->setExams(stats.exams);
}
