#pragma once

#include "models/question.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

/// One answer of an answer key: the question's number on the paper and its answer as written.
struct KeyEntry
{
    int number = 0;
    QString answer;
    QString explanation;
};

/// The pieces of answer keys and answers that every reader of question banks shares: keys at the
/// end of papers ("1-5 BCADB", "1．B 2．C", 题号/答案 rows), true/false marks, choice letters.
namespace AnswerKey {

/// `text` with full-width ASCII (Ａ, １, ．, （, ：) and the ideographic space turned into their ASCII
/// forms, one code unit for one, so positions in the result point into `text`.
QString fold(QStringView text);

/// The entries of a key line such as "1．B 2．C 3．D", "1-5 BCADB", "6～10：√×√√×" or "(1)A (2)C":
/// empty unless the whole line is key entries. `folded` is the line after fold(). A line with a
/// single entry ("1．B") counts only when `single` is true (inside an answer section).
QList<KeyEntry> entriesOf(QStringView folded, bool single = false);

/// A table row split into cells at "|", tabs or runs of two or more spaces; empty when the line
/// holds fewer than two cells. Markdown's outer pipes are dropped.
QStringList cellsOf(QStringView folded);

/// "A" for a mark meaning true (√ ✓ 对 正确 T True), "B" for false (× ✗ 错 错误 F False), as a
/// whole answer or at its start before punctuation ("错误。因为…"); nothing otherwise.
std::optional<QString> judgeLetter(QStringView answer);

/// The option letters an answer names ("B", "ABD", "A,B,D", "A、B、D", "B C D", "选B", "Ｂ",
/// "B．北京"), sorted and without repeats, when every one of them is a key of `options`;
/// nothing when the answer is something else.
std::optional<QString> choiceLetters(QStringView answer, const OptionMap &options);

/// The two options every true/false question gets.
OptionMap judgeOptions();

} // namespace AnswerKey
