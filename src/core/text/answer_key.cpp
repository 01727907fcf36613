/*
 * Reads the answers of objective questions out of free text. entriesOf turns a numbered key such
 * as "1-5 BCADB", "(3) A" or "①B ②A" into numbered entries. cellsOf splits a table row into cells.
 * judgeLetter maps a true/false mark to A or B, and choiceLetters reduces a written answer to
 * sorted option letters that must all be keys of the given options. All of them share the same
 * token rules: option letters are A to H, and true/false marks come from two word lists.
 */
#include "answer_key.h"

#include "white_space.h"

#include <algorithm>
#include <span>

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isLetter(QChar c)
{
    // Upper case only; choiceLetters upper-cases an answer that starts with a lower-case a to h
    // before testing it here.
    return c >= u'A' && c <= u'H';
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isSeparator(QChar c)
{
    // Spaces and these punctuation marks only divide entries of a key; they never belong to an
    // answer.
    return WhiteSpace::isSpace(c.unicode()) || QStringView(u",，;；。|/").contains(c);
}

// The true list is tried before the false list, each in order, and the first word that passes the
// stand-alone test wins. True gives A and false gives B, the keys of judgeOptions().
const QStringView TrueWords[] = { u"正确", u"√", u"✓", u"✔", u"对", u"True", u"TRUE", u"true", u"T" };
const QStringView FalseWords[]
    = { u"错误", u"×", u"✗", u"✘", u"╳", u"错", u"False", u"FALSE", u"false", u"F" };

/// The length of the true/false mark at `at`, and its letter; 0 when there is none.
qsizetype judgeMarkAt(QStringView s, qsizetype at, QChar *letter)
{
    const QStringView rest = s.sliced(at);
    for (const auto &[words, value] : { std::pair { std::span<const QStringView>(TrueWords), u'A' },
                                        std::pair { std::span<const QStringView>(FalseWords), u'B' } }) {
        for (const QStringView w : words) {
            if (!rest.startsWith(w))
                continue;
            // Latin words must stand alone: "T" is not the start of "Tom".
            if (isAsciiLetter(w[0]) && w.size() < rest.size() && isAsciiLetter(rest[w.size()]))
                continue;
            *letter = value;
            return w.size();
        }
    }
    return 0;
}

qsizetype skipSpaces(QStringView s, qsizetype i)
{
    while (i < s.size() && WhiteSpace::isSpace(s[i].unicode()))
        ++i;
    return i;
}

/// One answer of a key at `i`: a run of option letters or a true/false mark.
qsizetype answerTokenAt(QStringView s, qsizetype i)
{
    qsizetype j = i;
    // The run is capped at 16 characters, joining marks included. For "B、C" the steps go B, then 、
    // (skipped because C follows), then C, so the length is 3.
    while (j < s.size() && j - i < 16 && isLetter(s[j])) {
        ++j;
        // "B、C", "A,B,D": the letters of one multi-select answer.
        if (j + 1 < s.size() && QStringView(u"、,，").contains(s[j]) && isLetter(s[j + 1]))
            ++j;
    }
    if (j > i) {
        // "Book" stops after B because 'o' is not A to H, so 'o' is checked here and the token is
        // refused.
        if (j < s.size() && isAsciiLetter(s[j]))
            return 0; // a word, not letters: "Book"
        // "T"/"F" are also letters of no option here; a run of them is read as letters.
        return j - i;
    }
    QChar letter;
    return judgeMarkAt(s, i, &letter);
}

} // namespace

namespace AnswerKey {

QString fold(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // U+FF01 to U+FF5E are the full-width forms of ASCII 0x21 to 0x7E, so subtracting 0xFEE0
        // maps 'Ａ' U+FF21 to 'A' U+0041. One character maps to one, so the length stays the same.
        if (c >= 0xFF01 && c <= 0xFF5E)
            d[i] = QChar(char16_t(c - 0xFEE0));
        else if (c == 0x3000)
            d[i] = u' ';
        else
            d[i] = text[i];
    }
    return out;
}

// All or nothing: any piece that does not parse empties the whole result.
QList<KeyEntry> entriesOf(QStringView s, bool single)
{
    QList<KeyEntry> entries;
    bool ranged = false;
    qsizetype i = 0;
    while (true) {
        while (i < s.size() && isSeparator(s[i]))
            ++i;
        if (i >= s.size())
            break;
        // "①B ②A": circled numbers stand alone.
        if (s[i].unicode() >= 0x2460 && s[i].unicode() <= 0x2473) {
            // U+2460 ① is question 1, up to U+2473 ⑳, which is 20.
            const int n = s[i].unicode() - 0x2460 + 1;
            i = skipSpaces(s, i + 1);
            const qsizetype len = i < s.size() ? answerTokenAt(s, i) : 0;
            if (len == 0)
                return {};
            entries.append({ n, s.sliced(i, len).toString(), {} });
            i += len;
            // After the answer, only a separator or the next circled number may follow.
            if (i < s.size() && !isSeparator(s[i]) && !(s[i].unicode() >= 0x2460 && s[i].unicode() <= 0x2473))
                return {};
            continue;
        }
        bool bracketed = false;
        if (s[i] == u'(') {
            bracketed = true;
            i = skipSpaces(s, i + 1);
        }
        if (i >= s.size() || !isDigit(s[i]))
            return {};
        int first = 0;
        const qsizetype digits = i;
        // At most five digits; a sixth rejects the key on the next check, so numbers stay below
        // 100000 and cannot overflow.
        while (i < s.size() && isDigit(s[i]) && i - digits < 5)
            first = first * 10 + (s[i++].unicode() - u'0');
        if (i < s.size() && isDigit(s[i]))
            return {};
        i = skipSpaces(s, i);
        if (bracketed) {
            if (i >= s.size() || s[i] != u')')
                return {};
            i = skipSpaces(s, i + 1);
        }
        // A range: "1-5 BCADB", "6～10：√×√√×".
        if (!bracketed && i < s.size() && QStringView(u"-~—–至到").contains(s[i])) {
            qsizetype j = skipSpaces(s, i + 1);
            int last = 0;
            const qsizetype lastDigits = j;
            while (j < s.size() && isDigit(s[j]) && j - lastDigits < 5)
                last = last * 10 + (s[j++].unicode() - u'0');
            // Accepted only when last > first and the range covers fewer than 100 questions.
            // Inside a range each question takes one letter or one mark, so "1-5 BCADB" gives 1:B,
            // 2:C, 3:A, 4:D, 5:B. A multi-letter answer cannot appear in a range.
            if (j > lastDigits && last > first && last - first < 100) {
                j = skipSpaces(s, j);
                if (j < s.size() && QStringView(u":.、)").contains(s[j]))
                    j = skipSpaces(s, j + 1);
                QList<KeyEntry> run;
                for (int n = first; n <= last; ++n) {
                    j = skipSpaces(s, j);
                    if (j >= s.size())
                        return {};
                    qsizetype len = 0;
                    if (isLetter(s[j])) {
                        len = 1;
                    } else {
                        QChar letter;
                        len = judgeMarkAt(s, j, &letter);
                    }
                    if (len == 0)
                        return {};
                    run.append({ n, s.sliced(j, len).toString(), {} });
                    j += len;
                }
                // A range must end at a separator, the next number or a "(", so a sixth letter
                // after "BCADB" rejects the key.
                if (j < s.size() && !isSeparator(s[j]) && !isDigit(s[j]) && s[j] != u'(')
                    return {};
                entries.append(run);
                ranged = true;
                i = j;
                continue;
            }
            // Not a range: "1-B" is a separator.
        }
        // At most one mark between the number and its answer, which is how "1-B" is read.
        if (i < s.size() && QStringView(u".、:)-").contains(s[i]))
            i = skipSpaces(s, i + 1);
        if (i >= s.size())
            return {};
        const qsizetype len = answerTokenAt(s, i);
        if (len == 0)
            return {};
        entries.append({ first, s.sliced(i, len).toString(), {} });
        i += len;
        if (i < s.size() && !isSeparator(s[i]) && !isDigit(s[i]) && s[i] != u'(')
            return {};
    }
    // A lone entry counts as a key only when the caller passes `single`; a range of any length is
    // always accepted.
    if (entries.size() >= 2 || ranged || (single && entries.size() == 1))
        return entries;
    return {};
}

QStringList cellsOf(QStringView s)
{
    QStringList cells;
    const auto add = [&](QStringView cell) { cells.append(WhiteSpace::trimView(cell).toString()); };
    // The pipe is tried first, then the tab, then runs of two or more spaces. Border pipes leave
    // empty end cells: "| A | B |" gives "", "A", "B", "", and only A and B are kept.
    if (s.contains(u'|')) {
        qsizetype from = 0;
        for (qsizetype i = 0; i <= s.size(); ++i) {
            if (i == s.size() || s[i] == u'|') {
                add(s.sliced(from, i - from));
                from = i + 1;
            }
        }
        if (!cells.isEmpty() && cells.first().isEmpty())
            cells.removeFirst();
        if (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
    } else if (s.contains(u'\t')) {
        for (const QStringView cell : s.tokenize(u'\t'))
            add(cell);
    } else {
        qsizetype from = 0;
        // A single space does not split, so "北京 上海" stays one cell.
        for (qsizetype i = 0; i + 1 < s.size(); ++i) {
            if (s[i] == u' ' && s[i + 1] == u' ') {
                add(s.sliced(from, i - from));
                while (i < s.size() && s[i] == u' ')
                    ++i;
                from = i;
            }
        }
        add(s.sliced(from));
    }
    cells.removeIf([](const QString &c) { return c.isEmpty(); });
    // A row with fewer than two non-empty cells is not treated as a table.
    return cells.size() >= 2 ? cells : QStringList();
}

std::optional<QString> judgeLetter(QStringView answer)
{
    const QString folded = fold(WhiteSpace::trimView(answer));
    const QStringView s(folded);
    if (s.isEmpty())
        return std::nullopt;
    QChar letter;
    const qsizetype len = judgeMarkAt(s, 0, &letter);
    if (len == 0)
        return std::nullopt;
    // A mark followed by anything other than this punctuation, a space or a bracket is part of a
    // word, as in "对称" and "错位".
    if (len < s.size() && !QStringView(u"。.，,；;：: (（！!").contains(s[len]))
        return std::nullopt; // "对称", "错位"
    // A bare "T" or "F" counts only when alone or followed by '.' or ' ': "T." gives A, while "T,"
    // and "F(" give nothing.
    if (len < s.size() && (s[0] == u'T' || s[0] == u'F') && len == 1 && s[len] != u'.' && s[len] != u' ')
        return std::nullopt;
    return QString(letter);
}

std::optional<QString> choiceLetters(QStringView answer, const OptionMap &options)
{
    const QString folded = fold(WhiteSpace::trimView(answer));
    QStringView s(folded);
    // Only the first prefix that matches is removed; "应选" and "故选" are listed before "选", so they
    // are stripped whole.
    for (const QStringView prefix : { u"答案是", u"答案为", u"应选", u"故选", u"选" }) {
        if (s.startsWith(prefix)) {
            s = WhiteSpace::trimView(s.sliced(prefix.size()));
            break;
        }
    }
    while (!s.isEmpty() && QStringView(u"。.；;").contains(s.back()))
        s.chop(1);
    if (s.isEmpty())
        return std::nullopt;
    QString letters;
    const QChar first = s[0].toUpper();
    const auto lettersOnly = [](QStringView rest) {
        for (const QChar c : rest) {
            if (!isLetter(c) && !WhiteSpace::isSpace(c.unicode())
                && !QStringView(u",，、;；和与及/").contains(c))
                return false;
        }
        return true;
    };
    // After folding, "B．北京" is "B.北京". The text after "B." is not a list of letters, so only B is
    // taken.
    if (isLetter(first) && s.size() > 2 && QStringView(u".、:)").contains(s[1])
        && !lettersOnly(s.sliced(2))) {
        letters = first; // "B．北京": the letter and its option's text
    } else {
        // Lower case is accepted only when the first character is a to h, and then every letter is
        // upper-cased; otherwise "A b" fails on the 'b'.
        const bool lower = s[0] >= u'a' && s[0] <= u'h';
        for (const QChar c : s) {
            const QChar upper = lower ? c.toUpper() : c;
            if (isLetter(upper)) {
                if (!letters.contains(upper))
                    letters += upper;
            } else if (!WhiteSpace::isSpace(c.unicode()) && !QStringView(u",，、;；和与及/").contains(c)) {
                return std::nullopt;
            }
        }
    }
    if (letters.isEmpty())
        return std::nullopt;
    // Duplicates are already dropped, so "C、A、C" becomes "AC".
    std::sort(letters.begin(), letters.end());
    for (const QChar c : letters) {
        // Each letter must be a key of `options`, so a letter beyond the question's choices
        // rejects the answer.
        if (!options.contains(QString(c)))
            return std::nullopt;
    }
    return letters;
}

OptionMap judgeOptions()
{
    // These keys match judgeMarkAt, which gives A for true and B for false.
    return OptionMap { { QStringLiteral("A"), QStringLiteral("正确") },
                       { QStringLiteral("B"), QStringLiteral("错误") } };
}

} // namespace AnswerKey
