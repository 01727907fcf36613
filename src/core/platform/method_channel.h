#pragma once

#include <QFuture>
#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>

/// A failed channel call: no native side ("missing plugin"), or the native side's own failure.
class ChannelError : public std::runtime_error
{
public:
    ChannelError(const QString &code, const QString &message)
        : std::runtime_error((code + QStringLiteral(": ") + message).toStdString())
        , m_code(code)
        , m_message(message)
    { }
    QString code() const { return m_code; }
    QString message() const { return m_message; }

    static inline const QString MissingPlugin = QStringLiteral("missing_plugin");

private:
    QString m_code;
    QString m_message;
};

/// A named message channel to the native side of a platform feature ("tarnvik/widget", ...).
/// Native sides register a handler per channel name; a channel without one fails every call with
/// ChannelError(MissingPlugin), and the app carries on without the feature.
class MethodChannel
{
public:
    /// Handles a call; may finish at once (QtFuture::makeReadyFuture) or later, on any thread's behalf,
    /// reporting back through the future. Throwing fails the call.
    using Handler = std::function<QFuture<QVariant>(const QString &method, const QVariant &arguments)>;
    /// Handles a call from the native side to the app; runs on the GUI thread.
    using CallHandler = std::function<QVariant(const QString &method, const QVariant &arguments)>;

    explicit MethodChannel(const QString &name)
        : m_name(name)
    { }
    QString name() const { return m_name; }

    /// Sends a call to the native side. The future fails with ChannelError when there is no native side.
    QFuture<QVariant> invoke(const QString &method, const QVariant &arguments = {}) const;
    /// Installs (or with nullptr removes) the app's handler for calls coming from the native side.
    void setMethodCallHandler(CallHandler handler) const;

    // The process-wide registry of native sides (desktop code and tests use it).
    static void registerNativeSide(const QString &channel, Handler handler);
    static void unregisterNativeSide(const QString &channel);
    static bool hasNativeSide(const QString &channel);
    /// A call from the native side to the app; fails with MissingPlugin when the app installed no handler.
    static QVariant callApp(const QString &channel, const QString &method, const QVariant &arguments = {});
    /// Forgets every native side and app handler (tests).
    static void resetAll();

private:
    QString m_name;
};
