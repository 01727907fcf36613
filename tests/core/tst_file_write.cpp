// Files written as a whole: a failure keeps the old file and says why (a full disk used to read
// "Unknown error").
#include "platform/file_write.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

class TestFileWrite : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replacesAsAWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.json"));
        AtomicFile::replace(path, "old");
        AtomicFile::replace(path, "new content");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("new content"));
    }

    void missingFolderSaysWhy()
    {
        QTemporaryDir dir;
        try {
            AtomicFile::replace(dir.filePath(QStringLiteral("no/such/folder/x")), "x");
            QFAIL("written into a missing folder");
        } catch (const FileWriteError &e) {
            QVERIFY2(!e.message().isEmpty() && e.message() != QLatin1String("Unknown error"),
                     qPrintable(e.message()));
        }
    }

    // The disk running out in the middle of the write, simulated by a file-size limit (EFBIG
    // takes the same path through QSaveFile as ENOSPC).
    void failingWriteKeepsTheOldFileAndSaysWhy()
    {
#ifdef Q_OS_LINUX
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("backup.json"));
        AtomicFile::replace(path, "old");
        const QByteArray big(1 << 20, 'x');

        rlimit saved {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = 64 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        QString message;
        try {
            AtomicFile::replace(path, big);
        } catch (const FileWriteError &e) {
            message = e.message();
        }
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY2(!message.isEmpty(), "the failed write was reported as success");
        QVERIFY2(message != QLatin1String("Unknown error"), qPrintable(message));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("backup.json") });
#else
        QSKIP("needs a file-size limit (Linux)");
#endif
    }
};

QTEST_GUILESS_MAIN(TestFileWrite)
#include "tst_file_write.moc"
