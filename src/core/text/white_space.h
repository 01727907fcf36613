#pragma once

#include <QString>
#include <QStringView>

/// White space as the app's texts understand it: every character with the Unicode White_Space
/// property (so the ideographic space U+3000 and the no-break space U+00A0 count). Trimming strips
/// U+FEFF as well, a byte-order mark that pasted or decoded text often starts with.
class WhiteSpace
{
public:
    static constexpr bool isSpace(char16_t c)
    {
        return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
            || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
            || c == 0x3000;
    }
    static constexpr bool isTrimmed(char16_t c) { return isSpace(c) || c == 0xFEFF; }

    /// `text` without white space (and U+FEFF) at either end; a view into the same characters.
    static QStringView trimView(QStringView text);
    /// As trimView, as a string; shares `text` when there is nothing to remove.
    static QString trim(const QString &text);
    /// True when nothing is left after trimming.
    static bool isBlank(QStringView text) { return trimView(text).isEmpty(); }

    /// A regular-expression character class that matches exactly the characters of isSpace.
    static QString regexClass();
};
