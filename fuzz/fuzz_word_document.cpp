// The .docx / .odt reader on any bytes: a zip of XML parts with numbering definitions, as the
// document worker reads it. The first byte chooses the format.
#include "documents/word_document.h"
#include "fuzz_support.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    if (size == 0)
        return 0;
    static const QString base
        = QDir::temp().filePath(QStringLiteral("fuzz_word_%1").arg(QCoreApplication::applicationPid()));
    const QString path = base + ((data[0] & 1) ? QStringLiteral(".odt") : QStringLiteral(".docx"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    }
    try {
        const DocumentText text = WordDocument::extract(path);
        if (text.text.size() > WordDocument::MaxPartBytes)
            __builtin_trap();
    } catch (const DocumentTextError &) { }
    QFile::remove(path);
    return 0;
}
