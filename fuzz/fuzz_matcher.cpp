// The text matcher: reference and recited answer split at the first NUL byte (or in the middle);
// the first byte's low bit chooses the homophone-tolerant mode.
#include "fuzz_support.h"
#include "text/text_matcher.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    if (size == 0)
        return 0;
    const bool fuzzy = data[0] & 1;
    ++data;
    --size;
    const auto *nul = static_cast<const uint8_t *>(std::memchr(data, 0, size));
    const size_t split = nul ? size_t(nul - data) : size / 2;
    const QString expected = textOf(data, split);
    const QString actual = textOf(data + split + (nul ? 1 : 0), size - split - (nul ? 1 : 0));
    const TextMatchResult r = TextMatcher::compare(expected, actual, fuzzy);
    if (r.matchRate < 0 || r.matchRate > 100 || r.pointHits < 0 || r.pointHits > r.pointTotal)
        __builtin_trap();
    TextMatcher::toDisplaySpans(r.expected);
    TextMatcher::toDisplaySpans(r.actual, false);
    TextMatcher::typedEquals(actual, expected);
    return 0;
}
