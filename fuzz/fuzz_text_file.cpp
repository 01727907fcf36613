// The text-file decoder as files and pipes reach it: UTF-8 (damaged bytes marked), UTF-16 with a
// byte-order mark, GB18030; binary refused. Read from memory and from a device in chunks.
#include "fuzz_support.h"
#include "text/text_file.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    QByteArray bytes = bytesOf(data, size);
    QString decoded;
    bool refused = false;
    try {
        decoded = TextFile::decode(bytes);
    } catch (const TextFileError &) {
        refused = true;
    }
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    try {
        const QString read = TextFile::read(&device);
        // Both ways read the same bytes the same way.
        if (refused || read != decoded)
            __builtin_trap();
    } catch (const TextFileError &) {
        if (!refused)
            __builtin_trap();
    }
    return 0;
}
