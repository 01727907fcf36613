#pragma once

#include <QList>
#include <QString>

/// Which installed voice reads which language. speech-dispatcher lists no Chinese locale: its
/// Mandarin voices sit under the locale "C", and only the Pinyin one reads characters as Mandarin
/// syllables (the plain one spells most of them out as letters and tone digits). So voices are
/// chosen by name first, by locale only after that.
namespace SpeechVoices {

struct Voice
{
    QString name;
    /// The locale the engine lists the voice under, as QLocale::name() gives it ("en_US", "C").
    QString locale;
};

/// The voice for a language tag ("zh-CN", "en-US"), as an index into `voices`; -1 keeps the
/// engine's default.
int pick(const QList<Voice> &voices, const QString &languageTag);

} // namespace SpeechVoices
