// Pasted question text: parsed, turned into drafts and into the records the store would get.
#include "fuzz_support.h"
#include "text/paste_import.h"
#include "text/txt_parser_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    const QString text = textOf(data, size);
    const QList<ParsedQuestion> parsed = TxtParserService::parse(text);
    const QList<Question> questions = PasteImport::questionsFrom(PasteImport::draftsFrom(parsed), 1);
    for (const Question &q : questions) {
        if (q.content.isEmpty())
            __builtin_trap(); // drafts without a stem are dropped
        Question::fromMap(q.toMap());
    }
    TxtParserService::normalizeChoiceAnswer(text.left(64));
    return 0;
}
