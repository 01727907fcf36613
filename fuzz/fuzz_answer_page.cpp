// Answer pages: the key read from any text by the bank reader, matched to questions built from the
// rest of the input (some choice questions with options, some answered already), as the app and
// `answers` do before they write.
#include "fuzz_support.h"
#include "text/answer_page.h"
#include "text/bank_reader.h"
#include "text/txt_parser_service.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    const auto *nul = static_cast<const uint8_t *>(std::memchr(data, 0, size));
    const size_t split = nul ? size_t(nul - data) : size / 2;
    const QString keyText = textOf(data, split);
    const QString paper = textOf(data + split + (nul ? 1 : 0), size - split - (nul ? 1 : 0));

    const QList<KeyEntry> keys = BankReader::read(keyText).keys;
    QList<Question> questions;
    qint64 id = 1;
    for (const ParsedQuestion &p : TxtParserService::parse(paper)) {
        Question q;
        q.id = id++;
        q.subjectId = 1;
        q.content = p.stem;
        q.questionType = p.options.isEmpty() ? QuestionType::Essay : QuestionType::MultipleChoice;
        if (!p.options.isEmpty())
            q.options = p.options;
        q.correctAnswer = p.answer;
        questions.append(q);
    }
    const AnswerPagePlan plan = AnswerPage::match(keys, questions);
    for (const AnswerFill &fill : plan.fills) {
        // Only questions of the paper that lack an answer are filled, each once, never with nothing.
        bool found = false;
        for (const Question &q : questions) {
            if (q.id && *q.id == fill.questionId) {
                found = true;
                if (q.correctAnswer && !q.correctAnswer->trimmed().isEmpty())
                    __builtin_trap();
            }
        }
        if (!found || fill.answer.isEmpty())
            __builtin_trap();
    }
    return 0;
}
