#pragma once

#include <QWidget>

/// The wide rounded hold-to-talk bar: teal with a microphone and "按住说话"; while listening red
/// with a stop sign and "松开结束"; grey with a crossed-out microphone when there is no recogniser.
/// It reports the press and the release of the mouse; holding Space is the screen's to route here.
class TalkBar : public QWidget
{
    Q_OBJECT
public:
    explicit TalkBar(QWidget *parent = nullptr);

    void setListening(bool listening);
    bool isListening() const { return m_listening; }
    void setAvailable(bool available);
    bool isAvailable() const { return m_available; }
    /// Shown pressed while Space is held.
    void setHeld(bool held);
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void pressed();
    void released();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refresh();

    bool m_listening = false;
    bool m_available = true;
    bool m_held = false;
};
