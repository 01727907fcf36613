#pragma once

#include <QFrame>

/// A white rounded card. A tappable card reacts to clicks, Enter and Space with clicked().
class Card : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(bool tappable READ isTappable WRITE setTappable)
public:
    explicit Card(QWidget *parent = nullptr);

    void setTappable(bool tappable);
    bool isTappable() const { return m_tappable; }

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_tappable = false;
    bool m_pressed = false;
};
