// The typed answer's result view shows every character of both texts, with the comparison's verdicts.
#include "text/match_display.h"

#include <QTest>

namespace {
QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

/// One line per display line, "|" between lines; each span as its text behind a sign: "+" found,
/// "-" missing, "<…>" marker, "." plain. An empty line is "~".
QString render(const QList<DisplayLine> &lines)
{
    QStringList out;
    for (const DisplayLine &line : lines) {
        if (line.isGap()) {
            out.append(QStringLiteral("~"));
            continue;
        }
        QStringList spans;
        for (const DisplaySpan &span : line.spans) {
            switch (span.kind) {
            case DisplaySpanKind::Matched:
                spans.append(QLatin1Char('+') + span.text);
                break;
            case DisplaySpanKind::Unmatched:
                spans.append(QLatin1Char('-') + span.text);
                break;
            case DisplaySpanKind::Marker:
                spans.append(QLatin1Char('<') + span.text + QLatin1Char('>'));
                break;
            case DisplaySpanKind::Plain:
                spans.append(QLatin1Char('.') + span.text);
                break;
            }
        }
        out.append(spans.join(QLatin1Char(' ')));
    }
    return out.join(QLatin1Char('|'));
}
} // namespace

class TestMatchDisplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCharacterIsShown_data()
    {
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expectedShown");
        QTest::addColumn<QString>("actualShown");
        // The symbols the comparison leaves out were dropped from the view: "a²b²c²" and "abc".
        QTest::newRow("formula keeps its symbols")
            << s(u"a²+b²=c²") << s(u"a+b=c") << s(u"+a -² .+ +b -² .= +c -²") << s(u".a+b=c");
        QTest::newRow("commas stay") << s(u"甲，乙，丙") << s(u"甲，乙") << s(u"+甲，乙 .， -丙")
                                     << s(u".甲，乙");
        QTest::newRow("points on one written line are split as compared")
            << s(u"1.中国 2.美国人") << s(u"中国嗯美国") << s(u"<1.> +中国|<2.> +美国 -人")
            << s(u".中国|.嗯美国");
        QTest::newRow("written line breaks stay, blank lines are gaps")
            << s(u"1.中国\n\n2.美国") << s(u"中国，美国") << s(u"<1.> +中国|~|<2.> +美国")
            << s(u".中国，|.美国");
        QTest::newRow("nothing recited shows the raw texts")
            << s(u"1.甲，乙") << s(u" 。") << s(u"-1.甲，乙") << s(u".。");
    }

    void everyCharacterIsShown()
    {
        QFETCH(QString, expected);
        QFETCH(QString, actual);
        const TextMatchResult r = TextMatcher::compare(expected, actual);
        QTEST(render(MatchDisplay::lines(expected, r.expected, true)), "expectedShown");
        QTEST(render(MatchDisplay::lines(actual, r.actual, false)), "actualShown");
    }

    // Spans that do not follow the written text (it changed meanwhile) are shown as they are.
    void fallsBackToTheSpans()
    {
        const TextMatchResult r = TextMatcher::compare(s(u"甲乙丙"), s(u"甲乙"));
        QCOMPARE(MatchDisplay::lines(s(u"别的"), r.expected, true),
                 TextMatcher::toDisplaySpans(r.expected, true));
    }
};

QTEST_GUILESS_MAIN(TestMatchDisplay)
#include "tst_match_display.moc"
