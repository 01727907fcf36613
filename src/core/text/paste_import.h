#pragma once

#include "models/question.h"
#include "store/database_service.h"
#include "text/txt_parser_service.h"

#include <QList>

/// One editable question of the paste import before it is stored.
struct ImportDraft
{
    QString stem;
    QString answer;
    /// Present (and not empty) for a choice question.
    std::optional<OptionMap> options;
    /// The bank's explanation (解析) of the question; empty without one.
    QString explanation;
    /// The bank's answer key said otherwise than the answer at the question (which `answer` holds).
    bool keyConflict = false;
    QString keyAnswer;

    bool isChoice() const { return options && !options->isEmpty(); }
    bool operator==(const ImportDraft &) const = default;
};

/// The rules that turn pasted text into drafts and drafts into stored questions, shared by the
/// paste-import screen and the command line.
class PasteImport
{
public:
    /// One draft per parsed question with a stem, trimmed; questions without a stem are dropped.
    static QList<ImportDraft> draftsFrom(const QList<ParsedQuestion> &parsed);
    /// The records to store: stems, answers and explanations trimmed, choice answers reduced to their
    /// letter (or letters, for several that are all options), empty answers and explanations absent,
    /// drafts with an empty stem skipped. Source "text".
    static QList<Question> questionsFrom(const QList<ImportDraft> &drafts, qint64 subjectId);
    /// Creates the subject `name` and stores the drafts in it in one transaction, so a failure or a
    /// kill never leaves an empty subject behind. Nothing is created when no draft has a stem.
    static std::optional<NewSubjectImport> importIntoNewSubject(DatabaseService &store, const QString &name,
                                                                const QList<ImportDraft> &drafts);
};
