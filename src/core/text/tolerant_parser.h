#pragma once

#include "text/txt_parser_service.h"

#include <QList>
#include <QString>

/// What the tolerant reading found in a text.
struct TolerantReading
{
    QList<ParsedQuestion> questions;
    /// Explanation blocks ("解析：…", "【解析】…", a disclosure titled 解析) left out of the questions.
    int droppedExplanations = 0;
};

/// Reads question banks as they are pasted from web pages and documents: numbering such as "1．",
/// "题目1：", "第1题", "【例 4】" or markdown headings; options as "(A)", "（A）", "A．", several on one
/// line, or glued to their letter in a block of lines ("A原子性"); answers as "参考答案：", "正确答案：",
/// "【答案】", in bold, in a disclosure, or in the stem's trailing parentheses ("…有关?(B)") when those
/// letters are options of the question. Markdown and HTML decoration and explanation blocks are
/// dropped. The text is rewritten into TxtParserService's grammar and read by it, so text already in
/// that grammar gives exactly what TxtParserService::parse gives. Pure and stateless, like the parser.
class TolerantParser
{
public:
    static TolerantReading parse(const QString &text);

    /// True when `tolerant` holds more questions with a stem than `plain`, more of them answered, or
    /// more of them with options: reading the text tolerantly is then worth offering.
    static bool findsMore(const QList<ParsedQuestion> &plain, const QList<ParsedQuestion> &tolerant);
};
