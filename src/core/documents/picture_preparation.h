#pragma once

#include "documents/pix.h"

#include <QtGlobal>

/// Gets a photo or screenshot of printed text ready for OCR: grey, light text on dark turned
/// round, the lighting evened out, straightened, scaled so that a line of text is about
/// TextHeight pixels tall, and binarised. A clean page scan comes through unharmed.
namespace PicturePreparation {
/// The height of a line of Chinese text that Tesseract's "chi_sim" reads best: what a 10.5 pt
/// line comes to at 170-200 dpi.
constexpr int TextHeight = 30;
/// The resolution to tell the engine for a prepared picture (a TextHeight line is then body text).
constexpr int Dpi = 200;

/// A new image; `source` is left as it is. Never null for a valid `source`: a step that cannot
/// run on this picture is left out. `maxPixels` bounds the scaled result.
PixPtr prepare(Pix *source, qint64 maxPixels);

/// Grey, 8 bits, opaque (transparent parts on white), without colour map.
PixPtr toGrey(Pix *source);

/// The height in pixels of a typical line of dark text in a straight, binarised picture;
/// 0 when no lines stand out.
int lineHeight(Pix *binary);
} // namespace PicturePreparation
