/*
 * Runs a view's update callback once per new AppState revision, checking on each change signal and
 * again when the view is shown; a hidden view or revision 0 never triggers it.
 */
#include "revision_follower.h"

#include "app_state.h"

#include <QEvent>
#include <QWidget>

RevisionFollower::RevisionFollower(QWidget *view, std::function<void()> update)
    : QObject(view)
    , m_view(view)
    , m_update(std::move(update))
{
    view->installEventFilter(this);
    connect(&AppState::instance(), &AppState::changed, this, &RevisionFollower::poll);
}

void RevisionFollower::poll()
{
    const int revision = AppState::instance().revision();
    if (revision == m_seen || revision == 0 || !m_view->isVisible())
        return;
    m_seen = revision;
    m_update();
}

bool RevisionFollower::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Show)
        poll();
    return QObject::eventFilter(watched, event);
}
