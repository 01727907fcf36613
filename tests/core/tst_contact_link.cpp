/*
 * Tests that ContactLink::mailTo builds a mailto URL whose path is the address exactly as given
 * and whose query carries a fixed subject, percent-encoded as UTF-8. It also checks that the form
 * with no argument uses supportAddress.
 */
#include "services/contact_link.h"

#include <QTest>
#include <QUrlQuery>

class ContactLinkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mailTo_data();
    void mailTo();
    void usesTheBuildAddress();
};

void ContactLinkTest::mailTo_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("expected");

    // The subject "Solvane · 用户反馈" as UTF-8 bytes, space and middle dot included.
    const QByteArray subject = "subject=Solvane%20%C2%B7%20%E7%94%A8%E6%88%B7%E5%8F%8D%E9%A6%88";
    QTest::newRow("plain address") << QStringLiteral("help@example.org")
                                   << "mailto:help@example.org?" + subject;
    // The + in the address must stay literal in the path, not turn into a space.
    QTest::newRow("plus and dots stay as written") << QStringLiteral("first.last+solvane@example.org")
                                                   << "mailto:first.last+solvane@example.org?" + subject;
}

void ContactLinkTest::mailTo()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, expected);

    const QUrl url = ContactLink::mailTo(address);
    QVERIFY(url.isValid());
    // The encoded bytes are compared exactly, so spaces must appear as %20 rather than +.
    QCOMPARE(url.toEncoded(), expected);
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    QCOMPARE(url.path(), address);
    // A mail program decoding the query gets the subject back unchanged.
    QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
             QString::fromUtf8("Solvane · 用户反馈"));
}

void ContactLinkTest::usesTheBuildAddress()
{
    QVERIFY(ContactLink::supportAddress().contains(QLatin1Char('@')));
    // The address from the build must at least look like a mail address, and the default link must
    // use it.
    QCOMPARE(ContactLink::mailTo().path(), ContactLink::supportAddress());
}

QTEST_GUILESS_MAIN(ContactLinkTest)
#include "tst_contact_link.moc"
