#pragma once

#include "services/share_file.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class DatabaseService;

/// Which questions of a share file go into the store.
struct ImportSelection
{
    QList<int> taken; ///< indices into the file's questions, in file order
    int skipped = 0;
};

/// The keys that tell a question of a share file already stored, and what they select for import.
namespace duplicate_keys {

/// The text with every run of Unicode white space removed.
QString norm(const QString &text);
/// "type|content|options": whitespace-free content and options sorted by letter; answer and
/// number take no part.
QString questionKey(const SharedQuestion &question);
QString questionKey(const Question &question);
QSet<QString> keysOf(const QList<Question> &questions);
/// Questions of the file that repeat a stored key or the key of an earlier question of the file.
int duplicateCount(const QList<SharedQuestion> &questions, const QSet<QString> &storedKeys);
/// Repeats within the file are always left out; stored duplicates only when `skipDuplicates`.
ImportSelection selectForImport(const QList<SharedQuestion> &questions, const QSet<QString> &storedKeys,
                                bool skipDuplicates);
/// Keys of the stored questions of a subject; empty for none (a subject still to be created).
QSet<QString> storedKeys(DatabaseService &db, std::optional<qint64> subjectId);

} // namespace duplicate_keys
