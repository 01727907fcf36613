/*
 * Lays out three StatCards side by side with equal shares of the width, starting at "0", "0" and
 * "0%". setTotals rewrites all three values at once.
 */
#include "totals_row.h"

#include "stat_card.h"
#include "theme/colors.h"

#include <QHBoxLayout>

TotalsRow::TotalsRow(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_answered = new StatCard(QStringLiteral("总答题数"), QStringLiteral("0"), QStringLiteral("quiz"),
                              Colors::Teal, this);
    m_answered->setObjectName(QStringLiteral("statTotalAnswered"));
    m_wrong = new StatCard(QStringLiteral("总错题数"), QStringLiteral("0"), QStringLiteral("error"), Colors::Red,
                           this);
    m_wrong->setObjectName(QStringLiteral("statWrongPending"));
    m_accuracy = new StatCard(QStringLiteral("正确率"), QStringLiteral("0%"), QStringLiteral("verified"),
                              Colors::Green, this);
    m_accuracy->setObjectName(QStringLiteral("statAccuracy"));
    // A stretch of 1 each splits the row's width equally between the cards.
    for (StatCard *c : { m_answered, m_wrong, m_accuracy })
        row->addWidget(c, 1);
}

void TotalsRow::setTotals(int answered, int correct, int wrongPending)
{
    m_answered->setValue(QString::number(answered));
    // The middle card shows wrongPending as passed in, not answered minus correct.
    m_wrong->setValue(QString::number(wrongPending));
    // The percentage comes from StatCard::percentText, with correct over answered.
    m_accuracy->setValue(StatCard::percentText(correct, answered));
}
