/*
 * Declares Chip, which keeps its two colours in fields so callers can read back what set() last
 * applied. The icon and text widgets are children of the chip, created by its constructor.
 */
#pragma once

#include <QColor>
#include <QWidget>

class IconLabel;
class QLabel;

/// A small rounded label with an optional icon, in its own colours.
class Chip : public QWidget
{
    Q_OBJECT
public:
    Chip(const QString &icon, const QString &text, const QColor &background, const QColor &foreground,
         QWidget *parent = nullptr);

    void set(const QString &icon, const QString &text, const QColor &background, const QColor &foreground);
    QString text() const;
    QColor background() const { return m_background; }
    QColor foreground() const { return m_foreground; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconLabel *m_icon;
    QLabel *m_text;
    QColor m_background;
    QColor m_foreground;
};
