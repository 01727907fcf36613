/*
 * Picks a voice index for a language tag by trying four ever looser tests in turn over the whole
 * list; the first test that any voice passes decides, and a voice found by name beats one found by
 * locale.
 */
#include "speech_voices.h"

#include <functional>

namespace SpeechVoices {

namespace {
// Index of the first voice that passes `test`, or -1; an empty list gives -1.
int find(const QList<Voice> &voices, const std::function<bool(const Voice &)> &test)
{
    for (int i = 0; i < voices.size(); ++i) {
        if (test(voices.at(i)))
            return i;
    }
    return -1;
}
} // namespace

int pick(const QList<Voice> &voices, const QString &languageTag)
{
    // Only tags that begin with "en", in any case, count as English; every other tag takes the
    // Mandarin choices.
    const bool english = languageTag.startsWith(QLatin1String("en"), Qt::CaseInsensitive);
    const QString exact = english ? QStringLiteral("English (America)")
                                  : QStringLiteral("Chinese (Mandarin, latin as Pinyin)");
    const QString word = english ? QStringLiteral("America") : QStringLiteral("Mandarin");
    const QString locale = english ? QStringLiteral("en_US") : QStringLiteral("zh_CN");
    const QString language = locale.left(2) + QLatin1Char('_');
    // Order matters: for "zh-CN", a voice named exactly "Chinese (Mandarin, latin as Pinyin)" wins
    // even when another voice with "Mandarin" in its name comes earlier in the list.
    const QList<std::function<bool(const Voice &)>> tests = {
        [&](const Voice &v) { return v.name == exact; },
        [&](const Voice &v) { return v.name.contains(word, Qt::CaseInsensitive); },
        [&](const Voice &v) { return v.locale == locale; },
        [&](const Voice &v) { return v.locale.startsWith(language); },
    };
    for (const auto &test : tests) {
        if (const int i = find(voices, test); i >= 0)
            return i;
    }
    return -1;
}

} // namespace SpeechVoices
