#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

/// One run of text with one verdict.
struct MatchSpan
{
    QString text;
    /// Expected side: every character was found in the recited text. Recited side: every character
    /// was paired with an expected one.
    bool matched = false;
    /// The point marker that opened an expected paragraph: neither right nor wrong.
    bool isMarker = false;

    /// One line feed, unmatched: stands between two paragraphs or two recited pieces.
    static MatchSpan separator() { return { QStringLiteral("\n"), false, false }; }
    /// Empty and matched: the whole of each side when there was nothing to compare.
    static MatchSpan emptyMatch() { return { QString(), true, false }; }

    bool operator==(const MatchSpan &) const = default;
};
Q_DECLARE_TYPEINFO(MatchSpan, Q_RELOCATABLE_TYPE);

/// One point (expected paragraph) of the reference and how the answer fared on it.
struct PointMatch
{
    QString marker; ///< as written; empty when the paragraph had none
    QString text; ///< the paragraph as written, without its marker
    bool hit = false; ///< reproduced to at least 60 per cent
    /// The answer's words paired with this point, without white space and punctuation; empty when
    /// the point was not recognised in the answer at all.
    QString answerWords;

    bool operator==(const PointMatch &) const = default;
};

/// The outcome of one comparison.
struct TextMatchResult
{
    int matchRate = 0; ///< 0 to 100
    QList<MatchSpan> expected;
    QList<MatchSpan> actual;
    int pointHits = 0; ///< expected paragraphs reproduced to at least 60 per cent
    int pointTotal = 0; ///< expected paragraphs that took part
    /// Every expected paragraph in order, also when nothing was recited (all missed).
    QList<PointMatch> points;

    bool operator==(const TextMatchResult &) const = default;
};

/// How one piece of a display line is styled.
enum class DisplaySpanKind
{
    Plain, ///< no highlighting asked for
    Marker, ///< the point marker of a paragraph
    Matched, ///< found or paired
    Unmatched, ///< missing or unpaired
};

struct DisplaySpan
{
    QString text;
    DisplaySpanKind kind = DisplaySpanKind::Plain;

    bool operator==(const DisplaySpan &) const = default;
};
Q_DECLARE_TYPEINFO(DisplaySpan, Q_RELOCATABLE_TYPE);

/// One line of a comparison as shown; a line without spans is shown as a small vertical gap.
struct DisplayLine
{
    QList<DisplaySpan> spans;

    bool isGap() const { return spans.isEmpty(); }
    bool operator==(const DisplayLine &) const = default;
};
Q_DECLARE_TYPEINFO(DisplayLine, Q_RELOCATABLE_TYPE);

/// One expected paragraph as the comparison sees it: its marker as written and its body without
/// white space and punctuation.
struct ExpectedParagraph
{
    QString marker;
    QString body;

    bool operator==(const ExpectedParagraph &) const = default;
};
Q_DECLARE_TYPEINFO(ExpectedParagraph, Q_RELOCATABLE_TYPE);

/// Compares a recited or typed answer with the reference answer, point by point.
/// Stateless and pure; never fails, whatever the text. All positions and lengths are UTF-16 code units.
class TextMatcher
{
public:
    /// The longest text worth comparing (UTF-16 code units, each side): a recited answer is a few
    /// hundred characters, a whole chapter some tens of thousands. Callers refuse longer text rather
    /// than spend minutes and gigabytes on spans nobody can read.
    static constexpr qsizetype MaxLength = 100'000;

    /// Greedy forward pairing with a look-ahead of ten recited positions; `fuzzy` treats characters
    /// of near sound (and letters of either case) as equal.
    static TextMatchResult compare(const QString &expected, const QString &actual, bool fuzzy = false);
    /// Whether a typed blank equals its expected text, white space and punctuation disregarded.
    /// Digits count like any other character; an empty typed text is never equal.
    static bool typedEquals(const QString &typed, const QString &expected);
    /// The text with a line feed before every point marker it recognises, and lines that hold only a
    /// number joined to the next line.
    static QString splitParagraphs(const QString &text);
    /// The display lines of a span list: each line feed in a span starts a new line.
    static QList<DisplayLine> toDisplaySpans(const QList<MatchSpan> &spans, bool highlight = true);

    // ---- Steps of the operations above, public for tests and tools; not for screens. ----

    /// splitParagraphs, then every line without punctuation and without its leading point marker.
    static QString normalize(const QString &text);
    /// The paragraphs of an expected answer that take part in a comparison, in order.
    static QList<ExpectedParagraph> expectedParagraphs(const QString &expected);
    /// Comparison key of one character in fuzzy mode.
    static QString phoneKey(QChar ch);
    static QStringList phoneList(const QString &s);
    /// The fuzzy key of `ch` as a number: two characters have equal ids exactly when their
    /// `phoneKey`s are equal. This is what `compare` uses.
    static quint32 phoneId(QChar ch);
    /// Maximal runs of equal mark; a missing mark counts as false.
    static QList<MatchSpan> buildSpans(const QString &text, const QList<bool> &marks);
    static QString splitCnOrdinals(const QString &text);
    /// Whether the Chinese ordinal at [start, start + length) of `text` may open a new point.
    static bool cnMarkerAtBoundary(QStringView text, qsizetype start, qsizetype length);
    /// Value 1 to 10 of a Chinese ordinal marker (第三, ③, 三、), 0 when it has none.
    static int cnMarkerValue(QStringView marker);
    /// The text without white space and punctuation.
    static QString removePunctuation(QStringView text);
    static bool isPunctuation(QChar ch);
    /// White space as ECMAScript's \s defines it (U+3000, U+00A0 and U+FEFF included).
    static bool isSpace(QChar ch);
    /// `text` without white space (as isSpace) at either end.
    static QStringView trimmed(QStringView text);
    /// Length of the point marker at the start of an expected paragraph, 0 when there is none.
    static qsizetype paraPrefixLength(QStringView line);
    /// Length of the point marker at the start of a recited line, 0 when there is none.
    static qsizetype leadNumLength(QStringView line);
};
