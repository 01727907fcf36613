/*
 * Shared rules of the paste import. draftsFrom turns parsed questions into editable drafts;
 * questionsFrom turns drafts, possibly edited since, into question records; importIntoNewSubject
 * hands those records and a new subject name to the store in one call.
 */
#include "paste_import.h"

#include "text/answer_key.h"
#include "text/white_space.h"

QList<ImportDraft> PasteImport::draftsFrom(const QList<ParsedQuestion> &parsed)
{
    QList<ImportDraft> drafts;
    for (const ParsedQuestion &p : parsed) {
        const QString stem = WhiteSpace::trim(p.stem);
        if (stem.isEmpty())
            continue;
        ImportDraft d;
        d.stem = stem;
        d.answer = p.answer ? WhiteSpace::trim(*p.answer) : QString();
        // Only non-empty options are copied, so isChoice holds exactly for drafts whose question
        // had options.
        if (!p.options.isEmpty())
            d.options = p.options;
        d.explanation = p.explanation ? WhiteSpace::trim(*p.explanation) : QString();
        d.keyConflict = p.keyConflict;
        d.keyAnswer = p.keyAnswer;
        drafts.append(d);
    }
    return drafts;
}

QList<Question> PasteImport::questionsFrom(const QList<ImportDraft> &drafts, qint64 subjectId)
{
    QList<Question> out;
    for (const ImportDraft &d : drafts) {
        // Trimming again here means the result does not depend on drafts having come from
        // draftsFrom.
        const QString stem = WhiteSpace::trim(d.stem);
        if (stem.isEmpty())
            continue;
        QString answer = WhiteSpace::trim(d.answer);
        if (d.isChoice()) {
            // Several letters that are all options answer a multi-select question ("ABD"); reducing
            // them to the first would store a wrong answer.
            const auto letters = AnswerKey::choiceLetters(answer, *d.options);
            // A multi-letter answer is kept only if choiceLetters finds more than one letter;
            // otherwise normalizeChoiceAnswer may reduce it to one letter, and if neither applies
            // the trimmed text is stored as written.
            if (letters && letters->size() > 1)
                answer = *letters;
            else if (const auto letter = TxtParserService::normalizeChoiceAnswer(answer))
                answer = *letter;
        }
        Question q;
        q.subjectId = subjectId;
        q.questionType = d.isChoice() ? QuestionType::MultipleChoice : QuestionType::Essay;
        q.content = stem;
        if (d.isChoice())
            q.options = d.options;
        // An empty answer leaves correctAnswer unset rather than storing an empty string.
        if (!answer.isEmpty())
            q.correctAnswer = answer;
        if (const QString explanation = WhiteSpace::trim(d.explanation); !explanation.isEmpty())
            q.explanation = explanation;
        q.source = QuestionSource::Text;
        out.append(q);
    }
    return out;
}

std::optional<NewSubjectImport> PasteImport::importIntoNewSubject(DatabaseService &store, const QString &name,
                                                                  const QList<ImportDraft> &drafts)
{
    // Subject id 0 is passed here, and the records go to the store along with the name; with no
    // record nothing is stored and no subject is created.
    const QList<Question> questions = questionsFrom(drafts, 0);
    if (questions.isEmpty())
        return std::nullopt;
    return store.insertSubjectWithQuestions(name, questions);
}
