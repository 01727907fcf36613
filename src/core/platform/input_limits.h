#pragma once

#include <QtGlobal>

/// Bounds on input that comes from outside (files, standard input), shared by the app and the
/// command line so that both refuse the same things.
namespace InputLimits {
/// Text files (question banks, class notes) are refused above this size, before they are read:
/// a real bank is a few hundred kilobytes, and the parse holds several copies of the text.
inline constexpr qint64 MaxTextFileBytes = 50LL * 1024 * 1024;
} // namespace InputLimits
