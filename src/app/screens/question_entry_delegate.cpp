/*
 * Draws each question of a QuestionListModel as a rounded card at a fixed row height, reading the
 * title, kind, answer and staging state through the model's roles. sizeHint, cardRect and
 * textWidth share the spacing constants below, so the card, its text area and the swipe track
 * agree on one geometry. paint stacks the swipe band, the card, the focus ring, the optional check
 * box, up to two wrapped title lines and a bottom meta row. The selection mode flag, set from
 * outside, decides whether a check box or the swipe hint appears.
 */
#include "question_entry_delegate.h"

#include "screens/question_list_model.h"
#include "screens/swipe_to_delete_filter.h"
#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "widgets/text_lines.h"

#include <QListView>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kSide = Metrics::PagePadding;
constexpr int kSideRight = Metrics::PagePadding - Metrics::ScrollBarWidth;
// Room for the focus ring above and below the card.
constexpr int kAbove = 3;
constexpr int kBelow = 5;
constexpr int kPad = 12;
constexpr int kInner = 14;
constexpr int kRowGap = 6;
constexpr int kMetaHeight = 22;
constexpr int kIcon = 24;
constexpr int kCheckGap = 10;
} // namespace

QuestionEntryDelegate::QuestionEntryDelegate(QListView *view, const SwipeToDeleteFilter *swipe)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_swipe(swipe)
    , m_title(Theme::font(15))
    , m_meta(Theme::font(12, QFont::Medium))
    , m_small(Theme::font(12))
{ }

QSize QuestionEntryDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The height never depends on the index; e.g. with a title line spacing of 20 it is 3 + 12 +
    // 40 + 6 + 22 + 12 + 5 = 100.
    const int width = m_view->viewport()->width();
    return {
        width, kAbove + kPad + 2 * QFontMetrics(m_title).lineSpacing() + kRowGap + kMetaHeight + kPad + kBelow
    };
}

QRect QuestionEntryDelegate::cardRect(const QRect &row)
{
    return row.adjusted(kSide, kAbove, -kSideRight, -kBelow);
}

int QuestionEntryDelegate::textWidth(int rowWidth) const
{
    const int check = m_selectionMode ? kIcon + kCheckGap : 0;
    // The check box's width is taken off in the selection mode; the floor of 40 keeps wrapping
    // possible on very narrow rows.
    return std::max(40, rowWidth - kSide - kSideRight - 2 * kInner - check);
}

void QuestionEntryDelegate::paint(QPainter *p, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel border on pixel centres so the antialiased edge stays
    // sharp.
    QRectF card = QRectF(cardRect(option.rect)).adjusted(0.5, 0.5, -0.5, -0.5);
    // Icons are rendered at the device's pixel ratio; without a device 1.0 is assumed.
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    // Only a leftward drag of this very row counts as a swipe.
    const bool swiped = m_swipe && m_swipe->swipedIndex() == index && m_swipe->offset() < 0;
    if (swiped) {
        p->setPen(Qt::NoPen);
        p->setBrush(Colors::Red);
        p->drawRoundedRect(card, Metrics::Radius, Metrics::Radius);
        const QPixmap sweep = Icons::pixmap(QStringLiteral("delete_sweep"), kIcon, Colors::White, dpr);
        p->drawPixmap(QPointF(card.right() - 20 - kIcon, card.center().y() - kIcon / 2.0), sweep);
        // The card slides left by the drag distance but never more than its own width, uncovering
        // the red band and icon drawn at its resting place.
        card.translate(std::max(m_swipe->offset(), -card.width()), 0);
    }

    const bool selectionMode = m_selectionMode;
    // Ticks are ignored outside the selection mode.
    const bool selected = selectionMode && (option.state & QStyle::State_Selected);
    const bool hovered = option.state & QStyle::State_MouseOver;
    p->setPen(QPen(selected ? Colors::TealLight : Colors::CardBorder, 1));
    p->setBrush(selected ? Colors::TealTint : hovered ? Colors::Hover : Colors::Card);
    p->drawRoundedRect(card, Metrics::Radius, Metrics::Radius);
    // The keyboard's current entry wears the focus ring.
    if ((option.state & QStyle::State_HasFocus) && m_view->hasFocus()) {
        p->setPen(QPen(Colors::Teal, 2));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(card.adjusted(-2, -2, 2, 2), Metrics::Radius + 2, Metrics::Radius + 2);
    }

    int left = int(card.left()) + kInner;
    // textWidth already subtracts the check box, so adding it back makes right the same in both
    // modes; only left moves, by 34 pixels in the selection mode, so the title narrows by that
    // much.
    const int right = left + textWidth(option.rect.width()) + (selectionMode ? kIcon + kCheckGap : 0);
    if (selectionMode) {
        const QPixmap box = Icons::pixmap(selected ? QStringLiteral("check_box")
                                                   : QStringLiteral("check_box_outline_blank"),
                                          kIcon, selected ? Colors::Teal : Colors::Grey, dpr);
        p->drawPixmap(QPointF(left, card.center().y() - kIcon / 2.0), box);
        left += kIcon + kCheckGap;
    }

    const QFontMetrics fm(m_title);
    p->setFont(m_title);
    p->setPen(Colors::Text);
    int y = int(card.top()) + kPad;
    const int width = right - left;
    // TextLines::wrap gives at most two lines for this width.
    for (const QString &line : TextLines::wrap(index.data().toString(), m_title, width, 2)) {
        p->drawText(QRect(left, y, width, fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += fm.lineSpacing();
    }
    // The meta row is anchored to the card's bottom, so it stays put whether the title took one
    // line or two.
    y = int(card.bottom()) - kPad - kMetaHeight + 1;

    // Position and kind.
    const bool choice = index.data(QuestionListModel::IsChoiceRole).toBool();
    // The number is the row in the filtered list, not the question's id.
    const QString kind = QStringLiteral("%1·%2").arg(
        QString::number(index.row() + 1), choice ? QStringLiteral("选择") : QStringLiteral("问答"));
    const QFontMetrics mm(m_meta);
    p->setFont(m_meta);
    p->setPen(choice ? Colors::Teal : Colors::Orange);
    const int kindWidth = mm.horizontalAdvance(kind);
    p->drawText(QRect(left, y, kindWidth + 1, kMetaHeight), Qt::AlignLeft | Qt::AlignVCenter, kind);
    int x = left + kindWidth + 10;

    // The swipe hint at the end, outside the selection mode.
    const QFontMetrics sm(m_small);
    int end = right;
    if (!selectionMode) {
        const QString hint = QStringLiteral("← 左拖、右键或 Delete 删除");
        const int hintWidth = sm.horizontalAdvance(hint);
        // The hint shows only when at least 40 pixels stay free after it; e.g. with x at 120,
        // right at 500 and a 200-pixel hint, 500 − 200 − 8 = 292 > 160, so it is drawn and end
        // becomes 292.
        if (end - hintWidth - 8 > x + 40) {
            p->setFont(m_small);
            p->setPen(QColor(0xBD, 0xBD, 0xBD));
            p->drawText(QRect(end - hintWidth, y, hintWidth + 1, kMetaHeight),
                        Qt::AlignRight | Qt::AlignVCenter, hint);
            end -= hintWidth + 8;
        }
    }

    if (index.data(QuestionListModel::HasAnswerRole).toBool()) {
        p->setFont(m_small);
        p->setPen(Colors::GreenDark);
        const QString answer
            = QStringLiteral("答案:%1").arg(index.data(QuestionListModel::AnswerRole).toString());
        // The answer is elided to the room between the kind and the hint; a negative room is
        // clamped to 0.
        p->drawText(QRect(x, y, std::max(0, end - x), kMetaHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    sm.elidedText(answer, Qt::ElideRight, std::max(0, end - x)));
    } else {
        const QString tag = QStringLiteral("预备区·缺答案");
        // The tag's box is its text plus 6 pixels each side, one pixel inside the row above and
        // below.
        const QRectF box(x, y + 1, sm.horizontalAdvance(tag) + 12, kMetaHeight - 2);
        QColor pale = Colors::Orange;
        // 38 out of 255 makes a faint tint of the orange.
        pale.setAlpha(38);
        p->setPen(Qt::NoPen);
        p->setBrush(pale);
        p->drawRoundedRect(box, 5, 5);
        p->setFont(m_small);
        p->setPen(Colors::DeepOrange);
        p->drawText(box, Qt::AlignCenter, tag);
    }
    // Restores the state saved at the start so this card's pen, brush and font don't carry into
    // the next row.
    p->restore();
}
