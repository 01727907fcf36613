#include "navigator.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeySequence>
#include <QShortcut>

namespace {
const char *const RouteName = "routeName";
const char *const RouteArguments = "routeArguments";
const char *const Popped = "navigatorPopped";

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
    auto *back = new QShortcut(QKeySequence::Back, this);
    connect(back, &QShortcut::activated, this, &Navigator::pop);
}

void Navigator::push(QWidget *screen, const QString &routeName, const QVariantMap &arguments)
{
    screen->setProperty(RouteName, routeName);
    screen->setProperty(RouteArguments, arguments);
    addWidget(screen);
    setCurrentWidget(screen);
    screen->setFocus();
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
    currentWidget()->setFocus();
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
