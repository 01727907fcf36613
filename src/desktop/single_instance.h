#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

/// One running app per user and data folder. The first launch listens on a local socket; a later
/// launch hands its command-line arguments to it and ends. The arguments travel as they are, so
/// each feature that reads the command line (opened files, start options) also reads them here.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    /// `key` tells apart instances that must not meet (another data folder, another user).
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    /// The socket name for a data folder.
    static QString keyFor(const QString &dataDir);
    QString serverName() const { return m_name; }

    /// Hands `arguments` and the folder they are relative to to the running instance; true once it
    /// confirmed them.
    bool sendToRunning(const QStringList &arguments, const QString &workingDir, int timeoutMs = 5000);
    /// Becomes the running instance; false when the socket cannot be made. A socket left behind by
    /// a crashed instance is taken over, so call this only after sendToRunning() found nobody.
    bool listen();

Q_SIGNALS:
    /// Arguments of a later launch and the folder it was started in.
    void received(const QStringList &arguments, const QString &workingDir);

private:
    void accept();

    QString m_name;
    QLocalServer *m_server = nullptr;
};
