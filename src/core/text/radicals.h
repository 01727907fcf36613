#pragma once

#include <QString>

/// Radical characters in document text, turned into the ideographs the page shows.
class Radicals
{
public:
    /// Every character of the CJK Radicals Supplement (U+2E80..U+2EFF) and the Kangxi Radicals
    /// (U+2F00..U+2FDF) replaced by its equivalent unified ideograph (⾸ → 首, ⻓ → 长); everything
    /// else, full-width punctuation included, is left as it is.
    static QString toIdeographs(const QString &text);
};
