#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

/// A small turning arc that says "working"; still when animations are off.
class Spinner : public QWidget
{
    Q_OBJECT
public:
    explicit Spinner(int size = 28, const QColor &color = QColor(0x00, 0x96, 0x88),
                     QWidget *parent = nullptr);

    /// The arc as a picture, for places that show an icon (a busy button).
    static QPixmap pixmap(int size, const QColor &color, int angle = 0);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    QTimer *m_timer;
    int m_angle = 0;
};
