#pragma once

#include <QFont>
#include <QStyledItemDelegate>

class QListView;
class SwipeToDeleteFilter;

/// Paints one question of a QuestionListModel as a card: the title on at most two lines; below it the
/// position and kind, the answer or the staging tag, and the swipe hint; a check box first in the
/// selection mode, ticked when the view's selection model holds the row. A card being swiped slides
/// over a red band with the sweep icon.
class QuestionEntryDelegate : public QStyledItemDelegate
{
public:
    QuestionEntryDelegate(QListView *view, const SwipeToDeleteFilter *swipe);

    /// In the selection mode every card has a check box and no swipe hint.
    void setSelectionMode(bool on) { m_selectionMode = on; }

    /// Every card has room for two lines of title, so the view lays out twenty thousand rows without
    /// measuring a single title.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    /// The card of a row inside the row's rectangle; the scroll bar's width is given back on the right,
    /// so the cards line up with the chips above them.
    static QRect cardRect(const QRect &row);

private:
    int textWidth(int rowWidth) const;

    QListView *m_view;
    const SwipeToDeleteFilter *m_swipe;
    QFont m_title;
    QFont m_meta;
    QFont m_small;
    bool m_selectionMode = false;
};
