/*
 * Holds the CREATE TABLE statements for the store's six tables. Subjects own questions and exam
 * records, exam records own per-question answer details, and wrong-book entries and study log rows
 * point at both a question and its subject through foreign keys.
 */
#include "schema.h"

// The questions defaults define a new question's review state: mastery 0, review_stage -1 (not
// scheduled) and review_count 0, with no next_review_at. Wrong-book entries default to pending and
// red. Times are kept as TEXT columns.
QStringList Schema::createStatements()
{
    return {
        QStringLiteral("CREATE TABLE subjects ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "name TEXT NOT NULL, "
                       "created_at TEXT NOT NULL, "
                       "exam_date TEXT)"),
        QStringLiteral("CREATE TABLE questions ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "subject_id INTEGER NOT NULL, "
                       "question_number TEXT, "
                       "question_type TEXT NOT NULL, "
                       "content TEXT NOT NULL, "
                       "options TEXT, "
                       "correct_answer TEXT, "
                       "source TEXT DEFAULT 'txt', "
                       "created_at TEXT NOT NULL, "
                       "mastery INTEGER DEFAULT 0, "
                       "review_stage INTEGER DEFAULT -1, "
                       "next_review_at TEXT, "
                       "last_reviewed_at TEXT, "
                       "review_count INTEGER DEFAULT 0, "
                       "explanation TEXT, "
                       "FOREIGN KEY (subject_id) REFERENCES subjects (id))"),
        QStringLiteral("CREATE TABLE exam_records ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "subject_id INTEGER NOT NULL, "
                       "total_count INTEGER NOT NULL, "
                       "correct_count INTEGER NOT NULL, "
                       "answered_at TEXT NOT NULL, "
                       "FOREIGN KEY (subject_id) REFERENCES subjects (id))"),
        QStringLiteral("CREATE TABLE answer_details ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "record_id INTEGER NOT NULL, "
                       "question_id INTEGER NOT NULL, "
                       "user_answer TEXT NOT NULL, "
                       "is_correct INTEGER NOT NULL, "
                       "FOREIGN KEY (record_id) REFERENCES exam_records (id), "
                       "FOREIGN KEY (question_id) REFERENCES questions (id))"),
        QStringLiteral("CREATE TABLE wrong_questions ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "question_id INTEGER NOT NULL, "
                       "subject_id INTEGER NOT NULL, "
                       "user_answer TEXT, "
                       "status TEXT DEFAULT 'pending', "
                       "added_at TEXT NOT NULL, "
                       "level TEXT DEFAULT 'red', "
                       "FOREIGN KEY (question_id) REFERENCES questions (id), "
                       "FOREIGN KEY (subject_id) REFERENCES subjects (id))"),
        studyLogStatement(),
    };
}

// The study_log statement is a method of its own, so it serves createStatements() and can also be
// run alone to create just that table.
QString Schema::studyLogStatement()
{
    return QStringLiteral("CREATE TABLE study_log ("
                          "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                          "question_id INTEGER NOT NULL, "
                          "subject_id INTEGER NOT NULL, "
                          "studied_at TEXT NOT NULL, "
                          "kind TEXT NOT NULL, "
                          "passed INTEGER NOT NULL, "
                          "FOREIGN KEY (question_id) REFERENCES questions (id), "
                          "FOREIGN KEY (subject_id) REFERENCES subjects (id))");
}
