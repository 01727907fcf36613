/*
 * Gives each test its own store: a fresh temporary data directory, preferences reloaded from it, a
 * fixed clock, and the default database opened there. The destructor undoes these steps. The add
 * helpers insert questions through the store and read the new row's id back with SQL. makeEssay
 * and makeChoice build questions whose source is Text.
 */
#include "store_fixture.h"

#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "store/sql.h"

#include <QTest>

StoreFixture::StoreFixture(const QDateTime &now)
{
    // QVERIFY fails the test and returns from the constructor at once, so none of the later setup
    // runs.
    QVERIFY(m_dir.isValid());
    AppPaths::setDataDir(m_dir.path());
    Preferences::reload();
    setNow(now);
    DatabaseService::instance().openDefault();
}

StoreFixture::~StoreFixture()
{
    // The database is closed in the destructor body, before m_dir and its files are removed, which
    // happens only after the body finishes.
    DatabaseService::instance().close();
    Preferences::reload();
    AppPaths::setDataDir({});
    Clock::reset();
}

void StoreFixture::setNow(const QDateTime &now)
{
    m_now = now;
    Clock::setFixed(now);
}

qint64 StoreFixture::addSubject(const QString &name)
{
    return *store().insertSubject(name).id;
}

qint64 StoreFixture::addEssay(qint64 subjectId, const QString &content, const std::optional<QString> &answer)
{
    store().insertQuestions({ makeEssay(subjectId, content, answer) });
    // The highest id in the table is taken to be the row just inserted.
    return scalar(QStringLiteral("SELECT MAX(id) FROM questions")).toLongLong();
}

qint64 StoreFixture::addChoice(qint64 subjectId, const QString &content, const QString &answer)
{
    // Every choice question gets the same two options, A=甲 and B=乙.
    store().insertQuestions({ makeChoice(
        subjectId, content,
        { { QStringLiteral("A"), QStringLiteral("甲") }, { QStringLiteral("B"), QStringLiteral("乙") } },
        answer) });
    return scalar(QStringLiteral("SELECT MAX(id) FROM questions")).toLongLong();
}

QVariant StoreFixture::scalar(const QString &sql, const QVariantList &args)
{
    return Sql::scalar(store().db(), sql, args);
}

Question makeEssay(qint64 subjectId, const QString &content, const std::optional<QString> &answer)
{
    Question q;
    q.subjectId = subjectId;
    q.questionType = QuestionType::Essay;
    q.content = content;
    q.correctAnswer = answer;
    q.source = QuestionSource::Text;
    return q;
}

Question makeChoice(qint64 subjectId, const QString &content, const OptionMap &options, const QString &answer)
{
    Question q;
    q.subjectId = subjectId;
    q.questionType = QuestionType::MultipleChoice;
    q.content = content;
    q.options = options;
    q.correctAnswer = answer;
    q.source = QuestionSource::Text;
    return q;
}
