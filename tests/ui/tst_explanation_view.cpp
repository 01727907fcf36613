#include "ui_fixture.h"
#include "widgets/explanation_view.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

class ExplanationViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Folded to two lines only when longer than that at the width it has; the button unfolds and
    // folds again, and a wider view that fits the text needs no button.
    void foldsLongTexts()
    {
        const QString longText = u"依法治国是党领导人民治理国家的基本方略，"_s.repeated(6);
        QWidget window;
        window.resize(320, 400);
        auto *view = new ExplanationView(longText, &window);
        view->setGeometry(0, 0, 320, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto *body = view->findChild<QLabel *>(u"explanationText"_s);
        auto *toggle = view->findChild<QPushButton *>(u"explanationToggle"_s);
        QVERIFY(body && toggle);
        QVERIFY(view->isLong());
        QVERIFY(toggle->isVisible());
        QCOMPARE(toggle->text(), u"展开解析"_s);
        QCOMPARE(body->text().count(u'\n'), 1);
        QVERIFY(body->text().endsWith(u"…"_s));

        tap(toggle);
        QVERIFY(view->isExpanded());
        QCOMPARE(body->text(), longText);
        QCOMPARE(toggle->text(), u"收起解析"_s);
        tap(toggle);
        QVERIFY(!view->isExpanded());
        QCOMPARE(body->text().count(u'\n'), 1);

        view->setText(u"短的解析。"_s);
        QVERIFY(!view->isLong());
        QVERIFY(!toggle->isVisible());
        QCOMPARE(body->text(), u"短的解析。"_s);
    }
};

TARNVIK_UI_TEST_MAIN(ExplanationViewTest)
#include "tst_explanation_view.moc"
