#pragma once

#include <QObject>

#include <functional>

class QWidget;

/// Ties a view to AppState's revision: `update` runs when the state announces a change while the
/// view is visible, and otherwise once, when the view is shown again. Hidden tabs and covered
/// screens so do no work on a refresh and still never show stale data.
class RevisionFollower : public QObject
{
    Q_OBJECT
public:
    RevisionFollower(QWidget *view, std::function<void()> update);

    /// The revision the view last caught up with; -1 before its first update.
    int seenRevision() const { return m_seen; }
    /// Runs the update now if the view is behind (and visible), or marks it to catch up on show.
    void poll();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_view;
    std::function<void()> m_update;
    int m_seen = -1;
};
