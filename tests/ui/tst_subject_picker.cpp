#include "app_state.h"
#include "ui_fixture.h"
#include "widgets/list_tile.h"
#include "widgets/subject_picker.h"

namespace {
QStringList tileTitles(const QWidget *sheet)
{
    QStringList titles;
    for (QWidget *w : findAllShown(sheet, QString())) {
        if (auto *tile = qobject_cast<ListTile *>(w))
            titles.append(tile->title());
    }
    return titles;
}
} // namespace

class TestSubjectPicker : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<UiFixture> f;

    qint64 addSubjectAt(const QString &name, int minute)
    {
        f->store().setNow(QDateTime(QDate(2026, 3, 5), QTime(9, minute)));
        return f->store().addSubject(name);
    }

private Q_SLOTS:
    void init() { f = std::make_unique<UiFixture>(); }
    void cleanup() { f.reset(); }

    void listsSubjectsNewestFirst_data()
    {
        QTest::addColumn<QStringList>("subjects");
        QTest::addColumn<QStringList>("tiles");
        QTest::newRow("none: only the create entry") << QStringList() << strings({ "新建科目" });
        QTest::newRow("newest first")
            << strings({ "刑法", "民法" }) << strings({ "民法", "刑法", "新建科目" });
    }

    void listsSubjectsNewestFirst()
    {
        QFETCH(QStringList, subjects);
        for (int i = 0; i < subjects.size(); ++i)
            addSubjectAt(subjects[i], i);
        QVERIFY(f->started());

        ModalDriver driver;
        driver.then([&](QWidget *sheet) {
            QCOMPARE(labelText(sheet, QStringLiteral("sheetTitle")),
                     QStringLiteral("导入 3 道题到哪个科目？"));
            QTEST(tileTitles(sheet), "tiles");
            tapOutside(sheet);
        });
        QCOMPARE(showSubjectPickerDialog(f->home(), QStringLiteral("导入 3 道题到哪个科目？")), std::nullopt);
        QVERIFY(driver.done());
    }

    void picksAListedSubject()
    {
        addSubjectAt(QStringLiteral("刑法"), 0);
        const qint64 id = addSubjectAt(QStringLiteral("民法"), 1);
        QVERIFY(f->started());

        ModalDriver driver;
        driver.then([&](QWidget *sheet) {
            tap(findWithProperty(sheet, QStringLiteral("pickerSubject"), "subjectId", id));
        });
        const std::optional<Subject> picked = showSubjectPickerDialog(f->home(), QStringLiteral("选择科目"));
        QVERIFY(driver.done());
        QVERIFY(picked);
        QCOMPARE(picked->id, id);
        QCOMPARE(picked->name, QStringLiteral("民法"));
    }

    void createFromThePicker_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("typed");
        QTest::newRow("new name") << "刑法"
                                  << "  民法 ";
        QTest::newRow("a name that exists makes a second subject") << "民法"
                                                                   << "民法";
    }

    void createFromThePicker()
    {
        QFETCH(QString, existing);
        QFETCH(QString, typed);
        addSubjectAt(existing, 0);
        QVERIFY(f->started());
        const int revision = AppState::instance().revision();

        ModalDriver driver;
        driver.then([&](QWidget *sheet) { QVERIFY(tapChild(sheet, QStringLiteral("pickerCreate"))); });
        driver.then([&](QWidget *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("createSubjectDialog"));
            // An empty name is ignored and the dialog stays.
            QVERIFY(typeInto(dialog, QStringLiteral("createSubjectField"), QStringLiteral("   ")));
            QVERIFY(tapChild(dialog, QStringLiteral("createSubjectButton")));
            QVERIFY(dialog->isVisible());
            QVERIFY(typeInto(dialog, QStringLiteral("createSubjectField"), typed));
            QVERIFY(tapChild(dialog, QStringLiteral("createSubjectButton")));
        });
        const std::optional<Subject> picked = showSubjectPickerDialog(f->home(), QStringLiteral("选择科目"));
        QVERIFY(driver.done());

        QVERIFY(picked);
        QCOMPARE(picked->name, QStringLiteral("民法"));
        const QList<Subject> stored = f->store().store().getSubjects();
        QCOMPARE(stored.size(), 2);
        QVERIFY(std::any_of(stored.begin(), stored.end(), [&](const Subject &s) { return s == *picked; }));
        // The app state was refreshed before the picker returned.
        QCOMPARE(AppState::instance().revision(), revision + 1);
        QCOMPARE(AppState::instance().subjects().size(), 2);
    }

    void cancelledCreateKeepsThePickerOpen_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel button") << false;
        QTest::newRow("escape key") << true;
    }

    void cancelledCreateKeepsThePickerOpen()
    {
        QFETCH(bool, escape);
        const qint64 id = addSubjectAt(QStringLiteral("刑法"), 0);
        QVERIFY(f->started());

        QPointer<QWidget> picker;
        ModalDriver driver;
        driver.then([&](QWidget *sheet) {
            picker = sheet;
            QVERIFY(tapChild(sheet, QStringLiteral("pickerCreate")));
        });
        driver.then([&](QWidget *dialog) {
            QVERIFY(typeInto(dialog, QStringLiteral("createSubjectField"), QStringLiteral("民法")));
            if (escape)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                QVERIFY(tapChild(dialog, QStringLiteral("dialogCancel")));
            // Back in the picker, which is still open: pick from it.
            QTimer::singleShot(0, [&] {
                QVERIFY(picker && picker->isVisible());
                tap(findWithProperty(picker, QStringLiteral("pickerSubject"), "subjectId", id));
            });
        });
        const std::optional<Subject> picked = showSubjectPickerDialog(f->home(), QStringLiteral("选择科目"));
        QVERIFY(driver.done());
        QVERIFY(picked);
        QCOMPARE(picked->id, id);
        QCOMPARE(f->store().store().getSubjects().size(), 1);
    }
};

TARNVIK_UI_TEST_MAIN(TestSubjectPicker)
#include "tst_subject_picker.moc"
