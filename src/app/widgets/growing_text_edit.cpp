#include "growing_text_edit.h"

#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

GrowingTextEdit::GrowingTextEdit(int minLines, int maxLines, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_minLines(minLines)
    , m_maxLines(std::max(minLines, maxLines))
{
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document(), &QTextDocument::contentsChanged, this, &GrowingTextEdit::fitHeight);
    fitHeight();
}

void GrowingTextEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // A new width wraps the text differently.
    fitHeight();
}

void GrowingTextEdit::focusInEvent(QFocusEvent *event)
{
    m_focused = true;
    QPlainTextEdit::focusInEvent(event);
}

void GrowingTextEdit::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_lineHeight = 0;
        fitHeight();
    }
}

int GrowingTextEdit::visualLines(int width) const
{
    // Counted with our own layouts: the document's are only made for the visible part, and
    // counting stops one past the most lines the field shows, however long the text.
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid() && lines < m_maxLines;
         block = block.next()) {
        QTextLayout layout(block.text(), font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int blockLines = 0;
        for (QTextLine line = layout.createLine(); line.isValid() && lines + blockLines <= m_maxLines;
             line = layout.createLine()) {
            line.setLineWidth(width);
            ++blockLines;
        }
        layout.endLayout();
        lines += std::max(1, blockLines);
    }
    return lines;
}

qreal GrowingTextEdit::lineHeight() const
{
    if (m_lineHeight > 0)
        return m_lineHeight;
    // Chinese comes from the fallback font, whose lines are taller than the Latin face's.
    QTextLayout layout(QStringLiteral("中A"), font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1000);
    layout.endLayout();
    m_lineHeight = std::max<qreal>(line.height(), fontMetrics().lineSpacing());
    return m_lineHeight;
}

void GrowingTextEdit::fitHeight()
{
    const qreal margin = document()->documentMargin();
    const int width = std::max(40, viewport()->width() - int(2 * margin));
    const int counted = visualLines(width);
    const int lines = std::clamp(counted, m_minLines, m_maxLines);
    // Frame, border and padding as laid out (style sheets add to the frame); estimated before that.
    const int chrome = testAttribute(Qt::WA_Resized)
        ? height() - viewport()->height()
        : 2 * frameWidth() + contentsMargins().top() + contentsMargins().bottom();
    const int height = int(std::ceil(lines * lineHeight() + 2 * margin)) + chrome + 1;
    // A scroll bar only once the text is longer than the field may grow.
    setVerticalScrollBarPolicy(counted > m_maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}
