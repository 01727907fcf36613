#pragma once

#include <QList>
#include <QObject>
#include <QString>

/// Turns speech into text. One instance serves the whole app: the platform installs its own
/// (main.cpp), tests a fake; without one, recognition reports itself unusable.
///
/// After listen() the recogniser reports, in whatever order it likes: results (the words heard so
/// far, the last one final), status changes and errors. Everything arrives on the GUI thread.
class SpeechRecognizer : public QObject
{
    Q_OBJECT
public:
    struct Locale
    {
        QString localeId;
        QString name;
    };

    struct ListenOptions
    {
        bool partialResults = true;
        bool dictation = true;
        bool punctuation = false;
        int listenForSeconds = 30;
    };

    static inline const QString StatusListening = QStringLiteral("listening");
    static inline const QString StatusNotListening = QStringLiteral("notListening");
    static inline const QString StatusDone = QStringLiteral("done");

    using QObject::QObject;

    /// Whether recognition can be used (a model, a microphone, the permission).
    virtual bool initialize() = 0;
    /// The languages it recognises. May throw std::exception.
    virtual QList<Locale> locales() = 0;
    virtual void listen(const QString &localeId, const ListenOptions &options) = 0;
    /// Stops listening; what was heard still arrives as a result or through the status.
    virtual void stop() = 0;

    /// The app's recogniser; one that is never usable when none was installed.
    static SpeechRecognizer *instance();
    /// Installs the app's recogniser (not owned; nullptr for none).
    static void setInstance(SpeechRecognizer *recognizer);

Q_SIGNALS:
    void result(const QString &words, bool isFinal);
    void statusChanged(const QString &status);
    void errorOccurred(const QString &message);
};

/// A recogniser for a machine that has none: never usable, hears nothing.
class UnavailableSpeechRecognizer : public SpeechRecognizer
{
    Q_OBJECT
public:
    using SpeechRecognizer::SpeechRecognizer;

    bool initialize() override { return false; }
    QList<Locale> locales() override { return {}; }
    void listen(const QString &localeId, const ListenOptions &options) override;
    void stop() override { }
};
