#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

#include <stdexcept>

/// Writing a file failed; `message()` is the system's reason ("No space left on device", ...).
class FileWriteError : public std::runtime_error
{
public:
    explicit FileWriteError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    { }
    QString message() const { return m_message; }

private:
    QString m_message;
};

/// A file written as a whole or not at all: the bytes go to a temporary file beside it, which
/// replaces the file only on commit(). Unlike a bare QSaveFile it keeps the reason of a failure:
/// QSaveFile forgets it on commit and reports a full disk as "Unknown error".
class AtomicFile
{
public:
    /// Opens the temporary file; throws FileWriteError.
    explicit AtomicFile(const QString &path);
    void write(QByteArrayView bytes);
    /// Puts the file in place; throws FileWriteError (the old file is then left as it was).
    void commit();

    /// Replaces the file at `path` by `bytes`.
    static void replace(const QString &path, QByteArrayView bytes);

private:
    Q_DISABLE_COPY_MOVE(AtomicFile)
    [[noreturn]] void fail(const QString &fallback);

    QSaveFile m_file;
};
