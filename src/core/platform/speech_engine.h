#pragma once

#include <QObject>
#include <QString>

#include <functional>

/// Reads text aloud. The app talks only to this interface; a platform registers a factory for its
/// own engine (main.cpp), tests register a fake. Without a factory there is no read-aloud at all.
/// Calls return at once; a backend that needs seconds to start does so on its own thread.
class SpeechEngine : public QObject
{
    Q_OBJECT
public:
    using Factory = std::function<SpeechEngine *(QObject *parent)>;

    using QObject::QObject;

    /// "zh-CN" or "en-US": the voice for the next utterance.
    virtual void setLanguage(const QString &languageTag) = 0;
    /// The app's speed scale, 0.1 (slowest) to 1.0, 0.5 normal.
    virtual void setRate(double rate) = 0;
    /// Speaks `text`, replacing whatever is being spoken.
    virtual void speak(const QString &text) = 0;
    /// Stops speaking; no completion follows.
    virtual void stop() = 0;

    static void setFactory(Factory factory);
    static bool available();
    /// A new engine owned by `parent`, or nullptr when the platform has none.
    static SpeechEngine *create(QObject *parent);

    /// The app's scale (0.1–1.0, 0.5 normal) on the usual engine scale (−1–1, 0 normal), linear on
    /// each side of normal so that both ends are reached.
    static double engineRate(double rate);

Q_SIGNALS:
    /// The utterance has been spoken to its end.
    void completed();
    /// The engine failed to start or to speak; nothing more comes of the utterance.
    void errorOccurred(const QString &message);
};
