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
/// The grey level below which a pixel of a background-normalised picture (paper at 200) is ink.
constexpr int InkLevel = 150;

/// `pix` replaced by what `step` makes of it, or kept when the step cannot run on it.
void apply(PixPtr &pix, Pix *result)
{
    if (result)
        pix.reset(result);
}

/// Straightens text photographed a few degrees askew; the angle comes from the ink in `binary`.
void deskew(PixPtr &grey, PixPtr &binary)
{
    l_float32 angle = 0;
    l_float32 confidence = 0;
    // Leptonica's own threshold for a trustworthy angle; below a tenth of a degree no line moves
    // by a pixel across a page.
    if (pixFindSkew(binary.get(), &angle, &confidence) != 0 || confidence < 3.0f || std::abs(angle) < 0.1f)
        return;
    constexpr float Radians = 3.14159265f / 180.0f;
    apply(grey, pixRotate(grey.get(), angle * Radians, L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0));
    apply(binary, pixThresholdToBinary(grey.get(), InkLevel));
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

int lineHeight(Pix *binary)
{
    l_int32 width = 0;
    l_int32 height = 0;
    pixGetDimensions(binary, &width, &height, nullptr);
    NUMA *counts = pixCountPixelsByRow(binary, nullptr);
    if (!counts)
        return 0;
    // A row belongs to a line of text when a little of its width is ink; specks and rules make
    // runs too short to be a line, which are not counted.
    const int minInk = std::max(2, width / 200);
    std::vector<int> runs;
    int run = 0;
    for (l_int32 y = 0; y <= height; ++y) {
        l_int32 ink = 0;
        if (y < height)
            numaGetIValue(counts, y, &ink);
        if (ink >= minInk) {
            ++run;
        } else {
            if (run >= 6)
                runs.push_back(run);
            run = 0;
        }
    }
    numaDestroy(&counts);
    if (runs.empty())
        return 0;
    std::nth_element(runs.begin(), runs.begin() + qsizetype(runs.size() / 2), runs.end());
    return runs[runs.size() / 2];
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
    // Lighting that falls off across a photo becomes an even background at 200.
    apply(grey, pixBackgroundNormSimple(grey.get(), nullptr, nullptr));

    PixPtr binary(pixThresholdToBinary(grey.get(), InkLevel));
    if (!binary)
        return grey;
    deskew(grey, binary);

    if (const int line = lineHeight(binary.get()); line > 0) {
        l_int32 width = 0;
        l_int32 height = 0;
        pixGetDimensions(grey.get(), &width, &height, nullptr);
        double factor = std::clamp(double(TextHeight) / line, 0.125, 4.0);
        const double pixels = double(width) * height * factor * factor;
        if (pixels > double(maxPixels))
            factor *= std::sqrt(double(maxPixels) / pixels);
        // Within a sixth of the size Tesseract reads as well as at the size itself.
        if (factor < 0.85 || factor > 1.15)
            apply(grey, pixScale(grey.get(), float(factor), float(factor)));
    }

    // Sauvola's threshold follows the local contrast, so strokes blurred grey survive next to bold
    // ones; its window spans about two characters. Tiles keep the sums of a large picture small.
    l_int32 width = 0;
    l_int32 height = 0;
    pixGetDimensions(grey.get(), &width, &height, nullptr);
    const int window = TextHeight;
    if (width < 2 * window + 3 || height < 2 * window + 3)
        return grey;
    const int tilesX = std::clamp(width / 2000 + 1, 1, std::max(1, width / (2 * window + 3)));
    const int tilesY = std::clamp(height / 2000 + 1, 1, std::max(1, height / (2 * window + 3)));
    Pix *bin = nullptr;
    if (pixSauvolaBinarizeTiled(grey.get(), window, 0.34f, tilesX, tilesY, nullptr, &bin) != 0 || !bin)
        return grey;
    pixCopyResolution(bin, grey.get());
    return PixPtr(bin);
}
} // namespace PicturePreparation
