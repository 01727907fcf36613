#pragma once

#include <QString>

/// Chinese-character-to-pinyin converter over a table generated from Unihan (tools/gen_pinyin_table.py).
/// A reading is the first (mainland customary) Mandarin reading in lower-case ASCII, without tones,
/// with ü written v. Only U+4E00..U+9FA5 and 〇 are Chinese here; everything else has no reading.
class Pinyin
{
public:
    /// Whether the converter treats `ch` as Chinese (U+4E00..U+9FA5 or 〇).
    static bool isChinese(char32_t ch);
    /// Index of `ch`'s reading in the syllable list, 0 when it has none (not Chinese, or no reading).
    static int syllableIndex(char32_t ch);
    /// Number of entries of the syllable list, the empty entry 0 included.
    static int syllableCount();
    /// The syllable at `index`, empty when out of range or 0.
    static QString syllable(int index);
    /// The reading of `ch`; empty when it is not Chinese or has no reading.
    static QString of(char32_t ch);
    /// Every Chinese character with a reading replaced by its syllable, a space between two neighbouring
    /// syllables; every other character kept as it is. "长城ABC" gives "chang cheng" + "ABC".
    static QString toPinyin(const QString &text);
};
