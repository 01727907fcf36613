#pragma once

#include <QString>

#include <stdexcept>

/// A failed share, import, backup or restore. `message()` is the complete text the student sees;
/// `detail()` the underlying failure's own text, when there is one (for logs and the command line).
class ShareError : public std::runtime_error
{
public:
    enum class Kind
    {
        Corrupt, ///< "文件损坏或格式不对，导入失败"
        /// The same text for the student; detail() says why the file could not be read (missing,
        /// a folder, too large, a read error), which the command line shows.
        Unreadable,
        /// "导入失败: {error}": the file was good, the store failed while saving it.
        SaveFailed,
        NotShareFile, ///< "不是Solvane的分享文件，无法导入"
        NotBackup, ///< "文件格式不对，不是本应用的备份"
        RestoreFailed, ///< "恢复失败: {error}"
        NothingToShare, ///< "该科目还没有题目，先录几道再分享吧"
        ShareFailed, ///< "分享失败: {error}"
        ExportFailed, ///< "导出失败: {error}"
    };

    /// What an import or restore that ran out of memory says.
    static inline const QString OutOfMemoryText
        = QStringLiteral("内存不足，文件太大：请关闭其他程序后重试，或把文件分成几个较小的文件");

    ShareError(Kind kind, const QString &message, const QString &detail = {})
        : std::runtime_error(message.toStdString())
        , m_kind(kind)
        , m_message(message)
        , m_detail(detail)
    { }
    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    QString detail() const { return m_detail; }

    /// The text that says what went wrong in any failure met while sharing, importing or backing up.
    static QString textOf(const std::exception &e);

private:
    Kind m_kind;
    QString m_message;
    QString m_detail;
};
