#pragma once

#include <QPointer>
#include <QStackedWidget>
#include <QVariantMap>

/// A stack of screens over a root (the three-tab shell). Only the top screen is shown; a popped
/// screen is deleted, which ends everything it owned.
///
/// Esc, Alt+Left (the platform's Back key) and the mouse's back button close the top screen; an open
/// dialog or sheet is a window of its own and takes those keys first. A pushed screen opens with its
/// first text field focused; a pop gives focus back to the control that had it before the push.
class Navigator : public QStackedWidget
{
    Q_OBJECT
public:
    explicit Navigator(QWidget *root, QWidget *parent = nullptr);

    /// Shows `screen` on top. The route name and arguments say what was opened (tests and
    /// code outside the screens read them back).
    void push(QWidget *screen, const QString &routeName = {}, const QVariantMap &arguments = {});
    /// Closes the top screen; false at the root, or when the screen ignores its close event.
    bool pop();
    /// Closes the top screen (never the root) and shows `screen` in its place.
    void replace(QWidget *screen, const QString &routeName = {}, const QVariantMap &arguments = {});
    void popToRoot();

    QWidget *rootScreen() const { return widget(0); }
    QWidget *top() const { return currentWidget(); }
    /// 1 when only the root is shown.
    int depth() const { return count(); }
    bool canPop() const { return count() > 1; }
    QString topRouteName() const;
    QVariantMap topRouteArguments() const;

    /// The navigator that holds `context`, or the root navigator when it has none.
    static Navigator *of(const QWidget *context);
    /// The navigator of the root window, or nullptr while there is none.
    static Navigator *root();
    static void setRoot(Navigator *navigator);
    /// Whether `widget` still lies on a navigator: false once its screen was popped or deleted.
    static bool isMounted(const QWidget *widget);

    /// Focuses the first enabled text field of `container` (in tab order); false when it has none.
    static bool focusFirstTextField(QWidget *container);
    /// Focuses the first control of `container` that Tab reaches; false when it has none.
    static bool focusFirstControl(QWidget *container);

Q_SIGNALS:
    void stackChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void discard(QWidget *screen);
    void enter(QWidget *screen);
};

/// The "is the screen that started this flow still shown" check after a dialog or a store call.
template<class T> bool mounted(const QPointer<T> &widget)
{
    return !widget.isNull() && Navigator::isMounted(widget.data());
}
