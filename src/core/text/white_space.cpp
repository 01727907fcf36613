/*
 * Trims by moving two indexes inward over a view, so no characters are copied until a string is
 * asked for.
 */
#include "white_space.h"

QStringView WhiteSpace::trimView(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text[begin].unicode()))
        ++begin;
    while (end > begin && isTrimmed(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

QString WhiteSpace::trim(const QString &text)
{
    const QStringView view = trimView(text);
    // An unchanged length means nothing was trimmed, so the original string is returned and its
    // data shared.
    if (view.size() == text.size())
        return text;
    return view.toString();
}

QString WhiteSpace::regexClass()
{
    return QStringLiteral("[\\x{09}-\\x{0D}\\x{20}\\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}"
                          "\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}]");
}
