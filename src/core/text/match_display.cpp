/*
 * Lays a comparison's verdicts over the text the student actually wrote. The spans are first
 * flattened into the characters the comparison read, each with its verdict and whether a newline
 * preceded it. The written text is then walked once, and a written character takes the next read
 * character's verdict only when the two are equal. If some read characters are never reached, the
 * spans are shown directly instead. Each row is trimmed and grouped into runs by lineOf.
 */
#include "match_display.h"

#include <algorithm>
#include <optional>

namespace {
struct Seen
{
    QChar ch;
    DisplaySpanKind kind;
    bool breakBefore; ///< the comparison started a new point here
};

struct Cell
{
    QChar ch;
    std::optional<DisplaySpanKind> kind; ///< none: the comparison did not read it
};

DisplaySpanKind kindOf(const MatchSpan &span)
{
    return span.isMarker ? DisplaySpanKind::Marker
        : span.matched   ? DisplaySpanKind::Matched
                         : DisplaySpanKind::Unmatched;
}

DisplayLine lineOf(QList<Cell> cells, bool highlight)
{
    // Only the row's ends are trimmed; spaces inside keep their place.
    while (!cells.isEmpty() && cells.first().ch.isSpace())
        cells.removeFirst();
    while (!cells.isEmpty() && cells.last().ch.isSpace())
        cells.removeLast();
    DisplayLine line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        DisplaySpanKind kind = DisplaySpanKind::Plain;
        // An unread character looks outward to the nearest read cell on each side; with none on
        // one side, or differing verdicts, or markers, it stays plain.
        if (highlight && cells[i].kind) {
            kind = *cells[i].kind;
        } else if (highlight) {
            // Between two characters of one verdict it belongs to their run ("a²+b²" stays one run).
            std::optional<DisplaySpanKind> before;
            std::optional<DisplaySpanKind> after;
            for (qsizetype k = i - 1; k >= 0 && !before; --k)
                before = cells[k].kind;
            for (qsizetype k = i + 1; k < cells.size() && !after; ++k)
                after = cells[k].kind;
            if (before && before == after && *before != DisplaySpanKind::Marker)
                kind = *before;
        }
        // Adjacent characters of one kind share a span, so each line is as few runs as possible.
        if (!line.spans.isEmpty() && line.spans.last().kind == kind)
            line.spans.last().text += cells[i].ch;
        else
            line.spans.append({ QString(cells[i].ch), kind });
    }
    return line;
}
} // namespace

QList<DisplayLine> MatchDisplay::lines(const QString &written, const QList<MatchSpan> &spans, bool highlight)
{
    QList<Seen> seen;
    bool pendingBreak = false;
    for (const MatchSpan &span : spans) {
        for (const QChar ch : span.text) {
            if (ch == QLatin1Char('\n')) {
                // A newline before anything was read sets no break, and several newlines in a row
                // give one break.
                pendingBreak = !seen.isEmpty();
                continue;
            }
            seen.append({ ch, kindOf(span), pendingBreak });
            pendingBreak = false;
        }
    }

    // The first row exists from the start, so text without newlines still gives one line.
    QList<QList<Cell>> rows(1);
    qsizetype j = 0;
    for (const QChar ch : written) {
        if (ch == QLatin1Char('\n')) {
            rows.append(QList<Cell>());
            continue;
        }
        std::optional<DisplaySpanKind> kind;
        // Matching is greedy, one character at a time; a written character not equal to the next
        // read one becomes a cell without a verdict.
        if (j < seen.size() && seen[j].ch == ch) {
            kind = seen[j].kind;
            // A new point starts a new line, unless the written text already did.
            const bool started = std::any_of(rows.last().cbegin(), rows.last().cend(),
                                             [](const Cell &c) { return !c.ch.isSpace(); });
            // A break is skipped when the current written row has only spaces so far, which avoids
            // an empty line.
            if (seen[j].breakBefore && started)
                rows.append(QList<Cell>());
            ++j;
        }
        rows.last().append({ ch, kind });
    }
    // Read characters left over mean the spans did not follow `written`.
    if (j < seen.size())
        return TextMatcher::toDisplaySpans(spans, highlight);

    QList<DisplayLine> out;
    out.reserve(rows.size());
    for (const QList<Cell> &row : std::as_const(rows))
        out.append(lineOf(row, highlight));
    return out;
}
