/*
 * Checks TextFile's decoding and reading with Qt Test's data-driven pattern: each *_data slot
 * builds named rows, and the matching slot fetches them, calls TextFile::decode, and compares
 * either the text or the thrown TextFileError's reason and message. The decoding rows cover byte
 * order marks, UTF-16, GB18030, damaged bytes and the DOS end-of-file mark. The refusal rows cover
 * unknown encodings and binary content. Separate slots check the size limit on files and on
 * sequential devices that never end, and check that a missing path and a directory are both
 * reported as unreadable.
 */
#include "platform/input_limits.h"
#include "text/text_file.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using Reason = TextFileError::Reason;
// Registers the enum with QMetaType so that QTest::addColumn<Reason> and QFETCH can carry it as a
// row value.
Q_DECLARE_METATYPE(TextFileError::Reason)

namespace {
// A short question bank mixing CJK text, full-width punctuation and ASCII; rows encode it several
// ways and each expects this same string back.
const QString kBank = QStringLiteral("1、中国的首都是？\nA. 上海\nB. 北京\n答案：B\n");

// Encodes text with a codec named by QStringEncoder, so rows can build UTF-16 and GB18030 input
// from readable text instead of byte tables.
QByteArray encoded(const char *encoding, const QString &text)
{
    QStringEncoder e(encoding);
    return e.encode(text);
}

/// A stream that never ends, as a pipe or a character device may be.
class EndlessText : public QIODevice
{
public:
    // Opens itself read-only in the constructor so it can be handed straight to TextFile::read.
    EndlessText() { open(QIODevice::ReadOnly); }
    // A sequential device has no known size, so a reader can only stop it by counting the bytes it
    // has read.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Every read fills the whole request with 'a' and reports the full count, so there is
        // never an end, and the content is plain ASCII; only a size limit can stop the reader.
        std::fill_n(data, maxSize, 'a');
        return maxSize;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
};
} // namespace

class TestTextFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodes_data();
    void decodes();
    void refuses_data();
    void refuses();
    void refusesLargeFileBeforeReading();
    void refusesEndlessStream();
    void refusesEndlessBinaryStreamAtOnce();
    void readsFilesAndReportsMissingOnes();
};

void TestTextFile::decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("UTF-8") << kBank.toUtf8() << kBank;
    // Concatenating a const char* with a QByteArray yields a QByteArray, so the BOM bytes are
    // prefixed to the encoded text.
    QTest::newRow("UTF-8 with BOM: the mark is dropped") << "\xEF\xBB\xBF" + kBank.toUtf8() << kBank;
    // Only one leading BOM is dropped; the second one decodes to U+FEFF and stays in the text.
    QTest::newRow("UTF-8, a second BOM is content")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\x61") << QStringLiteral("\uFEFFa");
    QTest::newRow("UTF-16 LE with BOM (Windows Notepad 'Unicode')")
        << "\xFF\xFE" + encoded("UTF-16LE", kBank) << kBank;
    QTest::newRow("UTF-16 BE with BOM") << "\xFE\xFF" + encoded("UTF-16BE", kBank) << kBank;
    // With no BOM, bytes that are not valid UTF-8 are read as GB18030 here, and the whole bank
    // comes back.
    QTest::newRow("GB18030 (Chinese Windows 'ANSI')") << encoded("GB18030", kBank) << kBank;
    // Includes 𠀀, which lies outside the Basic Multilingual Plane, so the GB18030 result must hold
    // it as a complete surrogate pair.
    QTest::newRow("GB18030 four-byte characters")
        << encoded("GB18030", QStringLiteral("1、𠀀㐀€\n答：ok")) << QStringLiteral("1、𠀀㐀€\n答：ok");
    QTest::newRow("Windows line ends are kept for the parser")
        << QByteArray("1、a\r\n答：b\r\n") << QStringLiteral("1、a\r\n答：b\r\n");
    QTest::newRow("tab and form feed are text") << QByteArray("a\tb\fc") << QStringLiteral("a\tb\fc");
    QTest::newRow("DOS end-of-file mark is dropped") << QByteArray("1、a\x1A") << QStringLiteral("1、a");
    QTest::newRow("empty") << QByteArray() << QString();
    // A damaged byte is marked, not a reason to refuse a file whose every other character reads.
    QTest::newRow("UTF-8 with one damaged byte")
        << kBank.toUtf8().replace(QByteArray("中国"), QByteArray("中\xFF国"))
        << QString(kBank).replace(QStringLiteral("中国"), QStringLiteral("中\uFFFD国"));
    // The two leading bytes of an unfinished three-byte UTF-8 sequence each become U+FFFD, and the
    // file is still accepted rather than refused.
    QTest::newRow("UTF-8 with a BOM and a character cut short: a mark for each byte")
        << "\xEF\xBB\xBF" + kBank.repeated(3).toUtf8() + QByteArray("\xE4\xB8")
        << kBank.repeated(3) + QStringLiteral("\uFFFD\uFFFD");
    // A file that holds only the UTF-8 BOM decodes to the empty string, just as empty input does.
    QTest::newRow("BOM only") << QByteArray("\xEF\xBB\xBF") << QString();
}

void TestTextFile::decodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    // decode works on bytes alone, so these rows need no file on disk.
    QCOMPARE(TextFile::decode(bytes), expected);
}

void TestTextFile::refuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Reason>("reason");
    QTest::addColumn<QString>("message");

    // Every byte falls in 0x80..0xFF, so none is ASCII. The fixed seed 7 makes each run produce
    // the same bytes.
    QByteArray garbage(4096, Qt::Uninitialized);
    QRandomGenerator rng(7);
    for (char &c : garbage)
        c = char(0x80 + rng.bounded(0x80));
    // noise continues from the same generator after garbage, so it is fixed too. Unlike garbage,
    // it may contain NUL and other low control bytes.
    QByteArray noise(4096, Qt::Uninitialized);
    for (char &c : noise)
        c = char(rng.bounded(256));

    // This row spells out the message literally, so it pins the text of
    // TextFile::UnknownEncodingText, which the later rows compare against. The random-bytes row
    // does the same for BinaryText.
    QTest::newRow("random high bytes: neither UTF-8 nor GB18030")
        << garbage << Reason::UnknownEncoding << QStringLiteral("文件编码无法识别（请另存为 UTF-8）");
    // 0xE9 at the end opens a two-byte GB18030 sequence that never finishes, so neither UTF-8 nor
    // GB18030 accepts the input.
    QTest::newRow("Latin-1 text cut in a GB18030 sequence")
        << QByteArray("caf\xE9") << Reason::UnknownEncoding << TextFile::UnknownEncodingText;
    // The row expects a UTF-8 BOM to rule out the GB18030 reading, so the bytes after it are
    // refused instead of being decoded.
    QTest::newRow("UTF-8 BOM over GB18030 bytes") << "\xEF\xBB\xBF" + encoded("GB18030", kBank)
                                                  << Reason::UnknownEncoding << TextFile::UnknownEncodingText;
    // The explicit length is needed because the literal contains \x00; without it, the QByteArray
    // constructor would stop at that byte.
    QTest::newRow("UTF-16 with an odd byte count")
        << QByteArray("\xFF\xFE\x61\x00\x62", 5) << Reason::UnknownEncoding << TextFile::UnknownEncodingText;
    QTest::newRow("UTF-16 with a lone surrogate") << QByteArray("\xFF\xFE\x00\xD8\x61\x00", 6)
                                                  << Reason::UnknownEncoding << TextFile::UnknownEncodingText;
    QTest::newRow("random bytes") << noise << Reason::Binary
                                  << QStringLiteral("这不是文本文件（含有二进制内容）");
    // With no BOM, every ASCII character of the bank is encoded with a zero byte, so the input is
    // judged binary rather than as UTF-16.
    QTest::newRow("UTF-16 without a BOM has NUL bytes")
        << encoded("UTF-16LE", kBank) << Reason::Binary << TextFile::BinaryText;
    // The explicit length of 16 keeps the bytes after the first NUL, which a plain const char*
    // constructor would cut off.
    QTest::newRow("PNG header") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) << Reason::Binary
                                << TextFile::BinaryText;
    // ESC and BEL are neither tab, form feed, a line end nor the DOS mark, so valid UTF-8 that
    // holds them is expected to count as binary.
    QTest::newRow("control characters in valid UTF-8")
        << QByteArray("1、a\x1B[31m\x07") << Reason::Binary << TextFile::BinaryText;
    // A NUL character is refused even when the encoding around it is valid UTF-16 with a BOM.
    QTest::newRow("NUL inside UTF-16 text") << "\xFF\xFE" + encoded("UTF-16LE", QStringLiteral("a\u0000b"))
                                            << Reason::Binary << TextFile::BinaryText;
}

void TestTextFile::refuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Reason, reason);
    QFETCH(QString, message);
    try {
        const QString text = TextFile::decode(bytes);
        // Reaching this line means decode returned instead of throwing; the first 40 characters of
        // its result go into the failure message.
        QFAIL(qPrintable(QStringLiteral("accepted as: ") + text.left(40)));
    } catch (const TextFileError &e) {
        QCOMPARE(e.reason(), reason);
        QCOMPARE(e.message(), message);
    }
}

void TestTextFile::refusesLargeFileBeforeReading()
{
    QTemporaryDir dir;
    QFile big(dir.filePath(QStringLiteral("big.txt")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // Sparse: all NUL bytes, so a read would have said "binary" instead.
    QVERIFY(big.resize(InputLimits::MaxTextFileBytes + 1));
    // Closing leaves only the on-disk size for TextFile::read to look at.
    big.close();
    try {
        TextFile::read(big.fileName());
        QFAIL("a file over the limit was read");
    } catch (const TextFileError &e) {
        QCOMPARE(e.reason(), Reason::TooLarge);
        QVERIFY2(e.message().startsWith(QStringLiteral("文件过大")), qPrintable(e.message()));
    }
    // The limit is inclusive: a file one byte smaller than the refused size passes the size check.
    QVERIFY(big.resize(InputLimits::MaxTextFileBytes));
    QVERIFY_THROWS_EXCEPTION(TextFileError, TextFile::read(big.fileName())); // at the limit: read, binary
}

void TestTextFile::refusesEndlessStream()
{
    EndlessText stream;
    try {
        TextFile::read(&stream);
        QFAIL("an endless stream was read");
    } catch (const TextFileError &e) {
        QCOMPARE(e.reason(), Reason::TooLarge);
    }
    // The position shows how much was consumed. Reading may go past the limit by at most 64 KiB
    // before TooLarge is thrown, so the limit must be checked while reading.
    QVERIFY(stream.pos() <= InputLimits::MaxTextFileBytes + 64 * 1024);
}

void TestTextFile::refusesEndlessBinaryStreamAtOnce()
{
    // /dev/zero never ends and yields only NUL bytes. The test expects Binary rather than
    // TooLarge, so the content check must fire before the size limit is reached.
    QFile zero(QStringLiteral("/dev/zero"));
    // Where /dev/zero cannot be opened, the slot is skipped rather than failed.
    if (!zero.open(QIODevice::ReadOnly))
        QSKIP("no /dev/zero here");
    try {
        TextFile::read(&zero);
        QFAIL("/dev/zero was read");
    } catch (const TextFileError &e) {
        QCOMPARE(e.reason(), Reason::Binary);
    }
    // The path overload, given the same device, must also throw instead of reading forever.
    QVERIFY_THROWS_EXCEPTION(TextFileError, TextFile::read(QStringLiteral("/dev/zero")));
}

void TestTextFile::readsFilesAndReportsMissingOnes()
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("题库.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Written as GB18030 without a BOM, so reading the file back exercises both the path overload
    // and the GB18030 fallback.
    f.write(encoded("GB18030", kBank));
    f.close();
    QCOMPARE(TextFile::read(f.fileName()), kBank);

    // Neither a missing file nor a directory can be opened for reading, and both must give
    // Unreadable.
    for (const QString &path : { dir.filePath(QStringLiteral("missing.txt")), dir.path() }) {
        try {
            TextFile::read(path);
            QFAIL(qPrintable(path));
        } catch (const TextFileError &e) {
            QCOMPARE(e.reason(), Reason::Unreadable);
        }
    }
}

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_text_file.moc"
