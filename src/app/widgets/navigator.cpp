#include "navigator.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

namespace {
const char *const RouteName = "routeName";
const char *const RouteArguments = "routeArguments";
const char *const Popped = "navigatorPopped";
const char *const FocusBeforePush = "navigatorFocusBeforePush";

bool isTextField(const QWidget *w)
{
    if (auto *line = qobject_cast<const QLineEdit *>(w))
        return !line->isReadOnly();
    if (auto *text = qobject_cast<const QTextEdit *>(w))
        return !text->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->isReadOnly();
    return false;
}

QPointer<Navigator> &rootNavigator()
{
    static QPointer<Navigator> nav;
    return nav;
}
} // namespace

Navigator::Navigator(QWidget *root, QWidget *parent)
    : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("navigator"));
    addWidget(root);
    // Window-wide keys: a dialog or sheet is another window and keeps them while it is open.
    for (const QKeySequence &key : { QKeySequence(QKeySequence::Back), QKeySequence(Qt::Key_Escape) }) {
        auto *back = new QShortcut(key, this);
        connect(back, &QShortcut::activated, this, &Navigator::pop);
    }
    // The back button goes to whichever widget is under the pointer; the application sees it first.
    qApp->installEventFilter(this);
}

void Navigator::push(QWidget *screen, const QString &routeName, const QVariantMap &arguments)
{
    screen->setProperty(RouteName, routeName);
    screen->setProperty(RouteArguments, arguments);
    // Opened from a sheet or dialog (a window of its own), the control that opened that one is the
    // one to return to: the focus this window keeps while another is active.
    QWidget *focused = QApplication::focusWidget();
    if (currentWidget() && (!focused || !currentWidget()->isAncestorOf(focused)))
        focused = currentWidget()->window()->focusWidget();
    if (focused && currentWidget() && currentWidget()->isAncestorOf(focused))
        currentWidget()->setProperty(FocusBeforePush, QVariant::fromValue(QPointer<QWidget>(focused)));
    addWidget(screen);
    setCurrentWidget(screen);
    enter(screen);
    Q_EMIT stackChanged();
}

bool Navigator::pop()
{
    if (!canPop())
        return false;
    // A screen keeps itself open by ignoring the close event (it asked about unsaved text).
    QCloseEvent close;
    QCoreApplication::sendEvent(currentWidget(), &close);
    if (!close.isAccepted() || !canPop())
        return false;
    discard(currentWidget());
    QWidget *top = currentWidget();
    const auto before = top->property(FocusBeforePush).value<QPointer<QWidget>>();
    if (before && before->isVisibleTo(top) && before->isEnabled())
        before->setFocus(Qt::OtherFocusReason);
    else if (!focusFirstControl(top))
        top->setFocus();
    Q_EMIT stackChanged();
    return true;
}

void Navigator::replace(QWidget *screen, const QString &routeName, const QVariantMap &arguments)
{
    if (canPop())
        discard(currentWidget());
    push(screen, routeName, arguments);
}

void Navigator::popToRoot()
{
    if (!canPop())
        return;
    while (canPop())
        discard(currentWidget());
    currentWidget()->setFocus();
    Q_EMIT stackChanged();
}

void Navigator::enter(QWidget *screen)
{
    if (!focusFirstTextField(screen))
        screen->setFocus();
}

bool Navigator::focusFirstControl(QWidget *container)
{
    // Somewhere the student can see: the opener is gone (its list was redrawn), so the first stop.
    QWidget *w = container->nextInFocusChain();
    for (int guard = 0; w && w != container && guard < 10000; ++guard, w = w->nextInFocusChain()) {
        if (container->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()
            && w->isVisibleTo(container)) {
            w->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

bool Navigator::focusFirstTextField(QWidget *container)
{
    // The tab order, not the order of creation, says which field comes first.
    QWidget *w = container->nextInFocusChain();
    for (int guard = 0; w && w != container && guard < 10000; ++guard, w = w->nextInFocusChain()) {
        if (container->isAncestorOf(w) && isTextField(w) && w->isEnabled() && w->isVisibleTo(container)) {
            w->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

bool Navigator::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()
        && static_cast<QMouseEvent *>(event)->button() == Qt::BackButton && isVisible()
        && static_cast<QWidget *>(watched)->window() == window() && !QApplication::activeModalWidget()) {
        pop();
        return true;
    }
    return QStackedWidget::eventFilter(watched, event);
}

QString Navigator::topRouteName() const
{
    return currentWidget()->property(RouteName).toString();
}

QVariantMap Navigator::topRouteArguments() const
{
    return currentWidget()->property(RouteArguments).toMap();
}

void Navigator::discard(QWidget *screen)
{
    screen->setProperty(Popped, true);
    removeWidget(screen);
    screen->hide();
    // Later, not now: the pop may come from a slot of the screen itself.
    screen->deleteLater();
}

Navigator *Navigator::of(const QWidget *context)
{
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *nav = qobject_cast<Navigator *>(const_cast<QWidget *>(w)))
            return nav;
    }
    return root();
}

Navigator *Navigator::root()
{
    return rootNavigator();
}

void Navigator::setRoot(Navigator *navigator)
{
    rootNavigator() = navigator;
}

bool Navigator::isMounted(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->property(Popped).toBool())
            return false;
    }
    return widget != nullptr;
}
