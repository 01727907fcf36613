#pragma once

#include <QAbstractButton>

/// An on/off switch: a teal track with the knob at its end when on, grey when off.
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
