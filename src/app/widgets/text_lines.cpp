/*
 * Breaks text into painted lines with QTextLayout, wrapping at word boundaries or anywhere in a
 * word, and cuts off everything past the last allowed line with an ellipsis.
 */
#include "text_lines.h"

#include <QFontMetrics>
#include <QTextLayout>

QStringList TextLines::wrap(const QString &text, const QFont &font, int width, int maxLines)
{
    QStringList lines;
    if (maxLines <= 0 || width <= 0)
        return lines;
    QString laid = text;
    // QTextLayout forces a break at QChar::LineSeparator, so the text's own newlines become
    // separators.
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const QFontMetrics fm(font);
    QTextLayout layout(laid, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // On the last allowed line, everything left is joined with spaces and elided. With
        // maxLines 3, the first two lines are appended as laid out and the third holds the rest.
        if (lines.size() == maxLines - 1) {
            QString rest = laid.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            lines.append(fm.elidedText(rest.trimmed(), Qt::ElideRight, width));
            break;
        }
        QString part = laid.mid(line.textStart(), line.textLength());
        // The separator stays in the layout's text, but it is dropped from the painted line.
        part.remove(QChar::LineSeparator);
        lines.append(part);
    }
    layout.endLayout();
    return lines;
}
