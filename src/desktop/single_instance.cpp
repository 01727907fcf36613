/*
 * Lets a second launch hand its arguments to the instance already running, over a local socket
 * whose name comes from the user and the data folder. The new launch calls sendToRunning; if that
 * fails, it calls listen, and from then on accept reads each incoming message. A message is a
 * quint32 length followed by a QDataStream of the arguments and the working directory. The
 * receiver answers with the byte kTaken, then emits received.
 */
#include "single_instance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
// A message is a QDataStream of the argument list behind its length; the answer is one byte.
constexpr char kTaken = 1;
// A body longer than 1 MiB (1 << 20 bytes) makes the receiver abort the connection.
constexpr quint32 kMaxMessage = 1 << 20;
constexpr auto kStreamVersion = QDataStream::Qt_6_0;
} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent)
    , m_name(key)
{ }

SingleInstance::~SingleInstance() = default;

QString SingleInstance::keyFor(const QString &dataDir)
{
    // Socket names are file names on Unix and limited in length: a hash of the user and the folder.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    // The SHA-1 hex string has 40 characters; 20 are kept, so the name is "tarnvik-" plus 20
    // characters. The same user and folder always give the same name.
    const QByteArray hash
        = QCryptographicHash::hash((user + QLatin1Char('\n') + dataDir).toUtf8(), QCryptographicHash::Sha1)
              .toHex()
              .left(20);
    return QStringLiteral("tarnvik-") + QString::fromLatin1(hash);
}

bool SingleInstance::sendToRunning(const QStringList &arguments, const QString &workingDir, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    // No server within the timeout gives false, meaning no instance took the arguments.
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        // The body is built first so that its size is known for the length prefix.
        out << arguments << workingDir;
    }
    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        out << quint32(body.size());
    }
    message += body;
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // Only an answer says the running instance took the arguments (it may be shutting down).
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    char answer = 0;
    // If the connection closes without the byte, getChar fails and the result is false.
    return socket.getChar(&answer) && answer == kTaken;
}

bool SingleInstance::listen()
{
    // Later calls return the state of the server that already exists.
    if (m_server)
        return m_server->isListening();
    m_server = new QLocalServer(this);
    // UserAccessOption limits the socket to the current user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // Nobody answered on it (the caller asked first): a socket file left by a crash.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Waits until the whole length prefix is there; readyRead fires again as more data
            // arrives.
            if (socket->bytesAvailable() < qint64(sizeof(quint32)))
                return;
            // peek leaves the bytes in the socket, so a message that is still partial is read
            // again from its start on the next readyRead.
            QDataStream peek(socket->peek(sizeof(quint32)));
            peek.setVersion(kStreamVersion);
            quint32 length = 0;
            peek >> length;
            if (length > kMaxMessage) {
                socket->abort();
                return;
            }
            // For a length of 100, 104 bytes must be waiting: the 4-byte prefix plus the body.
            if (socket->bytesAvailable() < qint64(sizeof(quint32) + length))
                return;
            socket->skip(sizeof(quint32));
            QDataStream in(socket->read(length));
            in.setVersion(kStreamVersion);
            QStringList arguments;
            QString workingDir;
            in >> arguments >> workingDir;
            // A body that does not parse is aborted without the answer byte, so the sender's
            // sendToRunning returns false.
            if (in.status() != QDataStream::Ok) {
                socket->abort();
                return;
            }
            // The answer is written and flushed before received is emitted, so the sender is not
            // kept waiting while the arguments are handled.
            socket->putChar(kTaken);
            socket->flush();
            socket->disconnectFromServer();
            Q_EMIT received(arguments, workingDir);
        });
    }
}
