#pragma once

#include "text/answer_key.h"
#include "text/txt_parser_service.h"

#include <QList>
#include <QString>

#include <functional>

/// What the bank reader found in a text.
struct BankReading
{
    QList<ParsedQuestion> questions;
    /// Explanation blocks kept apart from the questions' stems, options and answers.
    int explanations = 0;
    /// Answers filled in from an answer key ("参考答案 1-5 BCADB", a 题号/答案 table).
    int keyAnswers = 0;
    /// Questions whose own answer disagrees with the key; each keeps its own and is marked.
    int keyConflicts = 0;
    /// Every answer-key entry found, in the order of the text: with no questions beside them they
    /// are an answer page for questions stored before.
    QList<KeyEntry> keys;
};

/// Reads question banks laid out as papers, study sites, word processors and chat groups lay them
/// out. Every line is classified first (a numbered start with its numbering family, option labels,
/// answer and explanation markers, answer-key lines and tables, section titles, page furniture and
/// chat noise, plain text); then the questions are found by numbering sequences over the whole
/// text: a number starts a question only where it continues its family's count (a section may
/// start again at 1), so numbered notices, ①② statements in a stem and (1)(2) points in an answer
/// stay content. Answer keys after the questions fill the answers by number; true/false questions
/// become choices between "正确" and "错误"; multi-select answers are stored as their letters.
/// Text in TxtParserService's own grammar is read exactly as that parser reads it.
/// Pure and stateless.
class BankReader
{
public:
    static BankReading read(const QString &text);

    /// Receives each question in order; returning false stops the reading.
    using Take = std::function<bool(const ParsedQuestion &)>;
    /// The same reading, with the questions handed to `take` one at a time instead of kept in
    /// `questions` (which stays empty), so a caller storing them in batches never holds them all.
    static BankReading read(const QString &text, const Take &take);

    /// True when a preview should show `read` rather than the parser's `plain` reading: it finds more
    /// questions or more answers, or it differs (furniture, keys, merged questions taken apart)
    /// without losing an answer or a choice question.
    static bool prefer(const QList<ParsedQuestion> &plain, const QList<ParsedQuestion> &read);
};
