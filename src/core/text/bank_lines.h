#pragma once

#include "text/answer_key.h"

#include <QList>
#include <QString>
#include <QStringView>

/// The ways a bank numbers its questions. Lines of one family count together; a number continues
/// only its own family's count.
enum class Numbering
{
    None,
    Dot, // "1." "1．" "1、" "⒈"
    Close, // "1)" "1）"
    Paren, // "(1)" "（1）" "⑴"
    Circled, // "①"
    Ti, // "第1题"
    Q, // "Q1" "Question 1"
    Example, // "【例1】" "例题1："
    Timu, // "题目1："
    Heading, // "## 3 关于死锁": a heading numbered with a space alone
    Label // "【题目】", "【题干】": a question without a number
};

/// What a line is, before the whole text decides which numbered lines start questions.
enum class LineKind
{
    Text,
    Furniture, // page furniture, chat noise, instructions: never part of a question
    Section, // "一、单项选择题（每题2分）", "Part II": may restart the numbering
    Notice, // "注意事项", "考生须知": the numbered lines after it are instructions
    Option, // starts with option labels, one or several
    Answer, // "答案：B", "【答案】", "Answer: B"
    Explanation, // "解析：", "【分析】", "【点睛】"
    KeyLine, // "1-5 BCADB", "1．B 2．C"
    AnswerHeading, // "参考答案", "答案与解析" alone: an answer section or a label above one answer
    TableRow, // cells of a 题号/答案 or 题目/答案 table
    BoxEnd // a disclosure or container closed
};

/// What a section title says of the questions under it.
enum class SectionHint
{
    None,
    Choice,
    Multi,
    Judge
};

/// An option label found in a line: its letter and where it and its text start.
struct OptionLabel
{
    QChar letter;
    qsizetype start = 0;
    qsizetype end = 0; // where the option's text starts
};

/// One line of a bank with decoration (markdown, disclosures, bold, quotes) taken off.
struct BankLine
{
    QString text; // as written, trimmed
    QString folded; // AnswerKey::fold(text): what the patterns read
    bool heading = false;
    bool emphasised = false; // a heading or a bold line: may name a block without a colon
    bool code = false;
    bool inAnswerBox = false; // inside a disclosure titled 答案
    bool inExplanationBox = false; // inside a disclosure titled 解析: numbered points and all
    bool decorated = false; // decoration was taken off

    LineKind kind = LineKind::Text;
    SectionHint hint = SectionHint::None;
    Numbering numbering = Numbering::None;
    int number = 0;
    qsizetype restAt = 0; // after the number (or after a marker): where the content starts
    bool afterSection = false; // numbered after a section's number: "三、10．…", only in answers
    bool grammarStart = false; // a question start the plain parser reads the same way
    bool grammarOption = false;
    bool grammarAnswer = false;
    QList<OptionLabel> options; // for Option lines; for others, a run of labels inside the line
    QList<KeyEntry> keys;
    QStringList cells;

    QStringView rest() const { return QStringView(text).sliced(restAt); }
    QStringView foldedRest() const { return QStringView(folded).sliced(restAt); }
};

namespace BankLines {

/// The lines of `text` without decoration, each classified on its own. `droppedDecoration` tells
/// whether lines of decoration alone (rules, code fences, disclosures) were left out.
QList<BankLine> split(const QString &text, bool *droppedDecoration = nullptr);

/// The run of option labels that starts at `from` in `folded` ("A. x B. y C. z"), letters in order
/// A to H; at least two labels, or one at the line's start.
QList<OptionLabel> labelRunAt(QStringView folded, qsizetype from);
/// A run of at least two labels after a stem on the same line: "…是（ ）A．系统软件 B．应用软件".
QList<OptionLabel> midLineRun(QStringView folded);

/// "A原子性", "B 一致性": a letter without a separator, as options are often written in code and
/// chat; the letter and where its text starts.
std::optional<OptionLabel> gluedLabel(QStringView folded);

/// A short line naming a paper or a chapter: "2024年秋季期中考试", "Unit 3 Test".
bool isTitleLike(QStringView folded);
/// A short line without sentence punctuation: a heading more likely than a question.
bool isShortHeading(QStringView folded);
/// "阅读下面的材料，完成5～7题": a line that introduces the next questions.
bool introducesQuestions(QStringView folded);

/// The answer in a stem's end: a true/false mark in brackets ("……（√）"); the mark and where the
/// brackets start.
std::optional<std::pair<QString, qsizetype>> trailingJudgeMark(QStringView folded);

/// "答案：B 解析：…": where an explanation label starts inside `folded`, or -1; `labelEnd` is set
/// to where its text starts.
qsizetype explanationInside(QStringView folded, qsizetype *labelEnd);

} // namespace BankLines
