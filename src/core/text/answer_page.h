#pragma once

#include "models/question.h"
#include "text/answer_key.h"

#include <QList>
#include <QString>

/// One answer an answer page gives to a question that lacks one.
struct AnswerFill
{
    qint64 questionId = 0;
    int number = 0; // the question's number on the paper: its place in its import
    QString stem;
    QString answer; // as it will be stored ("B", "ABD", an essay's text)
};

/// What an answer page would do to one import's questions.
struct AnswerPagePlan
{
    QList<AnswerFill> fills;
    QList<int> unmatched; // numbers with no question of that place
    QList<int> skipped; // questions that have an answer already, or letters that are no options
};

/// Matches an answer page (a key without questions: "1-5 BCADB", a 题号/答案 table, "6．√") to the
/// questions of one import, by their place in it, as the paper numbered them. An answer already
/// stored is never replaced; a choice answer must name options of its question; √/× answer
/// true/false questions. Pure: the store writes the plan.
namespace AnswerPage {
AnswerPagePlan match(const QList<KeyEntry> &keys, const QList<Question> &importQuestions);
}
