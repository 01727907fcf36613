#pragma once

#include "models/question.h"
#include "store/database_service.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <memory>

/// A fresh store in a temporary folder with the clock fixed; everything is dropped on destruction.
class StoreFixture
{
public:
    explicit StoreFixture(const QDateTime &now = QDateTime(QDate(2026, 3, 5), QTime(7, 4, 9, 123)));
    ~StoreFixture();

    DatabaseService &store() { return DatabaseService::instance(); }
    QString dir() const { return m_dir.path(); }
    QString dbPath() const { return m_dir.filePath(QStringLiteral("databases/tarn_vik.db")); }
    void setNow(const QDateTime &now);
    QDateTime now() const { return m_now; }

    qint64 addSubject(const QString &name = QStringLiteral("政治"));
    /// An essay item with a reference answer (when given) in the subject; returns its id.
    qint64 addEssay(qint64 subjectId, const QString &content = QStringLiteral("问题"),
                    const std::optional<QString> &answer = QStringLiteral("答案"));
    qint64 addChoice(qint64 subjectId, const QString &content = QStringLiteral("选择题"),
                     const QString &answer = QStringLiteral("A"));

    /// One value read straight from the file, bypassing the store's records.
    QVariant scalar(const QString &sql, const QVariantList &args = {});

private:
    QTemporaryDir m_dir;
    QDateTime m_now;
};

Question makeEssay(qint64 subjectId, const QString &content,
                   const std::optional<QString> &answer = std::nullopt);
Question makeChoice(qint64 subjectId, const QString &content, const OptionMap &options,
                    const QString &answer);
