#pragma once

#include <QString>

#include <stdexcept>

/// A failure of the question store: the database driver's text, or a row that does not fit its record.
class StoreError : public std::runtime_error
{
public:
    /// What the student sees when another program still holds the file after the busy wait.
    static inline const QString BusyMessage = QStringLiteral("数据库正被另一个程序使用，请稍后再试");

    explicit StoreError(const QString &message, bool busy = false)
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_busy(busy)
    { }
    static StoreError busy() { return StoreError(BusyMessage, true); }

    QString message() const { return m_message; }
    /// The file was locked by another connection for longer than the busy timeout.
    bool isBusy() const { return m_busy; }

private:
    QString m_message;
    bool m_busy = false;
};
