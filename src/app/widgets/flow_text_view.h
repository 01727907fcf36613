#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QTextLayout>
#include <QWidget>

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
    /// 0 or more: a slot the student opens with a click, Enter or Space (see slotActivated).
    int slot = -1;

    bool operator==(const FlowRun &) const = default;
};

/// Wrapping text made of styled runs, laid out in one pass however long it is. Slot runs take
/// keyboard focus one by one: Tab and Shift+Tab move between them and on to the next control.
class FlowTextView : public QWidget
{
    Q_OBJECT
public:
    explicit FlowTextView(QWidget *parent = nullptr);

    void setRuns(const QList<FlowRun> &runs);
    const QList<FlowRun> &runs() const { return m_runs; }
    QString text() const { return m_text; }
    void setTextFont(const QFont &font);
    /// Distance between baselines as a multiple of the font's pixel size.
    void setLineHeight(qreal factor);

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
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent *event) override;

private:
    struct Piece
    {
        int run;
        QRectF rect;
    };
    void relayout(int width) const;
    int slotAt(const QPointF &pos) const;
    void showFocusedSlot();

    QList<FlowRun> m_runs;
    QString m_text;
    QFont m_font;
    qreal m_lineFactor = 1.6;
    int m_focused = -1;
    int m_pressedSlot = -1;

    mutable QTextLayout m_layout;
    mutable int m_layoutWidth = -1;
    mutable int m_layoutHeight = 0;
    mutable QList<Piece> m_pieces;
};
