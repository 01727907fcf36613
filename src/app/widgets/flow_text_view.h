#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <vector>

class QTextLayout;

/// One styled run of a FlowTextView.
struct FlowRun
{
    QString text;
    QColor color;
    /// Drawn as a rounded chip behind the run when valid.
    QColor background;
    /// A line under the run when valid.
    QColor underline;
    bool bold = false;
    /// What the run stands for ("matched", "slot", ...): for tests and for readers of the code.
    QString role;
    /// 0 or more: a slot the student opens with a click, Enter or Space (see slotActivated). Unique
    /// within the view.
    int slot = -1;

    bool operator==(const FlowRun &) const = default;
};

/// The runs of one paragraph of a FlowTextView.
using FlowBlock = QList<FlowRun>;

/// Wrapping text made of styled runs, in paragraphs ("blocks") that may each sit in a rounded box.
/// One widget however many paragraphs: a long answer costs one layout pass, not a widget per line.
/// Slot runs take keyboard focus one by one: Tab and Shift+Tab move between them, then on to the
/// next control.
class FlowTextView : public QWidget
{
    Q_OBJECT
public:
    explicit FlowTextView(QWidget *parent = nullptr);
    ~FlowTextView() override;

    /// One block.
    void setRuns(const FlowBlock &runs) { setBlocks({ runs }); }
    /// The blocks in order; with boxes, an empty block is a small gap between boxes.
    void setBlocks(const QList<FlowBlock> &blocks);
    /// Replaces the runs of one block, keeping the others as laid out.
    void setBlock(int index, const FlowBlock &runs);
    /// Each block in a rounded box of these colours; an invalid ground means no boxes.
    void setBoxes(const QColor &ground, const QColor &border);
    void setTextFont(const QFont &font);
    /// Distance between baselines as a multiple of the font's pixel size.
    void setLineHeight(qreal factor);

    int blockCount() const { return int(m_blocks.size()); }
    const FlowBlock &runs(int block = 0) const;
    QString text(int block = 0) const;

    /// The slots in reading order.
    QList<int> slotIds() const;
    /// Where the slot's first piece lies, in this widget; empty when there is no such slot.
    QRect slotRect(int slot) const;
    /// The slot with the focus mark, or -1.
    int focusedSlot() const { return m_focused; }
    /// Gives this view the focus on `slot`; false when there is no such slot.
    bool focusSlot(int slot);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void slotActivated(int slot);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Piece
    {
        int run;
        QRectF rect; ///< in the block's text coordinates
    };
    struct Block
    {
        FlowBlock runs;
        QString text;
        std::unique_ptr<QTextLayout> layout;
        int layoutWidth = -1;
        qreal height = 0;
        qreal top = 0; ///< of the text, in the widget
        QList<Piece> pieces;
        bool piecesReady = false;
        bool hasSlots = false;
    };

    void fillBlock(Block &block, const FlowBlock &runs);
    void layoutBlock(Block &block, int textWidth) const;
    /// The rectangles of the block's chips, underlines and slots, at its current layout.
    void ensurePieces(Block &block) const;
    /// Lays every block out for `width` and places them; returns the height.
    int relayout(int width) const;
    void changed();
    bool boxed() const { return m_ground.isValid(); }
    int hintWidth() const;
    int slotAt(const QPointF &pos) const;
    void showFocusedSlot();
    void scrollToFocusedSlot();
    void updateAccessibleName();

    std::vector<std::unique_ptr<Block>> m_blocks;
    QFont m_font;
    qreal m_lineFactor = 1.6;
    QColor m_ground;
    QColor m_border;
    int m_focused = -1;
    int m_pressedSlot = -1;

    mutable int m_layoutWidth = -1;
    mutable int m_layoutHeight = 0;
    mutable QHash<int, int> m_heights;
};
