// Reading JSON: key order, repeated keys, the depth limit and malformed input.
#include "models/question.h"
#include "platform/json_io.h"

#include <QTest>

using json = nlohmann::ordered_json;

namespace {
// Builds an object whose keys count down, so their order differs from sorted order; extra is
// spliced in before the brace. For n = 3: {"k3":0,"k2":1,"k1":2}. Key kN holds n−N, so in 40 keys
// k7 holds 33 and k40 holds 0.
std::string manyKeys(int n, const std::string &extra = {})
{
    std::string text = "{";
    for (int i = 0; i < n; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(n - i) + "\":" + std::to_string(i);
    return text + extra + "}";
}
} // namespace

class TestJsonIo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parses_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected"); // compact dump
        QTest::newRow("key order kept") << QByteArray(R"({"b":1,"a":[true,null,"x"],"c":{"z":1.5,"y":-2}})")
                                        << QByteArray(R"({"b":1,"a":[true,null,"x"],"c":{"z":1.5,"y":-2}})");
        // The repeated key a keeps its first position but takes the last value.
        QTest::newRow("repeated key: first place, last value")
            << QByteArray(R"({"a":1,"b":2,"a":{"x":3}})") << QByteArray(R"({"a":{"x":3},"b":2})");
        // Objects past 16 keys are looked up through an index: the same rule must hold there.
        QTest::newRow("repeated key in a large object")
            << QByteArray::fromStdString(manyKeys(40, ",\"k7\":\"again\",\"k40\":\"first\""))
            << QByteArray::fromStdString(manyKeys(40))
                   .replace("\"k7\":33", "\"k7\":\"again\"")
                   .replace("\"k40\":0", "\"k40\":\"first\"");
        QTest::newRow("escapes and surrogate pairs")
            << QByteArray(R"(["\u4e2d\n", "\ud83d\udcda"])") << QByteArray("[\"中\\n\",\"📚\"]");
        // Signed 64-bit max, unsigned 64-bit max and −1 must come back unchanged.
        QTest::newRow("large integers") << QByteArray("[9223372036854775807,18446744073709551615,-1]")
                                        << QByteArray("[9223372036854775807,18446744073709551615,-1]");
        QTest::newRow("scalar at the top") << QByteArray(" \"x\" ") << QByteArray("\"x\"");
    }
    void parses()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        // dump() with no indent gives the compact text that is compared byte for byte.
        const json value = parseJson(text.toStdString());
        QCOMPARE(QByteArray::fromStdString(value.dump()), expected);
    }

    void refuses_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("unclosed") << QByteArray(R"({"a":[1,2)");
        QTest::newRow("trailing text") << QByteArray("{} x");
        QTest::newRow("invalid UTF-8 in a string") << QByteArray("[\"\xff\xfe\"]");
        // kMaxJsonDepth + 1 nested arrays is one level past the limit; deepestAllowed checks that
        // exactly kMaxJsonDepth still parses.
        QTest::newRow("one level too deep")
            << QByteArray(kMaxJsonDepth + 1, '[') + QByteArray(kMaxJsonDepth + 1, ']');
        QTest::newRow("objects too deep")
            << QByteArray("{\"a\":").repeated(kMaxJsonDepth + 1) + QByteArray(kMaxJsonDepth + 1, '}');
        // Unclosed and far past the depth limit, this must still end in JsonParseError.
        QTest::newRow("100,000 brackets") << QByteArray(100000, '[');
    }
    void refuses()
    {
        QFETCH(QByteArray, text);
        QVERIFY_THROWS_EXCEPTION(JsonParseError, parseJson(text.toStdString()));
    }

    void deepestAllowed()
    {
        const json value
            = parseJson((QByteArray(kMaxJsonDepth, '[') + QByteArray(kMaxJsonDepth, ']')).toStdString());
        QVERIFY(value.is_array());
    }

    // Options read and written in stored order, with far more keys than any real question.
    void manyOptionsKeepTheirOrder()
    {
        OptionMap options;
        // 5000 numeric keys inserted in descending order; encoding and then decoding must give
        // back an equal map in that order.
        for (int i = 5000; i > 0; --i)
            options.appendNew(QString::number(i), QStringLiteral("选项%1").arg(QString::number(i)));
        const QString encoded = encodeOptions(options);
        QCOMPARE(decodeOptions(encoded), options);
        json built = json::object();
        // appendNewMember keeps call order, so b comes before a in the dump.
        appendNewMember(built, "b", 1);
        appendNewMember(built, "a", 2);
        QCOMPARE(QByteArray::fromStdString(built.dump()), QByteArray(R"({"b":1,"a":2})"));
    }
};

QTEST_GUILESS_MAIN(TestJsonIo)
#include "tst_json_io.moc"
