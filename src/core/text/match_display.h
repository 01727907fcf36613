#pragma once

#include "text_matcher.h"

/// The display lines of one side of a comparison over the text as the student wrote it. The
/// comparison reads a text without punctuation, white space and symbols; showing its spans alone
/// turned "a²+b²=c²" into "a²b²c²". Here every character of the written text is shown: those the
/// comparison read carry its verdict, the others take the verdict of the characters around them when
/// both sides agree and are shown plain otherwise. Lines follow the written text and the points the
/// comparison split it into.
namespace MatchDisplay {
/// Falls back to TextMatcher::toDisplaySpans when the spans do not follow `written`.
QList<DisplayLine> lines(const QString &written, const QList<MatchSpan> &spans, bool highlight = true);
} // namespace MatchDisplay
