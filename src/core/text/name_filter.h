#pragma once

#include <QString>

/// Whether a name (a subject's) matches what the student typed into a search field: the typed text
/// anywhere in the name, ignoring case and spaces; or, typed in Latin letters, anywhere in the
/// name's pinyin initials ("mf" finds 民法, "jjx" finds 经济学) or in its whole pinyin ("minfa").
namespace NameFilter {
bool matches(const QString &name, const QString &typed);
/// The first letter of every Chinese character's reading, other letters and digits as they are,
/// lower-case: "马克思主义原理A" gives "mkszyyla".
QString initials(const QString &name);
} // namespace NameFilter
