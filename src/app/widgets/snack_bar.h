#pragma once

#include <QLabel>

#include <functional>

class QPushButton;

/// The transient message at the bottom of the window. A new message replaces the one shown.
class SnackBar : public QLabel
{
    Q_OBJECT
public:
    static constexpr int DefaultDurationMs = 4000;

    /// Shows `text` over the window of `context` for `durationMs`.
    static SnackBar *showMessage(QWidget *context, const QString &text, int durationMs = DefaultDurationMs);
    /// The same with a button at its end ("snackBarAction") that runs `action` and closes the message.
    static SnackBar *showMessage(QWidget *context, const QString &text, const QString &actionLabel,
                                 std::function<void()> action, int durationMs);
    /// The message shown over `window` now, or nullptr.
    static SnackBar *current(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SnackBar(QWidget *window);
    void place();
    void expire();

    QPushButton *m_action = nullptr;
};

inline void showSnackBar(QWidget *context, const QString &text, int durationMs = SnackBar::DefaultDurationMs)
{
    SnackBar::showMessage(context, text, durationMs);
}
