// The document worker as its callers meet it: hostile files end in the worker, within its limits,
// with the one message for damaged files; cancel and a worker that misbehaves are handled alike.
#include "document_fixtures.h"
#include "document_worker.h"
#include "worker_frames.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using DocumentFixtures::HostilePdf;
using Reason = DocumentTextError::Reason;

Q_DECLARE_METATYPE(HostilePdf)

namespace {
/// Limits small enough for a test; a real page of OCR takes far less than a second of CPU.
WorkerLimits::Limits testLimits()
{
    WorkerLimits::Limits limits;
    limits.pageCpuSeconds = 2;
    limits.cpuSeconds = 10;
    return limits;
}

/// The failure of reading `path`, or none when it was read.
std::optional<DocumentTextError> failureOf(const QString &path, const WorkerLimits::Limits &limits,
                                           const DocumentWorker::Hooks &hooks = {})
{
    try {
        DocumentWorker::read(path, hooks, limits);
    } catch (const DocumentTextError &e) {
        return e;
    }
    return std::nullopt;
}
} // namespace

class TestDocumentWorker : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        return DocumentFixtures::writeInto(m_dir, name, bytes);
    }

    /// A stand-in worker: a shell script doing `body`.
    QString fakeWorker(const QString &name, const QByteArray &body)
    {
        const QString path = write(name, "#!/bin/sh\n" + body + "\n");
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        return path;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(!DocumentWorker::program().isEmpty()); }

    void hostilePdfsAreRefusedWithinTheLimits_data()
    {
        QTest::addColumn<HostilePdf>("kind");
        QTest::newRow("nested form objects") << HostilePdf::NestedForms;
        QTest::newRow("a 19000 pt blank page") << HostilePdf::HugeBlankPage;
        QTest::newRow("no pages") << HostilePdf::NoPages;
        QTest::newRow("truncated") << HostilePdf::Truncated;
    }
    void hostilePdfsAreRefusedWithinTheLimits()
    {
        QFETCH(HostilePdf, kind);
        const QString path = write(QStringLiteral("hostile.pdf"), DocumentFixtures::hostilePdf(kind));
        const std::optional<DocumentTextError> failure = failureOf(path, testLimits());
        QVERIFY(failure);
        QCOMPARE(failure->reason(), Reason::Damaged);
        QCOMPARE(failure->message(), QStringLiteral("文件过于复杂或已损坏，无法读取"));
    }

    void aSelfReferencingFormIsReadAsABlankPage()
    {
        // Poppler notices the loop: the page has nothing on it, which the import reports as such.
        const QString path = write(QStringLiteral("loop.pdf"),
                                   DocumentFixtures::hostilePdf(HostilePdf::SelfReferencingForm));
        const DocumentText text = DocumentWorker::read(path, {}, testLimits());
        QCOMPARE(text.pages, 1);
        QVERIFY(text.text.isEmpty());
    }

    void aDocumentBeyondTheMemoryLimitIsRefused()
    {
#if defined(TARNVIK_SANITIZED)
        QSKIP("the sanitizers' builds run the worker without an address-space limit");
#endif
        // Reading a scanned page loads the OCR model, which needs far more than 64 MB.
        const QString path = m_dir.filePath(QStringLiteral("scan.pdf"));
        QVERIFY(DocumentFixtures::writeScannedPdf(path, { DocumentFixtures::sampleBank() }));
        WorkerLimits::Limits limits = testLimits();
        limits.memoryBytes = qint64(64) * 1024 * 1024;
        const std::optional<DocumentTextError> failure = failureOf(path, limits);
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("文件过于复杂或已损坏，无法读取"));
    }

    void textBeyondTheOutputLimitIsRefused()
    {
        // Forty pages of some 40 KB of text each (poppler takes about 50,000 characters from a
        // page) against a one-megabyte answer.
        QByteArray lines = "BT /F1 2 Tf 2.5 TL 10 790 Td\n";
        for (int i = 0; i < 300; ++i)
            lines += "(" + QByteArray("abc def ghi jkl mno pqr stu vwx yz ").repeated(8) + ") '\n";
        lines += "ET";
        QList<QByteArray> objects { "<< /Type /Catalog /Pages 2 0 R >>", QByteArray(),
                                    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                                    "<< /Length " + QByteArray::number(lines.size()) + " >>\nstream\n" + lines
                                        + "\nendstream" };
        QByteArrayList kids;
        for (int i = 0; i < 40; ++i) {
            objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents 4 0 R "
                           "/Resources << /Font << /F1 3 0 R >> >> >>");
            kids.append(QByteArray::number(objects.size()) + " 0 R");
        }
        objects[1] = "<< /Type /Pages /Kids [" + kids.join(' ') + "] /Count 40 >>";
        const QString path = write(QStringLiteral("long.pdf"), DocumentFixtures::pdfOf(objects));
        WorkerLimits::Limits limits = testLimits();
        limits.outputBytes = 1024 * 1024;
        const std::optional<DocumentTextError> failure = failureOf(path, limits);
        limits.outputBytes = 16 * 1024 * 1024;
        const qsizetype size = DocumentWorker::read(path, {}, limits).text.toUtf8().size();
        QVERIFY2(size > 1024 * 1024, qPrintable(QString::number(size)));
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("文件过于复杂或已损坏，无法读取"));
    }

    void cancelKillsTheWorker()
    {
        const QString path
            = write(QStringLiteral("nested.pdf"), DocumentFixtures::hostilePdf(HostilePdf::NestedForms));
        WorkerLimits::Limits limits;
        limits.pageCpuSeconds = 600;
        QElapsedTimer clock;
        clock.start();
        DocumentWorker::Hooks hooks;
        int pages = 0;
        hooks.progress = [&pages](int, int) { ++pages; };
        hooks.isCancelled = [&] { return pages > 0 && clock.elapsed() > 300; };
        const std::optional<DocumentTextError> failure = failureOf(path, limits, hooks);
        QVERIFY(failure);
        QCOMPARE(failure->reason(), Reason::Cancelled);
        QVERIFY2(clock.elapsed() < 20000, "the worker was not stopped");
    }

    void aMisbehavingWorkerGivesTheSameMessage_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::newRow("crashes") << QByteArray("kill -SEGV $$");
        QTest::newRow("exits without a word") << QByteArray("exit 0");
        QTest::newRow("writes garbage") << QByteArray("echo 'Traceback: nothing like a frame'");
        QTest::newRow("claims a giant frame") << QByteArray("printf 'T\\377\\377\\377\\377'");
        // Found by fuzzing: a refusal whose words are NUL bytes showed as an empty message.
        QTest::newRow("refuses with no words")
            << QByteArray("printf 'E\\000\\000\\000\\004\\002\\000\\000 '");
        QTest::newRow("answers, then is killed")
            << QByteArray("printf 'T\\000\\000\\000\\006\\000\\000\\000\\001\\000x'; kill -KILL $$");
    }
    void aMisbehavingWorkerGivesTheSameMessage()
    {
        QFETCH(QByteArray, script);
        const QString path = write(QStringLiteral("any.pdf"), "%PDF-1.4\n");
        qputenv("TARNVIK_DOCUMENT_WORKER", fakeWorker(QStringLiteral("worker.sh"), script).toLocal8Bit());
        const std::optional<DocumentTextError> failure = failureOf(path, testLimits());
        qunsetenv("TARNVIK_DOCUMENT_WORKER");
        QVERIFY(failure);
        QCOMPARE(failure->reason(), Reason::Damaged);
        QCOMPARE(failure->message(), QStringLiteral("文件过于复杂或已损坏，无法读取"));
    }

    void theWorkersOwnRefusalsComeThrough()
    {
        // The reason and message of a refusal reach the caller as the worker gave them.
        const std::optional<DocumentTextError> notPdf
            = failureOf(write(QStringLiteral("notes.pdf"), "1、题\n答案：甲\n"), testLimits());
        QVERIFY(notPdf);
        QCOMPARE(notPdf->reason(), Reason::NotPdf);
        QCOMPARE(notPdf->message(), QStringLiteral("这不是 PDF 文件"));
        const std::optional<DocumentTextError> legacy
            = failureOf(write(QStringLiteral("old.doc"), "\xd0\xcf\x11\xe0"), testLimits());
        QVERIFY(legacy);
        QCOMPARE(legacy->message(),
                 QStringLiteral("暂不支持 .doc 文件，请用 Word 或 WPS 另存为 .docx 后再导入"));
    }

    void framesSurviveAnyCut()
    {
        // Bytes arrive in pieces of any size; the frames come out whole and in order.
        const DocumentText text { QStringLiteral("1、题\n答案：甲"), 2, true };
        const QByteArray stream
            = WorkerFrames::progress(1, 2) + WorkerFrames::progress(2, 2) + WorkerFrames::text(text);
        for (const int piece : { 1, 3, 7, int(stream.size()) }) {
            WorkerFrames::Reader reader(1024);
            QList<WorkerFrames::Frame> frames;
            for (qsizetype at = 0; at < stream.size(); at += piece) {
                reader.append(stream.mid(at, piece));
                while (auto frame = reader.next())
                    frames.append(*frame);
            }
            QCOMPARE(frames.size(), 3);
            QCOMPARE(WorkerFrames::readProgress(frames[1].payload), std::pair(2, 2));
            QCOMPARE(WorkerFrames::readText(frames[2].payload), text);
            QCOMPARE(reader.pending(), 0);
        }
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv); // the fixtures draw their pages with Qt's fonts
    TestDocumentWorker test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_document_worker.moc"
