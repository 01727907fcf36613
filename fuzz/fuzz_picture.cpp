// Pictures on any bytes: the header checks, decoding and the preparation for OCR, as the document
// worker runs them before recognition (which is left out: it would take a second an input).
#include "documents/picture_preparation.h"
#include "documents/picture_text.h"
#include "fuzz_support.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    const QByteArray picture = bytesOf(data, size);
    int pages = 0;
    try {
        pages = PictureText::pageCount(picture);
    } catch (const DocumentTextError &) {
        return 0;
    }
    // A small bound keeps each input quick; the steps are the same at any size.
    constexpr qint64 MaxPixels = 4'000'000;
    for (int page = 0; page < std::min(pages, 3); ++page) {
        const PixPtr pix = PictureText::decode(picture, page);
        if (pix)
            PicturePreparation::prepare(pix.get(), MaxPixels);
    }
    return 0;
}
