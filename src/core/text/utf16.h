#pragma once

#include <QString>
#include <QStringView>

/// QRegularExpression refuses to match invalid UTF-16, and pasted or decoded text may hold lone
/// surrogates. These find them and put U+FFFD in each one's place, one code unit for one, so
/// positions found in the repaired text still point into the original.
namespace Utf16 {
bool hasLoneSurrogate(QStringView s);
QString withoutLoneSurrogates(QStringView s);
} // namespace Utf16
