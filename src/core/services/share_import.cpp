/*
 * Puts the questions of a share file into the store. importSharedByName looks up a subject with
 * the file's exact name and hands its id, or none, to importShared. importShared then either adds
 * to that subject, comparing against its stored keys, or creates a subject under a free name.
 * duplicate_keys decides which questions are taken, and importMessage turns the ImportResult into
 * the text shown. Failures other than ShareError are wrapped as SaveFailed with
 * ShareError::textOf's text.
 */
#include "share_import.h"

#include "services/duplicate_keys.h"
#include "services/file_reading.h"
#include "services/share_error.h"
#include "store/database_service.h"
#include "store/sql.h"

#include <algorithm>

namespace {

const QString kAllBlank = QStringLiteral("没有可导入的题目（题干都是空的）");

} // namespace

QString share_import::uniqueSubjectName(const QString &name, const QStringList &existingNames)
{
    if (!existingNames.contains(name))
        return name;
    // For example, "数学" with "数学" and "数学(2)" already taken gives "数学(3)"; the comparison is exact
    // and case-sensitive.
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1(%2)").arg(name, QString::number(n));
        if (!existingNames.contains(candidate))
            return candidate;
    }
}

QString share_import::importMessage(const ImportResult &result)
{
    // Order matters: nothing taken is reported as duplicates before the imported count is looked
    // at, and something taken but nothing inserted gives kAllBlank.
    if (result.taken == 0)
        return QStringLiteral("都是重复题目，没有需要导入的（共 %1 道重复）").arg(result.skipped);
    if (result.imported == 0)
        return kAllBlank;
    QString text = QStringLiteral("导入成功！「%1」新增 %2 道")
                       .arg(result.subjectName, QString::number(result.imported));
    if (result.skipped > 0)
        text += QStringLiteral("，跳过重复 %1 道").arg(result.skipped);
    return text;
}

std::optional<Subject> share_import::findSubjectByName(DatabaseService &db, const QString &name)
{
    // Returns the first subject whose name matches exactly, found in one linear pass over all
    // subjects.
    for (const Subject &s : db.getSubjects()) {
        if (s.name == name)
            return s;
    }
    return std::nullopt;
}

ImportResult share_import::importSharedByName(DatabaseService &db, const ShareFile &file, bool skipDuplicates)
{
    try {
        // The look-up and the writes in one write transaction taken up front: two programs that
        // import the same file at once make one subject, which the second one fills (or skips).
        Transaction tx(db.db());
        const std::optional<Subject> existing = findSubjectByName(db, file.subjectName);
        ImportResult result = importShared(db, file, existing ? existing->id : std::nullopt, skipDuplicates);
        tx.commit();
        return result;
    } catch (const ShareError &) {
        throw;
    } catch (const std::exception &e) {
        const QString detail = ShareError::textOf(e);
        throw ShareError(ShareError::Kind::SaveFailed, QStringLiteral("导入失败: %1").arg(detail), detail);
    }
}

ImportResult share_import::importShared(DatabaseService &db, const ShareFile &file,
                                        std::optional<qint64> targetSubjectId, bool skipDuplicates)
{
    ImportResult result;
    try {
        // The subjects read and the rows written belong to one write transaction, so the names
        // and keys compared are still the stored ones when the questions go in.
        Transaction tx(db.db());
        const QList<Subject> subjects = db.getSubjects();
        QSet<QString> stored;
        if (targetSubjectId) {
            const auto target = std::find_if(subjects.cbegin(), subjects.cend(),
                                             [&](const Subject &s) { return s.id == targetSubjectId; });
            // A target id that no subject has is reported as a corrupt file.
            if (target == subjects.cend())
                throw file_reading::corrupt(QStringLiteral("科目 %1 不存在").arg(*targetSubjectId));
            result.subjectId = *targetSubjectId;
            result.subjectName = target->name;
            stored = duplicate_keys::storedKeys(db, targetSubjectId);
        } else {
            QStringList names;
            for (const Subject &s : subjects)
                names.append(s.name);
            result.subjectName = uniqueSubjectName(file.subjectName, names);
        }

        const ImportSelection selection
            = duplicate_keys::selectForImport(file.questions, stored, skipDuplicates);
        result.skipped = selection.skipped;
        result.taken = int(selection.taken.size());
        // With nothing taken, no subject is created and imported is left untouched.
        if (selection.taken.isEmpty()) {
            tx.commit();
            return result;
        }
        QList<Question> questions;
        questions.reserve(selection.taken.size());
        // taken holds indices into file.questions.
        for (const int i : selection.taken)
            questions.append(file.questions.at(i).toQuestion(result.subjectId));
        if (targetSubjectId) {
            result.imported = db.insertQuestions(questions);
        } else if (const auto created = db.insertSubjectWithQuestions(result.subjectName, questions)) {
            // A created subject without an id gives 0. When the store returns none, no subject
            // counts as created and imported is left untouched.
            result.subjectId = created->subject.id.value_or(0);
            result.createdSubject = true;
            result.imported = created->inserted;
        }
        tx.commit();
        return result;
    } catch (const ShareError &) {
        throw;
    } catch (const std::exception &e) {
        const QString detail = ShareError::textOf(e);
        throw ShareError(ShareError::Kind::SaveFailed, QStringLiteral("导入失败: %1").arg(detail), detail);
    }
}
