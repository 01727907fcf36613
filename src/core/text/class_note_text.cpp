/*
 * Converts class notes with 【…】 marks into numbered questions in the import text grammar.
 * findMarks locates the marks of a trimmed entry; buildImportText cuts the entry at each mark,
 * puts the blank in the stem and collects the bracketed words as the answer. Questions are
 * numbered only over entries that yield at least one mark. noMarkCount looks for a 【 alone, so an
 * entry with an unclosed 【 is neither counted there nor turned into a question.
 */
#include "class_note_text.h"

#include "white_space.h"

namespace {

constexpr char16_t openMark = u'【';
constexpr char16_t closeMark = u'】';

// Line feed, carriage return, and the Unicode line and paragraph separators end a line.
bool isLineTerminator(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

} // namespace

const QString ClassNoteText::blank = QStringLiteral("（　　）");

QList<ClassNoteText::Mark> ClassNoteText::findMarks(QStringView entry)
{
    // A hand-written scan rather than the regular expression: a 【 without its 】 would make every
    // later 【 on that line rescan it, quadratic on a long pasted line. When a line ends before
    // the 】, no 【 on that line before it can match either, so the scan resumes after the line end.
    QList<Mark> marks;
    const qsizetype n = entry.size();
    qsizetype i = 0;
    while (i < n) {
        if (entry[i].unicode() != openMark) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && entry[j].unicode() != closeMark && !isLineTerminator(entry[j].unicode()))
            ++j;
        // An unclosed 【 that runs to the end of the entry leaves nothing any later 【 could close
        // either.
        if (j == n)
            break;
        // Stopping at a line terminator yields no mark; the scan then resumes after that
        // terminator.
        if (entry[j].unicode() == closeMark)
            marks.append({ i, j - i + 1 });
        // The scan resumes after the 】, so marks never overlap: "【a【b】" is one mark whose words
        // are "a【b".
        i = j + 1;
    }
    return marks;
}

QString ClassNoteText::answerNumber(int n)
{
    // Counts past the circled digits fall back to parentheses: n = 3 gives ③, n = 21 gives "（21）".
    if (n >= 1 && n <= 20)
        return QString(QChar(char16_t(0x2460 + n - 1)));
    return QStringLiteral("（%1）").arg(n);
}

std::optional<QString> ClassNoteText::buildImportText(const QStringList &entries)
{
    QStringList lines;
    int k = 0;
    for (const QString &entry : entries) {
        // Mark positions are relative to this trimmed view, and the stem is built from it too.
        const QStringView text = WhiteSpace::trimView(entry);
        if (text.isEmpty())
            continue;
        const QList<Mark> marks = findMarks(text);
        if (marks.isEmpty())
            continue;

        QString stem;
        QStringList answers;
        qsizetype copied = 0;
        for (const Mark &m : marks) {
            stem += text.sliced(copied, m.start - copied);
            stem += blank;
            // The two brackets are excluded; an empty 【】 yields an empty answer line.
            answers.append(text.sliced(m.start + 1, m.length - 2).toString());
            copied = m.start + m.length;
        }
        stem += text.sliced(copied);

        QString answer;
        // A single mark gives the bare words; several give numbered lines such as "①甲" and "②乙".
        if (answers.size() == 1) {
            answer = answers.constFirst();
        } else {
            for (qsizetype a = 0; a < answers.size(); ++a)
                answers[a].prepend(answerNumber(int(a + 1)));
            answer = answers.join(QLatin1Char('\n'));
        }

        // k counts only emitted questions, so skipped entries leave no gaps in the numbering.
        ++k;
        lines.append(QStringLiteral("%1、").arg(k) + stem);
        lines.append(QStringLiteral("答案：") + answer);
        lines.append(QString());
    }
    if (k == 0)
        return std::nullopt;
    return lines.join(QLatin1Char('\n'));
}

int ClassNoteText::noMarkCount(const QStringList &entries)
{
    int count = 0;
    for (const QString &entry : entries) {
        if (!WhiteSpace::isBlank(entry) && !entry.contains(QChar(openMark)))
            ++count;
    }
    return count;
}
