/*
 * Builds text keys that identify a question by type, whitespace-free content and letter-sorted
 * options, then compares sets of those keys to count and filter repeats when a share file is
 * imported. storedKeys turns the target subject's questions into a key set once. Each question of
 * the file is then keyed and checked against that set and against the keys already met earlier in
 * the file. duplicateCount and selectForImport walk the file in order, so of two equal questions
 * the first is the one treated as new.
 */
#include "duplicate_keys.h"

#include "services/share_file.h"
#include "store/database_service.h"

#include <algorithm>

namespace {

// Options are sorted by letter so that the same options stored in another order give one key: B
// "x" and A "y" give "A:y#B:x". A question without options ends in a bare separator after its
// content.
QString keyOf(const QString &type, const QString &content, const std::optional<OptionMap> &options)
{
    QString key = type + QLatin1Char('|') + duplicate_keys::norm(content) + QLatin1Char('|');
    if (options) {
        QList<std::pair<QString, QString>> entries = options->entries();
        std::sort(entries.begin(), entries.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        QStringList parts;
        parts.reserve(entries.size());
        for (const auto &[letter, text] : entries)
            parts.append(letter + QLatin1Char(':') + duplicate_keys::norm(text));
        key += parts.join(QLatin1Char('#'));
    }
    return key;
}

} // namespace

QString duplicate_keys::norm(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            out.append(c);
    }
    return out;
}

QString duplicate_keys::questionKey(const SharedQuestion &question)
{
    // The type as it will be stored, so that a file whose types were absent or unknown finds its
    // questions again once imported.
    return keyOf(share_file::storedType(question.type), question.content.value_or(QString()),
                 question.options);
}

QString duplicate_keys::questionKey(const Question &question)
{
    return keyOf(question.questionType, question.content, question.options);
}

QSet<QString> duplicate_keys::keysOf(const QList<Question> &questions)
{
    QSet<QString> keys;
    keys.reserve(questions.size());
    for (const Question &q : questions)
        keys.insert(questionKey(q));
    return keys;
}

int duplicate_keys::duplicateCount(const QList<SharedQuestion> &questions, const QSet<QString> &storedKeys)
{
    // Seeding with the stored keys makes a repeat count once, whether it matches the store or an
    // earlier question of the file. Two identical questions going into an empty subject count as
    // 1.
    QSet<QString> seen = storedKeys;
    int duplicates = 0;
    for (const SharedQuestion &q : questions) {
        const QString key = questionKey(q);
        if (seen.contains(key))
            ++duplicates;
        else
            seen.insert(key);
    }
    return duplicates;
}

ImportSelection duplicate_keys::selectForImport(const QList<SharedQuestion> &questions,
                                                const QSet<QString> &storedKeys, bool skipDuplicates)
{
    ImportSelection selection;
    QSet<QString> takenKeys;
    for (qsizetype i = 0; i < questions.size(); ++i) {
        const QString key = questionKey(questions.at(i));
        // takenKeys holds only questions actually taken, so a repeat within the file is dropped
        // even when skipDuplicates is false.
        if (takenKeys.contains(key) || (skipDuplicates && storedKeys.contains(key))) {
            ++selection.skipped;
            continue;
        }
        takenKeys.insert(key);
        selection.taken.append(int(i));
    }
    return selection;
}

QSet<QString> duplicate_keys::storedKeys(DatabaseService &db, std::optional<qint64> subjectId)
{
    return subjectId ? keysOf(db.getQuestionsBySubject(*subjectId)) : QSet<QString>();
}
