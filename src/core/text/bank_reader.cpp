/*
 * Turns the text of a question bank into ParsedQuestion values, with answers and explanations
 * taken from the questions' own lines or from keys placed elsewhere. BankReader::read first checks
 * whether every line already reads in the plain parser's grammar, by a quick per-line look and
 * then by full classification, and hands such text to TxtParserService unchanged. Otherwise a
 * Reader runs fixed passes over the classified lines: notices and answer sections are marked,
 * Sequence and chainOf choose which numbered lines start questions, assemble walks the lines
 * through a mode machine that builds questions and collects keys, applyKeys matches keys to
 * questions by number, and finish normalises each result. BankReader::prefer weighs two results by
 * their counts.
 */
#include "bank_reader.h"

#include "answer_key.h"
#include "bank_lines.h"
#include "white_space.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

QStringView trimmed(QStringView s)
{
    return WhiteSpace::trimView(s);
}

// A newline goes only between lines, so the first line added to an empty text gets no leading
// break.
void appendLine(QString &text, QStringView line)
{
    if (!text.isEmpty())
        text += u'\n';
    text += line;
}

// An unset or empty answer or explanation takes the line as it is; a filled one gets the line
// below it.
void appendLine(std::optional<QString> &text, QStringView line)
{
    if (!text || text->isEmpty())
        text = line.toString();
    else
        appendLine(*text, line);
}

// Every numbered plain line is a candidate, 【题目】 labels included; chooseStarts decides which
// candidates really start questions.
bool isCandidate(const BankLine &l)
{
    return l.kind == LineKind::Text && l.numbering != Numbering::None;
}

// ---- which numbered lines start questions -------------------------------------------------

/// The numbered lines of one family in one region, in order, with what the text around each says.
struct Item
{
    // Index into the reader's lines, so a chosen chain maps straight back to lines to mark as
    // starts.
    qsizetype line;
    int number;
    bool evidence; // options or an answer follow before the next numbered line
    bool inAnswer; // the last marker before it was an answer or an explanation
    // The item's own family; in a mixed Sequence a change of family between chain items needs
    // evidence.
    Numbering numbering = Numbering::None;
};

// Follows one count through a list of items: from a start it keeps taking the next expected
// number, steps over lists nested inside a question, and tolerates a short gap. It holds the items
// by reference, so it must not outlive the list it was built from, as in chainOf.
class Sequence
{
public:
    /// `mixed`: items of several families, where a change of family needs the item to look like a
    /// question (options or an answer follow it).
    Sequence(const QList<Item> &items, bool mixed)
        : m_items(items)
        , m_mixed(mixed)
    {
        // Indices go in ascending order, so each number's list is sorted, which the binary search
        // in nextAfter relies on.
        for (qsizetype i = 0; i < items.size(); ++i)
            m_at[items[i].number].append(i);
    }

    /// The items that start questions when the count begins at item `from`.
    QList<qsizetype> chainFrom(qsizetype from) const
    {
        QList<qsizetype> chain;
        if (from < 0)
            return chain;
        // The chain always holds the start item itself, whatever its number; the count then
        // expects the number after it.
        int expected = m_items[from].number + 1;
        chain.append(from);
        int nestedNext = 0; // while a list counts 1, 2, 3 inside a question: its next number
        for (qsizetype k = from + 1; k < m_items.size(); ++k) {
            const Item &it = m_items[k];
            const int n = it.number;
            // In the all-families count, an expected number written in another family than the
            // last chain item is passed over unless options or an answer follow it; such an item
            // is not taken as a nested list either.
            if (n == expected && m_mixed && it.numbering != m_items[chain.last()].numbering && !it.evidence)
                continue;
            if (n == expected) {
                // A list inside the question may reach the same number first: the real question
                // is the one after which the count goes on, so a later twin wins.
                if (nestedNext == expected && nextAfter(expected, k) < nextAfter(expected + 1, k)) {
                    // Example: items numbered 1, 2, 1, 2, 3, 3, 4 (indices 0 to 6). At index 4 the
                    // 3 closes a nested run; the next 3 comes at 5 and the next 4 at 6, and 5 is
                    // before 6, so index 4 stays nested and the chain becomes 0, 1, 5, 6.
                    ++nestedNext;
                    continue;
                }
                chain.append(k);
                ++expected;
                nestedNext = 0;
                continue;
            }
            if (n == 1) {
                // A new count: a list inside the question, unless the old count never goes on.
                if (chain.size() >= 2 && nextAfter(expected, k) == NoMore && !it.inAnswer && it.evidence) {
                    chain.append(k);
                    expected = 2;
                    nestedNext = 0;
                } else {
                    nestedNext = 2;
                }
                continue;
            }
            // Numbers that go on a nested list are skipped; any other number below or far above
            // the expected one is ignored as well.
            if (nestedNext > 0 && n == nestedNext) {
                ++nestedNext;
                continue;
            }
            // A question lost in the copy: a small jump ahead, when the missing number never comes.
            if (n > expected && n <= expected + 3 && it.evidence && !it.inAnswer && nestedNext == 0
                && nextAfter(expected, k) == NoMore) {
                chain.append(k);
                expected = n + 1;
            }
        }
        return chain;
    }

    // The index of the first item carrying `number`, or -1 when none does.
    qsizetype firstWithNumber(int number) const
    {
        const auto it = m_at.constFind(number);
        return it == m_at.cend() ? -1 : it->first();
    }

private:
    // Larger than any index, so "never again" compares after every real position.
    static constexpr qsizetype NoMore = std::numeric_limits<qsizetype>::max();

    /// The first item after `k` numbered `number`.
    qsizetype nextAfter(int number, qsizetype k) const
    {
        const auto it = m_at.constFind(number);
        if (it == m_at.cend())
            return NoMore;
        const auto pos = std::upper_bound(it->cbegin(), it->cend(), k);
        return pos == it->cend() ? NoMore : *pos;
    }

    const QList<Item> &m_items;
    const bool m_mixed;
    // Each number mapped to the ascending indices of the items that carry it.
    QHash<int, QList<qsizetype>> m_at;
};

// The families that name a question with a word, counted as one; every family together.
constexpr int WordFamilies = 100;
constexpr int AllFamilies = 101;

// A count chosen in a region: its family (None for the all-families count), the line indices it
// marks as starts, and its score.
struct Chain
{
    Numbering numbering = Numbering::None;
    QList<qsizetype> lines;
    int score = 0;
};

/// The best count of one family over `items`.
Chain chainOf(Numbering numbering, const QList<Item> &items, bool mixed = false)
{
    const Sequence seq(items, mixed);
    Chain best { numbering, {}, -1 };
    QList<qsizetype> starts { 0 };
    if (const qsizetype one = seq.firstWithNumber(1); one > 0)
        starts.append(one);
    for (const qsizetype start : starts) {
        const QList<qsizetype> chain = seq.chainFrom(start);
        int score = 0;
        for (const qsizetype k : chain)
            score += items[k].evidence ? 3 : 1;
        if (score > best.score) {
            best.score = score;
            best.lines.clear();
            for (const qsizetype k : chain)
                best.lines.append(items[k].line);
        }
    }
    return best;
}

// ---- the reader ------------------------------------------------------------------------------

enum class Mode
{
    // Where assemble sends the next plain line: None and Material gather material, Stem, Options,
    // Answer and Explanation extend the open question, Detached drops it.
    None,
    Stem,
    Options,
    Answer,
    Explanation,
    Material, // text that introduces the next questions
    Detached // after a key: text belongs to no question
};

// A question under construction together with what applyKeys and finish need to know about its
// place.
struct Built
{
    ParsedQuestion q;
    int number = 0; // 0: unnumbered
    // The count of section and notice titles passed before it; applyKeys maps answer sections onto
    // these in order.
    int region = 0;
    // The index of its first line, compared with a key's line so that keys prefer questions
    // written before them; trailing material uses the line count.
    qsizetype line = 0;
    // The hint of the section it stands in; finish turns an optionless question under a Judge hint
    // into a true/false one.
    SectionHint hint = SectionHint::None;
    // Set once a key has been applied, so a second key with the same number looks for another
    // question.
    bool keyed = false;
};

struct PlacedKey
{
    KeyEntry entry;
    qsizetype line;
    // Counts section titles inside an answer section from 0; table keys in an answer section get
    // 0.
    int keySection; // -1 outside an answer section
};

// Runs its passes once, in the order read() calls them; each pass reads what the earlier ones
// marked on the lines, and read() moves the result out, so a Reader serves one text.
class Reader
{
public:
    explicit Reader(QList<BankLine> lines)
        : m_lines(std::move(lines))
    { }

    BankReading read(const BankReader::Take &take);

private:
    void markNotices();
    void markAnswerSections();
    void chooseStarts();
    void chooseStartsIn(qsizetype from, qsizetype to, int depth);
    void assemble();
    void answerSection(qsizetype &i);
    void tableRow(const BankLine &l, qsizetype i);
    void startQuestion(qsizetype i, QStringView stem, int number);
    void addOptions(QStringView text, const QList<OptionLabel> &run);
    void setAnswer(QStringView text);
    void close();
    void applyKeys();
    void finish(Built &b);
    bool followedByOptions(qsizetype i, qsizetype limit) const;

    QList<BankLine> m_lines;
    // One flag per line, set by chooseStarts: true where assemble opens a question.
    QList<bool> m_starts;
    // One flag per line, set by markAnswerSections; these lines are consumed by answerSection and
    // also cut the numbering into regions.
    QList<bool> m_answerSection;
    QList<Built> m_built;
    // Keys from key lines, answer lines with keys, tables and answer sections, applied after
    // assembly.
    QList<PlacedKey> m_keys;
    Numbering m_lastNumbering = Numbering::None; // the count of the last region's questions
    int m_lastNumber = 0;
    BankReading m_reading;

    // assembly state
    std::optional<Built> m_current;
    Mode m_mode = Mode::None;
    // The letter of the last option read, which receives continuation lines and sets which glued
    // letter may come next.
    QString m_lastLetter;
    // Set when an answer label had nothing after it; the next plain line becomes the whole answer.
    bool m_pendingAnswer = false;
    // Text read with no question open; startQuestion puts it above the next stem, and a Section
    // title drops it.
    QString m_material;
    int m_region = 0;
    SectionHint m_hint = SectionHint::None;
    QList<int> m_tableNumbers; // a 题号 row waiting for its 答案 row
    // Set by header rows in tableRow; assemble clears it at any line that is neither a table row
    // nor a text row of a Questions table.
    enum class Table
    {
        None,
        Key, // 题号 | 答案, a row per question
        Questions // 题目 | 答案, a question per row
    } m_table
        = Table::None;
};

// Each notice line becomes furniture. When a section title comes within the next 15 lines before
// any option line, every line between becomes furniture too; otherwise only the text lines right
// below it that speak of the paper do, up to the first that does not.
void Reader::markNotices()
{
    // "注意事项" and the numbered instructions under it: up to the next section, or while they
    // count on and speak of the paper.
    static const QRegularExpression instruction(QStringLiteral(
        "答题|考生|试卷|答题卡|考试|填写|铅笔|签字笔|作答|草稿|监考|条形码|准考证|姓名|本卷|满分|时间"));
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind != LineKind::Notice)
            continue;
        qsizetype section = -1;
        for (qsizetype j = i + 1; j < m_lines.size() && j <= i + 15; ++j) {
            // An option line found first means questions follow, so the instructions end before
            // it: the section is not used.
            if (m_lines[j].kind == LineKind::Section || m_lines[j].kind == LineKind::Option) {
                section = m_lines[j].kind == LineKind::Section ? j : -1;
                break;
            }
        }
        m_lines[i].kind = LineKind::Furniture;
        if (section > 0) {
            for (qsizetype j = i + 1; j < section; ++j)
                m_lines[j].kind = LineKind::Furniture;
            continue;
        }
        for (qsizetype j = i + 1; j < m_lines.size(); ++j) {
            BankLine &l = m_lines[j];
            // Numbered instruction lines are plain text, so once they turn to furniture they are
            // no longer question candidates.
            if (l.kind != LineKind::Text || !instruction.match(l.folded).hasMatch())
                break;
            l.kind = LineKind::Furniture;
        }
    }
}

// Looks at most `limit` lines past `i`: true on an option line or a line holding option labels,
// false on an answer heading or key line or when the limit runs out.
bool Reader::followedByOptions(qsizetype i, qsizetype limit) const
{
    for (qsizetype j = i + 1; j < m_lines.size() && j <= i + limit; ++j) {
        if (m_lines[j].kind == LineKind::Option || !m_lines[j].options.isEmpty())
            return true;
        if (m_lines[j].kind == LineKind::AnswerHeading || m_lines[j].kind == LineKind::KeyLine)
            return false;
    }
    return false;
}

// Works in one pass; a heading turned into a section skips the loop to that section's end, so
// answer headings inside it are not judged again.
void Reader::markAnswerSections()
{
    // An answer heading starts a section of answers when answers by number follow it; else it
    // labels the one answer below it. The section runs to the end, or to a section title over
    // new questions with options.
    m_answerSection.fill(false, m_lines.size());
    bool questionsSeen = false;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        BankLine &l = m_lines[i];
        if (isCandidate(l) || l.kind == LineKind::Option)
            questionsSeen = true;
        if (l.kind != LineKind::AnswerHeading)
            continue;
        qsizetype next = i + 1;
        while (next < m_lines.size() && m_lines[next].kind == LineKind::Furniture)
            ++next;
        bool section = false;
        if (next < m_lines.size()) {
            const BankLine &n = m_lines[next];
            // A key line, a table row or a section title right below marks a section, as does a
            // numbered line whose content reads as key entries or opens with 【 or 答.
            if (n.kind == LineKind::KeyLine || n.kind == LineKind::TableRow || n.kind == LineKind::Section)
                section = true;
            else if (isCandidate(n)) {
                const QStringView rest = n.foldedRest();
                section = !AnswerKey::entriesOf(QString::number(n.number) + u'.' + rest.toString(), true)
                               .isEmpty()
                    || rest.startsWith(u"【") || rest.startsWith(u"答");
            }
            // "参考答案" alone after the questions heads their answers, unless options follow it:
            // then it labelled one question's answer.
            if (!section && questionsSeen && !l.folded.endsWith(u':') && !l.emphasised) {
                section = true;
                for (qsizetype j = next; j < m_lines.size() && m_lines[j].kind != LineKind::AnswerHeading;
                     ++j) {
                    if (m_lines[j].kind == LineKind::Option
                        || (!isCandidate(m_lines[j]) && !m_lines[j].options.isEmpty())) {
                        section = false;
                        break;
                    }
                }
            }
        }
        // Also the outcome when the heading is the last line or only furniture follows it.
        if (!section) {
            l.kind = LineKind::Answer; // a label with its answer below
            // An empty rest makes setAnswer wait for the next line, which becomes the answer.
            l.restAt = l.text.size();
            continue;
        }
        qsizetype j = i;
        for (; j < m_lines.size(); ++j) {
            // The section runs from the heading itself to a section title with options within 8
            // lines below, or to the end of the text.
            if (j > i && m_lines[j].kind == LineKind::Section && followedByOptions(j, 8))
                break;
            m_answerSection[j] = true;
        }
        // The loop's increment then resumes at the section title that ended the section.
        i = j - 1;
    }
}

// Every section title and every answer-section line is a boundary, so consecutive answer lines
// leave empty stretches that are skipped; only the stretches between boundaries are counted.
void Reader::chooseStarts()
{
    m_starts.fill(false, m_lines.size());
    // Regions between section titles and answer sections count on their own.
    qsizetype from = 0;
    for (qsizetype i = 0; i <= m_lines.size(); ++i) {
        const bool boundary
            = i == m_lines.size() || m_lines[i].kind == LineKind::Section || m_answerSection[i];
        if (!boundary)
            continue;
        if (i > from)
            chooseStartsIn(from, i, 0);
        from = i + 1;
    }
}

// Gathers the numbered lines of the region into families, each with its evidence, marks outright
// starts, picks the best-scoring chain and marks it; then the stretches before its first and after
// its last start are counted again, up to three levels deep.
void Reader::chooseStartsIn(qsizetype from, qsizetype to, int depth)
{
    // What each numbered line is followed by, and whether it stands in an answer.
    QHash<int, QList<Item>> families;
    bool inAnswer = false;
    bool hasLabels = false;
    for (qsizetype i = from; i < to; ++i) {
        const BankLine &l = m_lines[i];
        // A bare answer label, an explanation or an answer heading puts the following numbered
        // lines inside an answer; an option line or a closed box ends that.
        if ((l.kind == LineKind::Answer && l.keys.isEmpty() && trimmed(l.rest()).isEmpty())
            || l.kind == LineKind::Explanation || l.kind == LineKind::AnswerHeading) {
            inAnswer = true;
        } else if (l.kind == LineKind::Option || l.kind == LineKind::BoxEnd) {
            inAnswer = false;
        }
        // Numbered lines in disclosures, lines numbered after a section's number, and
        // non-candidates are never counted, though they still move the answer marker above.
        if (l.inExplanationBox || l.inAnswerBox || !isCandidate(l) || l.afterSection)
            continue;
        if (l.numbering == Numbering::Label) {
            // The region returns before any counting, so only 【题目】 labels and headings start
            // questions in it.
            m_starts[i] = true; // "【题目】" always starts one
            hasLabels = true;
            inAnswer = false;
            continue;
        }
        if (l.heading) {
            m_starts[i] = true; // so does a numbered heading
            // Headings join only the all-families count, with evidence and outside answers.
            families[AllFamilies].append({ i, l.number, true, false, l.numbering });
            inAnswer = false;
            continue;
        }
        // Evidence is the line's own option labels or trailing true/false mark, or else an option,
        // an answer or labelled text before the next candidate line.
        bool evidence = !l.options.isEmpty() || BankLines::trailingJudgeMark(l.foldedRest()).has_value();
        for (qsizetype j = i + 1; j < to && !evidence; ++j) {
            const BankLine &n = m_lines[j];
            if (isCandidate(n))
                break;
            evidence = n.kind == LineKind::Option || n.kind == LineKind::Answer || !n.options.isEmpty();
        }
        // Each item counts in its own family and in the all-families count, so both a pure and a
        // mixed chain can be scored.
        families[int(l.numbering)].append({ i, l.number, evidence, inAnswer, l.numbering });
        families[AllFamilies].append({ i, l.number, evidence, inAnswer, l.numbering });
        // "题目1：", "第2题", "【例3】", "Q4" name a question outright: one count, however mixed.
        if (l.numbering == Numbering::Ti || l.numbering == Numbering::Q || l.numbering == Numbering::Example
            || l.numbering == Numbering::Timu)
            families[WordFamilies].append({ i, l.number, evidence, inAnswer, l.numbering });
        // A question with evidence ends the answer, so a number after an explanation's points is
        // not taken as one of them.
        if (evidence)
            inAnswer = false;
    }
    if (hasLabels) {
        // Questions marked 【题目】: numbers in them are their content.
        return;
    }
    Chain best;
    best.score = -1;
    for (auto it = families.cbegin(); it != families.cend(); ++it) {
        if (it.key() == AllFamilies)
            continue;
        Chain c = chainOf(Numbering(it.key()), it.value());
        if (c.lines.isEmpty())
            continue;
        // ① and (1) number statements and points far more often than questions; a count that goes
        // on from the last section's is the questions'.
        if (c.numbering == Numbering::Circled || c.numbering == Numbering::Paren)
            c.score = c.score * 2 / 3;
        // Example: the last region's questions ended at 10 with "1." and this region's dot count
        // starts at 11: it gains 3.
        if (c.numbering == m_lastNumbering && m_lines[c.lines.first()].number == m_lastNumber + 1)
            c.score += 3;
        // On equal scores the chain that starts on the earlier line wins.
        if (c.score > best.score
            || (c.score == best.score && !c.lines.isEmpty() && c.lines.first() < best.lines.first()))
            best = c;
    }
    // A bank that numbers its questions now one way, now another, counts across families; only
    // when that count is longer than any one family's.
    if (const auto all = families.constFind(AllFamilies); all != families.cend()) {
        // The mixed count wins only with a strictly higher score; its family is None, so it never
        // becomes the count that the next region continues.
        const Chain c = chainOf(Numbering::None, *all, true);
        if (c.score > best.score)
            best = c;
    }
    if (best.lines.isEmpty())
        return;
    for (const qsizetype line : std::as_const(best.lines))
        m_starts[line] = true;
    // Only a top-level single-family choice is recorded for the next region's continuation bonus.
    if (best.numbering != Numbering::None && depth == 0) {
        m_lastNumbering = best.numbering;
        m_lastNumber = m_lines[best.lines.last()].number;
    }
    if (depth > 2)
        return;
    // Another family may number the questions before the first or after the last of these.
    if (best.lines.first() > from)
        chooseStartsIn(from, best.lines.first(), depth + 1);
    const qsizetype tail = best.lines.last() + 1;
    if (tail < to) {
        // The starts before the tail is counted again, kept to restore them if that count does not
        // hold.
        const qsizetype before = m_starts.count(true);
        QList<bool> saved = m_starts;
        chooseStartsIn(tail, to, depth + 1);
        // Only a count of real questions from 1 takes over: items with options or answers.
        int added = 0;
        int withEvidence = 0;
        bool fromOne = false;
        // Example: the tail adds starts numbered 1, 2, 3, two of them with options or an answer: 2
        // × 2 ≥ 3, so they stay; a first new start numbered 4, or a single new start, undoes them
        // all, headings and labels marked in the tail included.
        for (qsizetype i = tail; i < to; ++i) {
            if (m_starts[i] && !saved[i]) {
                ++added;
                fromOne = fromOne || (added == 1 && m_lines[i].number == 1);
                bool evidence = !m_lines[i].options.isEmpty();
                for (qsizetype j = i + 1; j < to && !evidence && !isCandidate(m_lines[j]); ++j)
                    evidence = m_lines[j].kind == LineKind::Option || m_lines[j].kind == LineKind::Answer;
                withEvidence += evidence ? 1 : 0;
            }
        }
        if (added < 2 || !fromOne || withEvidence * 2 < added)
            m_starts = saved;
        Q_UNUSED(before);
    }
}

// Moves the open question to the built list and resets the per-question state; material, region
// and hint stay.
void Reader::close()
{
    if (m_current) {
        m_built.append(std::move(*m_current));
        m_current.reset();
    }
    m_mode = Mode::None;
    m_pendingAnswer = false;
    m_lastLetter.clear();
}

// Any open question is closed first. Pending material becomes the start of the stem, with the
// trimmed line below it, and the material is used up.
void Reader::startQuestion(qsizetype i, QStringView stem, int number)
{
    close();
    Built b;
    b.number = number;
    b.region = m_region;
    b.line = i;
    b.hint = m_hint;
    if (!m_material.isEmpty()) {
        b.q.stem = m_material;
        m_material.clear();
    }
    appendLine(b.q.stem, trimmed(stem));
    m_current = std::move(b);
    m_mode = Mode::Stem;
}

// Each option's text runs from its label's end to the next label's start, or to the end for the
// last label; the max keeps an out-of-order run from giving a negative length. A letter already
// present is replaced.
void Reader::addOptions(QStringView text, const QList<OptionLabel> &run)
{
    for (qsizetype k = 0; k < run.size(); ++k) {
        const qsizetype start = run[k].end;
        const qsizetype end = k + 1 < run.size() ? run[k + 1].start : text.size();
        const QString letter(run[k].letter);
        m_current->q.options.insert(
            letter, trimmed(text.sliced(start, std::max<qsizetype>(0, end - start))).toString());
        m_lastLetter = letter;
    }
    m_mode = Mode::Options;
}

// "B，解析：……" gives answer "B" and its explanation: the text is cut where the explanation label
// starts, and trailing separators and spaces are removed from what is left.
void Reader::setAnswer(QStringView raw)
{
    QStringView text = trimmed(raw);
    const QString folded = AnswerKey::fold(text);
    qsizetype labelEnd = 0;
    const qsizetype cut = BankLines::explanationInside(folded, &labelEnd);
    QStringView explanation;
    if (cut >= 0) {
        explanation = trimmed(text.sliced(labelEnd));
        text = text.first(cut);
        while (!text.isEmpty() && QStringView(u"，,。；;、").contains(text.back()))
            text.chop(1);
        text = trimmed(text);
    }
    // Only a label with nothing at all after it waits for the next line; an empty answer beside an
    // explanation is stored as empty.
    if (text.isEmpty() && cut < 0) {
        m_pendingAnswer = true;
        m_mode = Mode::Answer;
        return;
    }
    m_current->q.answer = text.toString();
    m_pendingAnswer = false;
    m_mode = Mode::Answer;
    if (cut >= 0) {
        ++m_reading.explanations;
        // An inline explanation replaces any the question already had, and later lines go on into
        // it.
        m_current->q.explanation = explanation.toString();
        m_mode = Mode::Explanation;
    }
}

// Handles table rows: 题号 rows and the answer rows under them, headers that start Key or Questions
// tables, and the rows of those tables.
void Reader::tableRow(const BankLine &l, qsizetype i)
{
    const QStringList &cells = l.cells;
    const QString &head = cells.first();
    const auto isNumber = [](const QString &c) {
        bool ok = false;
        const int n = c.toInt(&ok);
        return ok && n > 0 && n < 10000;
    };
    if (head == u"题号" || head == u"题次" || head == u"序号") {
        m_tableNumbers.clear();
        // A two-cell row is numbers only when its second cell is; a wider row is checked cell by
        // cell, and the first cell that is not a number sends the row on as a header.
        bool numbers = cells.size() > 2 || isNumber(cells[1]);
        for (qsizetype k = 1; k < cells.size() && numbers; ++k) {
            numbers = isNumber(cells[k]);
            m_tableNumbers.append(cells[k].toInt());
        }
        // Example: "题号 | 1 | 2 | 3" waits; a following "答案 | B | C | A" gives keys 1:B, 2:C and
        // 3:A, and answer cells past the last number are left out.
        if (numbers) {
            m_table = Table::None;
            return;
        }
        m_tableNumbers.clear();
        const QString &second = cells.last();
        // The last cell names the table: 答案 makes a Key table, or a Questions table when a row of
        // three or more cells has 题 in its second cell; a last cell with 题 makes a Questions
        // table.
        if (second.contains(u"答案"))
            m_table
                = cells.size() == 2 ? Table::Key : (cells[1].contains(u"题") ? Table::Questions : Table::Key);
        else if (second.contains(u"题") || second.contains(u"问题"))
            m_table = Table::Questions;
        return;
    }
    if ((head == u"答案" || head == u"参考答案" || head == u"正确答案" || head == u"选项")
        && !m_tableNumbers.isEmpty()) {
        for (qsizetype k = 1; k < cells.size() && k - 1 < m_tableNumbers.size(); ++k)
            m_keys.append({ { m_tableNumbers[k - 1], cells[k], {} }, i, m_answerSection[i] ? 0 : -1 });
        m_tableNumbers.clear();
        return;
    }
    if ((head == u"题目" || head == u"问题" || head == u"题干") && cells.last().contains(u"答案")) {
        m_table = Table::Questions;
        return;
    }
    // Inside a Key table a row like "3 | B" is one key.
    if (m_table == Table::Key && cells.size() >= 2 && isNumber(head)) {
        m_keys.append({ { head.toInt(), cells[1], {} }, i, m_answerSection[i] ? 0 : -1 });
        return;
    }
    if (m_table == Table::Questions) {
        // "1 | 题目 | 答案" or "题目 | 答案".
        const qsizetype s = isNumber(head) && cells.size() >= 3 ? 1 : 0;
        startQuestion(i, cells[s], s == 1 ? head.toInt() : 0);
        if (s + 1 < cells.size())
            m_current->q.answer = cells[s + 1];
        if (s + 2 < cells.size()) {
            m_current->q.explanation = cells[s + 2];
            ++m_reading.explanations;
        }
        close();
        return;
    }
    // A row that is none of these: its text as it stands.
    if (m_current)
        appendLine(m_current->q.stem, l.text);
}

// Reads answers by number while lines are flagged, leaving `i` on the last flagged line so the
// caller's increment lands just after the section. An answer entry is built across lines and
// flushed when the next one starts.
void Reader::answerSection(qsizetype &i)
{
    // Answers by number, each perhaps with its explanation and its lines.
    int keySection = 0;
    bool sawSection = false;
    // The numbered answer being gathered; `explaining` sends its continuation lines to the
    // explanation rather than the answer.
    std::optional<PlacedKey> entry;
    bool explaining = false;
    const auto flush = [&]() {
        if (entry)
            m_keys.append(*entry);
        entry.reset();
        explaining = false;
    };
    for (; i < m_lines.size() && m_answerSection[i]; ++i) {
        const BankLine &l = m_lines[i];
        switch (l.kind) {
        case LineKind::Furniture:
        case LineKind::AnswerHeading:
        case LineKind::Notice:
        case LineKind::BoxEnd:
            continue;
        case LineKind::Section:
            flush();
            // The first title keeps section 0 when no key has been placed yet, so keys above and
            // under it share that section; every later title opens the next.
            if (sawSection || !m_keys.isEmpty())
                ++keySection;
            sawSection = true;
            continue;
        case LineKind::KeyLine:
            flush();
            for (const KeyEntry &k : l.keys)
                m_keys.append({ k, i, keySection });
            continue;
        case LineKind::TableRow:
            flush();
            tableRow(l, i);
            continue;
        case LineKind::Answer:
            if (!l.keys.isEmpty()) {
                flush();
                for (const KeyEntry &k : l.keys)
                    m_keys.append({ k, i, keySection });
            } else if (entry) {
                // A label without keys replaces the open entry's answer with its own text; with no
                // entry open it is dropped.
                entry->entry.answer = l.rest().toString();
                explaining = false;
            }
            continue;
        case LineKind::Explanation:
            if (entry) {
                explaining = true;
                appendLine(entry->entry.explanation, trimmed(l.rest()));
                // Counted once per explanation line read; lines with no open entry are dropped
                // uncounted.
                ++m_reading.explanations;
            }
            continue;
        default:
            break;
        }
        // Each numbered line opens a new entry, such as "1．【答案】B【解析】……": a leading answer label is
        // taken off, then an explanation inside the line is split away.
        if (isCandidate(l) && l.numbering != Numbering::Label) {
            flush();
            entry = PlacedKey { { l.number, {}, {} }, i, keySection };
            QStringView rest = l.rest();
            QString foldedRest = l.foldedRest().toString();
            // "1．【答案】B【解析】…", "1．B 解析：…".
            for (const QStringView label : { u"【答案】", u"答案:", u"答:" }) {
                if (foldedRest.startsWith(label)) {
                    rest = trimmed(rest.sliced(label.size()));
                    foldedRest = AnswerKey::fold(rest);
                    break;
                }
            }
            qsizetype labelEnd = 0;
            const qsizetype cut = BankLines::explanationInside(foldedRest, &labelEnd);
            if (cut >= 0) {
                entry->entry.explanation = trimmed(rest.sliced(labelEnd)).toString();
                rest = trimmed(rest.first(cut));
                explaining = true;
                ++m_reading.explanations;
            }
            entry->entry.answer = rest.toString();
            continue;
        }
        // Other lines, option lines included, go on into the open entry's explanation or answer;
        // before the first entry they are dropped.
        if (entry) {
            if (explaining)
                appendLine(entry->entry.explanation, l.text);
            else
                appendLine(entry->entry.answer, l.text);
        }
    }
    flush();
    --i;
}

// Walks every line once. Answer sections and table rows go to their own readers; chosen starts
// open questions; other lines are placed by kind and then by the current mode.
void Reader::assemble()
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const BankLine &l = m_lines[i];
        if (m_answerSection[i]) {
            close();
            answerSection(i);
            // Text after the answers joins no earlier question until a new start or material opens
            // one.
            m_mode = Mode::Detached;
            continue;
        }
        // Text lines made of cells continue a Questions table unless they were chosen as starts.
        if (m_table == Table::Questions && l.kind == LineKind::Text && !l.cells.isEmpty() && !m_starts[i]) {
            tableRow(l, i); // a row of a 题目/答案 table
            continue;
        }
        if (l.kind != LineKind::TableRow)
            m_table = Table::None;
        if (m_starts[i]) {
            const QStringView rest = l.rest();
            // The stem ends where the line's first option label starts; the labels become the
            // options.
            const QStringView stem = l.options.isEmpty() ? rest : rest.first(l.options.first().start);
            startQuestion(i, stem, l.numbering == Numbering::Label ? 0 : l.number);
            if (!l.options.isEmpty())
                addOptions(rest, l.options);
            continue;
        }
        switch (l.kind) {
        case LineKind::Furniture:
            continue;
        // A new region: the hint comes from the title and any material gathered under the last
        // region is dropped.
        case LineKind::Section:
        case LineKind::Notice:
            close();
            ++m_region;
            m_hint = l.hint;
            m_material.clear();
            continue;
        // The open question stays open but detached, so plain lines after the key are dropped
        // rather than added to it.
        case LineKind::KeyLine:
            for (const KeyEntry &k : l.keys)
                m_keys.append({ k, i, -1 });
            if (m_current)
                m_mode = Mode::Detached;
            continue;
        case LineKind::TableRow:
            tableRow(l, i);
            continue;
        case LineKind::BoxEnd:
            if (m_mode == Mode::Explanation || m_mode == Mode::Answer)
                m_mode = m_current && !m_current->q.options.isEmpty() ? Mode::Options : Mode::Stem;
            m_pendingAnswer = false;
            continue;
        case LineKind::Answer:
            if (!l.keys.isEmpty()) {
                for (const KeyEntry &k : l.keys)
                    m_keys.append({ k, i, -1 });
                if (m_current)
                    m_mode = Mode::Detached;
                continue;
            }
            // Only a question whose answer was never set is reopened; one with an empty answer
            // string is not.
            if (!m_current && !m_built.isEmpty() && !m_built.last().q.answer) {
                // An answer after a question that ended: it is that question's.
                m_current = std::move(m_built.last());
                m_built.removeLast();
            }
            if (m_current)
                setAnswer(l.rest());
            continue;
        case LineKind::Explanation:
            // Each explanation line goes below any explanation already held and counts once.
            if (m_current) {
                ++m_reading.explanations;
                m_mode = Mode::Explanation;
                m_pendingAnswer = false;
                const QStringView rest = trimmed(l.rest());
                if (m_current->q.explanation && !m_current->q.explanation->isEmpty())
                    appendLine(*m_current->q.explanation, rest);
                else
                    m_current->q.explanation = rest.toString();
            }
            continue;
        case LineKind::Option:
            // Options join the open question except while it is explaining or detached, or while
            // material is being gathered.
            if (m_current && m_mode != Mode::Explanation && m_mode != Mode::Material
                && m_mode != Mode::Detached) {
                addOptions(l.text, l.options);
                m_pendingAnswer = false;
                continue;
            }
            if (!m_current && !m_material.isEmpty()) {
                // Options under an unnumbered stem.
                const QString stem = m_material;
                m_material.clear();
                // The gathered material becomes the stem of an unnumbered question starting at
                // this line.
                startQuestion(i, stem, 0);
                addOptions(l.text, l.options);
                continue;
            }
            // Option lines that fit nowhere fall through and are read as plain text.
            break;
        default:
            break;
        }

        // Plain text, numbered lines that start nothing, headings.
        if (m_pendingAnswer && m_current) {
            m_current->q.answer = l.text;
            m_pendingAnswer = false;
            continue;
        }
        if (l.heading && !l.inAnswerBox && !l.inExplanationBox) {
            // A heading over options or an answer is an unnumbered stem; over questions, a title.
            qsizetype next = i + 1;
            while (next < m_lines.size() && m_lines[next].kind == LineKind::Text && !m_starts[next]
                   && !m_lines[next].heading)
                ++next;
            const bool stem = next < m_lines.size()
                && (m_lines[next].kind == LineKind::Option || m_lines[next].kind == LineKind::Answer);
            if (stem) {
                startQuestion(i, l.text, 0);
                continue;
            }
            if (next == i + 1) {
                close();
                continue;
            }
        }
        if (m_current && (m_mode == Mode::Options || m_mode == Mode::Stem)) {
            // Glued letters continue an option block: "A原子性", "B一致性".
            if (const auto glued = BankLines::gluedLabel(l.folded)) {
                const QString letter(glued->letter);
                // Example: after options A and B, "C原子性" continues as C; in a stem, "A……" starts
                // options only when the next line is glued as B. Any other glued letter stays
                // text.
                const bool next = m_mode == Mode::Options
                    ? !m_lastLetter.isEmpty() && letter[0].unicode() == m_lastLetter[0].unicode() + 1
                    : letter == u"A" && i + 1 < m_lines.size()
                        && BankLines::gluedLabel(m_lines[i + 1].folded).has_value()
                        && BankLines::gluedLabel(m_lines[i + 1].folded)->letter == u'B';
                if (next) {
                    // The option keeps the line's text after the letter as written, untrimmed.
                    m_current->q.options.insert(letter, QStringView(l.text).sliced(glued->end).toString());
                    m_lastLetter = letter;
                    m_mode = Mode::Options;
                    continue;
                }
            }
            // An unnumbered line with labels in it, as "……是（ ）A．x B．y", ends the stem and gives
            // its options.
            if (l.numbering == Numbering::None && !l.options.isEmpty() && m_mode == Mode::Stem
                && m_current->q.options.isEmpty()) {
                appendLine(m_current->q.stem, trimmed(QStringView(l.text).first(l.options.first().start)));
                addOptions(l.text, l.options);
                continue;
            }
        }
        // An introducing line while a stem is being read joins that stem; otherwise it closes the
        // question and replaces any material gathered so far.
        if (BankLines::introducesQuestions(l.folded) && (!m_current || m_mode != Mode::Stem)) {
            close();
            m_material = l.text;
            m_mode = Mode::Material;
            continue;
        }
        // With no question open the line is placed as in mode None, whatever the mode says.
        switch (m_current ? m_mode : Mode::None) {
        case Mode::Stem:
            appendLine(m_current->q.stem, l.text);
            break;
        case Mode::Options: {
            // The last option read goes on; one taken back from a finished question is its last.
            if (!m_current->q.options.contains(m_lastLetter)) {
                if (m_current->q.options.isEmpty()) {
                    appendLine(m_current->q.stem, l.text);
                    break;
                }
                m_lastLetter = (m_current->q.options.end() - 1)->first;
            }
            QString text = m_current->q.options.value(m_lastLetter);
            appendLine(text, l.text);
            m_current->q.options.insert(m_lastLetter, text);
            break;
        }
        case Mode::Answer:
            appendLine(m_current->q.answer, l.text);
            break;
        case Mode::Explanation:
            appendLine(m_current->q.explanation, l.text);
            break;
        case Mode::Detached:
            break;
        case Mode::Material:
        case Mode::None:
            // Before the first question titles go; other text is material for what follows.
            if (m_material.isEmpty() && m_built.isEmpty() && !m_current
                && (BankLines::isTitleLike(l.folded) || BankLines::isShortHeading(l.folded)))
                break;
            appendLine(m_material, l.text);
            m_mode = Mode::Material;
            break;
        }
    }
    close();
    // Material of over 40 UTF-16 units left at the end becomes an unnumbered question; shorter
    // text is dropped.
    if (m_material.size() > 40) {
        // Text after the last question that nothing took: keep a real text rather than lose it.
        Built b;
        b.q.stem = m_material;
        b.region = m_region;
        b.line = m_lines.size();
        m_built.append(b);
    }
}

// Gives each key to one question with its number and sets answers and explanations, counting keys
// taken and conflicts.
void Reader::applyKeys()
{
    if (m_keys.isEmpty())
        return;
    // Sections of the answers map onto sections of questions in order, when both have them.
    QList<int> regions;
    // Regions in the order their numbered questions appear, each repeated only where the region
    // changes.
    for (const Built &b : std::as_const(m_built)) {
        if (b.number > 0 && (regions.isEmpty() || regions.last() != b.region))
            regions.append(b.region);
    }
    int keySections = 0;
    for (const PlacedKey &k : std::as_const(m_keys))
        keySections = std::max(keySections, k.keySection + 1);
    // Example: regions each numbered 1–10 and an answer section with two titled parts (keySections
    // 0 and 1): part 0 answers the first region, part 1 the second. With a single part, or counts
    // that differ, keys match by number alone.
    const bool bySection = keySections > 1 && keySections == regions.size();

    for (const PlacedKey &k : std::as_const(m_keys)) {
        Built *target = nullptr;
        // The first question with that number that no key has answered, before the key if any is.
        for (int pass = 0; pass < 2 && !target; ++pass) {
            for (Built &b : m_built) {
                if (b.number != k.entry.number || b.keyed)
                    continue;
                if (bySection && k.keySection >= 0 && b.region != regions[k.keySection])
                    continue;
                if (pass == 0 && b.line > k.line)
                    continue;
                target = &b;
                break;
            }
        }
        if (!target)
            continue;
        target->keyed = true;
        const QString answer = WhiteSpace::trim(k.entry.answer);
        // The key's explanation is used only when the question has none, even if the key's answer
        // is empty.
        if (!k.entry.explanation.isEmpty() && !target->q.explanation)
            target->q.explanation = WhiteSpace::trim(k.entry.explanation);
        // An empty key answer still uses up the question, through `keyed`.
        if (answer.isEmpty())
            continue;
        const QString own = target->q.answer ? WhiteSpace::trim(*target->q.answer) : QString();
        if (own.isEmpty()) {
            target->q.answer = answer;
            ++m_reading.keyAnswers;
            continue;
        }
        // Compare as answers, not as text: "B" and "Ｂ．", "ABD" and "A、B、D", "√" and "对".
        const auto sameAnswer = [&]() {
            const auto j1 = AnswerKey::judgeLetter(own);
            const auto j2 = AnswerKey::judgeLetter(answer);
            if (j1 || j2)
                return j1 == j2;
            OptionMap all;
            for (const QChar c : QStringView(u"ABCDEFGH"))
                all.insert(QString(c), QString());
            const auto l1 = AnswerKey::choiceLetters(own, all);
            const auto l2 = AnswerKey::choiceLetters(answer, all);
            if (l1 || l2)
                return l1 == l2;
            return AnswerKey::fold(own) == AnswerKey::fold(answer);
        };
        // The question's own answer stays; the key's differing answer is kept beside it and
        // flagged.
        if (!sameAnswer()) {
            target->q.keyConflict = true;
            target->q.keyAnswer = answer;
            ++m_reading.keyConflicts;
        }
    }
}

// Trims the question's text and works out its final answer: a true/false mark or bracketed letters
// in the stem, letters with a reason, or a choice named in the explanation.
void Reader::finish(Built &b)
{
    ParsedQuestion &q = b.q;
    q.stem = WhiteSpace::trim(q.stem);
    if (q.answer)
        q.answer = WhiteSpace::trim(*q.answer);
    if (q.explanation) {
        q.explanation = WhiteSpace::trim(*q.explanation);
        if (q.explanation->isEmpty())
            q.explanation.reset();
    }

    // "……（√）": a true/false statement with its mark.
    if (q.options.isEmpty()) {
        const QString folded = AnswerKey::fold(q.stem);
        if (const auto mark = BankLines::trailingJudgeMark(folded)) {
            if (!q.answer || q.answer->isEmpty())
                q.answer = mark->first;
            QString stem = q.stem.left(mark->second);
            stem += folded[mark->second] == q.stem[mark->second] && q.stem[mark->second] == u'('
                ? QStringLiteral("( )")
                : QStringLiteral("（ ）");
            q.stem = stem;
        }
    }
    // A question without options becomes true/false when its answer reads as a judge mark, or when
    // its section's hint says so and it has a stem.
    const bool judge = q.options.isEmpty()
        && ((q.answer && AnswerKey::judgeLetter(*q.answer))
            || (b.hint == SectionHint::Judge && !q.stem.isEmpty()));
    if (judge) {
        q.options = AnswerKey::judgeOptions();
        if (q.answer) {
            if (const auto letter = AnswerKey::judgeLetter(*q.answer)) {
                // "错误。理由……": what follows the mark explains it.
                const QString rest = WhiteSpace::trim(AnswerKey::fold(*q.answer).mid(1));
                // Example: "错误。理由……" with no explanation keeps "理由……" as the explanation after the
                // leading punctuation is removed; the answer becomes the judge letter. Answers of
                // two characters or fewer give no explanation.
                if (q.answer->size() > 2 && !q.explanation) {
                    QString why = WhiteSpace::trim(q.answer->mid(
                        q.answer->startsWith(u"正确") || q.answer->startsWith(u"错误") ? 2 : 1));
                    while (!why.isEmpty() && QStringView(u"。.，,；;：:").contains(why[0]))
                        why.remove(0, 1);
                    if (!why.isEmpty())
                        q.explanation = why;
                }
                Q_UNUSED(rest);
                q.answer = *letter;
            }
        }
        // True/false questions skip the choice steps below; questions with neither options nor a
        // judge reading end next.
        return;
    }
    if (q.options.isEmpty())
        return;

    // "…有关?(B)": an answer in the stem's trailing brackets, when its letters are options.
    {
        const QString folded = AnswerKey::fold(q.stem);
        // Trailing spaces and stops are passed over to find a closing bracket at most 20 positions
        // after its opening one.
        qsizetype e = folded.size();
        while (e > 0
               && (WhiteSpace::isSpace(folded[e - 1].unicode())
                   || QStringView(u"。.?！!").contains(folded[e - 1])))
            --e;
        if (e > 0 && folded[e - 1] == u')') {
            const qsizetype open = folded.lastIndexOf(u'(', e - 1);
            if (open >= 0 && e - 1 - open <= 20) {
                const QStringView inner = trimmed(QStringView(folded).sliced(open + 1, e - 2 - open));
                if (const auto letters = AnswerKey::choiceLetters(inner, q.options);
                    letters && !inner.isEmpty()) {
                    const auto own = q.answer ? AnswerKey::choiceLetters(*q.answer, q.options) : std::nullopt;
                    // Example: "…有关(B)。" with options A–D and no answer, or answer B already,
                    // becomes answer B and stem "…有关( )。"; a conflicting answer leaves the stem
                    // untouched.
                    if (!q.answer || q.answer->isEmpty() || own == letters) {
                        q.answer = *letters;
                        const QString blank
                            = q.stem[open] == u'（' ? QStringLiteral("（ ）") : QStringLiteral("( )");
                        q.stem = q.stem.left(open) + blank + q.stem.mid(e);
                    }
                }
            }
        }
    }
    if (q.answer) {
        if (const auto letters = AnswerKey::choiceLetters(*q.answer, q.options)) {
            q.answer = *letters;
        } else {
            // "C（“完全取代”于文无据）", "B。因为……": the letters, then why.
            static const QRegularExpression lead(
                QStringLiteral("^\\s*([A-HＡ-Ｈ]{1,8})\\s*[（(，,。.；;：:、]\\s*(.*)$"),
                QRegularExpression::DotMatchesEverythingOption);
            static const QRegularExpression lettersOnly(QStringLiteral("^[A-HＡ-Ｈ\\s,，、;；和与及/]*$"));
            const QRegularExpressionMatch m = lead.match(*q.answer);
            // Example: "B。因为……" gives answer B and explanation "因为……"; an answer that is letters
            // and separators only, such as "A、C", never takes this path.
            if (m.hasMatch() && !lettersOnly.match(*q.answer).hasMatch()) {
                if (const auto letters = AnswerKey::choiceLetters(m.captured(1), q.options)) {
                    QString why = WhiteSpace::trim(m.captured(2));
                    if (why.endsWith(u'）') || why.endsWith(u')'))
                        why.chop(1);
                    if (!why.isEmpty() && !q.explanation)
                        q.explanation = why;
                    q.answer = *letters;
                }
            }
        }
    }
    // Only a question without an answer uses its explanation's closing choice, and only when those
    // letters are among the options.
    if ((!q.answer || q.answer->isEmpty()) && q.explanation) {
        // Worked solutions end "故选：C".
        static const QRegularExpression chosen(
            QStringLiteral("(?:故选|应选|答案为|答案是|所以选)\\s*[:：]?\\s*([A-HＡ-Ｈ]{1,8})"));
        const QRegularExpressionMatch m = chosen.match(*q.explanation);
        if (m.hasMatch()) {
            if (const auto letters = AnswerKey::choiceLetters(m.captured(1), q.options))
                q.answer = *letters;
        }
    }
}

// The passes depend on this order: notices become furniture before answer sections are judged,
// answer sections bound the regions that chooseStarts counts, and keys are applied before finish
// normalises answers.
BankReading Reader::read(const BankReader::Take &take)
{
    markNotices();
    markAnswerSections();
    chooseStarts();
    assemble();
    applyKeys();
    // Every key found is reported, matched or not.
    for (const PlacedKey &k : std::as_const(m_keys))
        m_reading.keys.append(k.entry);
    // The lines are no longer needed: a caller that stores as it goes does not hold them too.
    m_lines = {};
    for (Built &b : m_built) {
        finish(b);
        if (b.q.isEmpty())
            continue;
        // Without a callback questions are collected; with one each is handed to it and emptied,
        // and a false return stops the rest. Questions left empty by finish are skipped either
        // way.
        if (!take) {
            m_reading.questions.append(std::move(b.q));
        } else if (!take(b.q)) {
            break;
        } else {
            b.q = {};
        }
    }
    return std::move(m_reading);
}

/// "……(B)", "……（A、C）。": letters in brackets at a stem's end may be its answer.
bool endsWithLetters(QStringView t)
{
    qsizetype e = t.size();
    while (e > 0 && (WhiteSpace::isSpace(t[e - 1].unicode()) || QStringView(u"。.?！!").contains(t[e - 1])))
        --e;
    if (e == 0 || t[e - 1] != u')')
        return false;
    const qsizetype open = t.lastIndexOf(u'(', e - 1);
    if (open < 0 || e - 1 - open > 20)
        return false;
    bool letter = false;
    for (const QChar c : t.sliced(open + 1, e - 2 - open)) {
        if (c >= u'A' && c <= u'H')
            letter = true;
        else if (!WhiteSpace::isSpace(c.unicode()) && !QStringView(u",、").contains(c))
            return false;
    }
    return letter;
}

/// Whether one line reads in the parser's grammar with nothing else in it: -1 no, 0 yes, 1 yes and
/// it starts a question.
int grammarVerdict(const BankLine &l, bool questionSeen)
{
    if (l.decorated || l.code || l.inAnswerBox || l.inExplanationBox)
        return -1;
    if (l.grammarStart && l.options.isEmpty() && !BankLines::trailingJudgeMark(l.foldedRest())
        && !endsWithLetters(l.folded))
        return 1;
    if (l.grammarOption && l.options.size() == 1)
        return 0;
    if (l.kind == LineKind::Answer && l.grammarAnswer && l.keys.isEmpty()) {
        qsizetype end = 0;
        return BankLines::explanationInside(l.folded, &end) >= 0 ? -1 : 0;
    }
    if (l.kind != LineKind::Text || l.numbering != Numbering::None || !l.options.isEmpty())
        return -1;
    if (BankLines::trailingJudgeMark(l.folded) || BankLines::gluedLabel(l.folded)
        || BankLines::introducesQuestions(l.folded))
        return -1;
    // A title before the first question gives -1: the plain parser would read it differently.
    if (!questionSeen && BankLines::isTitleLike(l.folded))
        return -1;
    return 0;
}

/// True when every line reads in the parser's grammar with nothing else in it: such text is read
/// by the parser itself, so it gives exactly what the parser gives.
bool isParserGrammar(const QList<BankLine> &lines)
{
    bool questionSeen = false;
    for (const BankLine &l : lines) {
        const int verdict = grammarVerdict(l, questionSeen);
        if (verdict < 0)
            return false;
        questionSeen = questionSeen || verdict > 0;
    }
    return true;
}

// ---- a quick look at plain banks ---------------------------------------------------------

enum class Quick
{
    Unsure, // classify the line in full
    Grammar,
    Start
};

/// A stretch of a line that no pattern of the bank reader can take: no marker or furniture
/// character, no option letter, no brackets or cells, no time of day.
bool inert(QStringView s)
{
    static const QString markers = QStringLiteral("题页线撤群答解析名级号场校|\t<*【】[()（）");
    bool digit = false;
    bool colon = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const char16_t u = c.unicode();
        // Full-width digits, letters A–H, stops, brackets, colons and bars read as markers once folded.
        const bool wideMarker = (u >= 0xFF10 && u <= 0xFF1A) || (u >= 0xFF21 && u <= 0xFF28) || u == 0xFF08
            || u == 0xFF09 || u == 0xFF0E || u == 0xFF3B || u == 0xFF5C;
        if ((u >= u'A' && u <= u'H') || c.isSurrogate() || wideMarker || markers.contains(c))
            return false;
        if (WhiteSpace::isSpace(u) && i + 1 < s.size() && WhiteSpace::isSpace(s[i + 1].unicode()))
            return false;
        digit = digit || (u >= u'0' && u <= u'9');
        colon = colon || u == u':' || u == u'：';
    }
    return !(digit && colon);
}

/// Most lines of a bank in the parser's grammar, judged without building them: a numbered start, an
/// option, an answer, or a line of plain Chinese text. Unsure of anything else.
Quick quickGrammar(QStringView t, bool questionSeen)
{
    const QChar c = t[0];
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        qsizetype i = 0;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9')
            ++i;
        if (i >= t.size() || !QStringView(u".、)）").contains(t[i]))
            return Quick::Unsure;
        // A start whose number is followed by a digit or a second dot reads as a decimal or a list
        // marker, not a question.
        if (i + 1 < t.size() && (t[i + 1].isDigit() || t[i + 1] == u'.'))
            return Quick::Unsure; // "1.5 秒"
        return inert(t.sliced(i + 1)) ? Quick::Start : Quick::Unsure;
    }
    if (u >= u'A' && u <= u'D' && t.size() > 1 && QStringView(u".、)）").contains(t[1]))
        return inert(t.sliced(2)) ? Quick::Grammar : Quick::Unsure;
    if (u == u'答') {
        qsizetype i = t.size() > 1 && t[1] == u'案' ? 2 : 1;
        while (i < t.size() && WhiteSpace::isSpace(t[i].unicode()))
            ++i;
        if (i >= t.size() || (t[i] != u':' && t[i] != u'：'))
            return Quick::Unsure;
        const QStringView answer = WhiteSpace::trimView(t.sliced(i + 1));
        for (const QChar a : answer) {
            // An answer holding a digit or an explanation character may be a key or a joined
            // explanation.
            if ((a >= u'0' && a <= u'9') || QStringView(u"解析【睛评").contains(a))
                return Quick::Unsure;
        }
        return !answer.isEmpty() ? Quick::Grammar : Quick::Unsure;
    }
    static const QString unsureFirsts
        = QStringLiteral("第题例参正标答解官注考说姓得评阅核复命审收好嗯谢感辛老已明共单多不选判是填简问论名"
                         "计材辨案分综完作写听实证应"
                         "翻改查点试本详故温一二三四五六七八九十");
    // Only CJK Unified Ideographs outside the listed first characters, once a question was seen,
    // count as plain text.
    if (u < 0x4E00 || u > 0x9FFF || unsureFirsts.contains(c) || !questionSeen)
        return Quick::Unsure;
    return inert(t) ? Quick::Grammar : Quick::Unsure;
}

/// isParserGrammar() without building every line: lines that quickGrammar() vouches for are not
/// classified at all.
bool looksLikeParserGrammar(const QString &text)
{
    bool questionSeen = false;
    const QStringView all(text);
    qsizetype start = 0;
    for (qsizetype i = 0; i <= all.size(); ++i) {
        if (i < all.size() && all[i] != u'\n' && all[i] != u'\r')
            continue;
        const QStringView line = WhiteSpace::trimView(all.sliced(start, i - start));
        start = i + 1;
        if (line.isEmpty())
            continue;
        switch (quickGrammar(line, questionSeen)) {
        case Quick::Start:
            questionSeen = true;
            continue;
        case Quick::Grammar:
            continue;
        case Quick::Unsure:
            break;
        }
        bool dropped = false;
        const QList<BankLine> one = BankLines::split(line.toString(), &dropped);
        if (dropped || one.size() != 1)
            return false;
        const int verdict = grammarVerdict(one.first(), questionSeen);
        if (verdict < 0)
            return false;
        questionSeen = questionSeen || verdict > 0;
    }
    return true;
}

struct Counts
{
    int questions = 0;
    int answered = 0;
    int choices = 0;
};

// Questions with blank stems are not counted; a question counts as answered only with a non-blank
// answer, and as a choice with any options.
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

// Collects every question, with no callback.
BankReading BankReader::read(const QString &text)
{
    return read(text, {});
}

BankReading BankReader::read(const QString &text, const Take &take)
{
    // With a callback, the parser hands questions to it and the reading holds none; counters stay
    // zero either way.
    const auto plain = [&text, &take] {
        BankReading reading;
        if (take)
            TxtParserService::parse(text, take);
        else
            reading.questions = TxtParserService::parse(text);
        return reading;
    };
    // The quick check runs first, so a plain bank is not split into lines at all.
    if (looksLikeParserGrammar(text))
        return plain();
    bool dropped = false;
    QList<BankLine> lines = BankLines::split(text, &dropped);
    // The split used for the full grammar check is reused by the Reader when that check fails.
    if (!dropped && isParserGrammar(lines)) {
        lines = {};
        return plain();
    }
    return Reader(std::move(lines)).read(take);
}

// True when `read` should replace `plain`. Example: plain has 10 questions, 8 answered, 10
// choices; a different result with 10, 8, 10 is preferred, with 9 questions and 9 answered too,
// but with 10 questions and 7 answered it is not. Identical results give false.
bool BankReader::prefer(const QList<ParsedQuestion> &plain, const QList<ParsedQuestion> &read)
{
    if (plain == read)
        return false;
    const Counts p = countsOf(plain);
    const Counts r = countsOf(read);
    if (r.questions > p.questions || r.answered > p.answered)
        return true;
    return r.answered >= p.answered && r.choices >= p.choices && r.questions > 0;
}
