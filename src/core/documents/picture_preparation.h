#pragma once

#include "documents/pix.h"

#include <QtGlobal>

/// Gets a photo or screenshot of printed text ready for OCR: grey, light text on dark turned
/// round, the lighting evened out, straightened, scaled so that the text is about TextHeight
/// pixels tall, and the contrast stretched so that paper is white and ink black, ready for the
/// engine's own binarisation. A clean screenshot or page scan comes through unharmed.
namespace PicturePreparation {
/// The height of Chinese characters that Tesseract's "chi_sim" reads best: what 10.5 pt text
/// comes to at 170-200 dpi. Between 24 and 36 the sample photos read alike.
constexpr int TextHeight = 30;
/// The grey of the paper once the lighting is evened out, the level below which a pixel is taken
/// for ink when measuring and straightening the text, and the grey that becomes full black.
constexpr int PaperLevel = 200;
constexpr int InkLevel = 160;
constexpr int DarkestInk = 60;
/// The resolution to tell the engine for a prepared picture (a TextHeight line is then body text).
constexpr int Dpi = 200;

/// A new image; `source` is left as it is. Never null for a valid `source`: a step that cannot
/// run on this picture is left out. `maxPixels` bounds the scaled result.
PixPtr prepare(Pix *source, qint64 maxPixels);

/// Grey, 8 bits, opaque (transparent parts on white), without colour map.
PixPtr toGrey(Pix *source);

/// The height in pixels of the characters in a binarised picture (1 bits are ink); 0 when it
/// holds too little ink to tell.
int textHeight(Pix *ink);
} // namespace PicturePreparation
