#include "tolerant_parser.h"

#include "utf16.h"
#include "white_space.h"

#include <QRegularExpression>

#include <optional>

namespace {

bool isAsciiAlnum(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isOptionLetter(char16_t c)
{
    return c >= u'A' && c <= u'D';
}

QString cat(std::initializer_list<QStringView> parts)
{
    QString out;
    for (const QStringView p : parts)
        out += p;
    return out;
}

bool isSpace(QChar c)
{
    return WhiteSpace::isSpace(c.unicode());
}

QStringView trimmed(QStringView s)
{
    return WhiteSpace::trimView(s);
}

// Patterns are anchored, `\s` is the app's white space and every repeat is possessive, so a long
// line never makes the engine backtrack.
QRegularExpression compile(QString pattern)
{
    pattern.replace(QStringLiteral("\\s"), WhiteSpace::regexClass());
    QRegularExpression re(QStringLiteral("(?s)") + pattern);
    re.optimize();
    return re;
}

/// An anchored pattern and the characters a line must start with for it to match at all: most
/// lines skip the engine.
struct Pattern
{
    QRegularExpression re;
    QString firsts;

    QRegularExpressionMatch match(QStringView line) const
    {
        if (line.isEmpty() || !firsts.contains(line[0]))
            return {};
        return re.match(line);
    }
};

Pattern pattern(const QString &firsts, const QString &regex)
{
    return { compile(regex), firsts };
}

const QString ExplanationPrefix = QStringLiteral("(?:官方|答案|参考|试题|题目|本题|详细)?");
const QString ExplanationFirsts = QStringLiteral("【官答参试题本详解");

const Pattern &explanationRe()
{
    static const Pattern p
        = pattern(ExplanationFirsts,
                  QStringLiteral("^(?:【\\s*+%1(?:解析|分析|详解|点评|点睛)\\s*+】|%1解析\\s*+[：:])")
                      .arg(ExplanationPrefix));
    return p;
}

// The same labels anywhere in an answer: "答案：B 解析：…".
const QRegularExpression &inlineExplanationRe()
{
    static const QRegularExpression re
        = compile(QStringLiteral("【\\s*+%1(?:解析|分析|详解|点评|点睛)\\s*+】|%1解析\\s*+[：:]")
                      .arg(ExplanationPrefix));
    return re;
}

// A heading, a bold line or a disclosure's title may name the block without a colon.
const Pattern &explanationTitleRe()
{
    static const Pattern p
        = pattern(ExplanationFirsts + QStringLiteral("查分"),
                  QStringLiteral("^(?:查看)?%1(?:解析|分析|详解)\\s*+[：:]?\\z").arg(ExplanationPrefix));
    return p;
}

const Pattern &bracketAnswerRe()
{
    static const Pattern p
        = pattern(QStringLiteral("【"),
                  QStringLiteral("^【\\s*+(?:参考|正确|标准)?答案\\s*+】\\s*+[：:]?\\s*+(.*+)\\z"));
    return p;
}

// Group 1: a prefix that the parser's grammar lacks; group 2: the grammar's own marker.
const Pattern &answerRe()
{
    static const Pattern p
        = pattern(QStringLiteral("参正标答"),
                  QStringLiteral("^(?:(参考|正确|标准)答案|(答案|答))\\s*+[：:]\\s*+(.*+)\\z"));
    return p;
}

const Pattern &answerTitleRe()
{
    static const Pattern p = pattern(QStringLiteral("参正标查点答"),
                                     QStringLiteral("^(?:参考|正确|标准|查看|点击查看)?答案\\s*+[：:]?\\z"));
    return p;
}

// Question starts: the parser's own, then the variants. Capture 1 is the number, 2 the stem.
const QString Digits = QStringLiteral("0123456789");

const Pattern &grammarQuestionRe()
{
    static const Pattern p = pattern(Digits, QStringLiteral("^([0-9]++)[.、)）]\\s*+(.*+)\\z"));
    return p;
}

const QList<Pattern> &variantQuestionRes()
{
    static const QList<Pattern> res = {
        // "1．" but not a decimal written with the full-width stop ("1．5 秒").
        pattern(Digits, QStringLiteral("^([0-9]++)．(?![0-9])\\s*+(.*+)\\z")),
        pattern(QStringLiteral("题"),
                QStringLiteral("^题目\\s*+([0-9]++)(?:\\s*+[：:.．、)）]|(?=\\s)|\\z)\\s*+(.*+)\\z")),
        pattern(QStringLiteral("第"),
                QStringLiteral("^第\\s*+([0-9]++)\\s*+题(?:\\s*+[：:.．、)）]|(?=\\s)|\\z)\\s*+(.*+)\\z")),
        pattern(QStringLiteral("【"),
                QStringLiteral("^【\\s*+(?:例题?|题目|第)?\\s*+([0-9]++)\\s*+题?\\s*+】\\s*+(.*+)\\z")),
        pattern(QStringLiteral("例"), QStringLiteral("^例题?\\s*+([0-9]++)\\s*+[：:.．、]\\s*+(.*+)\\z")),
    };
    return res;
}

// A heading may number its question with a space alone: "## 3 关于死锁".
const Pattern &headingNumberRe()
{
    static const Pattern p = pattern(Digits, QStringLiteral("^([0-9]{1,3}+)\\s++(.++)\\z"));
    return p;
}

// "一、单项选择题（每题2分）", "二、简答题": a section of the bank, read like a heading.
const Pattern &sectionRe()
{
    static const Pattern p = pattern(
        QStringLiteral("一二三四五六七八九十"),
        QStringLiteral("^[一二三四五六七八九十]{1,3}\\s*+[、.．]\\s*+(?:(?!\\s)[^（(]){0,12}?题\\s*+"
                       "(?:[（(][^）)]{0,40}+[）)])?\\z"));
    return p;
}

QStringView captured(QStringView line, const QRegularExpressionMatch &m, int group)
{
    if (m.capturedStart(group) < 0)
        return {};
    return line.sliced(m.capturedStart(group), m.capturedLength(group));
}

// ---- option labels ------------------------------------------------------------------------

// Labels of one family go together on a line: "A. x B. y", "(A) x (B) y".
enum class Family
{
    Dot, // A. A．
    Comma, // A、
    Close, // A) A）
    Paren // (A) （A）
};

struct Label
{
    char16_t letter;
    qsizetype start;
    qsizetype end;
    Family family;
    bool grammar; // exactly as the parser reads it at the start of a line
};

std::optional<Label> labelAt(QStringView s, qsizetype i)
{
    const char16_t c = s[i].unicode();
    if (isOptionLetter(c)) {
        if (i + 1 >= s.size())
            return std::nullopt;
        switch (s[i + 1].unicode()) {
        case u'.':
            return Label { c, i, i + 2, Family::Dot, true };
        case u'．':
            return Label { c, i, i + 2, Family::Dot, false };
        case u'、':
            return Label { c, i, i + 2, Family::Comma, true };
        case u')':
        case u'）':
            return Label { c, i, i + 2, Family::Close, true };
        default:
            return std::nullopt;
        }
    }
    if (c != u'(' && c != u'（')
        return std::nullopt;
    qsizetype j = i + 1;
    while (j < s.size() && isSpace(s[j]))
        ++j;
    if (j >= s.size() || !isOptionLetter(s[j].unicode()))
        return std::nullopt;
    const char16_t letter = s[j].unicode();
    ++j;
    while (j < s.size() && isSpace(s[j]))
        ++j;
    if (j >= s.size() || (s[j] != u')' && s[j] != u'）'))
        return std::nullopt;
    return Label { letter, i, j + 1, Family::Paren, false };
}

// The next option's label may follow the previous text directly ("A.交换B.动态链接"), but not a
// Latin letter or digit ("维生素B.", "3.5B.").
std::optional<Label> nextLabel(QStringView s, qsizetype from, char16_t letter, Family family)
{
    for (qsizetype j = std::max<qsizetype>(from, 1); j < s.size(); ++j) {
        const char16_t c = s[j].unicode();
        const bool candidate = family == Family::Paren ? (c == u'(' || c == u'（') : c == letter;
        if (!candidate || isAsciiAlnum(s[j - 1].unicode()))
            continue;
        const std::optional<Label> l = labelAt(s, j);
        if (l && l->letter == letter && l->family == family)
            return l;
    }
    return std::nullopt;
}

// `first` followed by the labels of the next letters, in order, of its family.
QList<Label> labelRun(QStringView s, const Label &first)
{
    QList<Label> run { first };
    for (char16_t letter = first.letter + 1; letter <= u'D'; ++letter) {
        const std::optional<Label> l = nextLabel(s, run.last().end, letter, first.family);
        if (!l)
            break;
        run.append(*l);
    }
    return run;
}

// Options that follow a stem on its own line: "…的是（ ）A. 系统软件 B. 应用软件". Only the first "A"
// label after white space or closing punctuation is tried, and a "B" must follow.
QList<Label> midLineRun(QStringView s)
{
    static const QString before = QStringLiteral("）)？?。：:；;");
    for (qsizetype i = 1; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c != u'A' && c != u'(' && c != u'（')
            continue;
        if (!isSpace(s[i - 1]) && !before.contains(s[i - 1]))
            continue;
        const std::optional<Label> first = labelAt(s, i);
        if (!first || first->letter != u'A')
            continue;
        const QList<Label> run = labelRun(s, *first);
        return run.size() >= 2 ? run : QList<Label>();
    }
    return {};
}

QString optionLine(QStringView s, const QList<Label> &run, qsizetype k)
{
    const qsizetype end = k + 1 < run.size() ? run[k + 1].start : s.size();
    return cat({ QStringView(&run[k].letter, 1), u". ", trimmed(s.sliced(run[k].end, end - run[k].end)) });
}

// "A原子性", "B 一致性": a letter without a separator, as options are often written in code blocks.
std::optional<std::pair<char16_t, QString>> gluedOption(QStringView line)
{
    const QStringView t = trimmed(line);
    if (t.size() < 2 || !isOptionLetter(t[0].unicode()))
        return std::nullopt;
    const QChar next = t[1];
    if (isSpace(next))
        return std::pair { t[0].unicode(), trimmed(t.sliced(1)).toString() };
    if (next.unicode() > 0x7F && next.isLetter())
        return std::pair { t[0].unicode(), t.sliced(1).toString() };
    return std::nullopt;
}

// ---- line by line -------------------------------------------------------------------------

// Starts the rewritten line of an answer's numbered point, so that the parser appends it to the
// answer; a private-use character, taken out again after parsing when the reader put any in.
constexpr char16_t PointMark = u'\uE000';

void removePointMarks(QString &text)
{
    text.replace(QStringLiteral("\n\uE000"), QStringLiteral("\n"));
    if (text.startsWith(QChar(PointMark)))
        text.remove(0, 1);
}

enum class Kind
{
    Question,
    Option,
    Answer,
    Title, // a heading that is not a question start: a section title, or an unnumbered stem
    Text
};

struct Item
{
    Kind kind;
    QString text;
};

/// One line after decoration is taken off.
struct Content
{
    QStringView text;
    QStringView raw; // the line as given, passed on when nothing in it needs rewriting
    bool untouched = true;
    bool emphasised = false; // heading, bold line: may name a block without a colon
    bool heading = false;
    bool code = false;
};

class Rewriter
{
public:
    void feed(QStringView raw);
    QString finish(int *dropped, bool *marked);

private:
    enum class Box
    {
        Plain,
        Answer,
        Explanation
    };
    struct OpenBox
    {
        bool details; // <details>, else ":::"
        Box kind;
    };

    void markdownLine(QStringView raw, QStringView line);
    void content(const Content &c);
    void openBox(bool details);
    void titleBox(QStringView title);
    void closeBox(bool details);
    void startExplanation(bool inBox);
    void endExplanation();
    void add(Kind kind, QString text) { m_items.append({ kind, std::move(text) }); }
    void addOptions(QStringView s, const QList<Label> &run);
    void resolveGluedOptions();
    void resolveTitles();

    QList<Item> m_items;
    QList<OpenBox> m_boxes;
    char16_t m_fence = 0; // '`' or '~' inside a fenced block
    qsizetype m_fenceLength = 0;
    bool m_explaining = false;
    bool m_explanationInBox = false;
    qsizetype m_explanationDepth = 0;
    bool m_pendingAnswer = false; // an answer label with its answer on the next line
    int m_nextPoint = 0; // while an answer is numbered points: the number of the next one
    bool m_marked = false;
    int m_grammarStarts = 0;
    int m_variantStarts = 0;
    int m_dropped = 0;
};

qsizetype runOf(QStringView s, char16_t c)
{
    qsizetype n = 0;
    while (n < s.size() && s[n] == c)
        ++n;
    return n;
}

bool isRule(QStringView t)
{
    // "---", "***", "___", also with spaces between.
    if (t.size() < 3 || (t[0] != u'-' && t[0] != u'*' && t[0] != u'_'))
        return false;
    qsizetype marks = 0;
    for (const QChar c : t) {
        if (c == t[0])
            ++marks;
        else if (!isSpace(c))
            return false;
    }
    return marks >= 3;
}

QString withoutBold(QStringView s)
{
    QList<qsizetype> at;
    for (qsizetype i = 0; i + 1 < s.size(); ++i) {
        if (s[i] == u'*' && s[i + 1] == u'*') {
            at.append(i);
            ++i;
        }
    }
    if (at.size() % 2)
        at.removeLast(); // an unpaired "**" is text ("2**10")
    QString out;
    qsizetype from = 0;
    for (const qsizetype i : at) {
        out += s.sliced(from, i - from);
        from = i + 2;
    }
    out += s.sliced(from);
    return out;
}

bool startsWithCaseless(QStringView s, qsizetype at, QLatin1StringView what)
{
    return s.sliced(at).startsWith(what, Qt::CaseInsensitive);
}

struct Tag
{
    enum Type
    {
        Open,
        Title,
        Close
    } type;
    QString title;
};

/// Takes <details>, </details> and <summary>…</summary> out of a line: the disclosures that pages
/// wrap answers and explanations in. Tags before the first text come first in `before`.
QString withoutDisclosureTags(QStringView s, QList<Tag> &before, QList<Tag> &after)
{
    QString out;
    qsizetype i = 0;
    qsizetype gt = -1; // the first '>' at or after the current '<'
    bool seenText = false;
    while (i < s.size()) {
        const qsizetype lt = s.indexOf(u'<', i);
        if (lt < 0) {
            out += s.sliced(i);
            break;
        }
        const QStringView text = s.sliced(i, lt - i);
        out += text;
        seenText = seenText || !WhiteSpace::isBlank(text);
        if (gt < lt)
            gt = s.indexOf(u'>', lt);
        if (gt < 0) { // no tag can close: the rest is text
            out += s.sliced(lt);
            break;
        }
        QList<Tag> &into = seenText ? after : before;
        if (startsWithCaseless(s, lt, QLatin1StringView("</details>"))) {
            into.append(Tag { Tag::Close, {} });
            i = lt + 10;
        } else if (startsWithCaseless(s, lt, QLatin1StringView("<details"))
                   && (lt + 8 < s.size() && (s[lt + 8] == u'>' || isSpace(s[lt + 8])))) {
            into.append(Tag { Tag::Open, {} });
            i = gt + 1;
        } else if (startsWithCaseless(s, lt, QLatin1StringView("<summary"))) {
            const qsizetype open = gt + 1;
            qsizetype close = s.indexOf(QLatin1StringView("</summary>"), open, Qt::CaseInsensitive);
            const qsizetype titleEnd = close < 0 ? s.size() : close;
            into.append(Tag { Tag::Title, withoutBold(trimmed(s.sliced(open, titleEnd - open))) });
            i = close < 0 ? s.size() : close + 10;
        } else {
            out += u'<';
            seenText = true;
            i = lt + 1;
        }
    }
    return out;
}

void Rewriter::feed(QStringView rawLine)
{
    QStringView line = trimmed(rawLine);
    QString sanitized;
    if (Utf16::hasLoneSurrogate(line)) {
        sanitized = Utf16::withoutLoneSurrogates(line);
        line = sanitized;
    }
    if (line.isEmpty())
        return;

    // Fenced code: the fences go, the code is read as it stands (no markdown inside).
    const char16_t first = line[0].unicode();
    if (first == u'`' || first == u'~') {
        const qsizetype n = runOf(line, first);
        if (!m_fence && n >= 3) {
            m_fence = first;
            m_fenceLength = n;
            return;
        }
        if (m_fence == first && n >= m_fenceLength && trimmed(line.sliced(n)).isEmpty()) {
            m_fence = 0;
            return;
        }
    }
    if (m_fence) {
        content({ .text = line, .raw = rawLine, .code = true });
        return;
    }
    markdownLine(rawLine, line);
}

void Rewriter::markdownLine(QStringView raw, QStringView line)
{
    if (isRule(line))
        return;
    if (line.startsWith(QLatin1StringView(":::"))) {
        const QStringView title = trimmed(line.sliced(runOf(line, u':')));
        if (title.isEmpty()) {
            closeBox(false);
        } else {
            openBox(false);
            // "::: tip 答案", "::: details 解析": the words after the container's type.
            const qsizetype space = title.indexOf(u' ');
            titleBox(space < 0 ? title : trimmed(title.sliced(space)));
        }
        return;
    }

    QList<Tag> before;
    QList<Tag> after;
    QString untagged;
    QStringView text = line;
    if (line.contains(u'<')) {
        untagged = withoutDisclosureTags(line, before, after);
        text = trimmed(untagged);
    }
    for (const Tag &t : before) {
        if (t.type == Tag::Open)
            openBox(true);
        else if (t.type == Tag::Title)
            titleBox(t.title);
        else
            closeBox(true);
    }

    Content c { .text = text, .raw = raw, .untouched = before.isEmpty() && after.isEmpty() };
    // Quotes, then a heading's marks.
    while (c.text.startsWith(u'>')) {
        c.text = trimmed(c.text.sliced(1));
        c.untouched = false;
    }
    const qsizetype hashes = runOf(c.text, u'#');
    if (hashes > 0 && hashes <= 6 && (hashes == c.text.size() || isSpace(c.text[hashes]))) {
        c.text = trimmed(c.text.sliced(hashes));
        c.heading = c.emphasised = true;
        c.untouched = false;
    }

    QString plain;
    bool handled = c.text.isEmpty();
    if (!handled && c.text.contains(QLatin1StringView("**"))) {
        const qsizetype close
            = c.text.startsWith(QLatin1StringView("**")) ? c.text.indexOf(QLatin1StringView("**"), 2) : -1;
        if (close > 2) {
            const QStringView inner = trimmed(c.text.sliced(2, close - 2));
            QStringView rest = trimmed(c.text.sliced(close + 2));
            if (rest.isEmpty()) {
                c.emphasised = true;
            } else if (const QRegularExpressionMatch m = answerRe().match(inner);
                       m.hasMatch() && !trimmed(captured(inner, m, 3)).isEmpty()) {
                // "**答案：C** — 因为…": the answer in bold, its explanation after it.
                content({ .text = inner, .raw = raw, .untouched = false });
                while (!rest.isEmpty()
                       && (rest[0] == u'—' || rest[0] == u'-' || rest[0] == u'–' || rest[0] == u'：'
                           || rest[0] == u':' || isSpace(rest[0])))
                    rest = rest.sliced(1);
                if (!rest.isEmpty())
                    startExplanation(false);
                handled = true;
            }
        }
        if (!handled) {
            plain = withoutBold(c.text);
            if (plain.size() != c.text.size()) {
                c.text = trimmed(plain);
                c.untouched = false;
            }
        }
    }
    if (!handled && !c.text.isEmpty()) {
        // A list bullet before a marker ("- A. 甲", "* 答案：B"); other bullets are the text's own.
        if (c.text.size() > 2 && (c.text[0] == u'-' || c.text[0] == u'*' || c.text[0] == u'+')
            && isSpace(c.text[1])) {
            const QStringView item = trimmed(c.text.sliced(2));
            if ((!item.isEmpty() && labelAt(item, 0)) || answerRe().match(item).hasMatch()
                || bracketAnswerRe().match(item).hasMatch() || grammarQuestionRe().match(item).hasMatch()) {
                c.text = item;
                c.untouched = false;
            }
        }
        content(c);
    }

    for (const Tag &t : after) {
        if (t.type == Tag::Open)
            openBox(true);
        else if (t.type == Tag::Title)
            titleBox(t.title);
        else
            closeBox(true);
    }
}

void Rewriter::content(const Content &c)
{
    const QStringView t = c.text;
    const auto pass = [&](Kind kind) { add(kind, c.untouched ? c.raw.toString() : t.toString()); };

    if (explanationRe().match(t).hasMatch() || (c.emphasised && explanationTitleRe().match(t).hasMatch())) {
        startExplanation(false);
        return;
    }

    QRegularExpressionMatch m = answerRe().match(t);
    bool grammarAnswer = m.hasMatch() && m.capturedStart(2) >= 0;
    QStringView answer;
    if (m.hasMatch()) {
        answer = captured(t, m, 3);
    } else if (m = bracketAnswerRe().match(t); m.hasMatch()) {
        answer = captured(t, m, 1);
    } else if (c.emphasised && answerTitleRe().match(t).hasMatch()) {
        grammarAnswer = false;
        m = answerTitleRe().match(t);
    }
    if (m.hasMatch()) {
        endExplanation();
        m_pendingAnswer = false;
        m_nextPoint = 0;
        bool cut = false;
        if (const QRegularExpressionMatch e = inlineExplanationRe().match(answer); e.hasMatch()) {
            answer = answer.first(e.capturedStart());
            while (!answer.isEmpty() && QStringLiteral("，,。；;、").contains(answer.back()))
                answer.chop(1);
            answer = trimmed(answer);
            cut = true;
        }
        answer = trimmed(answer);
        if (answer.isEmpty())
            m_pendingAnswer = !cut;
        else if (grammarAnswer && !cut)
            pass(Kind::Answer);
        else
            add(Kind::Answer, cat({ u"答案：", answer }));
        if (cut)
            startExplanation(false);
        return;
    }

    bool grammarStart = false;
    QRegularExpressionMatch q = grammarQuestionRe().match(t);
    if (q.hasMatch()) {
        grammarStart = true;
    } else {
        for (const Pattern &re : variantQuestionRes()) {
            if (q = re.match(t); q.hasMatch())
                break;
        }
        if (!q.hasMatch() && c.heading)
            q = headingNumberRe().match(t);
    }
    if (q.hasMatch()) {
        const bool plainStart = grammarStart && !c.heading;
        if (m_explaining) {
            // Numbered points of an explanation: the bank numbers its questions another way.
            if (m_explanationInBox || (plainStart && m_variantStarts > 0 && m_grammarStarts == 0))
                return;
            endExplanation();
        }
        if (plainStart && m_variantStarts > 0 && m_grammarStarts == 0) {
            // Numbered points of an answer given below its label ("参考答案：", "1. …", "2. …") in a
            // bank that numbers its questions another way. The parser would start a question at
            // each: the first goes on the answer line, the others carry a mark that parse() removes.
            const int number = captured(t, q, 1).toInt();
            if (m_pendingAnswer && number == 1) {
                m_pendingAnswer = false;
                m_nextPoint = 2;
                add(Kind::Answer, cat({ u"答案：", t }));
                return;
            }
            if (m_nextPoint > 0 && number == m_nextPoint) {
                ++m_nextPoint;
                m_marked = true;
                add(Kind::Text, cat({ QStringView(&PointMark, 1), t }));
                return;
            }
        }
        m_nextPoint = 0;
        m_pendingAnswer = false;
        ++(plainStart ? m_grammarStarts : m_variantStarts);
        const QStringView stem = captured(t, q, 2);
        const QList<Label> run = c.code ? QList<Label>() : midLineRun(stem);
        if (run.isEmpty() && grammarStart) {
            pass(Kind::Question);
        } else {
            const QStringView before = run.isEmpty() ? stem : trimmed(stem.first(run.first().start));
            add(Kind::Question, cat({ captured(t, q, 1), u". ", before }));
            addOptions(stem, run);
        }
        return;
    }

    const bool heading = c.heading || (!c.code && sectionRe().match(t).hasMatch());
    if (m_explaining && heading && !m_explanationInBox)
        endExplanation();
    if (m_explaining)
        return;

    if (const std::optional<Label> first = labelAt(t, 0)) {
        m_pendingAnswer = false;
        m_nextPoint = 0;
        const QList<Label> run = labelRun(t, *first);
        if (run.size() == 1 && first->grammar)
            pass(Kind::Option);
        else
            addOptions(t, run);
        return;
    }
    if (m_pendingAnswer) {
        m_pendingAnswer = false;
        add(Kind::Answer, cat({ u"答案：", t }));
        return;
    }
    if (heading) {
        m_nextPoint = 0;
        add(Kind::Title, t.toString());
        return;
    }
    if (!c.code) {
        if (const QList<Label> run = midLineRun(t); !run.isEmpty()) {
            add(Kind::Text, trimmed(t.first(run.first().start)).toString());
            addOptions(t, run);
            return;
        }
    }
    pass(Kind::Text);
}

void Rewriter::addOptions(QStringView s, const QList<Label> &run)
{
    for (qsizetype k = 0; k < run.size(); ++k)
        add(Kind::Option, optionLine(s, run, k));
}

void Rewriter::openBox(bool details)
{
    m_boxes.append({ details, Box::Plain });
}

void Rewriter::titleBox(QStringView title)
{
    if (m_boxes.isEmpty())
        return;
    // "查看答案与解析" holds the answer: only a title that names the explanation alone is dropped.
    if (title.contains(u"答案")) {
        m_boxes.last().kind = Box::Answer;
        endExplanation();
        m_pendingAnswer = true;
    } else if (title.contains(u"解析") || title.contains(u"详解")) {
        m_boxes.last().kind = Box::Explanation;
        startExplanation(true);
    }
}

void Rewriter::closeBox(bool details)
{
    for (qsizetype i = m_boxes.size() - 1; i >= 0; --i) {
        if (m_boxes[i].details == details) {
            m_boxes.remove(i, m_boxes.size() - i);
            break;
        }
    }
    m_pendingAnswer = false;
    if (m_explaining && m_boxes.size() < m_explanationDepth)
        endExplanation();
}

void Rewriter::startExplanation(bool inBox)
{
    m_pendingAnswer = false;
    m_nextPoint = 0;
    if (m_explaining)
        return;
    ++m_dropped;
    m_explaining = true;
    m_explanationInBox = inBox;
    m_explanationDepth = m_boxes.size();
}

void Rewriter::endExplanation()
{
    m_explaining = false;
    m_explanationInBox = false;
}

void Rewriter::resolveGluedOptions()
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        qsizetype end = i;
        for (char16_t letter = u'A'; letter <= u'D' && end < m_items.size(); ++letter, ++end) {
            if (m_items[end].kind != Kind::Text)
                break;
            const auto glued = gluedOption(m_items[end].text);
            if (!glued || glued->first != letter)
                break;
        }
        if (end - i < 2)
            continue;
        for (qsizetype k = i; k < end; ++k) {
            const auto glued = gluedOption(m_items[k].text);
            m_items[k]
                = { Kind::Option, QString(QChar(glued->first)) + QStringLiteral(". ") + glued->second };
        }
        i = end - 1;
    }
}

void Rewriter::resolveTitles()
{
    // A heading before options or an answer (with text between, such as code) is the stem of an
    // unnumbered question. Before a question, another heading or the end it is a section title and
    // goes; before text alone it stays as text, for the parser to place like any other line.
    QList<Item> kept;
    kept.reserve(m_items.size());
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        Item &item = m_items[i];
        if (item.kind == Kind::Title) {
            qsizetype next = i + 1;
            while (next < m_items.size() && m_items[next].kind == Kind::Text)
                ++next;
            const Kind after = next < m_items.size() ? m_items[next].kind : Kind::Title;
            if (after == Kind::Option || after == Kind::Answer)
                item = { Kind::Question, QStringLiteral("0. ") + item.text };
            else if (next > i + 1)
                item.kind = Kind::Text;
            else
                continue;
        }
        kept.append(std::move(item));
    }
    m_items = std::move(kept);
}

QString Rewriter::finish(int *dropped, bool *marked)
{
    resolveGluedOptions();
    resolveTitles();
    *dropped = m_dropped;
    *marked = m_marked;
    QString out;
    qsizetype size = 0;
    for (const Item &item : std::as_const(m_items))
        size += item.text.size() + 1;
    out.reserve(size);
    for (const Item &item : std::as_const(m_items)) {
        out += item.text;
        out += u'\n';
    }
    return out;
}

// ---- answers in the stem --------------------------------------------------------------------

QString lettersOf(QStringView s)
{
    QString letters;
    for (const QChar c : s) {
        if (isOptionLetter(c.unicode()) && !letters.contains(c))
            letters += c;
    }
    std::sort(letters.begin(), letters.end());
    return letters;
}

/// "…有关?(B)" with B among the options: B is the answer and the parentheses become a blank.
void takeAnswerFromStem(ParsedQuestion &q)
{
    if (q.options.isEmpty())
        return;
    const QStringView s = trimmed(q.stem);
    qsizetype e = s.size();
    if (e > 0 && QStringLiteral("。．.？?！!").contains(s[e - 1]))
        --e;
    while (e > 0 && isSpace(s[e - 1]))
        --e;
    if (e == 0 || (s[e - 1] != u')' && s[e - 1] != u'）'))
        return;
    const qsizetype close = e - 1;
    qsizetype open = close;
    while (open > 0) {
        const QChar c = s[open - 1];
        if (c == u'(' || c == u'（')
            break;
        if (!isOptionLetter(c.unicode()) && !isSpace(c) && c != u'、' && c != u',' && c != u'，')
            return;
        --open;
    }
    if (open == 0)
        return;
    --open;
    const QStringView inner = trimmed(s.sliced(open + 1, close - open - 1));
    const QString letters = lettersOf(inner);
    if (letters.isEmpty())
        return; // "（ ）" is a blank
    for (const QChar letter : letters) {
        if (!q.options.contains(QString(letter)))
            return; // "(B)" is not about this question's options
    }
    if (q.answer && !WhiteSpace::isBlank(*q.answer)) {
        if (lettersOf(*q.answer) != letters)
            return; // two different answers: the student decides
    } else {
        q.answer = inner.toString();
    }
    const QString blank = s[open] == u'（' ? QStringLiteral("（ ）") : QStringLiteral("( )");
    q.stem = cat({ s.first(open), blank, s.sliced(close + 1) });
}

struct Counts
{
    int questions = 0;
    int answered = 0;
    int choices = 0;
};

Counts countsOf(const QList<ParsedQuestion> &parsed)
{
    Counts c;
    for (const ParsedQuestion &q : parsed) {
        if (WhiteSpace::isBlank(q.stem))
            continue; // the import drops it
        ++c.questions;
        c.answered += q.answer && !WhiteSpace::isBlank(*q.answer) ? 1 : 0;
        c.choices += q.options.isEmpty() ? 0 : 1;
    }
    return c;
}

} // namespace

namespace {

QString rewrite(const QString &text, int *droppedExplanations, bool *marked)
{
    Rewriter rewriter;
    // Lines end where the parser ends them: "\r\n", a lone "\r", "\n".
    const QStringView all(text);
    qsizetype start = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QChar c = all[i];
        if (c != u'\n' && c != u'\r')
            continue;
        rewriter.feed(all.sliced(start, i - start));
        if (c == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    rewriter.feed(all.sliced(start));
    return rewriter.finish(droppedExplanations, marked);
}

} // namespace

TolerantReading TolerantParser::parse(const QString &text)
{
    TolerantReading reading;
    bool marked = false;
    reading.questions = TxtParserService::parse(rewrite(text, &reading.droppedExplanations, &marked));
    for (ParsedQuestion &q : reading.questions) {
        if (marked) {
            removePointMarks(q.stem);
            const OptionMap options = q.options;
            for (const auto &[letter, optionText] : options) {
                QString cleaned = optionText;
                removePointMarks(cleaned);
                q.options.insert(letter, cleaned);
            }
            if (q.answer)
                removePointMarks(*q.answer);
        }
        takeAnswerFromStem(q);
    }
    return reading;
}

bool TolerantParser::findsMore(const QList<ParsedQuestion> &plain, const QList<ParsedQuestion> &tolerant)
{
    const Counts p = countsOf(plain);
    const Counts t = countsOf(tolerant);
    return t.questions > p.questions || t.answered > p.answered || t.choices > p.choices;
}
