#pragma once

#include <QString>

#include <stdexcept>

/// A failure of the question store: the database driver's text, or a row that does not fit its record.
class StoreError : public std::runtime_error
{
public:
    /// What the student sees when another program still holds the file after the busy wait.
    static inline const QString BusyMessage = QStringLiteral("数据库正被另一个程序使用，请稍后再试");
    /// A write to a store opened read-only (a read-only folder or mount).
    static inline const QString ReadOnlyMessage
        = QStringLiteral("数据文件夹是只读的，不能修改数据（可以查看和导出备份）");
    /// A write that names a subject or question another program removed meanwhile.
    static inline const QString GoneSubjectMessage = QStringLiteral("科目已不存在，请刷新后重试");

    enum class Kind
    {
        Other,
        /// The file was locked by another connection for longer than the busy timeout.
        Busy,
        ReadOnly,
        /// The row the write refers to is gone: the caller's view of the store is stale.
        Stale,
    };

    explicit StoreError(const QString &message, Kind kind = Kind::Other)
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_kind(kind)
    { }
    static StoreError busy() { return StoreError(BusyMessage, Kind::Busy); }

    QString message() const { return m_message; }
    Kind kind() const { return m_kind; }
    bool isBusy() const { return m_kind == Kind::Busy; }

private:
    QString m_message;
    Kind m_kind = Kind::Other;
};
