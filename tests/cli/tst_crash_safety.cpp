// The command line killed (SIGKILL) at random points while it imports and restores: afterwards the
// file passes SQLite's integrity check and holds the data wholly as before or wholly as after.
#include "store/schema.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// Builds question-bank text with count numbered items, each holding the tag, two options and
// answer A; for example, bank("小", 2) yields items 1 and 2, each four lines long, so a larger
// count gives a longer import.
QByteArray bank(const QByteArray &tag, int count)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += QByteArray::number(i) + "、" + tag + "题" + QByteArray::number(i)
            + "\nA. 甲\nB. 乙\n答案：A\n";
    return text;
}

// Copies the folder tree recursively and stops with false at the first entry that fails.
// QFile::copy does not overwrite, so each target folder must be new; every round uses its own
// reference folder.
bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

/// Every row of every table (creation times left out: a finished rerun stamps its own), or the
/// integrity check's complaint.
QString snapshot(const QString &dataDir)
{
    // The driver objects live in the inner block so that they are destroyed before removeDatabase
    // runs; otherwise the connection would still be in use when it is removed.
    const QString connection = QStringLiteral("crash_snapshot");
    QString out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QDir(dataDir).filePath(QStringLiteral("databases/tarn_vik.db")));
        if (!db.open())
            return QStringLiteral("cannot open");
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA integrity_check"));
        const QString integrity = q.next() ? q.value(0).toString() : QStringLiteral("no answer");
        // A failed check puts text starting with "integrity" into the output, so the table loop
        // stops at once and the test can spot the complaint by that prefix.
        if (integrity != QLatin1String("ok"))
            out = QStringLiteral("integrity: ") + integrity;
        for (const QString &table : Schema::Tables) {
            if (!out.isEmpty() && out.startsWith(QLatin1String("integrity")))
                break;
            out += table + QLatin1Char('\n');
            // Sorting by id makes the text of two files with the same rows identical, so snapshots
            // can be compared as strings.
            q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table));
            while (q.next()) {
                const QSqlRecord r = q.record();
                for (int i = 0; i < r.count(); ++i) {
                    // Each kept field is followed by '|' and each row ends with a newline, so
                    // values cannot run together across fields or rows.
                    if (r.fieldName(i) != QLatin1String("created_at"))
                        out += r.value(i).toString() + QLatin1Char('|');
                }
                out += QLatin1Char('\n');
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return out;
}

} // namespace

class TestCrashSafety : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString data() const { return m_dir.filePath(QStringLiteral("data")); }

    // Points the command line at dataDir through TARNVIK_DATA_DIR. The process is parented to the
    // test object, and the caller deletes it once it has finished or been killed.
    QProcess *start(const QString &dataDir, const QStringList &args)
    {
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARNVIK_DATA_DIR"), dataDir);
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(TARNVIK_CLI_PATH), args);
        p->waitForStarted();
        return p;
    }
    // Counts as success only if the run finishes within 60 s, exits normally and returns code 0.
    // On failure, the arguments and stderr are printed.
    bool runToEnd(const QString &dataDir, const QStringList &args)
    {
        QProcess *p = start(dataDir, args);
        const bool ok
            = p->waitForFinished(60000) && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
        if (!ok)
            qWarning() << args << p->readAllStandardError();
        delete p;
        return ok;
    }
    // Writes the content into the temporary directory and returns the full path that the commands
    // receive.
    QString file(const QString &name, const QByteArray &content)
    {
        QFile f(m_dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return f.fileName();
    }

private Q_SLOTS:
    void killedWritesLeaveWholeStates()
    {
        const QString small = file(QStringLiteral("small.txt"), bank("小", 200));
        const QString big = file(QStringLiteral("big.txt"), bank("大", 3000));
        // Two backups of different sizes to restore back and forth.
        QVERIFY(runToEnd(data(),
                         { QStringLiteral("import"), small, QStringLiteral("--subject"), QStringLiteral("甲"),
                           QStringLiteral("--create") }));
        // Backup A holds only subject 甲 with 200 questions. Backup B also holds 乙 with 3000, so
        // restoring either one changes the data.
        const QString backupA = m_dir.filePath(QStringLiteral("a.json"));
        QVERIFY(runToEnd(
            data(), { QStringLiteral("backup"), QStringLiteral("export"), QStringLiteral("-o"), backupA }));
        QVERIFY(runToEnd(data(),
                         { QStringLiteral("import"), big, QStringLiteral("--subject"), QStringLiteral("乙"),
                           QStringLiteral("--create") }));
        const QString backupB = m_dir.filePath(QStringLiteral("b.json"));
        QVERIFY(runToEnd(
            data(), { QStringLiteral("backup"), QStringLiteral("export"), QStringLiteral("-o"), backupB }));

        // The seed is printed so that a failing sequence of kill times can be reproduced.
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        qInfo("seed %u", seed);
        // Half of the rounds import into a new subject, the others restore one backup or the other.
        constexpr int kRounds = 20;
        int before = 0;
        int after = 0;
        for (int round = 0; round < kRounds; ++round) {
            QStringList args;
            // Odd rounds use a new subject name each time, so --create never meets an existing
            // subject. Even rounds alternate: rounds 0, 4, 8… restore A, and rounds 2, 6, 10…
            // restore B.
            if (round % 2 == 1)
                args = { QStringLiteral("import"), big, QStringLiteral("--subject"),
                         QStringLiteral("丙%1").arg(QString::number(round)), QStringLiteral("--create") };
            else
                args = { QStringLiteral("backup"), QStringLiteral("restore"),
                         round % 4 == 0 ? backupA : backupB, QStringLiteral("--yes") };
            // The state after the command, from a finished run on a copy of the folder.
            const QString reference
                = m_dir.filePath(QStringLiteral("reference%1").arg(QString::number(round)));
            // The data folder carries over between rounds, whichever way the previous kill landed.
            // The reference copy therefore starts from exactly the state this round's killed run
            // sees.
            QVERIFY(copyFolder(data(), reference));
            const QString stateBefore = snapshot(data());
            QElapsedTimer timer;
            timer.start();
            QVERIFY(runToEnd(reference, args));
            const qint64 duration = timer.elapsed();
            const QString stateAfter = snapshot(reference);

            QProcess *p = start(data(), args);
            // Mostly inside the run, now and then after its end.
            QThread::msleep(ulong(random.bounded(qint64(duration) * 3 / 2 + 1)));
            p->kill();
            // The wait reaps the killed process before the database file is opened again.
            p->waitForFinished(10000);
            delete p;

            const QString state = snapshot(data());
            QVERIFY2(!state.startsWith(QLatin1String("integrity")), qPrintable(state.left(300)));
            QVERIFY2(state == stateBefore || state == stateAfter,
                     qPrintable(QStringLiteral("round %1 (%2): a state between before and after")
                                    .arg(QString::number(round), args.join(QLatin1Char(' ')))));
            // Only rounds whose command changes the data can tell whether a kill came before or
            // after the commit.
            if (stateBefore != stateAfter)
                ++(state == stateBefore ? before : after);
        }
        qInfo("%d runs killed before their commit, %d after", before, after);
    }
};

// Runs the test without a GUI application object.
QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crash_safety.moc"
