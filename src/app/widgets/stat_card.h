#pragma once

#include "card.h"

#include <QColor>

class QLabel;

/// A card with one figure: icon and value in the card's colour (teal unless given), a grey label below.
class StatCard : public Card
{
    Q_OBJECT
public:
    StatCard(const QString &label, const QString &value, const QString &icon, const QColor &color = QColor(),
             QWidget *parent = nullptr);

    /// "83%": the share of correct answers, rounded; "0%" before any answer.
    static QString percentText(int correct, int answered);

    void setValue(const QString &value);
    QString value() const;
    QString label() const;
    QColor color() const { return m_color; }

private:
    QLabel *m_value;
    QLabel *m_label;
    QColor m_color;
};
