#pragma once

#include <QWidget>

class StatCard;

/// The student's three totals side by side, as the home screen and the profile show them:
/// "总答题数", "总错题数" and "正确率".
class TotalsRow : public QWidget
{
    Q_OBJECT
public:
    explicit TotalsRow(QWidget *parent = nullptr);

    void setTotals(int answered, int correct, int wrongPending);

private:
    StatCard *m_answered;
    StatCard *m_wrong;
    StatCard *m_accuracy;
};
