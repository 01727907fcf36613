#include "growing_text_edit.h"

#include <QTextBlock>
#include <QTextLayout>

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
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitHeight();
}

int GrowingTextEdit::visualLines(int width) const
{
    // Counted with our own layouts: the document's are only made for the visible part, and
    // counting stops at the most lines the field shows, however long the text.
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid() && lines < m_maxLines;
         block = block.next()) {
        QTextLayout layout(block.text(), font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int blockLines = 0;
        for (QTextLine line = layout.createLine(); line.isValid() && lines + blockLines < m_maxLines;
             line = layout.createLine()) {
            line.setLineWidth(width);
            ++blockLines;
        }
        layout.endLayout();
        lines += std::max(1, blockLines);
    }
    return std::clamp(lines, m_minLines, m_maxLines);
}

void GrowingTextEdit::fitHeight()
{
    const qreal margin = document()->documentMargin();
    const int width = std::max(40, viewport()->width() - int(2 * margin));
    const int lines = visualLines(width);
    const QMargins m = contentsMargins();
    const int height
        = lines * fontMetrics().lineSpacing() + int(2 * margin) + m.top() + m.bottom() + 2 * frameWidth() + 2;
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}
