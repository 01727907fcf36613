#include "speech_recognizer.h"

#include <QPointer>
#include <QTimer>

namespace {
QPointer<SpeechRecognizer> &installed()
{
    static QPointer<SpeechRecognizer> r;
    return r;
}
} // namespace

SpeechRecognizer *SpeechRecognizer::instance()
{
    if (installed())
        return installed();
    static UnavailableSpeechRecognizer none;
    return &none;
}

void SpeechRecognizer::setInstance(SpeechRecognizer *recognizer)
{
    installed() = recognizer;
}

void UnavailableSpeechRecognizer::listen(const QString &, const ListenOptions &)
{
    // Callers that listen without asking first still hear back, as from any recogniser.
    QTimer::singleShot(0, this,
                       [this] { Q_EMIT errorOccurred(QStringLiteral("speech recognition unavailable")); });
}
