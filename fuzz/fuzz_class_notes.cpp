// Class notes, one entry a line with 【】 around the words to recall: the question text built from
// them must read back through the question parser.
#include "fuzz_support.h"
#include "text/class_note_text.h"
#include "text/txt_parser_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    const QStringList entries = textOf(data, size).split(QLatin1Char('\n'));
    ClassNoteText::noMarkCount(entries);
    for (const QString &entry : entries)
        ClassNoteText::findMarks(entry);
    if (const auto built = ClassNoteText::buildImportText(entries))
        TxtParserService::parse(*built);
    return 0;
}
