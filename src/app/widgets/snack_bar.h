#pragma once

#include <QLabel>

/// The transient message at the bottom of the window. A new message replaces the one shown.
class SnackBar : public QLabel
{
    Q_OBJECT
public:
    static constexpr int DefaultDurationMs = 4000;

    /// Shows `text` over the window of `context` for `durationMs`.
    static SnackBar *showMessage(QWidget *context, const QString &text, int durationMs = DefaultDurationMs);
    /// The message shown over `window` now, or nullptr.
    static SnackBar *current(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SnackBar(QWidget *window);
    void place();
};

inline void showSnackBar(QWidget *context, const QString &text, int durationMs = SnackBar::DefaultDurationMs)
{
    SnackBar::showMessage(context, text, durationMs);
}
