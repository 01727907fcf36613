/*
 * Splits pasted question-bank text into lines and gives each line a kind. split() cuts the text at
 * \n, \r or \r\n and feeds each piece to a Splitter. The Splitter trims the piece, drops lone
 * surrogates and strips Markdown decoration: fences, rules, ":::" containers, <details>/<summary>
 * tags, quotes, headings, bold and bullets. It also tracks open answer and explanation boxes and
 * adds marker lines for them. classify() then tries furniture, explanation, answer heading,
 * answer, key line, section, notice, numbered question, option run and table row in that order,
 * and the first hit wins. Pattern::could and needMask keep most lines away from the regex engine.
 */
#include "bank_lines.h"

#include "txt_parser_service.h"
#include "utf16.h"
#include "white_space.h"

#include <QRegularExpression>

namespace {

bool isSpace(QChar c)
{
    return WhiteSpace::isSpace(c.unicode());
}

QStringView trimmed(QStringView s)
{
    return WhiteSpace::trimView(s);
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isAsciiAlnum(QChar c)
{
    return isDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Only A to H count as option letters; labelRunAt also ends a run at H.
bool isOptionLetter(QChar c)
{
    return c >= u'A' && c <= u'H';
}

// Patterns read folded lines (ASCII for full-width forms); `\s` is the app's white space and every
// repeat is possessive or bounded, so a long line never makes the engine backtrack.
QRegularExpression compile(QString pattern)
{
    // Only the lower-case `\s` escape is replaced, so `\S` keeps its own meaning. (?s) lets `.`
    // match every character, and optimize() compiles the pattern now rather than on its first
    // match.
    pattern.replace(QStringLiteral("\\s"), WhiteSpace::regexClass());
    QRegularExpression re(QStringLiteral("(?s)") + pattern);
    re.optimize();
    return re;
}

/// An anchored pattern and the characters a line must start with for it to match at all: most
/// lines skip the engine.
// Characters whose presence some patterns need; a line's mask of them is found in one pass.
constexpr char16_t NeedChars[] = { u'装', u'线', u'名', u'级', u'号', u'场', u'校', u'题', u':',  u'撤',
                                   u'群', u'页', u'分', u'-',  u'/',  u'—',  u'–',  u'答', u'析', u'解',
                                   u'睛', u'评', u'考', u'点', u'思', u'专', u'难', u'知', u'拓', u'选' };
// Each character owns one bit of a quint32 mask, so the table may hold at most 32 entries.
static_assert(std::size(NeedChars) <= 32);

// Sets bit k when NeedChars[k] occurs in the line. Every CJK entry is at or above U+4E00, so any
// lower character other than the five listed punctuation marks is skipped before the inner scan.
// Example: "第2页" sets only the bit of 页, index 11, giving 0x800.
quint32 needMask(QStringView line)
{
    quint32 mask = 0;
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        if ((u < 0x4E00 && u != u':' && u != u'-' && u != u'/' && u != u'—' && u != u'–'))
            continue;
        for (qsizetype k = 0; k < qsizetype(std::size(NeedChars)); ++k) {
            if (NeedChars[k] == u)
                mask |= 1u << k;
        }
    }
    return mask;
}

// The same bit layout as needMask, built from a pattern's need string; characters not in NeedChars
// add nothing. Example: "答:选" sets bits 17, 8 and 29.
quint32 needsOf(QStringView chars)
{
    quint32 mask = 0;
    for (const QChar c : chars) {
        for (qsizetype k = 0; k < qsizetype(std::size(NeedChars)); ++k) {
            if (NeedChars[k] == c.unicode())
                mask |= 1u << k;
        }
    }
    return mask;
}

// A compiled regex plus cheap rejections. needBits is declared after needs, so its default
// initializer reads the needs string that the aggregate initializer has already set.
struct Pattern
{
    QRegularExpression re;
    // The characters a matching line can start with; empty means any first character.
    QString firsts;
    QString needs; // at least one of these (of NeedChars) must be in the line
    // Lines longer than this never match; 0 means no limit.
    qsizetype maxLength = 0;
    quint32 needBits = needsOf(needs);

    /// False when the line cannot match: most lines never reach the engine (an empty match costs
    /// an allocation too).
    bool could(QStringView line, quint32 lineNeeds = ~0u) const
    {
        // The lineNeeds default of ~0u has every bit set, so a caller without a mask, such as
        // matches(), passes the need test and is filtered only by length and first character.
        if (line.isEmpty() || (maxLength > 0 && line.size() > maxLength))
            return false;
        if (needBits != 0 && (needBits & lineNeeds) == 0)
            return false;
        return firsts.isEmpty() || firsts.contains(line[0]);
    }
    QRegularExpressionMatch match(QStringView line) const { return re.match(line); }
    bool matches(QStringView line) const { return could(line) && re.match(line).hasMatch(); }
};

// The digits 一 to 十 used in section prefixes and 第…题; 零 is accepted separately where a number may
// contain it.
const QString CnDigits = QStringLiteral("一二三四五六七八九十");

// ---- markers --------------------------------------------------------------------------------

const QString ExplanationWords
    = QStringLiteral("(?:解析|分析|详解|点评|点睛|解答|思路|考点|评析|专题|难度|知识点|拓展)");

// A leading explanation label. A bracketed label such as "【答案解析】" may drop its colon. A bare
// 解析/详解/点评/点睛, or English Explanation/Analysis, needs one. capturedEnd() is where the
// explanation's own text begins.
const Pattern &explanationRe()
{
    static const Pattern p {
        compile(QStringLiteral("^(?:【\\s*+(?:官方|答案|参考|试题|题目|本题|详细)?%1\\s*+】\\s*+:?|"
                               "(?:官方|答案|参考|试题|题目|本题|详细)?(?:解析|详解|点评|点睛)\\s*+:|"
                               "(?:Explanation|Analysis)\\s*+:)\\s*+")
                    .arg(ExplanationWords)),
        QStringLiteral("【官答参试题本详解点EA"), QStringLiteral("析解睛评考点思专难知拓:")
    };
    return p;
}

// Unanchored, so explanationInside can find a label in the middle of a line. The bare form again
// needs a colon, so a stem that merely uses 解析 as a word is not cut.
const QRegularExpression &inlineExplanationRe()
{
    static const QRegularExpression re
        = compile(QStringLiteral("【\\s*+(?:官方|答案|参考|试题|题目|本题|详细)?%1\\s*+】|"
                                 "(?:官方|答案|参考|试题|题目|本题|详细)?(?:解析|详解|点睛)\\s*+:")
                      .arg(ExplanationWords));
    return re;
}

// A heading or a bold line may name the block without a colon: "### 解析".
const Pattern &explanationTitleRe()
{
    static const Pattern p {
        compile(
            QStringLiteral("^(?:查看)?(?:官方|答案|参考|试题|题目|本题|详细)?(?:解析|分析|详解)\\s*+:?\\z")),
        QString()
    };
    return p;
}

// Group 1: the answer. "答案：B", "【答案】B", "Answer: B", "故选：C".
const Pattern &answerRe()
{
    static const Pattern p { compile(QStringLiteral("^(?:【\\s*+(?:参考|正确|标准)?答案\\s*+】\\s*+:?|"
                                                    "(?:参考答案|正确答案|标准答案|答案|答)\\s*+:|"
                                                    "(?:Answers?|ANSWERS?|Key|KEY)\\s*+:|"
                                                    "故选\\s*+:?(?=\\s*+[A-H]))\\s*+(.*+)\\z")),
                             QStringLiteral("【参正标答AKa故"), QStringLiteral("答:选") };
    return p;
}

// An answer label alone: a section of answers, or the label above one answer.
const Pattern &answerHeadingRe()
{
    static const Pattern p {
        compile(QStringLiteral(
            "^(?:[一二三四五六七八九十]{1,3}+\\s*+[、.]\\s*+)?【?\\s*+(?:查看|点击查看)?"
            "(?:参考答案|正确答案|标准答案|试题答案|答案)(?:与|及|和)?(?:解析|详解|评分标准|评分参考)?"
            "\\s*+】?\\s*+:?\\z|^(?:Answers?|Answer Key|Key|KEY|ANSWERS?)\\s*+:?\\z")),
        QStringLiteral("一二三四五六七八九十【查点参正标试答AK")
    };
    return p;
}

// ---- numbering --------------------------------------------------------------------------------

int chineseNumber(QStringView s)
{
    // 一 … 九十九, as question numbers are written.
    static const QString digits = QStringLiteral("零一二三四五六七八九");
    int value = 0;
    int current = 0;
    for (const QChar c : s) {
        if (c == u'十') {
            value += (current == 0 ? 1 : current) * 10;
            current = 0;
        } else if (const qsizetype d = digits.indexOf(c); d >= 0) {
            current = int(d);
        } else {
            return 0;
        }
    }
    return value + current;
}

struct Numbered
{
    Numbering numbering = Numbering::None;
    int number = 0;
    // Index in the line where the question's own text starts, past the label and the spaces after
    // it.
    qsizetype restAt = 0;
};

/// Reads an ASCII number of at most five digits at `i`: collected banks run past 9999 questions.
int numberAt(QStringView s, qsizetype &i)
{
    const qsizetype from = i;
    int n = 0;
    while (i < s.size() && isDigit(s[i]) && i - from < 5)
        n = n * 10 + (s[i++].unicode() - u'0');
    if (i == from || (i < s.size() && isDigit(s[i])))
        return -1;
    return n;
}

qsizetype skipSpaces(QStringView s, qsizetype i)
{
    while (i < s.size() && isSpace(s[i]))
        ++i;
    return i;
}

/// A separator after a number or word label: ":", ".", "、", ")" or white space or the end.
bool separatorAt(QStringView s, qsizetype &i)
{
    const qsizetype j = skipSpaces(s, i);
    if (j < s.size() && QStringView(u":.、)").contains(s[j])) {
        i = skipSpaces(s, j + 1);
        return true;
    }
    if (j > i || j == s.size()) {
        i = j;
        return true;
    }
    return false;
}

// Reads a question label at the start of `t` and picks the numbering from the first character.
// Digits take "1." "1、" "1)". Enclosed numbers ① ⑴ ⒈ map by offset, so ③ (U+2462) gives 3. The
// other forms are "(3)", "第3题", "Q3"/"Question 3", bracketed "【例3】", "例3:" and "题目3". When
// `heading` is set, a bare "12 下列…" under 1000 also counts. On failure the numbering is None.
Numbered numberedAt(QStringView t, bool heading)
{
    if (t.isEmpty())
        return {};
    const QChar c = t[0];
    qsizetype i = 0;
    if (isDigit(c)) {
        const int n = numberAt(t, i);
        if (n < 0)
            return {};
        const qsizetype afterDigits = i;
        i = skipSpaces(t, i);
        if (i < t.size() && (t[i] == u'.' || t[i] == u'、')) {
            // "1.5 秒" is a decimal, "1..." an ellipsis.
            if (t[i] == u'.' && i + 1 < t.size() && (isDigit(t[i + 1]) || t[i + 1] == u'.'))
                return {};
            return { Numbering::Dot, n, skipSpaces(t, i + 1) };
        }
        if (i < t.size() && t[i] == u')')
            return { Numbering::Close, n, skipSpaces(t, i + 1) };
        // A heading number needs at least one space after its digits and some text after that: "##
        // 12 下列" gives 12, while "## 2024" gives nothing.
        if (heading && i > afterDigits && i < t.size() && n < 1000)
            return { Numbering::Heading, n, i };
        return {};
    }
    const char16_t u = c.unicode();
    if (u >= 0x2460 && u <= 0x2473)
        return { Numbering::Circled, u - 0x2460 + 1, skipSpaces(t, 1) };
    if (u >= 0x2474 && u <= 0x2487)
        return { Numbering::Paren, u - 0x2474 + 1, skipSpaces(t, 1) };
    if (u >= 0x2488 && u <= 0x249B)
        return { Numbering::Dot, u - 0x2488 + 1, skipSpaces(t, 1) };
    if (c == u'(') {
        i = skipSpaces(t, 1);
        const int n = numberAt(t, i);
        if (n < 0)
            return {};
        i = skipSpaces(t, i);
        if (i >= t.size() || t[i] != u')')
            return {};
        return { Numbering::Paren, n, skipSpaces(t, i + 1) };
    }
    if (c == u'第') {
        i = skipSpaces(t, 1);
        int n = -1;
        if (i < t.size() && isDigit(t[i])) {
            n = numberAt(t, i);
        } else {
            const qsizetype from = i;
            while (i < t.size() && (CnDigits.contains(t[i]) || t[i] == u'零') && i - from < 4)
                ++i;
            n = i > from ? chineseNumber(t.sliced(from, i - from)) : -1;
        }
        i = skipSpaces(t, i);
        if (n <= 0 || i >= t.size() || t[i] != u'题')
            return {};
        ++i;
        if (!separatorAt(t, i))
            return {}; // "第1题中的变量"
        return { Numbering::Ti, n, i };
    }
    if (c == u'Q' || c == u'q') {
        i = 1;
        // "Question" sets the cursor past its eight letters. Any other word starting with Q or q,
        // such as "Quiz", reaches numberAt on a letter and fails.
        if (t.sliced(0).startsWith(QLatin1StringView("Question"), Qt::CaseInsensitive))
            i = 8;
        i = skipSpaces(t, i);
        const int n = numberAt(t, i);
        if (n < 0 || !separatorAt(t, i))
            return {};
        return { Numbering::Q, n, i };
    }
    // A word label with no number, as in "【题目】", gives Label with number 0. Numbered brackets such
    // as "【例3】", "【题目3】" or "【第3题】" all give Example numbering.
    if (c == u'【') {
        i = skipSpaces(t, 1);
        for (const QStringView w : { u"题目】", u"题干】", u"试题】", u"问题】", u"例题】" }) {
            if (t.sliced(i).startsWith(w))
                return { Numbering::Label, 0, skipSpaces(t, i + w.size()) };
        }
        for (const QStringView w : { u"例题", u"例", u"题目", u"第" }) {
            if (t.sliced(i).startsWith(w)) {
                i = skipSpaces(t, i + w.size());
                break;
            }
        }
        const int n = numberAt(t, i);
        if (n >= 0) {
            i = skipSpaces(t, i);
            if (i < t.size() && t[i] == u'题')
                i = skipSpaces(t, i + 1);
            if (i < t.size() && t[i] == u'】')
                return { Numbering::Example, n, skipSpaces(t, i + 1) };
            return {};
        }
        return {};
    }
    // Unlike the 第 and 题目 forms, a space alone does not end the label here: "例3 x" fails and "例3:"
    // passes.
    if (c == u'例') {
        i = 1;
        if (i < t.size() && t[i] == u'题')
            ++i;
        i = skipSpaces(t, i);
        const int n = numberAt(t, i);
        i = skipSpaces(t, i);
        if (n < 0 || i >= t.size() || !QStringView(u":.、").contains(t[i]))
            return {};
        return { Numbering::Example, n, skipSpaces(t, i + 1) };
    }
    if (c == u'题' && t.startsWith(u"题目")) {
        i = skipSpaces(t, 2);
        const int n = numberAt(t, i);
        if (n < 0 || !separatorAt(t, i))
            return {};
        return { Numbering::Timu, n, i };
    }
    return {};
}

// ---- sections, furniture and noise --------------------------------------------------------

const QString TypeWords = QStringLiteral(
    "(?:单项|多项|不定项)?(?:选择题|单选题|多选题|判断题|是非题|填空题|简答题|问答题|论述题|名词解释|计算题|"
    "解答题|材料分析题|辨析题|案例分析题|分析题|综合题|阅读理解|完形填空|作文|写作|听力|实验题|证明题|应用题|"
    "翻译|改错|选择|判断)");

// A section heading. It may be a Chinese-numbered title ending in 题/部分/…, as in "一、选择题", or a
// "第二部分"/"第I卷" part. It may be a bare type word such as "判断题", or "Part II …"/"III. Reading …". An
// optional parenthesised note and final punctuation may follow, as in "一、选择题(每题2分,共20分)".
const Pattern &sectionRe()
{
    static const Pattern p {
        compile(QStringLiteral(
                    "^(?:[一二三四五六七八九十]{1,3}+\\s*+[、.]\\s*+(?:(?!\\s)[^(]){0,16}?(?:题|部分|理解|"
                    "填空|写作|作文|听力|翻译|改错)"
                    "|第[一二三四五六七八九十0-9IVX]{1,3}+\\s*+(?:部分|卷|大题|节)[^(]{0,16}+"
                    "|(?:[一二三四五六七八九十]{1,3}+\\s*+[、.]\\s*+)?%1"
                    "|(?:Part|PART|Section|SECTION)\\s++(?:[IVX]{1,4}+|[0-9]{1,2}+|[A-F])\\b[^(]{0,60}+"
                    "|[IVX]{1,4}+\\.\\s++[A-Z][A-Za-z ,.'-]{2,60}+)"
                    "\\s*+(?:[(][^)]{0,80}+[)])?\\s*+[:。.]?\\z")
                    .arg(TypeWords)),
        CnDigits + QStringLiteral("第单多不选判是填简问论名计解材辨案分综阅完作写听实证应翻改PSIVX")
    };
    return p;
}

/// The length of "一、" at the start of `t`, or 0.
qsizetype cnPrefix(QStringView t)
{
    qsizetype i = 0;
    while (i < t.size() && i < 3 && CnDigits.contains(t[i]))
        ++i;
    if (i == 0)
        return 0;
    i = skipSpaces(t, i);
    if (i >= t.size() || (t[i] != u'、' && t[i] != u'.'))
        return 0;
    return skipSpaces(t, i + 1);
}

// The order decides mixed titles: "多项选择题" holds both 多项 and 选择 and becomes Multi, because Multi is
// tested before Choice. "判断" wins over both.
SectionHint hintOf(QStringView t)
{
    if (t.contains(u"判断") || t.contains(u"是非")
        || t.contains(QLatin1StringView("True or False"), Qt::CaseInsensitive))
        return SectionHint::Judge;
    if (t.contains(u"多选") || t.contains(u"多项") || t.contains(u"不定项"))
        return SectionHint::Multi;
    if (t.contains(u"选择") || t.contains(u"单选")
        || t.contains(QLatin1StringView("Choice"), Qt::CaseInsensitive))
        return SectionHint::Choice;
    return SectionHint::None;
}

const Pattern &noticeRe()
{
    static const Pattern p {
        compile(QStringLiteral(
            "^【?(?:注意事项|考生须知|考生注意|答题要求|答题须知|温馨提示|说明)】?\\s*+:?\\s*+\\z")),
        QStringLiteral("【注考答温说")
    };
    return p;
}

// Lines that belong to the page or the chat, never to a question.
const QList<Pattern> &furnitureRes()
{
    // Each entry lists the regex, the first characters, the need characters and a length limit, in
    // that order. isFurniture handles the last entry, thanks and emoji, on its own, so that entry
    // must stay last.
    static const QList<Pattern> res = {
        // Page numbers: "第2页 共6页", "第 3 页", "- 2 -", "2/6", "Page 2 of 6".
        { compile(QStringLiteral(
              "^.{0,24}?第\\s*+[0-9]{1,4}+\\s*+页\\s*+(?:[,，/(]?\\s*+共\\s*+[0-9]{1,4}+\\s*+页\\s*+\\)?)?"
              "(?:\\s*+[(][^)]{0,40}+[)])?\\z")),
          QString(), QStringLiteral("页"), 60 },
        { compile(QStringLiteral("^共\\s*+[0-9]{1,4}+\\s*+页\\s*+[,，]?\\s*+第\\s*+[0-9]{1,4}+\\s*+页\\z")),
          QStringLiteral("共"), QStringLiteral("页"), 30 },
        { compile(
              QStringLiteral("^[-—–]?\\s*+[0-9]{1,4}+\\s*+[-—–]\\z|^[0-9]{1,4}+\\s*+/\\s*+[0-9]{1,4}+\\z")),
          QStringLiteral("-—–0123456789"), QStringLiteral("-—–/"), 12 },
        { compile(QStringLiteral("^(?:Page|PAGE)\\s++[0-9]{1,4}+(?:\\s++of\\s++[0-9]{1,4}+)?\\z")),
          QStringLiteral("P"), QString(), 20 },
        // Binding lines: "……装……订……线……", "密封线内不要答题".
        { compile(QStringLiteral("^[^\\p{L}]{0,80}+装[^\\p{L}]{0,80}+订[^\\p{L}]{0,80}+线[^\\p{L}]{0,80}+\\z|"
                                 ".{0,40}?(?:装订线|密封线|线内不要答题|线内不得答题).{0,40}+\\z")),
          QString(), QStringLiteral("装线"), 400 },
        // The paper's head: "姓名：____ 班级：____", "考试时间：120分钟 满分：150分", "得分 | 评卷人".
        { compile(
              QStringLiteral("^.{0,20}?(?:姓名|班级|学号|考号|座号|准考证号|考场|学校)\\s*+[:_].{0,80}+\\z")),
          QString(), QStringLiteral("名级号场校"), 120 },
        { compile(QStringLiteral(
              "^[(]?\\s*+(?:考试时间|时间|满分|总分|考试时长|试卷满分|本试卷)[^。]{0,30}?(?:分钟|分|页)"
              "[^。]{0,60}+\\z")),
          QStringLiteral("(考时满总本"), QStringLiteral("分页"), 100 },
        { compile(
              QStringLiteral("^(?:得\\s*+分|评卷人|阅卷人|核分人|复核人|题号|总分)(?:(?:\\s|[|])++(?:得\\s*+"
                             "分|评卷人|阅卷人|"
                             "核分人|复核人|一|二|三|四|五|六|七|八|九|十|总分|_++))*+\\s*+\\z")),
          QStringLiteral("得评阅核复题总") },
        // A question's kind on a line of its own: "（多选）", "【单选题】".
        { compile(QStringLiteral("^[(【\\[]\\s*+(?:多选|单选|不定项)(?:题|选择)?\\s*+[)】\\]]\\z")),
          QStringLiteral("(【["), QString(), 10 },
        // A section's note: "（本大题共10小题，每小题3分，共30分）".
        { compile(QStringLiteral(
              "^[(]?\\s*+(?:本大题|本题|本部分|本节|本卷)?\\s*+(?:共\\s*+[0-9]{1,3}+\\s*+小?题|每小题|每题)"
              "[^?？]{0,60}+\\z")),
          QString(), QStringLiteral("题"), 80 },
        { compile(QStringLiteral("^(?:命题人|审题人|审核人|校对人|出题人|命题|审核)\\s*+:.{0,60}+\\z")),
          QStringLiteral("命审校出") },
        { compile(QStringLiteral("^(?:Directions?|DIRECTIONS?|Instructions?)\\s*+:.*+\\z")),
          QStringLiteral("DI") },
        // A markdown table's rule: "|---|:---:|".
        { compile(QStringLiteral("^\\|?(?:\\s*+:?-{2,}+:?\\s*+\\|?)++\\z")), QStringLiteral("|-:") },
        // Chat: "王老师 20:15", "张三 2024/3/5 20:15:03", "2024-03-05 20:15:03 王老师", "昨天 20:15".
        { compile(QStringLiteral(
              "^(?:\\S{1,16}+\\s++)?(?:(?:[0-9]{4}+[-/年])?[0-9]{1,2}+[-/月][0-9]{1,2}+日?\\s*+|"
              "(?:昨天|前天|今天|星期[一二三四五六日天]|周[一二三四五六日天])\\s*+)?(?:上午|下午|晚上|早上|"
              "中午)?"
              "\\s*+[0-9]{1,2}+:[0-9]{2}+(?::[0-9]{2}+)?(?:\\s++\\S{1,16}+)?\\z")),
          QString(), QStringLiteral(":"), 60 },
        { compile(QStringLiteral(
              "^(?:\\[(?:图片|表情|动画表情|语音|视频|文件|链接|位置|红包|转账|Image|Photo|Sticker|"
              "Voice|Video|File)\\]\\s*+)++\\z")),
          QStringLiteral("[") },
        { compile(QStringLiteral("^.{0,24}?撤回了一条消息.{0,24}+\\z|^.{0,30}?(?:加入了群聊|邀请.{0,30}+"
                                 "加入了群聊|修改群名为).{0,30}+\\z")),
          QString(), QStringLiteral("撤群"), 100 },
        // Acknowledgements: "收到👌", "好的", "谢谢老师", "+1", emoji alone.
        { compile(QStringLiteral("^(?:@\\S{1,16}+\\s*+)?(?:收到|好的|好滴|好|嗯嗯?|谢谢(?:老师)?|感谢(?:老师)"
                                 "?|辛苦了|老师辛苦了|"
                                 "[Oo][Kk]|\\+1|已阅|明白)?(?:\\s|[\\p{So}\\p{Sk}\\x{FE0F}\\x{200D}\\x{1F3FB}"
                                 "-\\x{1F3FF}!！~。.])*+\\z")),
          QString(), QString(), 24 },
    };
    return res;
}

/// Only short lines that start with a word of thanks, a mention or a symbol can be chat noise.
bool couldBeAcknowledgement(QStringView t)
{
    // Reads t[0], so `t` must not be empty; split() only hands Text lines with text to classify. A
    // surrogate first character covers emoji outside the BMP.
    if (t.size() > 24)
        return false;
    const QChar c = t[0];
    return QStringView(u"收好嗯谢感辛老OoK+已明@").contains(c) || c.isSurrogate()
        || (!c.isLetterOrNumber() && !QStringView(u"(【[<").contains(c));
}

bool isFurniture(QStringView t, quint32 needs)
{
    // The last pattern, thanks and emoji, is tried only on lines that could be such.
    const QList<Pattern> &all = furnitureRes();
    // Stops before the last pattern; that one is guarded by couldBeAcknowledgement instead of
    // could().
    for (qsizetype k = 0; k + 1 < all.size(); ++k) {
        if (all[k].could(t, needs) && all[k].re.match(t).hasMatch())
            return true;
    }
    return couldBeAcknowledgement(t) && all.last().re.match(t).hasMatch();
}

// ---- decoration ------------------------------------------------------------------------------

qsizetype runOf(QStringView s, char16_t c)
{
    qsizetype n = 0;
    while (n < s.size() && s[n] == c)
        ++n;
    return n;
}

// Example: "- - -" counts three marks with only spaces between and is a rule, while "- 2 -" holds
// a digit and is not.
bool isRule(QStringView t)
{
    if (t.size() < 3 || (t[0] != u'-' && t[0] != u'*' && t[0] != u'_' && t[0] != u'=' && t[0] != u'—'))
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

// Removes each paired "**" and keeps the text between. After a match the scan skips the second
// star, so "***x***" becomes "*x*". Example: "**B**" becomes "B".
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

struct Tag
{
    enum Type
    {
        Open,
        Title,
        Close
    } type;
    // Set only for Title: the summary's text, trimmed and without bold.
    QString title;
};

/// Takes <details>, </details> and <summary>…</summary> out of a line: the disclosures that pages
/// wrap answers and explanations in. Tags before the first text come first in `before`.
QString withoutDisclosureTags(QStringView s, QList<Tag> &before, QList<Tag> &after)
{
    QString out;
    qsizetype i = 0;
    qsizetype gt = -1;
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
        // With no '>' left, the rest of the line, '<' included, is kept as text.
        if (gt < 0) {
            out += s.sliced(lt);
            break;
        }
        QList<Tag> &into = seenText ? after : before;
        const QStringView at = s.sliced(lt);
        if (at.startsWith(QLatin1StringView("</details>"), Qt::CaseInsensitive)) {
            into.append(Tag { Tag::Close, {} });
            // Ten is the length of "</details>"; the same holds for "</summary>" below.
            i = lt + 10;
        } else if (at.startsWith(QLatin1StringView("<details"), Qt::CaseInsensitive)
                   && (lt + 8 < s.size() && (s[lt + 8] == u'>' || isSpace(s[lt + 8])))) {
            into.append(Tag { Tag::Open, {} });
            i = gt + 1;
        } else if (at.startsWith(QLatin1StringView("<summary"), Qt::CaseInsensitive)) {
            const qsizetype open = gt + 1;
            const qsizetype close = s.indexOf(QLatin1StringView("</summary>"), open, Qt::CaseInsensitive);
            // A summary without a closing tag takes the rest of the line as its title.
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

// Holds the state that spans lines, namely the open code fence and the stack of open boxes. It
// must see the lines in order, and take() moves the collected lines out.
class Splitter
{
public:
    void feed(QStringView raw);
    QList<BankLine> take() { return std::move(m_lines); }
    bool droppedDecoration() const { return m_dropped; }
    void reserve(qsizetype lines) { m_lines.reserve(lines); }

private:
    enum class Box
    {
        Plain,
        Answer,
        Explanation
    };
    struct OpenBox
    {
        // Closing tags only close boxes of their own kind, so "</details>" never ends a ":::" box.
        bool details; // <details>, else ":::"
        Box kind;
    };

    void markdownLine(QStringView line);
    void add(QStringView text, bool heading, bool emphasised, bool code, bool decorated);
    void marker(LineKind kind, const QString &text);
    void openBox(bool details) { m_boxes.append({ details, Box::Plain }); }
    void titleBox(QStringView title);
    void closeBox(bool details);
    void applyTags(const QList<Tag> &tags);

    QList<BankLine> m_lines;
    QList<OpenBox> m_boxes;
    // The fence character (` or ~) while a fence is open, else 0.
    char16_t m_fence = 0;
    qsizetype m_fenceLength = 0;
    bool m_dropped = false; // rules, fences, containers or tags were taken out
};

// A run of three or more ` or ~ opens a fence, and the line is dropped along with any info string
// such as "```python". Only the same character, at least as long and with nothing after it, closes
// it. Lines inside are added as code, so a "~~~" line inside a ``` fence stays text.
void Splitter::feed(QStringView rawLine)
{
    QStringView line = trimmed(rawLine);
    QString sanitized;
    if (Utf16::hasLoneSurrogate(line)) {
        sanitized = Utf16::withoutLoneSurrogates(line);
        line = sanitized;
    }
    if (line.isEmpty())
        return;
    const char16_t first = line[0].unicode();
    if (first == u'`' || first == u'~') {
        const qsizetype n = runOf(line, first);
        if (!m_fence && n >= 3) {
            m_dropped = true;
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
        add(line, false, false, true, false);
        return;
    }
    markdownLine(line);
}

// Strips decoration in a fixed order: rules, ":::" containers, disclosure tags, '>' quotes, '#'
// headings, a bold answer with its explanation, other bold, and a leading bullet. Tags before the
// text take effect before the line is added, and tags after it take effect after, so the line
// lands in the right box.
void Splitter::markdownLine(QStringView line)
{
    if (isRule(line)) {
        m_dropped = true;
        return;
    }
    if (line.startsWith(QLatin1StringView(":::"))) {
        m_dropped = true;
        // For a ":::" line with text, the title is the word after its first space: "::: tip 题目"
        // gives "题目", and "::: 答案" has no space and gives "答案".
        const QStringView title = trimmed(line.sliced(runOf(line, u':')));
        if (title.isEmpty()) {
            closeBox(false);
        } else {
            openBox(false);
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
    applyTags(before);
    m_dropped = m_dropped || !before.isEmpty() || !after.isEmpty();
    bool decorated = !before.isEmpty() || !after.isEmpty();
    bool heading = false;
    bool emphasised = false;
    while (text.startsWith(u'>')) {
        text = trimmed(text.sliced(1));
        decorated = true;
    }
    const qsizetype hashes = runOf(text, u'#');
    // A heading is one to six '#' followed by white space or the end, so "#1" stays text. A
    // heading also counts as emphasised.
    if (hashes > 0 && hashes <= 6 && (hashes == text.size() || isSpace(text[hashes]))) {
        text = trimmed(text.sliced(hashes));
        heading = emphasised = decorated = true;
    }
    // "**答案：C** — 因为…": the answer in bold, its explanation after it.
    if (text.startsWith(QLatin1StringView("**"))) {
        const qsizetype close = text.indexOf(QLatin1StringView("**"), 2);
        if (close > 2) {
            const QStringView inner = trimmed(text.sliced(2, close - 2));
            QStringView tail = trimmed(text.sliced(close + 2));
            while (!tail.isEmpty() && QStringView(u"—-–：:").contains(tail[0]))
                tail = trimmed(tail.sliced(1));
            const QString foldedInner = AnswerKey::fold(inner);
            // The answer and its explanation become two lines only when text follows the bold part
            // and that part is an answer label. "**答案：C** — 因为…" gives "答案：C" and "解析：因为…". Tags
            // after the text are applied before the early return.
            if (!tail.isEmpty() && answerRe().matches(foldedInner)) {
                add(inner, false, false, false, true);
                add(QString(QStringLiteral("解析：") + tail.toString()), false, false, false, true);
                applyTags(after);
                return;
            }
        }
    }
    QString plain;
    if (text.contains(QLatin1StringView("**"))) {
        if (text.startsWith(QLatin1StringView("**")) && text.endsWith(QLatin1StringView("**"))
            && text.size() > 4 && text.indexOf(QLatin1StringView("**"), 2) == text.size() - 2)
            emphasised = true;
        plain = withoutBold(text);
        if (plain.size() != text.size()) {
            text = trimmed(plain);
            decorated = true;
        }
    }
    // A list bullet before a marker ("- A. 甲", "* 答案：B"); other bullets are the text's own.
    if (text.size() > 2 && (text[0] == u'-' || text[0] == u'*' || text[0] == u'+' || text[0] == u'•')
        && isSpace(text[1])) {
        text = trimmed(text.sliced(2));
        decorated = true;
    } else if (text.size() > 1 && text[0] == u'•') {
        text = trimmed(text.sliced(1));
        decorated = true;
    }
    if (!text.isEmpty())
        add(text, heading, emphasised, false, decorated);
    applyTags(after);
}

void Splitter::applyTags(const QList<Tag> &tags)
{
    for (const Tag &t : tags) {
        if (t.type == Tag::Open)
            openBox(true);
        else if (t.type == Tag::Title)
            titleBox(t.title);
        else
            closeBox(true);
    }
}

// Folds only when a full-width form (U+FF01–FF5E) or the ideographic space is present; otherwise
// `folded` is the same string as `text`. A line is in an answer or explanation box if any open
// box, outer ones included, has that kind.
void Splitter::add(QStringView text, bool heading, bool emphasised, bool code, bool decorated)
{
    BankLine l;
    l.text = text.toString();
    bool wide = false;
    for (const QChar c : text)
        wide = wide || (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E) || c.unicode() == 0x3000;
    l.folded = wide ? AnswerKey::fold(text) : l.text;
    l.heading = heading;
    l.emphasised = emphasised;
    l.code = code;
    l.decorated = decorated;
    for (const OpenBox &b : m_boxes) {
        l.inAnswerBox = l.inAnswerBox || b.kind == Box::Answer;
        l.inExplanationBox = l.inExplanationBox || b.kind == Box::Explanation;
    }
    m_lines.append(std::move(l));
}

// A made-up line whose kind is already set, so classify leaves it alone. restAt at the end of the
// text means nothing follows the label.
void Splitter::marker(LineKind kind, const QString &text)
{
    BankLine l;
    l.text = text;
    l.folded = text;
    l.kind = kind;
    l.decorated = true;
    l.restAt = text.size();
    m_lines.append(std::move(l));
}

void Splitter::titleBox(QStringView title)
{
    // A title with no open box, such as a <summary> outside <details>, is ignored.
    if (m_boxes.isEmpty())
        return;
    // "查看答案与解析" holds the answer: only a title that names the explanation alone is one.
    if (title.contains(u"答案")) {
        m_boxes.last().kind = Box::Answer;
        marker(LineKind::Answer, QStringLiteral("答案："));
    } else if (title.contains(u"解析") || title.contains(u"详解")) {
        m_boxes.last().kind = Box::Explanation;
        marker(LineKind::Explanation, QStringLiteral("解析："));
    } else if (title.contains(u"题")) {
        // "::: tip 题目": each such box holds one question.
        add(u"【题目】", false, false, false, true);
    }
}

// Closes the innermost box of the given kind, together with every box opened inside it. A close
// with no matching box is ignored. The BoxEnd marker is added only when the closed box was titled
// as an answer or an explanation.
void Splitter::closeBox(bool details)
{
    for (qsizetype i = m_boxes.size() - 1; i >= 0; --i) {
        if (m_boxes[i].details == details) {
            const bool titled = m_boxes[i].kind != Box::Plain;
            m_boxes.remove(i, m_boxes.size() - i);
            if (titled)
                marker(LineKind::BoxEnd, QString());
            return;
        }
    }
}

// Tries each kind in turn, and the first one that fits sets kind, restAt and the related fields.
// Code lines skip the furniture, section, option and options-in-line tests, but can still be
// answers, keys or numbered questions.
void classify(BankLine &l)
{
    if (l.kind != LineKind::Text)
        return; // a marker of a disclosure
    const QStringView t = l.folded;
    if (l.inExplanationBox)
        return; // points of an explanation are its text
    const quint32 needs = needMask(t);
    if (!l.code && isFurniture(t, needs)) {
        l.kind = LineKind::Furniture;
        return;
    }
    if (explanationRe().could(t, needs)) {
        if (const QRegularExpressionMatch m = explanationRe().match(t); m.hasMatch()) {
            l.kind = LineKind::Explanation;
            l.restAt = m.capturedEnd();
            return;
        }
    }
    if (l.emphasised && explanationTitleRe().matches(t)) {
        l.kind = LineKind::Explanation;
        l.restAt = t.size();
        return;
    }
    if (answerHeadingRe().could(t, needs) && answerHeadingRe().re.match(t).hasMatch()) {
        l.kind = LineKind::AnswerHeading;
        l.restAt = t.size();
        return;
    }
    if (answerRe().could(t, needs)) {
        const QRegularExpressionMatch m = answerRe().match(t);
        if (m.hasMatch()) {
            l.kind = LineKind::Answer;
            l.restAt = m.capturedStart(1);
            l.grammarAnswer = TxtParserService::isAnswerLine(l.text);
            // "参考答案：1-5 BCADB": a key, not one question's answer.
            l.keys = AnswerKey::entriesOf(l.foldedRest());
            return;
        }
    }
    if (t.isEmpty())
        return;
    // Key lines start with a digit, '(' or a circled number, as in "1-5 BCADB", "(1)A (2)C" or "①B
    // ②C".
    if (isDigit(t[0]) || t[0] == u'(' || (t[0].unicode() >= 0x2460 && t[0].unicode() <= 0x2473)) {
        l.keys = AnswerKey::entriesOf(t);
        if (!l.keys.isEmpty()) {
            l.kind = LineKind::KeyLine;
            return;
        }
    }
    // "一、1-5 ACACA", "三、10．（1）…": the answers of a section, under its number.
    const qsizetype sectionNumber = cnPrefix(t);
    if (sectionNumber > 0 && sectionNumber < t.size() && isDigit(t[sectionNumber])) {
        l.keys = AnswerKey::entriesOf(t.sliced(sectionNumber));
        if (!l.keys.isEmpty()) {
            l.kind = LineKind::KeyLine;
            return;
        }
        const Numbered n = numberedAt(t.sliced(sectionNumber), false);
        // "一、1.选择题" stays a section heading; "三、10.(1)…" becomes question 10, with restAt counted
        // from the line's start and afterSection set.
        if (n.numbering == Numbering::Dot && !sectionRe().matches(t)) {
            l.numbering = n.numbering;
            l.number = n.number;
            l.restAt = sectionNumber + n.restAt;
            l.afterSection = true;
            return;
        }
    }
    if (!l.code && sectionRe().matches(t)) {
        l.kind = LineKind::Section;
        l.hint = hintOf(t);
        return;
    }
    if (noticeRe().matches(t)) {
        l.kind = LineKind::Notice;
        return;
    }
    // Heading lines may use a bare number as their label. The options of a question written on one
    // line with its stem, as in "1. 下列… A.甲 B.乙", are read from the text after the label.
    const Numbered n = numberedAt(t, l.heading);
    if (n.numbering != Numbering::None) {
        l.numbering = n.numbering;
        l.number = n.number;
        l.restAt = n.restAt;
        l.grammarStart = !l.decorated && TxtParserService::isQuestionLine(l.text);
        if (!l.code)
            l.options = BankLines::midLineRun(l.foldedRest());
        return;
    }
    if (!l.code) {
        if (const QList<OptionLabel> run = BankLines::labelRunAt(t, 0); !run.isEmpty()) {
            l.kind = LineKind::Option;
            l.options = run;
            // A grammar option is only a line holding a single label and no decoration.
            l.grammarOption = !l.decorated && run.size() == 1 && TxtParserService::isOptionLine(l.text);
            return;
        }
    }
    // Spaces, bars or tabs may split the line into cells. It is a table row when the first cell is
    // a header word, when it has at most three cells and the first starts with a digit, or when
    // every cell starts with a digit. Example: "1 | B" has two cells and becomes a row.
    if (t.contains(u'|') || t.contains(u'\t') || t.contains(QLatin1StringView("  "))) {
        // The cells as written (not folded): a 题目/答案 table's cells become stems and answers.
        QString barred = l.text;
        barred.replace(u'｜', u'|');
        l.cells = AnswerKey::cellsOf(barred);
        if (!l.cells.isEmpty()) {
            static const QStringList heads
                = { QStringLiteral("题号"), QStringLiteral("题次"),     QStringLiteral("序号"),
                    QStringLiteral("答案"), QStringLiteral("题目"),     QStringLiteral("问题"),
                    QStringLiteral("题干"), QStringLiteral("参考答案"), QStringLiteral("正确答案"),
                    QStringLiteral("选项") };
            bool numeric = true;
            for (const QString &c : std::as_const(l.cells))
                numeric = numeric && !c.isEmpty() && isDigit(c[0]);
            if (heads.contains(l.cells.first()) || (l.cells.size() <= 3 && isDigit(l.cells.first()[0]))
                || numeric) {
                l.kind = LineKind::TableRow;
                return;
            }
            // Cells between bars or tabs stay known: rows of a 题目/答案 table look like this.
            if (!t.contains(u'|') && !t.contains(u'\t'))
                l.cells.clear();
        }
    }
    // Plain text may still end with a run of options, as in "…是(  )A.甲 B.乙".
    if (!l.code)
        l.options = BankLines::midLineRun(t);
}

} // namespace

namespace BankLines {

// Reads a label at `i`, which must be inside `s`: "A." "A、" "A)" "A:" or "(A)", with spaces
// allowed inside the parentheses. `end` is where the option text starts, past the spaces. A letter
// followed by an ASCII letter and the same separator again, as in "A.M.", is no label.
std::optional<OptionLabel> labelAt(QStringView s, qsizetype i)
{
    const QChar c = s[i];
    if (isOptionLetter(c)) {
        if (i + 1 >= s.size())
            return std::nullopt;
        const QChar sep = s[i + 1];
        if (sep == u'.' || sep == u'、' || sep == u')' || sep == u':') {
            // "A.M." and "A:B" are not labels; "A. x" and "A.甲" are.
            if (i + 3 < s.size() && s[i + 2].unicode() < 0x80 && s[i + 2].isLetter() && s[i + 3] == sep)
                return std::nullopt;
            return OptionLabel { c, i, skipSpaces(s, i + 2) };
        }
        return std::nullopt;
    }
    if (c != u'(')
        return std::nullopt;
    qsizetype j = skipSpaces(s, i + 1);
    if (j >= s.size() || !isOptionLetter(s[j]))
        return std::nullopt;
    const QChar letter = s[j];
    j = skipSpaces(s, j + 1);
    if (j >= s.size() || s[j] != u')')
        return std::nullopt;
    return OptionLabel { letter, i, skipSpaces(s, j + 1) };
}

namespace {

// Two labels belong together when both are parenthesised, or when both use the same separator
// after the letter; "A." and "B、" do not.
bool sameFamily(QStringView s, const OptionLabel &a, const OptionLabel &b)
{
    const bool pa = s[a.start] == u'(';
    const bool pb = s[b.start] == u'(';
    if (pa || pb)
        return pa == pb;
    return s[a.start + 1] == s[b.start + 1];
}

std::optional<OptionLabel> nextLabel(QStringView s, qsizetype from, QChar letter, const OptionLabel &first)
{
    // The scan starts at 1 at the least, since it reads the character before each candidate. A
    // letter glued to an ASCII letter or digit is skipped, so the A in "DNA." is no label.
    for (qsizetype j = std::max<qsizetype>(from, 1); j < s.size(); ++j) {
        const QChar c = s[j];
        const bool candidate = s[first.start] == u'(' ? c == u'(' : c == letter;
        if (!candidate || isAsciiAlnum(s[j - 1]))
            continue;
        const std::optional<OptionLabel> l = labelAt(s, j);
        if (l && l->letter == letter && sameFamily(s, first, *l))
            return l;
    }
    return std::nullopt;
}

// The text of label k runs to the next label's start, or to the line's end for the last label. It
// counts when it holds a letter, a digit, or a math or other symbol, so "A. √" has text.
bool hasText(QStringView s, const QList<OptionLabel> &run, qsizetype k)
{
    const qsizetype end = k + 1 < run.size() ? run[k + 1].start : s.size();
    const QStringView text = trimmed(s.sliced(run[k].end, std::max<qsizetype>(0, end - run[k].end)));
    for (const QChar c : text) {
        if (c.isLetterOrNumber() || c.category() == QChar::Symbol_Math || c.category() == QChar::Symbol_Other)
            return true;
    }
    return false;
}

} // namespace

// Collects consecutive letters of one family, starting from the label at `from` and stopping at
// the first missing letter or at H. Example: "A.x B.y D.z" gives A and B. A single label with no
// text is still returned, but a longer run fails as a whole when any label lacks text.
QList<OptionLabel> labelRunAt(QStringView s, qsizetype from)
{
    if (from >= s.size())
        return {};
    const std::optional<OptionLabel> first = labelAt(s, from);
    if (!first)
        return {};
    QList<OptionLabel> run { *first };
    for (char16_t letter = first->letter.unicode() + 1; letter <= u'H'; ++letter) {
        const std::optional<OptionLabel> l = nextLabel(s, run.last().end, QChar(letter), *first);
        if (!l)
            break;
        run.append(*l);
    }
    // "A), B), C) and D)" in a sentence: labels without text are no options.
    for (qsizetype k = 0; k < run.size(); ++k) {
        if (!hasText(s, run, k) && run.size() > 1)
            return {};
    }
    return run;
}

// Only the first "A" or "(" that follows white space or one of `before` and reads as an A label is
// tried. Its run is returned when it has two labels or more; otherwise the result is empty.
// Example: "…是(  )A.甲 B.乙" starts at the A after ')'.
QList<OptionLabel> midLineRun(QStringView s)
{
    static const QString before = QStringLiteral(")？?。:；;_");
    for (qsizetype i = 1; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c != u'A' && c != u'(')
            continue;
        if (!isSpace(s[i - 1]) && !before.contains(s[i - 1]))
            continue;
        const std::optional<OptionLabel> first = labelAt(s, i);
        if (!first || first->letter != u'A')
            continue;
        const QList<OptionLabel> run = labelRunAt(s, i);
        return run.size() >= 2 ? run : QList<OptionLabel>();
    }
    return {};
}

// A letter glued to its text with no separator: "A甲" ends at 1, and "A 北京" ends after the space.
// "A cat" is refused, because an ASCII letter after the space reads as English.
std::optional<OptionLabel> gluedLabel(QStringView t)
{
    if (t.size() < 2 || !isOptionLetter(t[0]))
        return std::nullopt;
    const QChar next = t[1];
    if (isSpace(next) && t.size() > 2 && !(t[2].unicode() < 0x80 && t[2].isLetter()))
        return OptionLabel { t[0], 0, skipSpaces(t, 1) };
    if (next.unicode() > 0x7F && next.isLetter())
        return OptionLabel { t[0], 0, 1 };
    return std::nullopt;
}

bool isTitleLike(QStringView t)
{
    static const QRegularExpression re = compile(QStringLiteral(
        "试卷|试题|考试|测试|练习|期中|期末|月考|模拟|联考|学年|学期|年级|单元|检测|真题|题库|复习|作业|习题|"
        "专项|训练|押题|课时|章节|第.{1,3}章|Test|TEST|Exam|EXAM|Quiz|QUIZ|Unit|UNIT|Chapter|Worksheet"));
    // A title is at most 40 characters and never a question; then any word of papers or courses
    // qualifies, as in "2023学年期中考试".
    if (t.size() > 40 || t.contains(u'?') || t.contains(u'？'))
        return false;
    return re.match(t).hasMatch();
}

// Up to 20 characters with no sentence punctuation, colon, underscore or ASCII parenthesis: "第一章
// 函数" passes, while "1.下列说法，正确的是" does not.
bool isShortHeading(QStringView t)
{
    if (t.size() > 20)
        return false;
    for (const QChar c : t) {
        if (QStringView(u"。？?，,；;:_()").contains(c))
            return false;
    }
    return true;
}

bool introducesQuestions(QStringView t)
{
    static const QRegularExpression re
        = compile(QStringLiteral("^.{0,30}?(?:阅读|根据|回答|完成|结合|读).{0,40}?(?:[0-9]{1,3}+\\s*+[-~"
                                 "—–至到]\\s*+[0-9]{1,3}+|下列|下面|以下|各).{0,8}?题"));
    // Example: "阅读下面材料，回答12-14题". The range or the words 下列/下面/以下/各 must come before 题, and the
    // line must be under 120 characters.
    return t.size() < 120 && t.contains(u'题') && re.match(t).hasMatch();
}

// Reads a true/false mark in ASCII parentheses at the end of a folded line, after any trailing
// spaces and full stops. It returns the mark and the index of its '('. Example: "地球是圆的。(√)" gives
// "√" and the index of '('. "X" comes back as "×", and at most five characters may sit between the
// parentheses.
std::optional<std::pair<QString, qsizetype>> trailingJudgeMark(QStringView t)
{
    qsizetype e = t.size();
    while (e > 0 && (isSpace(t[e - 1]) || QStringView(u"。.").contains(t[e - 1])))
        --e;
    if (e < 3 || t[e - 1] != u')')
        return std::nullopt;
    const qsizetype open = t.lastIndexOf(u'(', e - 1);
    if (open < 0 || e - 1 - open > 6)
        return std::nullopt;
    const QStringView inner = trimmed(t.sliced(open + 1, e - 2 - open));
    if (inner.isEmpty())
        return std::nullopt;
    static const QStringList marks
        = { QStringLiteral("√"),  QStringLiteral("×"), QStringLiteral("✓"), QStringLiteral("✗"),
            QStringLiteral("✔"),  QStringLiteral("✘"), QStringLiteral("╳"), QStringLiteral("对"),
            QStringLiteral("错"), QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("X") };
    if (!marks.contains(inner.toString()))
        return std::nullopt;
    return std::pair { inner == u"X" ? QStringLiteral("×") : inner.toString(), open };
}

qsizetype explanationInside(QStringView t, qsizetype *labelEnd)
{
    // Every label the regex matches contains 解, 【 or 睛, so lines without them skip the engine. On
    // a match `labelEnd` must point to storage; it gets the label's end, and the label's start is
    // returned.
    if (!t.contains(u'解') && !t.contains(u'【') && !t.contains(u'睛'))
        return -1;
    const QRegularExpressionMatch m = inlineExplanationRe().match(t);
    if (!m.hasMatch())
        return -1;
    *labelEnd = m.capturedEnd();
    return m.capturedStart();
}

QList<BankLine> split(const QString &text, bool *droppedDecoration)
{
    Splitter splitter;
    // CRLF counts as one break and a lone CR as a break of its own. The final piece is fed even
    // when empty, since feed() drops empty lines. Classification runs only after every line has
    // been split.
    splitter.reserve(text.count(u'\n') + 1);
    const QStringView all(text);
    qsizetype start = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QChar c = all[i];
        if (c != u'\n' && c != u'\r')
            continue;
        splitter.feed(all.sliced(start, i - start));
        if (c == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    splitter.feed(all.sliced(start));
    if (droppedDecoration)
        *droppedDecoration = splitter.droppedDecoration();
    QList<BankLine> lines = splitter.take();
    for (BankLine &l : lines)
        classify(l);
    return lines;
}

} // namespace BankLines
