// Pasted question text: parsed, plainly and by the bank reader, turned into drafts and into the records the
// store would get.
#include "fuzz_support.h"
#include "text/bank_reader.h"
#include "text/paste_import.h"
#include "text/txt_parser_service.h"

namespace {

void checkQuestions(const QList<ParsedQuestion> &parsed)
{
    const QList<Question> questions = PasteImport::questionsFrom(PasteImport::draftsFrom(parsed), 1);
    for (const Question &q : questions) {
        if (q.content.isEmpty())
            __builtin_trap(); // drafts without a stem are dropped
        Question::fromMap(q.toMap());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    const QString text = textOf(data, size);
    const QList<ParsedQuestion> parsed = TxtParserService::parse(text);
    checkQuestions(parsed);
    const BankReading tolerant = BankReader::read(text);
    checkQuestions(tolerant.questions);
    for (const ParsedQuestion &q : tolerant.questions) {
        if (q.isEmpty())
            __builtin_trap(); // the parser never returns an empty question
        for (const auto &entry : q.options) {
            if (entry.first.size() != 1 || entry.first < QStringLiteral("A")
                || entry.first > QStringLiteral("H"))
                __builtin_trap();
        }
    }
    if (tolerant.explanations < 0 || tolerant.keyConflicts < 0 || tolerant.keyAnswers < 0)
        __builtin_trap();
    BankReader::prefer(parsed, tolerant.questions);
    TxtParserService::normalizeChoiceAnswer(text.left(64));
    return 0;
}
