/*
 * Tests the pinyin lookup for single characters and whole strings, the code point range counted as
 * Chinese, and the generated syllable table. It also tests NameFilter, which matches typed text
 * against a name by its characters, its initials or its full pinyin. Pinyin::of and isChinese work
 * on single code points. syllableIndex maps a character into the table that syllable reads, with
 * index 0 standing for no reading.
 */
#include "text/name_filter.h"
#include "text/pinyin.h"

#include <QTest>

class TestPinyin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void of_data();
    void of();
    void isChinese_data();
    void isChinese();
    void syllablesArePlainLowerCaseAscii();
    void toPinyin_data();
    void toPinyin();
    void nameFilter_data();
    void nameFilter();
};

void TestPinyin::nameFilter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");
    // An empty filter matches every name.
    QTest::newRow("nothing typed") << QStringLiteral("民法") << QString() << true;
    QTest::newRow("characters inside")
        << QStringLiteral("马克思主义基本原理") << QStringLiteral("主义") << true;
    QTest::newRow("initials") << QStringLiteral("民法") << QStringLiteral("mf") << true;
    // Matching ignores the case of typed letters.
    QTest::newRow("initials in capitals") << QStringLiteral("民法") << QStringLiteral("MF") << true;
    // Initials may start inside the name: "zyjb" are the initials of 主义基本.
    QTest::newRow("initials from the middle")
        << QStringLiteral("马克思主义基本原理") << QStringLiteral("zyjb") << true;
    QTest::newRow("whole pinyin") << QStringLiteral("民法") << QStringLiteral("minfa") << true;
    // A space in the typed pinyin is ignored.
    QTest::newRow("pinyin with a space") << QStringLiteral("民法") << QStringLiteral("min fa") << true;
    // A prefix of the full pinyin matches: "jing" followed by the start of "ji".
    QTest::newRow("pinyin begun") << QStringLiteral("经济学") << QStringLiteral("jingj") << true;
    // Latin letters in a name stand for themselves among initials, giving "yy" plus "b".
    QTest::newRow("Latin letters of the name") << QStringLiteral("英语B") << QStringLiteral("yyb") << true;
    QTest::newRow("Latin name, any case") << QStringLiteral("CET-6 词汇") << QStringLiteral("cet") << true;
    QTest::newRow("digits among initials") << QStringLiteral("高数2") << QStringLiteral("gs2") << true;
    QTest::newRow("other initials") << QStringLiteral("民法") << QStringLiteral("xf") << false;
    // Initials must follow the name's character order.
    QTest::newRow("initials out of order") << QStringLiteral("民法") << QStringLiteral("fm") << false;
    QTest::newRow("other characters") << QStringLiteral("民法") << QStringLiteral("刑法") << false;
    // Typed text mixing pinyin with Chinese characters matches neither way.
    QTest::newRow("mixed script is no pinyin") << QStringLiteral("民法") << QStringLiteral("m法") << false;
}

void TestPinyin::nameFilter()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QTEST(NameFilter::matches(name, typed), "matches");
}

void TestPinyin::of_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("reading");

    // Characters with several readings are expected to give their customary first one.
    QTest::newRow("first reading is the customary one: 长 zhang")
        << QStringLiteral("长") << QStringLiteral("zhang");
    QTest::newRow("first reading is the customary one: 得 de")
        << QStringLiteral("得") << QStringLiteral("de");
    QTest::newRow("tone marks dropped") << QStringLiteral("是") << QStringLiteral("shi");
    // ü is written as v, whether precomposed or followed by a mark as in 略.
    QTest::newRow("precomposed ǚ written v") << QStringLiteral("女") << QStringLiteral("nv");
    QTest::newRow("precomposed ǜ written v") << QStringLiteral("绿") << QStringLiteral("lv");
    QTest::newRow("üè written ve") << QStringLiteral("略") << QStringLiteral("lve");
    QTest::newRow("toneless reading kept") << QStringLiteral("呢") << QStringLiteral("ne");
    QTest::newRow("syllabic nasal") << QStringLiteral("嗯") << QStringLiteral("n");
    QTest::newRow("traditional 長") << QStringLiteral("長") << QStringLiteral("zhang");
    QTest::newRow("traditional 綠") << QStringLiteral("綠") << QStringLiteral("lv");
    QTest::newRow("traditional 國") << QStringLiteral("國") << QStringLiteral("guo");
    QTest::newRow("traditional 說") << QStringLiteral("說") << QStringLiteral("shuo");
    QTest::newRow("traditional 劉") << QStringLiteral("劉") << QStringLiteral("liu");
    // Traditional characters read through their simplified form, so 誰 gives 谁's "shei".
    QTest::newRow("traditional 誰 reads as 谁, not by its own shui")
        << QStringLiteral("誰") << QStringLiteral("shei");
    QTest::newRow("traditional 柵 reads as 栅, not by its own shan")
        << QStringLiteral("柵") << QStringLiteral("zha");
    // A traditional character that is also a simplified character in its own right keeps its own
    // reading.
    QTest::newRow("徵 is a simplified character too: keeps zhi")
        << QStringLiteral("徵") << QStringLiteral("zhi");
    QTest::newRow("藉 is a simplified character too: keeps its own ji, not 借 jie")
        << QStringLiteral("藉") << QStringLiteral("ji");
    QTest::newRow("幺 keeps yao, not 么 me") << QStringLiteral("幺") << QStringLiteral("yao");
    QTest::newRow("first of the range") << QStringLiteral("一") << QStringLiteral("yi");
    QTest::newRow("〇 reads as the numeral") << QStringLiteral("〇") << QStringLiteral("ling");
    // An ideograph inside the range can still have no reading and gives an empty string.
    QTest::newRow("ideograph without any reading") << QStringLiteral("兙") << QString();
    QTest::newRow("extension A is not Chinese here") << QString(QChar(0x3400)) << QString();
    QTest::newRow("past the end of the range") << QString(QChar(0x9FA6)) << QString();
    QTest::newRow("latin letter") << QStringLiteral("A") << QString();
    QTest::newRow("full-width comma") << QStringLiteral("，") << QString();
}

void TestPinyin::of()
{
    QFETCH(QString, character);
    QFETCH(QString, reading);
    // Only the first UTF-16 unit is passed, so every row uses a character from the BMP.
    QCOMPARE(Pinyin::of(character.at(0).unicode()), reading);
}

void TestPinyin::isChinese_data()
{
    QTest::addColumn<uint>("codePoint");
    QTest::addColumn<bool>("chinese");

    QTest::newRow("U+4E00") << 0x4E00u << true;
    QTest::newRow("U+9FA5") << 0x9FA5u << true;
    QTest::newRow("U+9FA6") << 0x9FA6u << false;
    QTest::newRow("U+4DFF") << 0x4DFFu << false;
    QTest::newRow("〇") << 0x3007u << true;
    // isChinese goes by range, not by reading: 兙 has none yet counts.
    QTest::newRow("no reading is still Chinese") << 0x5159u << true;
    // Supplementary ideographs lie outside the U+4E00 to U+9FA5 range plus 〇, so they are not
    // counted.
    QTest::newRow("supplementary ideograph") << 0x20000u << false;
}

void TestPinyin::isChinese()
{
    QFETCH(uint, codePoint);
    QFETCH(bool, chinese);
    QCOMPARE(Pinyin::isChinese(char32_t(codePoint)), chinese);
}

// Guards the generated table: every syllable the matcher can see is lower-case a to z.
void TestPinyin::syllablesArePlainLowerCaseAscii()
{
    QVERIFY(Pinyin::syllableCount() > 400);
    // Index 0 is reserved as the empty "no reading" entry, so the loop starts at 1.
    QVERIFY(Pinyin::syllable(0).isEmpty());
    for (int i = 1; i < Pinyin::syllableCount(); ++i) {
        const QString s = Pinyin::syllable(i);
        QVERIFY2(!s.isEmpty(), qPrintable(QString::number(i)));
        for (const QChar c : s)
            QVERIFY2(c >= u'a' && c <= u'z', qPrintable(s));
    }
    int withReading = 0;
    // The range holds 0x9FA5 - 0x4E00 + 1 = 20902 code points, so passing above 20800 allows at
    // most 101 without a reading.
    for (char32_t c = 0x4E00; c <= 0x9FA5; ++c)
        withReading += Pinyin::syllableIndex(c) > 0;
    QVERIFY2(withReading > 20800, qPrintable(QString::number(withReading)));
}

void TestPinyin::toPinyin_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pinyin");

    QTest::newRow("empty") << QString() << QString();
    // Adjacent readings are separated by exactly one space.
    QTest::newRow("syllables spaced") << QStringLiteral("长城") << QStringLiteral("zhang cheng");
    QTest::newRow("other characters kept")
        << QStringLiteral("第1章，长城ABC") << QStringLiteral("di1zhang，zhang chengABC");
    QTest::newRow("no reading kept") << QStringLiteral("兙一") << QStringLiteral("兙yi");
    // A surrogate pair passes through whole, and the character after it is still converted.
    QTest::newRow("surrogate pair kept") << QStringLiteral("𠀀一") << QStringLiteral("𠀀yi");
}

void TestPinyin::toPinyin()
{
    QFETCH(QString, text);
    QFETCH(QString, pinyin);
    QCOMPARE(Pinyin::toPinyin(text), pinyin);
}

QTEST_GUILESS_MAIN(TestPinyin)
#include "tst_pinyin.moc"
