#include "picture_preparation.h"

#include <algorithm>
#include <cmath>
#include <leptonica/allheaders.h>
#include <vector>

void PixRelease::operator()(Pix *pix) const
{
    pixDestroy(&pix);
}

namespace PicturePreparation {
namespace {
/// `pix` replaced by what a step made of it, or kept when the step could not run on it.
void apply(PixPtr &pix, Pix *result)
{
    if (result)
        pix.reset(result);
}

/// Ink against paper once the paper is even at PaperLevel: a fixed step below the paper holds
/// where a histogram split does not (a dark desk around the page takes Otsu's threshold for itself).
PixPtr inkOf(Pix *grey)
{
    return PixPtr(pixThresholdToBinary(grey, InkLevel));
}

/// Straightens text photographed a few degrees askew; the angle comes from the ink in `ink`.
void deskew(PixPtr &grey, PixPtr &ink)
{
    l_float32 angle = 0;
    l_float32 confidence = 0;
    // Leptonica's own threshold for a trustworthy angle; below a tenth of a degree no line moves
    // by a pixel across a page.
    if (pixFindSkew(ink.get(), &angle, &confidence) != 0 || confidence < 3.0f || std::abs(angle) < 0.1f)
        return;
    constexpr float Radians = 3.14159265f / 180.0f;
    apply(grey, pixRotate(grey.get(), angle * Radians, L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0));
    apply(ink, inkOf(grey.get()).release());
}

/// Scales `grey` so that its text is TextHeight pixels tall, within `maxPixels`.
void scaleText(PixPtr &grey, Pix *ink, qint64 maxPixels)
{
    const int height = textHeight(ink);
    if (height <= 0)
        return;
    l_int32 w = 0;
    l_int32 h = 0;
    pixGetDimensions(grey.get(), &w, &h, nullptr);
    double factor = std::clamp(double(TextHeight) / height, 0.125, 4.0);
    // Leptonica rounds each side to the nearest pixel, which can pass the bound by a row.
    const auto scaledPixels = [w, h](double f) { return std::lround(w * f) * std::lround(h * f); };
    if (scaledPixels(factor) > maxPixels)
        factor *= std::sqrt(double(maxPixels) / (double(w) * h * factor * factor));
    while (scaledPixels(factor) > maxPixels && factor > 0.01)
        factor *= 0.995;
    // Within a sixth of the size the engine reads as well as at the size itself.
    if (factor < 0.85 || factor > 1.15)
        apply(grey, pixScale(grey.get(), float(factor), float(factor)));
}
} // namespace

PixPtr toGrey(Pix *source)
{
    PixPtr pix(pixClone(source));
    // A screenshot with a transparent background has black there under its text.
    if (pixGetDepth(pix.get()) == 32 && pixGetSpp(pix.get()) == 4)
        apply(pix, pixAlphaBlendUniform(pix.get(), 0xffffff00));
    if (pixGetColormap(pix.get()))
        apply(pix, pixRemoveColormap(pix.get(), REMOVE_CMAP_TO_GRAYSCALE));
    if (pixGetDepth(pix.get()) != 8)
        apply(pix, pixConvertTo8(pix.get(), 0));
    return pix;
}

int textHeight(Pix *ink)
{
    l_int32 height = 0;
    pixGetDimensions(ink, nullptr, &height, nullptr);
    BOXA *boxes = pixConnCompBB(ink, 8);
    if (!boxes)
        return 0;
    // The pieces of ink: most of a Chinese character's strokes join into pieces as tall as the
    // character, punctuation and dots are smaller, specks smaller still; a piece taller than a
    // quarter of the picture is a rule, a frame or the page's edge. So the text's height is near
    // the top of the pieces' heights, and no line spacing or leftover slant changes it.
    std::vector<int> heights;
    const l_int32 count = boxaGetCount(boxes);
    for (l_int32 i = 0; i < count; ++i) {
        l_int32 w = 0;
        l_int32 h = 0;
        boxaGetBoxGeometry(boxes, i, nullptr, nullptr, &w, &h);
        if (h >= 4 && w >= 2 && h <= height / 4 && w <= h * 8)
            heights.push_back(h);
    }
    boxaDestroy(&boxes);
    if (heights.size() < 3)
        return 0;
    const auto at = heights.begin() + qsizetype(heights.size() * 4 / 5);
    std::nth_element(heights.begin(), at, heights.end());
    return *at;
}

PixPtr prepare(Pix *source, qint64 maxPixels)
{
    PixPtr grey = toGrey(source);
    if (!grey)
        return grey;
    // Light text on a dark background (a dark-mode screenshot): the steps below expect dark ink.
    l_uint32 median = 255;
    if (pixGetRankValue(grey.get(), 4, 0.5f, &median) == 0 && median < 100)
        apply(grey, pixInvert(nullptr, grey.get()));
    // Lighting that falls off across a photo becomes an even paper: the paper's own brightness is
    // what a closing (a maximum over a patch wider than any stroke, at a quarter of the size)
    // leaves of the picture. Leptonica's tile-based estimate takes faint blurred strokes for paper
    // and washes them out.
    apply(grey, pixBackgroundNormMorph(grey.get(), nullptr, 4, 15, PaperLevel));

    PixPtr ink = inkOf(grey.get());
    if (!ink)
        return grey;
    deskew(grey, ink);
    scaleText(grey, ink.get(), maxPixels);

    // Paper to white and ink to black. The engine binarises this itself (Otsu over the whole page,
    // right once the paper is even); a Sauvola or Otsu image of our own read worse on the sample
    // photos, as thin strokes blurred grey break up at any one threshold.
    apply(grey, pixGammaTRC(nullptr, grey.get(), 1.0f, DarkestInk, PaperLevel - 10));
    return grey;
}
} // namespace PicturePreparation
