/*
 * Replaces each radical code point with the ideograph stored at its offset from kRadicalFirst in
 * kRadicalIdeographs; an entry of 0 leaves the character as it is.
 */
#include "radicals.h"

#include "radical_table.inc"

QString Radicals::toIdeographs(const QString &text)
{
    const auto isRadical
        = [](QChar c) { return c.unicode() >= kRadicalFirst && c.unicode() <= kRadicalLast; };
    // Text with no radical comes back as it is, without building a copy.
    if (std::none_of(text.cbegin(), text.cend(), isRadical))
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char32_t ideograph = isRadical(c) ? kRadicalIdeographs[c.unicode() - kRadicalFirst] : 0;
        if (ideograph == 0) {
            out.append(c);
        } else if (QChar::requiresSurrogates(ideograph)) {
            out.append(QChar(QChar::highSurrogate(ideograph)));
            out.append(QChar(QChar::lowSurrogate(ideograph)));
        } else {
            out.append(QChar(char16_t(ideograph)));
        }
    }
    return out;
}
