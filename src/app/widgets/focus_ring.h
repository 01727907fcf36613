#pragma once

#include <QPointer>
#include <QWidget>

/// The one keyboard-focus outline of the app: a teal, rounded, 2 px ring around the control that has
/// focus, shown while the student works with the keyboard and hidden by the next mouse click (as a
/// browser's :focus-visible). Installed once for the whole application, so every focusable control
/// (buttons, icon buttons, cards, rows, chips, dialog buttons) gets it without code of its own.
///
/// A control may set dynamic properties: "focusRadius" (int, the corner radius of its shape; -1 for
/// a pill), "focusInset" (bool, draw the ring inside its edges, for rows that fill their container),
/// "focusColor" (QColor, on a teal background) and "focusRing" = false (no ring at all). A window
/// with "focusRingAlways" = true shows the ring also while the mouse is in charge.
/// The outlined control carries the property "focusVisible" = true.
class FocusRing : public QWidget
{
    Q_OBJECT
public:
    /// Starts following focus in the whole application; once, before any window.
    static void install();
    /// The control now outlined, or nullptr.
    static QWidget *target();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class FocusTracker;
    explicit FocusRing(QWidget *window);
    void follow(QWidget *target);
    void place();

    QPointer<QWidget> m_target;
    QRectF m_ring; ///< in this widget's coordinates
    qreal m_radius = 0;
};
