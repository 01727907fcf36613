#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>

#include <functional>

class QAbstractItemView;
class QRect;
class QVariantAnimation;

/// The swipe that deletes an entry of an item view: a drag to the left on an entry moves it with the
/// pointer; released past 40 % of the track it asks for the entry's deletion, and either way it
/// springs back. A delegate paints the moving entry from swipedIndex() and offset(). A press that
/// turns into a swipe swallows its release, so the view takes it for no click.
class SwipeToDeleteFilter : public QObject
{
    Q_OBJECT
public:
    /// Watches the view's viewport; owned by the view.
    explicit SwipeToDeleteFilter(QAbstractItemView *view);

    /// Off, presses never become swipes (as in a selection mode).
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    /// The width a swipe is measured against, given the viewport's rectangle; the whole width unless set.
    void setTrack(std::function<int(const QRect &)> width) { m_track = std::move(width); }

    /// The entry being dragged or springing back, and how far it is moved (zero or less).
    QPersistentModelIndex swipedIndex() const { return m_index; }
    qreal offset() const { return m_offset; }

Q_SIGNALS:
    /// A swipe went far enough: the entry is to be deleted (after asking). Sent once the release
    /// is handled, so a dialog may open from it.
    void deleteRequested(const QPersistentModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void moveTo(qreal offset);
    void springBack();

    QAbstractItemView *m_view;
    QVariantAnimation *m_spring;
    std::function<int(const QRect &)> m_track;
    bool m_enabled = true;
    bool m_pressed = false;
    bool m_active = false;
    QPoint m_start;
    QPersistentModelIndex m_index;
    qreal m_offset = 0;
};
