/*
 * Tests the modal subject picker, which returns the chosen `Subject`, or `std::nullopt` when
 * dismissed, and can create a subject on the spot. Each test seeds subjects with creation times
 * one minute apart through `addSubjectAt`, starts the app, and passes `ModalDriver` one callback
 * per sheet or dialog, in the order they open. The calls to `showSubjectPickerDialog` block until
 * the picker closes, so callbacks are queued before it is called and their results are checked
 * after it returns. `init` builds a fresh fixture for each test, and `cleanup` releases it.
 */
#include "app_state.h"
#include "ui_fixture.h"
#include "widgets/list_tile.h"
#include "widgets/subject_picker.h"

#include <QLabel>
#include <QLineEdit>

namespace {
QStringList tileTitles(const QWidget *sheet)
{
    QStringList titles;
    // Shown widgets are filtered by type rather than by object name, so every tile counts, the
    // create entry included.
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
        // Setting the clock before each add fixes the creation order that the newest-first listing
        // depends on; minute `i` makes later entries in the list newer.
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
        // The create entry is always listed last, after the subjects, even when there are none.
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
        // Tapping outside the sheet makes the picker return no subject.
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
            // The subject is chosen by its `subjectId`, not its position, so the result can be
            // checked by id and name.
            tap(findWithProperty(sheet, QStringLiteral("pickerSubject"), "subjectId", id));
        });
        const std::optional<Subject> picked = showSubjectPickerDialog(f->home(), QStringLiteral("选择科目"));
        QVERIFY(driver.done());
        QVERIFY(picked);
        QCOMPARE(picked->id, id);
        QCOMPARE(picked->name, QStringLiteral("民法"));
    }

    // A long list searches as the student types, by characters or pinyin initials; Down goes on to
    // the first match and Enter takes it; typing nothing that matches says so. A short list has no field.
    void searchesALongList_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("tiles");
        QTest::addColumn<QString>("picked");
        QTest::newRow("initials") << "mf" << strings({ "民法", "新建科目" }) << "民法";
        // "法" matches both 民法 and 刑法; 民法 is listed first because it was added at minute 7 and 刑法
        // at minute 0.
        QTest::newRow("characters") << "法" << strings({ "民法", "刑法", "新建科目" }) << "民法";
        QTest::newRow("whole pinyin") << "yingyu" << strings({ "英语", "新建科目" }) << "英语";
        QTest::newRow("no match") << "xyz" << strings({ "新建科目" }) << QString();
    }

    void searchesALongList()
    {
        QFETCH(QString, typed);
        QFETCH(QString, picked);
        const char *names[] = { "刑法", "英语", "高数", "政治", "历史", "地理", "物理", "民法" };
        // Eight subjects make the list long enough to get the search field; the single-subject
        // case below has none.
        for (int i = 0; i < 8; ++i)
            addSubjectAt(QString::fromUtf8(names[i]), i);
        QVERIFY(f->started());

        ModalDriver driver;
        driver.then([&](QWidget *sheet) {
            auto *search = sheet->findChild<QLineEdit *>(QStringLiteral("pickerSearch"));
            QVERIFY(search);
            // Typing is meaningful only once the field holds focus, so the test waits for it.
            QVERIFY(QTest::qWaitFor([search] { return search->hasFocus(); }));
            // Typed as keys where they are keys; characters come through an input method.
            if (typed.front().unicode() < 0x80)
                QTest::keyClicks(search, typed);
            else
                search->insert(typed);
            QTEST(tileTitles(sheet), "tiles");
            QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("pickerNoMatch"))->isVisible(),
                     picked.isEmpty());
            if (picked.isEmpty()) {
                tapOutside(sheet);
                return;
            }
            // Down moves focus to the first matching tile, and Return on that tile picks it.
            QTest::keyClick(search, Qt::Key_Down);
            auto *tile = qobject_cast<ListTile *>(QApplication::focusWidget());
            QVERIFY(tile);
            QCOMPARE(tile->title(), picked);
            QTest::keyClick(tile, Qt::Key_Return);
        });
        const std::optional<Subject> chosen = showSubjectPickerDialog(f->home(), QStringLiteral("选择科目"));
        QVERIFY(driver.done());
        // With no match the picker is dismissed, so the chosen name is empty and equals the null
        // `picked`.
        QCOMPARE(chosen ? chosen->name : QString(), picked);

        // Few subjects: the list alone, focus on its first entry as before.
        f.reset();
        f = std::make_unique<UiFixture>();
        addSubjectAt(QStringLiteral("民法"), 0);
        QVERIFY(f->started());
        ModalDriver shortList;
        shortList.then([&](QWidget *sheet) {
            QVERIFY(!sheet->findChild<QLineEdit *>(QStringLiteral("pickerSearch")));
            tapOutside(sheet);
        });
        showSubjectPickerDialog(f->home(), QStringLiteral("选择科目"));
        QVERIFY(shortList.done());
    }

    void createFromThePicker_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("typed");
        // Surrounding spaces are trimmed before the subject is created, and an existing name does
        // not stop a new subject from being made; both rows end with two stored subjects, one
        // named 民法.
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
        // The revision is taken before the picker opens, to check afterwards that exactly one
        // refresh happened.
        const int revision = AppState::instance().revision();

        ModalDriver driver;
        // The first step taps the create entry, and the second handles the create dialog that
        // opens from it.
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
        // The returned subject equals one of the stored ones, so its id and fields match what was
        // stored.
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

        // Null once the sheet is destroyed, so the deferred check can tell a closed picker from an
        // open one.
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
        // The cancelled create stored nothing, and the pick returned the existing subject.
        QCOMPARE(f->store().store().getSubjects().size(), 1);
    }
};

TARNVIK_UI_TEST_MAIN(TestSubjectPicker)
#include "tst_subject_picker.moc"
