#include "text_matcher.h"

#include "pinyin.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <string_view>

// The point markers and the punctuation class are matched by hand-written scanners instead of regular
// expressions: each is a fixed prefix or a one-character class, the scanners run in linear time on
// any input, and they keep ECMAScript's meaning of \s and $ (which PCRE does not by default).

namespace {

constexpr qsizetype kWindow = 10;

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return isAsciiDigit(c) || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

template<size_t N> bool oneOf(QChar c, const char16_t (&set)[N])
{
    for (size_t i = 0; i + 1 < N; ++i) {
        if (set[i] == c.unicode())
            return true;
    }
    return false;
}

/// Bit i set for each ASCII character i of `chars`.
constexpr std::array<quint64, 2> asciiSet(std::u16string_view chars)
{
    std::array<quint64, 2> bits {};
    for (const char16_t c : chars)
        bits[c / 64] |= quint64(1) << (c % 64);
    return bits;
}

constexpr auto kAsciiPunctuation = asciiSet(u"\t\n\v\f\r []{}(),.;:?!/@#%^&*+=<>~`|");

/// 一 to 十 give 1 to 10, anything else 0.
int numeralValue(QChar c)
{
    switch (c.unicode()) {
    case u'一':
        return 1;
    case u'二':
        return 2;
    case u'三':
        return 3;
    case u'四':
        return 4;
    case u'五':
        return 5;
    case u'六':
        return 6;
    case u'七':
        return 7;
    case u'八':
        return 8;
    case u'九':
        return 9;
    case u'十':
        return 10;
    default:
        return 0;
    }
}

/// ① to ⑩ give 1 to 10, anything else 0.
int circledValue(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 0x2460 && u <= 0x2469 ? u - 0x2460 + 1 : 0;
}

bool isOpeningBracket(QChar c)
{
    return oneOf(c, u"（(【[〔");
}

bool isBoundary(QChar c)
{
    return oneOf(c, u"。；！？!?，,\n;");
}

bool isMeasureWord(QChar c)
{
    return oneOf(c, u"个种次条步点章节篇类批轮回届期场次名位件家棵颗道步骤");
}

QChar at(QStringView s, qsizetype i)
{
    return i < s.size() ? s[i] : QChar();
}

/// Calls `f` with every line of `s` (split at line feeds, so n line feeds give n + 1 lines).
template<typename F> void forEachLine(QStringView s, F f)
{
    qsizetype start = 0;
    for (;;) {
        const qsizetype nl = s.indexOf(QLatin1Char('\n'), start);
        if (nl < 0) {
            f(s.sliced(start));
            return;
        }
        f(s.sliced(start, nl - start));
        start = nl + 1;
    }
}

/// `text` with a line feed inserted before each of the increasing positions in `breaks`.
QString insertBreaks(const QString &text, const std::vector<qsizetype> &breaks)
{
    if (breaks.empty())
        return text;
    QString out;
    out.reserve(text.size() + qsizetype(breaks.size()));
    qsizetype from = 0;
    for (const qsizetype pos : breaks) {
        out += QStringView(text).sliced(from, pos - from);
        out += QLatin1Char('\n');
        from = pos;
    }
    out += QStringView(text).sliced(from);
    return out;
}

/// A number of one or two digits, optionally in one pair of brackets, and nothing else.
bool isLoneNumber(QStringView line)
{
    qsizetype i = 0;
    if (i < line.size() && oneOf(line[i], u"（(【["))
        ++i;
    const qsizetype digitsStart = i;
    while (i < line.size() && isAsciiDigit(line[i]))
        ++i;
    const qsizetype digits = i - digitsStart;
    if (digits < 1 || digits > 2)
        return false;
    if (i < line.size() && oneOf(line[i], u"）)】]"))
        ++i;
    return i == line.size();
}

/// Length of 「N、」 or 「NN、」 with Chinese numerals at the start, 0 when there is none.
qsizetype numeralEnumLength(QStringView s)
{
    if (numeralValue(at(s, 0)) == 0)
        return 0;
    if (numeralValue(at(s, 1)) != 0)
        return at(s, 2) == u'、' ? 3 : 0;
    return at(s, 1) == u'、' ? 2 : 0;
}

/// Length of 「第」 + one or two Chinese numerals + an optional mark from `trailing`, 0 when there is none.
template<size_t N> qsizetype ordinalLength(QStringView s, const char16_t (&trailing)[N])
{
    if (at(s, 0) != u'第' || numeralValue(at(s, 1)) == 0)
        return 0;
    qsizetype i = numeralValue(at(s, 2)) != 0 ? 3 : 2;
    if (i < s.size() && oneOf(s[i], trailing))
        ++i;
    return i;
}

QString mergeSounds(QString key)
{
    key.replace(QLatin1String("zh"), QLatin1String("s"));
    key.replace(QLatin1String("ch"), QLatin1String("s"));
    key.replace(QLatin1String("sh"), QLatin1String("s"));
    key.replace(QLatin1Char('z'), QLatin1Char('s'));
    key.replace(QLatin1Char('c'), QLatin1Char('s'));
    key.replace(QLatin1String("ng"), QLatin1String("n"));
    key.replace(QLatin1Char('l'), QLatin1Char('n'));
    return key;
}

/// `phoneKey` as a number: equal numbers exactly for equal keys. A key of one code unit is that unit;
/// longer keys (the merged readings) are numbered above the 16-bit range.
class PhoneIds
{
public:
    static const PhoneIds &instance()
    {
        static const PhoneIds ids;
        return ids;
    }

    quint32 of(QChar ch) const
    {
        const char16_t u = ch.unicode();
        if (u < 0x80)
            return u >= u'A' && u <= u'Z' ? u + (u'a' - u'A') : u;
        if (Pinyin::isChinese(u)) {
            const int syllable = Pinyin::syllableIndex(u);
            return syllable > 0 ? m_syllableIds[size_t(syllable)] : u;
        }
        // Any other character keys as its lower case, through the same merges as a reading.
        if (u == 0x0130)
            return m_dottedCapitalI; // the one code unit whose lower case is two: i + U+0307
        const char16_t lower = ch.toLower().unicode();
        if (lower == u'z' || lower == u'c')
            return u's';
        return lower == u'l' ? u'n' : lower;
    }

private:
    PhoneIds()
    {
        const int count = Pinyin::syllableCount();
        m_syllableIds.assign(size_t(count), 0);
        for (int i = 1; i < count; ++i)
            m_syllableIds[size_t(i)] = idOf(mergeSounds(Pinyin::syllable(i)));
        m_dottedCapitalI = idOf(QString(QChar(0x0130)).toLower());
    }

    quint32 idOf(const QString &key)
    {
        if (key.size() == 1)
            return key[0].unicode();
        auto it = m_longKeys.constFind(key);
        if (it == m_longKeys.constEnd())
            it = m_longKeys.insert(key, 0x10000u + quint32(m_longKeys.size()));
        return *it;
    }

    std::vector<quint32> m_syllableIds; // by syllable index
    QHash<QString, quint32> m_longKeys;
    quint32 m_dottedCapitalI = 0;
};

std::vector<quint32> elementsOf(QStringView s, bool fuzzy)
{
    std::vector<quint32> out(size_t(s.size()));
    if (fuzzy) {
        const PhoneIds &ids = PhoneIds::instance();
        for (qsizetype i = 0; i < s.size(); ++i)
            out[size_t(i)] = ids.of(s[i]);
    } else {
        for (qsizetype i = 0; i < s.size(); ++i)
            out[size_t(i)] = s[i].unicode();
    }
    return out;
}

/// Appends the maximal runs of equal mark of `text` (marks[i] belongs to text[i]).
void appendSpans(QList<MatchSpan> &out, QStringView text, const char *marks)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start + 1;
        while (end < text.size() && bool(marks[end]) == bool(marks[start]))
            ++end;
        out.append({ text.sliced(start, end - start).toString(), bool(marks[start]), false });
        start = end;
    }
}

} // namespace

bool TextMatcher::isSpace(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u < 0x80)
        return u == u' ' || (u >= 0x09 && u <= 0x0D);
    return u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029
        || u == 0x202F || u == 0x205F || u == 0x3000 || u == 0xFEFF;
}

bool TextMatcher::isPunctuation(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u < 0x80)
        return (kAsciiPunctuation[u / 64] >> (u % 64)) & 1;
    // Most text is ideographs: leave early outside the few blocks that hold the marks.
    if (u >= 0x3012 && u < 0xFEFF)
        return false;
    return isSpace(ch) || oneOf(ch, u"，。、；：？！“”‘’（）《》【】—…·");
}

QStringView TextMatcher::trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QString TextMatcher::removePunctuation(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!isPunctuation(c))
            out += c;
    }
    return out;
}

qsizetype TextMatcher::paraPrefixLength(QStringView line)
{
    // ([（(【\[]?[0-9]{1,2}[）)】\]．.、]?) — no look-ahead: 「123」 gives 「12」.
    {
        qsizetype i = oneOf(at(line, 0), u"（(【[") ? 1 : 0;
        if (isAsciiDigit(at(line, i))) {
            ++i;
            if (isAsciiDigit(at(line, i)))
                ++i;
            if (i < line.size() && oneOf(line[i], u"）)】]．.、"))
                ++i;
            return i;
        }
    }
    if (const qsizetype n = ordinalLength(line, u"，,、．.：:"))
        return n;
    if (circledValue(at(line, 0)) != 0)
        return oneOf(at(line, 1), u"．.、") ? 2 : 1;
    return numeralEnumLength(line);
}

qsizetype TextMatcher::leadNumLength(QStringView line)
{
    if (const qsizetype n = ordinalLength(line, u"，,、"))
        return n;
    if (isAsciiDigit(at(line, 0))) {
        // [0-9]{1,2}(?![0-9]): a run of three or more digits is no marker.
        if (!isAsciiDigit(at(line, 1)))
            return 1;
        if (!isAsciiDigit(at(line, 2)))
            return 2;
        return 0;
    }
    if (circledValue(at(line, 0)) != 0)
        return 1;
    return numeralEnumLength(line);
}

int TextMatcher::cnMarkerValue(QStringView marker)
{
    if (marker.startsWith(u'第'))
        return marker.size() == 2 ? numeralValue(marker[1]) : 0;
    if (marker.endsWith(u'、'))
        return marker.size() == 2 ? numeralValue(marker[0]) : 0;
    return marker.size() == 1 ? circledValue(marker[0]) : 0;
}

bool TextMatcher::cnMarkerAtBoundary(QStringView text, qsizetype start, qsizetype length)
{
    if (start > 0 && !isBoundary(text[start - 1]))
        return false;
    const qsizetype end = start + length;
    if (end < text.size() && isMeasureWord(text[end]))
        return false;
    return true;
}

QString TextMatcher::splitCnOrdinals(const QString &text)
{
    std::vector<qsizetype> breaks;
    int next = 1;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // 第[一…十] | [①…⑩] | [一…十]、, leftmost first, matches do not overlap.
        qsizetype length = 0;
        if (text[i] == u'第' && numeralValue(at(text, i + 1)) != 0)
            length = 2;
        else if (circledValue(text[i]) != 0)
            length = 1;
        else if (numeralValue(text[i]) != 0 && at(text, i + 1) == u'、')
            length = 2;
        if (length == 0) {
            ++i;
            continue;
        }
        const int value = cnMarkerValue(QStringView(text).sliced(i, length));
        if (value != 0 && value == next && cnMarkerAtBoundary(text, i, length)) {
            if (i > 0)
                breaks.push_back(i);
            ++next;
        }
        i += length;
    }
    return insertBreaks(text, breaks);
}

QString TextMatcher::splitParagraphs(const QString &text)
{
    if (!std::any_of(text.cbegin(), text.cend(), isAsciiDigit))
        return splitCnOrdinals(text);

    // Numbered markers: a number of one or two digits is a marker only when it is the next in sequence.
    std::vector<qsizetype> breaks;
    int next = 1;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        if (!isAsciiDigit(text[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && isAsciiDigit(text[end]))
            ++end;
        if (end - i <= 2) {
            const int value = QStringView(text).sliced(i, end - i).toInt();
            if (value == next) {
                qsizetype pos = i;
                while (pos > 0 && isOpeningBracket(text[pos - 1]))
                    --pos;
                if (pos > 0 && text[pos - 1] != u'\n')
                    breaks.push_back(pos);
                ++next;
            }
        }
        i = end;
    }
    const QString broken = insertBreaks(text, breaks);

    // Lines that hold nothing but a number become the marker of the next line.
    QString joined;
    joined.reserve(broken.size());
    QStringView pending;
    bool first = true;
    const auto emitLine = [&](QStringView a, QStringView b) {
        if (!first)
            joined += QLatin1Char('\n');
        joined += a;
        joined += b;
        first = false;
    };
    forEachLine(broken, [&](QStringView raw) {
        const QStringView line = trimmed(raw);
        if (isLoneNumber(line)) {
            pending = line;
            return;
        }
        emitLine(pending, line);
        pending = QStringView();
    });
    if (!pending.isEmpty())
        emitLine(pending, QStringView());
    return splitCnOrdinals(joined);
}

QString TextMatcher::normalize(const QString &text)
{
    const QString split = splitParagraphs(text);
    QString out;
    out.reserve(split.size());
    bool first = true;
    forEachLine(split, [&](QStringView line) {
        if (!first)
            out += QLatin1Char('\n');
        first = false;
        const QString bare = removePunctuation(line);
        out += QStringView(bare).sliced(leadNumLength(bare));
    });
    return out;
}

namespace {
/// An expected paragraph with its text as written, for the point list.
struct WrittenParagraph
{
    ExpectedParagraph paragraph;
    QString written;
};

QList<WrittenParagraph> writtenParagraphs(const QString &expected)
{
    QList<WrittenParagraph> out;
    forEachLine(TextMatcher::splitParagraphs(expected), [&](QStringView raw) {
        const QStringView line = TextMatcher::trimmed(raw);
        if (line.isEmpty())
            return;
        const qsizetype markerLength = TextMatcher::paraPrefixLength(line);
        QString body = TextMatcher::removePunctuation(line.sliced(markerLength));
        if (!body.isEmpty())
            out.append({ { line.first(markerLength).toString(), std::move(body) },
                         TextMatcher::trimmed(line.sliced(markerLength)).toString() });
    });
    return out;
}
} // namespace

QList<ExpectedParagraph> TextMatcher::expectedParagraphs(const QString &expected)
{
    QList<ExpectedParagraph> out;
    for (WrittenParagraph &p : writtenParagraphs(expected))
        out.append(std::move(p.paragraph));
    return out;
}

QString TextMatcher::phoneKey(QChar ch)
{
    if (isAsciiAlnum(ch))
        return QString(ch.toLower());
    // The converter gives a Chinese character's reading and any other character unchanged.
    QString pinyin = Pinyin::isChinese(ch.unicode()) ? Pinyin::of(ch.unicode()) : QString(ch);
    pinyin = pinyin.toLower();
    if (pinyin.isEmpty())
        return QString(ch);
    return mergeSounds(pinyin);
}

QStringList TextMatcher::phoneList(const QString &s)
{
    QStringList out;
    out.reserve(s.size());
    for (const QChar c : s)
        out.append(phoneKey(c));
    return out;
}

quint32 TextMatcher::phoneId(QChar ch)
{
    return PhoneIds::instance().of(ch);
}

QList<MatchSpan> TextMatcher::buildSpans(const QString &text, const QList<bool> &marks)
{
    std::vector<char> m(size_t(text.size()), 0);
    for (qsizetype i = 0; i < text.size() && i < marks.size(); ++i)
        m[size_t(i)] = marks[i];
    QList<MatchSpan> out;
    appendSpans(out, text, m.data());
    return out;
}

TextMatchResult TextMatcher::compare(const QString &expected, const QString &actual, bool fuzzy)
{
    const QList<WrittenParagraph> written = writtenParagraphs(expected);
    QList<ExpectedParagraph> paragraphs;
    paragraphs.reserve(written.size());
    TextMatchResult result;
    result.points.reserve(written.size());
    for (const WrittenParagraph &p : written) {
        paragraphs.append(p.paragraph);
        result.points.append({ p.paragraph.marker, p.written, false, QString() });
    }
    QString recited = normalize(actual);
    recited.remove(QLatin1Char('\n'));

    if (paragraphs.isEmpty() && recited.isEmpty()) {
        result.matchRate = 100;
        result.expected = { MatchSpan::emptyMatch() };
        result.actual = { MatchSpan::emptyMatch() };
        return result;
    }
    if (paragraphs.isEmpty() || recited.isEmpty()) {
        result.expected = { MatchSpan { expected, false, false } };
        result.actual = { MatchSpan { actual, false, false } };
        return result;
    }

    const qsizetype rLength = recited.size();
    const std::vector<quint32> rKeys = elementsOf(recited, fuzzy);
    std::vector<char> rMarks(size_t(rLength), 0);
    qsizetype d = 0;
    qint64 found = 0;
    qint64 sum = 0;
    int hits = 0;
    bool firstPiece = true;
    const auto addPiece = [&](qsizetype from, qsizetype to) {
        if (!firstPiece)
            result.actual.append(MatchSpan::separator());
        firstPiece = false;
        appendSpans(result.actual, QStringView(recited).sliced(from, to - from), rMarks.data() + from);
    };

    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const ExpectedParagraph &para = paragraphs[p];
        const qsizetype length = para.body.size();
        const std::vector<quint32> bKeys = elementsOf(para.body, fuzzy);
        std::vector<char> bMarks(size_t(length), 0);
        qsizetype f = d;
        qint64 k = 0;
        qsizetype firstPaired = -1;
        for (qsizetype l = 0; l < length; ++l) {
            const qsizetype end = std::min(f + kWindow, rLength);
            for (qsizetype m = f; m < end; ++m) {
                if (bKeys[size_t(l)] == rKeys[size_t(m)]) {
                    bMarks[size_t(l)] = 1;
                    rMarks[size_t(m)] = 1;
                    if (k == 0)
                        firstPaired = m;
                    ++k;
                    f = m + 1;
                    break;
                }
            }
        }

        if (!para.marker.isEmpty())
            result.expected.append({ para.marker, false, true });
        const bool accepted = k >= 2 && k * 100 >= qint64(length) * 30;
        if (accepted) {
            appendSpans(result.expected, para.body, bMarks.data());
            addPiece(d, f);
            found += k;
            PointMatch &point = result.points[p];
            // From the first paired character to the last: what the answer said for this point.
            point.answerWords = recited.sliced(firstPaired, f - firstPaired);
            point.hit = k * 100 >= qint64(length) * 60;
            if (point.hit)
                ++hits;
            d = f;
        } else {
            // Marks this attempt left on the recited side stay; that side is shown without colour.
            result.expected.append({ para.body, false, false });
        }
        if (p + 1 < paragraphs.size())
            result.expected.append(MatchSpan::separator());
        sum += length;
    }
    if (d < rLength)
        addPiece(d, rLength);

    result.matchRate = int(std::clamp<qint64>(found * 100 / sum, 0, 100));
    result.pointHits = hits;
    result.pointTotal = int(paragraphs.size());
    return result;
}

bool TextMatcher::typedEquals(const QString &typed, const QString &expected)
{
    // A blank's digits are its content, not a point marker, so they take part in the comparison.
    const QString t = removePunctuation(typed);
    return !t.isEmpty() && t == removePunctuation(expected);
}

QList<DisplayLine> TextMatcher::toDisplaySpans(const QList<MatchSpan> &spans, bool highlight)
{
    QList<DisplayLine> lines(1);
    for (const MatchSpan &span : spans) {
        DisplaySpanKind kind = DisplaySpanKind::Plain;
        if (highlight) {
            kind = span.isMarker ? DisplaySpanKind::Marker
                : span.matched   ? DisplaySpanKind::Matched
                                 : DisplaySpanKind::Unmatched;
        }
        bool firstPiece = true;
        forEachLine(span.text, [&](QStringView piece) {
            if (!firstPiece)
                lines.append(DisplayLine());
            firstPiece = false;
            if (!piece.isEmpty())
                lines.last().spans.append({ piece.toString(), kind });
        });
    }
    return lines;
}
