#pragma once

#include <memory>

struct Pix;

/// A Leptonica image owned the C++ way; users that look inside include <leptonica/allheaders.h>.
struct PixRelease
{
    void operator()(Pix *pix) const;
};
using PixPtr = std::unique_ptr<Pix, PixRelease>;
