/*
 * Declares a label that keeps an icon's name, side length and colour and redraws its pixmap from
 * them; the side length is set once, at construction.
 */
#pragma once

#include <QColor>
#include <QLabel>

/// A Material icon shown at a fixed size and colour.
class IconLabel : public QLabel
{
    Q_OBJECT
public:
    explicit IconLabel(const QString &name, int size = 24, const QColor &color = QColor(0x75, 0x75, 0x75),
                       QWidget *parent = nullptr);

    void setIcon(const QString &name, const QColor &color);
    void setColor(const QColor &color);
    QString iconName() const { return m_name; }
    QColor color() const { return m_color; }

private:
    void render();

    QString m_name;
    int m_size;
    QColor m_color;
};
