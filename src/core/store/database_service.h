#pragma once

#include "models/question.h"
#include "models/stats.h"
#include "models/subject.h"
#include "models/wrong_question.h"
#include "store/question_rows.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <array>
#include <optional>

class QIODevice;

/// Filters of getQuestionsBySubject; `onlyChoice` wins over `onlyEssay`.
struct QuestionFilter
{
    bool onlyChoice = false;
    bool onlyEssay = false;
    bool requireAnswer = false;
};

/// How one recitation went. With `matchRate`, `pointHits`/`pointTotal` come too and `passed` is ignored.
struct ReviewOutcome
{
    std::optional<int> matchRate;
    std::optional<bool> passed;
    std::optional<int> pointHits;
    std::optional<int> pointTotal;
    std::optional<QString> userAnswer;
};

/// A question's review fields and wrong-book entries as they stood at one moment.
struct ReviewSnapshot
{
    qint64 questionId = 0;
    /// mastery, review_stage, next_review_at, last_reviewed_at and review_count as stored;
    /// empty when the question did not exist.
    Row review;
    /// Every wrong_questions row of the question, all columns.
    QList<Row> wrongEntries;
    /// The question's newest study log row then (0 for none): the rows after it are the reviews
    /// a replacement undoes.
    qint64 lastLogId = 0;
};

/// What insertSubjectWithQuestions made.
struct NewSubjectImport
{
    Subject subject;
    int inserted = 0;
};

class DatabaseService;

/// Told while a write waits for another program (the command line, a second window) to finish
/// its own: the app shows that it waits and lets the student stop, the command line says so once
/// and gives up after --wait-timeout. Without one a write fails after the busy timeout.
class BusyWaiter
{
public:
    virtual ~BusyWaiter() = default;
    /// Called a few times a second once a write has waited a moment, with how long it has waited.
    /// True waits on; false gives up, and the write fails with StoreError::BusyMessage. The store
    /// cannot be used from inside (any call fails as busy).
    virtual bool keepWaiting(qint64 waitedMs) = 0;
};

/// One import's questions stored a batch at a time: one write transaction and one timestamp for
/// them all, so that a bank of any size goes in without being held whole and still counts as one
/// import (answer pages fill "the latest import"). Nothing is stored unless commit() is reached.
class QuestionImport
{
public:
    explicit QuestionImport(DatabaseService &store);
    ~QuestionImport();
    /// Stores the questions with a stem (numbered on after the subject's last); returns how many.
    int add(const QList<Question> &questions);
    int stored() const;
    void commit();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

/// The one owner of the database file. Every call is synchronous on the calling (GUI) thread and
/// throws StoreError with the driver's text after rolling back its own transaction.
/// A whole edit of one question, as the question editor makes it.
struct QuestionEdit
{
    QString content;
    QString correctAnswer;
    /// The options of a choice question, in order; none (or none left) makes it a question-and-answer item.
    std::optional<OptionMap> options;
    /// None or blank: no explanation.
    std::optional<QString> explanation;
    /// Set only when the student changed it.
    std::optional<int> mastery;
};

class DatabaseService
{
public:
    static constexpr int kSchemaVersion = 7;
    /// How long a write waits for another program's write to end before failing with
    /// StoreError::BusyMessage. The app and the command line share the file.
    static constexpr int kBusyTimeoutMs = 10000;
    /// Review intervals in days, indexed by the new stage after a success.
    static constexpr int kReviewIntervalsDays[] = { 1, 2, 4, 7, 15 };
    /// A recitation with a lower match rate is a failed one.
    static constexpr int kPassMatchRate = 50;

    static DatabaseService &instance();

    /// Opens (creating or migrating) the file, or throws. Closes any file opened before.
    void open(const QString &filePath);
    /// Opens AppPaths::databasePath(), creating its folder.
    void openDefault();
    bool isOpen() const;
    QString filePath() const { return m_path; }
    /// Closes the file (tests, and before a second open).
    void close();
    /// The busy wait of the next open, in milliseconds (tests shorten it), when no waiter is set.
    void setBusyTimeout(int ms) { m_busyTimeoutMs = ms; }
    /// Who is told while a write waits for another program; null for none (not owned).
    void setBusyWaiter(BusyWaiter *waiter) { m_busyWaiter = waiter; }
    /// The open handle; throws when the store has not been opened.
    QSqlDatabase db() const;
    /// The file could only be opened for reading (a read-only file, folder or mount): reads and
    /// exports work, every write fails with StoreError::ReadOnlyMessage.
    bool isReadOnly() const { return m_readOnly; }
    /// Whether another program (the command line, a second window) committed to the file since the
    /// last call, or since the open; the app then reloads what it shows before it writes.
    bool changedElsewhere();
    /// Changes whenever any row of the file changes, by this store or by another program: views
    /// whose rows do not move with the clock compare it to skip a reload after a refresh.
    std::array<qint64, 3> contentStamp();

    // Subjects
    Subject insertSubject(const QString &name);
    QList<Subject> getSubjects();
    /// The newest subject named exactly `name`, or none.
    std::optional<Subject> findSubjectByName(const QString &name);
    void updateSubjectName(qint64 id, const QString &name);
    void updateSubjectExamDate(qint64 id, const std::optional<QString> &examDate);
    void deleteSubject(qint64 id);

    // Questions
    /// Throws StoreError (kind Stale), with nothing stored, when a question's subject no longer
    /// exists: a screen that had not yet seen another program's restore must not store questions
    /// that no subject shows.
    int insertQuestions(const QList<Question> &questions);
    /// Creates a subject and stores the questions in it (their subject id is replaced) in one
    /// transaction, so no half-made subject survives a failure or a kill. When no question is
    /// stored (every text blank), nothing is created and the result is empty.
    std::optional<NewSubjectImport> insertSubjectWithQuestions(const QString &name,
                                                               QList<Question> questions);
    /// Which of a subject's questions were ever practised (answered in an exam, recited or reviewed),
    /// and which stand in the wrong book not yet mastered: what an exam draws first.
    struct PracticeHistory
    {
        QSet<qint64> practised;
        QSet<qint64> inWrongBook;
    };
    PracticeHistory practiceHistory(qint64 subjectId);
    /// The subject's questions an exam can use: choice questions with an answer.
    int countExamQuestions(qint64 subjectId);
    QList<Question> getQuestionsBySubject(qint64 subjectId, QuestionFilter filter = {});
    /// Reads the subject's questions ahead of a screen that will, so that it finds them kept. A failure
    /// is left for that screen's own read to report.
    void readAhead(qint64 subjectId) noexcept;
    QList<Question> getQuestionsByIds(const QList<qint64> &ids);
    /// The questions of the subject's most recent import (one insertion, one timestamp) that still
    /// has a question without an answer, in the order they were stored: the paper's order.
    QList<Question> getLatestImportLackingAnswers(qint64 subjectId);
    /// Writes answers to questions that have none, in one transaction; a question that has gained
    /// an answer meanwhile keeps it. Returns how many were written.
    int fillMissingAnswers(const QList<std::pair<qint64, QString>> &answers);
    void updateQuestion(qint64 id, const QString &content, const QString &correctAnswer);
    void deleteQuestion(qint64 id);
    void deleteQuestions(const QList<qint64> &ids);
    /// An edit of one question in one transaction: content and answer as updateQuestion writes them,
    /// then, when given, the mastery as setMastery sets it. Throws StoreError, with nothing changed,
    /// when the question no longer exists (another program may have deleted it).
    void saveQuestionEdit(qint64 id, const QString &content, const QString &correctAnswer,
                          std::optional<int> mastery = std::nullopt);
    /// The whole edit in one transaction: content, answer, type and options, explanation, and the
    /// mastery when given. Throws StoreError, with nothing changed, when the question no longer exists.
    void saveQuestionEdit(qint64 id, const QuestionEdit &edit);

    // Statistics
    GlobalStats getGlobalStats();
    QList<SubjectOverview> getSubjectOverviews();

    // Practice records and the wrong-answer book
    /// Throws StoreError (kind Stale), with nothing stored, when the subject no longer exists.
    qint64 saveExamResult(qint64 subjectId, const GradeResult &result);
    QList<WrongQuestionItem> getWrongQuestions(const std::optional<QString> &status = std::nullopt,
                                               std::optional<qint64> subjectId = std::nullopt);
    void updateWrongStatus(qint64 wrongEntryId);
    /// Each existing question's number in its subject's list (from 1, in the order of
    /// getQuestionsBySubject); missing ids are left out.
    QHash<qint64, int> questionPositions(const QList<qint64> &questionIds);

    // Review schedule
    void recordReview(qint64 questionId, const ReviewOutcome &outcome);
    /// What replaceReview() needs to undo the reviews recorded after this moment.
    ReviewSnapshot snapshotReview(qint64 questionId);
    /// Puts the question's review fields and wrong-book entries back as `before` holds them, then
    /// records `outcome`, in one transaction: a corrected rating replaces the one it corrects
    /// instead of counting as one more review.
    void replaceReview(const ReviewSnapshot &before, const ReviewOutcome &outcome);
    void setMastery(qint64 questionId, int level);
    /// Pulls every scheduled review that falls on or after its subject's upcoming exam back to the
    /// day before, as recordReview() does while the exam-aware schedule is on. Returns how many.
    int pullReviewsBeforeExams();
    QList<Question> getDueQuestions();
    int countDueQuestions(const std::optional<QDateTime> &asOf = std::nullopt);
    /// countDueQuestions for each moment, in one pass over the due index.
    QList<int> countDueQuestionsAt(const QList<QDateTime> &moments);

    // Full backup
    nlohmann::ordered_json exportAllToJson();
    /// Writes exportAllToJson() as two-space-indented UTF-8 JSON, row by row: memory stays bounded.
    /// Throws StoreError with the device's text when a write fails.
    void exportAllTo(QIODevice &out);
    /// Replaces every table by the rows of a backup document, all or nothing. Each cell is checked
    /// for kind and range, and a refusal names its table, row and column.
    void restoreFromJson(const nlohmann::ordered_json &backup);
    /// restoreFromJson() reading the document from `in` as it goes: one row in memory at a time.
    void restoreFrom(QIODevice &in);
    /// Makes every check of a restore, through to the database's own constraints, and changes
    /// nothing: callers check a whole backup before they keep a safety copy of the data it would
    /// replace. Throws StoreError as the restore would.
    void checkBackup(QIODevice &in);
    void checkBackup(const nlohmann::ordered_json &backup);

private:
    DatabaseService() = default;
    Q_DISABLE_COPY_MOVE(DatabaseService)

    void initDb();
    QSqlDatabase reopenReadOnly(QSqlDatabase &d, const QString &filePath, bool immutable);
    qint64 dataVersion();
    void onCreate();
    void onUpgrade(int oldVersion);
    void createIndexes();
    void recordReviewIn(const QSqlDatabase &d, qint64 questionId, const ReviewOutcome &outcome);
    void upsertWrongQuestion(const QString &level, qint64 questionId, qint64 subjectId,
                             const std::optional<QString> &userAnswer, const QString &now);
    void clearWrongQuestion(qint64 questionId);
    /// One study log row, written inside the caller's transaction.
    void logStudy(const QSqlDatabase &d, qint64 questionId, qint64 subjectId, const QString &kind,
                  bool passed, const QString &now);

    /// Questions per subject, counted again only after a change to which questions exist, by this
    /// store or by another program on the same file: the count reads every row of a large bank.
    QHash<qint64, int> questionCountsBySubject();
    /// Marks the cached counts stale; every write that adds or removes questions calls it.
    friend class QuestionImport;
    void questionsAddedOrRemoved() { ++m_questionsGeneration; }

    /// Whole question rows, read fast; keeps parsed options between reads.
    QList<Question> readQuestions(const QString &tail, const QVariantList &args);

    QString m_path;
    QString m_connection;
    QuestionRows m_questionRows;
    qint64 m_questionsGeneration = 0;
    struct CountCache
    {
        qint64 generation = -1;
        qint64 dataVersion = -1;
        QHash<qint64, int> counts;
    } m_questionCounts;
    int m_busyTimeoutMs = kBusyTimeoutMs;
    BusyWaiter *m_busyWaiter = nullptr;
    /// Inside BusyWaiter::keepWaiting(): the connection is in the middle of a statement.
    bool m_inBusyWait = false;
    static int busyHandler(void *store, int count);
    bool m_readOnly = false;
    qint64 m_opens = 0;
    qint64 m_seenDataVersion = -1;
};
