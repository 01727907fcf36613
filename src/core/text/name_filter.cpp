/*
 * Decides whether a typed search matches a name. Both sides are lower-cased with spaces removed
 * and compared directly; only a query of ASCII letters and digits is also tried against the name's
 * pinyin initials and full pinyin from Pinyin.
 */
#include "name_filter.h"

#include "pinyin.h"

namespace {
/// Lower case without spaces of any kind, so "民 法" and "Min Fa" match as typed.
QString folded(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            out += c.toLower();
    }
    return out;
}

bool isLatinWord(const QString &text)
{
    for (const QChar c : text) {
        // "mf" qualifies; "m-f" and "民" do not, so they never reach the pinyin checks.
        if (c.unicode() >= 0x80 || !c.isLetterOrNumber())
            return false;
    }
    return !text.isEmpty();
}
} // namespace

QString NameFilter::initials(const QString &name)
{
    QString out;
    for (const QChar c : name) {
        const QString reading = Pinyin::of(c.unicode());
        // A character with a reading gives the first character of that reading; one without a
        // reading that is a letter or digit is kept lower-cased, and anything else is dropped.
        if (!reading.isEmpty())
            out += reading.front();
        else if (c.isLetterOrNumber())
            out += c.toLower();
    }
    return out;
}

bool NameFilter::matches(const QString &name, const QString &typed)
{
    const QString query = folded(typed);
    // An empty or all-space query matches every name.
    if (query.isEmpty())
        return true;
    if (folded(name).contains(query))
        return true;
    if (!isLatinWord(query))
        return false;
    // folded drops any spaces and case from the whole pinyin, so "minfa" compares with it as one
    // word.
    return initials(name).contains(query) || folded(Pinyin::toPinyin(name)).contains(query);
}
