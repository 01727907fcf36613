#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QVariant>

#include <optional>

class QFrame;
class QVBoxLayout;

/// A modal layer over the whole window: the window dimmed behind, a panel at the bottom (sheets) or
/// in the centre (dialogs). Tapping beside the panel or Escape dismisses it without a value.
/// On opening, focus goes to the initial-focus widget when one is set, else to the first text field,
/// else to the default button, else to the first control of the panel.
class ModalOverlay : public QDialog
{
    Q_OBJECT
public:
    enum class Placement
    {
        Bottom,
        Center
    };

    ModalOverlay(QWidget *context, Placement placement);

    QFrame *panel() const { return m_panel; }
    QVBoxLayout *panelLayout() const { return m_layout; }

    /// Shows the overlay and waits: the value given to finish(), or none when dismissed.
    /// The overlay deletes itself afterwards.
    std::optional<QVariant> run();
    /// Closes the overlay with `value`.
    void finish(const QVariant &value);
    /// The control focused when the overlay opens, instead of the first text field or button.
    void setInitialFocus(QWidget *widget) { m_initialFocus = widget; }
    /// Whether a tap beside the panel dismisses it (on by default); Escape always does.
    void setDismissOnTapOutside(bool on) { m_dismissOnTapOutside = on; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followHost();
    QRect panelGeometry() const;
    void focusInitial();

    Placement m_placement;
    QPointer<QWidget> m_host;
    QPixmap m_backdrop;
    QFrame *m_panel;
    QVBoxLayout *m_layout;
    std::optional<QVariant> m_result;
    QPointer<QWidget> m_initialFocus;
    bool m_dismissOnTapOutside = true;
};
