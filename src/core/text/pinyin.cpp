/*
 * Looks up the pinyin reading for each character in a generated table. Code points from
 * kPinyinFirst to kPinyinLast index kPinyinIndex directly; the few others are found by a linear
 * search of kPinyinExtra. Index 0 means no reading, and syllable turns it into an empty string.
 */
#include "pinyin.h"

#include <algorithm>
#include <iterator>

namespace {
#include "pinyin_table.inc"

// This keeps the direct index taken in syllableIndex in bounds for every code point of the range.
static_assert(std::size(kPinyinIndex) == kPinyinLast - kPinyinFirst + 1);
} // namespace

bool Pinyin::isChinese(char32_t ch)
{
    if (ch >= kPinyinFirst && ch <= kPinyinLast)
        return true;
    return std::any_of(std::begin(kPinyinExtra), std::end(kPinyinExtra),
                       [ch](const PinyinExtra &e) { return e.codePoint == ch; });
}

int Pinyin::syllableIndex(char32_t ch)
{
    if (ch >= kPinyinFirst && ch <= kPinyinLast)
        return kPinyinIndex[ch - kPinyinFirst];
    for (const PinyinExtra &e : kPinyinExtra) {
        if (e.codePoint == ch)
            return e.syllable;
    }
    return 0;
}

int Pinyin::syllableCount()
{
    return int(std::size(kPinyinSyllables));
}

QString Pinyin::syllable(int index)
{
    if (index <= 0 || index >= syllableCount())
        return {};
    return QLatin1String(kPinyinSyllables[index]);
}

QString Pinyin::of(char32_t ch)
{
    return syllable(syllableIndex(ch));
}

QString Pinyin::toPinyin(const QString &text)
{
    QString out;
    out.reserve(text.size() * 3);
    bool lastWasSyllable = false;
    for (const QChar c : text) {
        const int index = syllableIndex(c.unicode());
        if (index > 0) {
            // The space goes only between neighbouring syllables, so "长城A" gives "chang cheng" and
            // then "A" with no space.
            if (lastWasSyllable)
                out += QLatin1Char(' ');
            out += QLatin1String(kPinyinSyllables[index]);
            lastWasSyllable = true;
        } else {
            out += c;
            lastWasSyllable = false;
        }
    }
    return out;
}
