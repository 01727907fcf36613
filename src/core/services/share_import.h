#pragma once

#include "models/subject.h"
#include "services/share_file.h"

#include <QString>
#include <QStringList>

#include <optional>

class DatabaseService;

/// What an import did.
struct ImportResult
{
    qint64 subjectId = 0;
    QString subjectName;
    bool createdSubject = false;
    /// Questions handed to the store; `imported` of them were stored (the store skips blank ones).
    /// When none was stored, no subject was created either.
    int taken = 0;
    int imported = 0;
    int skipped = 0;
};

/// Storing the questions of a share file.
namespace share_import {

/// `name`, or the first free "{name}(2)", "{name}(3)", ...
QString uniqueSubjectName(const QString &name, const QStringList &existingNames);
/// "导入成功！「…」新增 n 道[，跳过重复 k 道]", "都是重复题目，没有需要导入的（共 k 道重复）", or
/// "没有可导入的题目（题干都是空的）" when every question taken was blank.
QString importMessage(const ImportResult &result);
/// The first subject named exactly `name`.
std::optional<Subject> findSubjectByName(DatabaseService &db, const QString &name);
/// Imports into the subject `targetSubjectId`, or into a new subject named after the file when
/// none; a new subject and its questions are stored in one transaction, and no subject is made
/// when nothing is stored. A missing target: Corrupt; a failure of the store: SaveFailed.
ImportResult importShared(DatabaseService &db, const ShareFile &file, std::optional<qint64> targetSubjectId,
                          bool skipDuplicates);
/// Imports into the subject named after the file, or into a new subject of that name when none
/// has it. Looking the name up and writing are one write transaction, so two programs importing
/// the same file at once fill one subject. Failures as importShared.
ImportResult importSharedByName(DatabaseService &db, const ShareFile &file, bool skipDuplicates);

} // namespace share_import
