/*
 * Exercises the import flow: the import hub, the paste screen that parses text into editable draft
 * cards, and the rows an import writes to the store. init() gives each test a started UiFixture
 * and a fresh QTemporaryDir for the files it writes. Text reaches the paste screen by typing, the
 * clipboard, a drop, the file dialog or a document reader. NativeFeatures stands behind the
 * reader, and here it is replaced by FakeDocuments answers or, in one test, by a
 * WorkerDocumentReader on generated PDFs. Results are checked on widgets found by name, on the
 * window's snack bar, and on raw SQL rows read through rows().
 */
#include "app.h"
#include "app_state.h"
#include "document_fixtures.h"
#include "native_fakes.h"
#include "platform/native_features.h"
#include "screens/import_screen.h"
#include "screens/text_paste_import_screen.h"
#include "text/text_file.h"
#include "ui_fixture.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"
#include "worker_document_reader.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {
// Three questions in the plain parser's own format: a choice with a lower-case, space-padded
// answer letter, an essay whose answer spans two lines, and a short essay. Tests expect 3 drafts
// from it (1 choice, 2 essays), with the choice answer stored as upper-case B.
const QString kBank = QStringLiteral("1、中国的首都是？\nA. 上海\nB. 北京\n答案： b \n"
                                     "2、简述实事求是的内涵\n答：从实际出发\n理论联系实际\n"
                                     "3、第三题\n答案：三");

/// A question bank as a student would paste it (tests/fixtures/banks).
QString bankFile(const QString &name)
{
    return TextFile::read(QDir(QStringLiteral(TARNVIK_BANKS_DIR)).filePath(name));
}

// Returns the index-th shown plain-text edit with that name, or null when fewer are shown; cards
// are addressed by this index in display order.
QPlainTextEdit *edit(const QWidget *root, const QString &name, int index = 0)
{
    const QList<QWidget *> all = findAllShown(root, name);
    return index < all.size() ? qobject_cast<QPlainTextEdit *>(all[index]) : nullptr;
}

QString snackText(QWidget *window)
{
    // Empty when the window has no current snack bar, so "no message" compares against an empty
    // string.
    SnackBar *bar = SnackBar::current(window);
    return bar ? bar->text() : QString();
}

/// A document reader that answers every read with `reply` (a text, or a failure).
void fakeDocuments(const std::function<QFuture<DocumentText>()> &reply)
{
    // A single static fake is shared by every test, and each call replaces only its answer
    // function, so the last call wins. reply is called again for every read, so each read can get
    // a new future.
    static FakeDocuments fake;
    fake.answer = [reply](const QString &) { return reply(); };
    NativeFeatures::setDocuments(&fake);
}

void dropFile(QWidget *target, const QString &path)
{
    // The mime data can live on the stack because sendEvent delivers both events synchronously.
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(path) });
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // The drag-enter must be accepted first; a target that refuses it fails here instead of
    // silently ignoring the drop.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
}
} // namespace

// Each test function runs between init() and cleanup(), with its own fixture and scratch
// directory.
class TestImportScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<UiFixture> f;
    // Scratch directory for files written by writeFile, recreated for every test so names never
    // clash between tests.
    std::unique_ptr<QTemporaryDir> m_dir;

    QWidget *top() const { return f->nav()->top(); }
    // Empty when only the shell is left, which tests read as "the screen closed".
    QString route() const { return f->nav()->topRouteName(); }

    ImportScreen *openHub()
    {
        openImportScreen(f->home());
        // Null if the top screen is not an ImportScreen, which the QVERIFY in callers catches.
        return qobject_cast<ImportScreen *>(top());
    }

    TextPasteImportScreen *openPaste(const QString &text = {}, bool ocr = false)
    {
        // With text given, callers rely on draftCount() being filled when this returns.
        openTextPasteImportScreen(f->home(), text, ocr);
        auto *screen = qobject_cast<TextPasteImportScreen *>(top());
        QCoreApplication::processEvents(); // the first show runs the preview
        return screen;
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir->filePath(name);
        // Returns the path only when the bytes were written, and an empty string otherwise.
        return DocumentFixtures::writeFile(path, bytes) ? path : QString();
    }

    // Runs raw SQL on the store's own connection and turns each row into its columns joined by
    // '|', writing SQL NULL as the word NULL. A failing query returns its error text as the only
    // row, so a QCOMPARE shows the error.
    QStringList rows(const QString &sql)
    {
        QStringList out;
        QSqlQuery q(f->store().store().db());
        if (!q.exec(sql))
            return { q.lastError().text() };
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols.append(q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            out.append(cols.join(u'|'));
        }
        return out;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<UiFixture>();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(f->started());
    }
    void cleanup()
    {
        f.reset();
        m_dir.reset();
    }

    void hubShowsItsTextsAndOpensThePasteScreen()
    {
        ImportScreen *hub = openHub();
        QVERIFY(hub);
        QCOMPARE(
            labelText(hub, QStringLiteral("importHelpSteps")),
            QStringLiteral(
                "① 在电脑版微信里打开收到的 PDF / 文件\n② 右键它 → \"另存为\"，存到电脑上\n"
                "③ 点下方\"从文件导入\"选择它，或把它拖进本窗口\n④ 自动提取文字 → 预览 → 选科目 → 导入完成"));
        // The paste screen opens empty: the usage box shows, there is no OCR warning, and the
        // import button reads as "parse first" and stays disabled until drafts exist.
        QVERIFY(tapChild(hub, QStringLiteral("pasteTextCard")));
        QCOMPARE(route(), QStringLiteral("TextPasteImportScreen"));
        QWidget *paste = top();
        QVERIFY(findShown(paste, QStringLiteral("usageBox")));
        QVERIFY(!findShown(paste, QStringLiteral("ocrWarning")));
        auto *import = qobject_cast<QPushButton *>(findShown(paste, QStringLiteral("importButton")));
        QCOMPARE(import->text(), QStringLiteral("先解析"));
        QVERIFY(!import->isEnabled());
    }

    void pasteEditAndImportIntoANewSubject()
    {
        // The revision is noted before the import; it must grow afterwards, showing that the
        // app-wide state learned of the new questions.
        const int revision = AppState::instance().revision();
        TextPasteImportScreen *screen = openPaste();
        edit(screen, QStringLiteral("pasteBox"))->setPlainText(kBank);
        QVERIFY(tapChild(screen, QStringLiteral("parseButton")));
        QCOMPARE(screen->draftCount(), 3);
        QCOMPARE(
            labelText(screen, QStringLiteral("draftSummary")),
            QStringLiteral("解析出 3 道题（选择题 1 · 问答 2）\n题干、答案均可修改，不要的题点右上角删除："));
        QVERIFY(!findShown(screen, QStringLiteral("usageBox")));
        // The choice draft shows its options read-only as a label, one per line. The placeholder
        // of the answer edit differs by question type.
        QCOMPARE(labelText(screen, QStringLiteral("draftOptions")), QStringLiteral("A. 上海\nB. 北京"));
        QCOMPARE(edit(screen, QStringLiteral("draftAnswer"), 0)->placeholderText(),
                 QStringLiteral("答案（选项字母）"));
        QCOMPARE(edit(screen, QStringLiteral("draftAnswer"), 1)->placeholderText(), QStringLiteral("答案"));
        QCOMPARE(edit(screen, QStringLiteral("draftAnswer"), 1)->toPlainText(),
                 QStringLiteral("从实际出发\n理论联系实际"));

        // Edit, then throw the second draft away: the third becomes the second.
        edit(screen, QStringLiteral("draftAnswer"), 0)->setPlainText(QStringLiteral(" bd "));
        // " bd " is typed as the choice answer. The stored row below holds B, so on import the
        // answer is expected to be trimmed, upper-cased and reduced to letters that name an
        // option.
        edit(screen, QStringLiteral("draftStem"), 2)->setPlainText(QStringLiteral("第三题（改）"));
        // Deleting card 1, the two-line essay, leaves the edited third draft, which is renumbered
        // 2.
        QVERIFY(
            tapChild(findAllShown(screen, QStringLiteral("draftCard"))[1], QStringLiteral("draftDelete")));
        QCOMPARE(screen->draftCount(), 2);
        QCOMPARE(
            labelText(findAllShown(screen, QStringLiteral("draftCard"))[1], QStringLiteral("draftNumber")),
            QStringLiteral("2."));
        auto *import = qobject_cast<QPushButton *>(findShown(screen, QStringLiteral("importButton")));
        // The button text counts the remaining drafts.
        QCOMPARE(import->text(), QStringLiteral("导入 2 题"));

        // The picker's create entry leads to a dialog, and the import goes into the subject named
        // there.
        ModalDriver driver;
        driver.then([&](QWidget *sheet) {
            QCOMPARE(labelText(sheet, QStringLiteral("sheetTitle")),
                     QStringLiteral("导入 2 道题到哪个科目？"));
            QVERIFY(tapChild(sheet, QStringLiteral("pickerCreate")));
        });
        driver.then([&](QWidget *dialog) {
            QVERIFY(typeInto(dialog, QStringLiteral("createSubjectField"), QStringLiteral("政治")));
            QVERIFY(tapChild(dialog, QStringLiteral("createSubjectButton")));
        });
        tap(import);
        QVERIFY(driver.done());

        // The stored rows: choice options as a JSON object keyed by letter, NULL options for the
        // essay, question_number following draft order after the delete, source text, mastery 0
        // and review_stage -1.
        QCOMPARE(
            rows(QStringLiteral("SELECT s.name, q.question_number, q.question_type, q.content, q.options, "
                                "q.correct_answer, q.source, q.mastery, q.review_stage FROM questions q "
                                "JOIN subjects s ON s.id = q.subject_id ORDER BY q.id")),
            QStringList(
                { QStringLiteral(
                      "政治|1|multiple_choice|中国的首都是？|{\"A\":\"上海\",\"B\":\"北京\"}|B|text|0|-1"),
                  QStringLiteral("政治|2|essay|第三题（改）|NULL|三|text|0|-1") }));
        // Closed, back on the opener; the message belongs to the window; the home counts follow.
        QCOMPARE(route(), QString());
        QCOMPARE(snackText(f->app()), QStringLiteral("已导入 2 道题到「政治」"));
        QVERIFY(AppState::instance().revision() > revision);
        // Afterwards exactly one subject exists, the one just created.
        QCOMPARE(AppState::instance().subjects().size(), 1);
    }

    void largeBankBuildsCardsAsScrolledAndImportsEveryDraft()
    {
        const qint64 subject = f->store().addSubject(QStringLiteral("政治"));
        // refresh() after adding the subject directly to the store, outside the UI.
        f->refresh();
        QString text;
        // 200 essays, the i-th numbered i with answer i.
        for (int i = 1; i <= 200; ++i)
            text += QStringLiteral("%1、第%1题\n答案：%1\n").arg(i);
        TextPasteImportScreen *screen = openPaste(text);
        QCOMPARE(screen->draftCount(), 200);
        QCOMPARE(labelText(screen, QStringLiteral("draftSummary")).section(u'\n', 0, 0),
                 QStringLiteral("解析出 200 道题（选择题 0 · 问答 200）"));
        const int built = int(findAllShown(screen, QStringLiteral("draftCard")).size());
        // Only part of the drafts get cards at first, so the built count must lie strictly between
        // 0 and 200.
        QVERIFY2(built > 0 && built < 200, qPrintable(QString::number(built)));
        // The first stem is edited before most cards exist. The edit must survive later card
        // building and reach the store.
        edit(screen, QStringLiteral("draftStem"))->setPlainText(QStringLiteral("改过的第一题"));

        auto *scroll = screen->findChild<QScrollArea *>(QStringLiteral("pasteImportScroll"));
        // Waits until the scroll range exists, then jumps to the bottom, which must build more
        // cards.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QTRY_VERIFY(findAllShown(screen, QStringLiteral("draftCard")).size() > built);
        // The last card's number equals the count of built cards, so cards are built in order and
        // without gaps.
        QCOMPARE(labelText(findAllShown(screen, QStringLiteral("draftCard")).last(),
                           QStringLiteral("draftNumber")),
                 QStringLiteral("%1.").arg(findAllShown(screen, QStringLiteral("draftCard")).size()));

        ModalDriver driver;
        driver.then([&](QWidget *sheet) {
            QCOMPARE(labelText(sheet, QStringLiteral("sheetTitle")),
                     QStringLiteral("导入 200 道题到哪个科目？"));
            tap(findWithProperty(sheet, QStringLiteral("pickerSubject"), "subjectId", subject));
        });
        QVERIFY(tapChild(screen, QStringLiteral("importButton")));
        QVERIFY(driver.done());
        // All 200 drafts are stored, including those that never got a card. The first keeps its
        // edit, and the last keeps its parsed text and answer.
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM questions")).toInt(), 200);
        QCOMPARE(rows(QStringLiteral(
                     "SELECT content, correct_answer FROM questions WHERE question_number IN (1, 200) "
                     "ORDER BY question_number")),
                 QStringList({ QStringLiteral("改过的第一题|1"), QStringLiteral("第200题|200") }));
    }

    void previewMessagesAndRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("drafts");
        QTest::addColumn<QString>("message");
        // Whitespace, including the ideographic space U+3000, counts as an empty box.
        QTest::newRow("empty box") << QStringLiteral(" \n\u3000") << 0 << QStringLiteral("请先粘贴题目文本");
        QTest::newRow("nothing recognised")
            << QStringLiteral("答案：B") << 0 << QStringLiteral("未解析出题目，请检查格式");
        // A number with options but no stem text yields no drafts and also no message.
        QTest::newRow("options without a stem: no drafts, no message")
            << QStringLiteral("1、\nA. 甲\nB. 乙") << 0 << QString();
        QTest::newRow("three questions") << kBank << 3 << QString();
    }
    void previewMessagesAndRules()
    {
        QFETCH(QString, text);
        QFETCH(int, drafts);
        QFETCH(QString, message);
        TextPasteImportScreen *screen = openPaste();
        edit(screen, QStringLiteral("pasteBox"))->setPlainText(text);
        QVERIFY(tapChild(screen, QStringLiteral("parseButton")));
        QCOMPARE(screen->draftCount(), drafts);
        QCOMPARE(snackText(f->app()), message);
        // The usage box shows exactly when there are no drafts.
        QCOMPARE(findShown(screen, QStringLiteral("usageBox")) != nullptr, drafts == 0);
    }

    void secondPreviewDiscardsEdits()
    {
        TextPasteImportScreen *screen = openPaste(kBank);
        QCOMPARE(screen->draftCount(), 3); // previewed on opening
        edit(screen, QStringLiteral("draftStem"))->setPlainText(QStringLiteral("改过的题干"));
        // Parsing again rebuilds the drafts from the box, so the stem edit is lost and the parsed
        // stem returns.
        QVERIFY(tapChild(screen, QStringLiteral("parseButton")));
        QCOMPARE(screen->draftCount(), 3);
        QCOMPARE(edit(screen, QStringLiteral("draftStem"))->toPlainText(), QStringLiteral("中国的首都是？"));
    }

    void emptiedStemsAndDismissedPicker()
    {
        const qint64 subject = f->store().addSubject(QStringLiteral("政治"));
        f->refresh();
        TextPasteImportScreen *screen = openPaste(kBank);

        // Dismissed picker: nothing changes.
        {
            ModalDriver driver;
            driver.then([](QWidget *sheet) { tapOutside(sheet); });
            QVERIFY(tapChild(screen, QStringLiteral("importButton")));
            QVERIFY(driver.done());
            QCOMPARE(screen->draftCount(), 3);
        }
        // Every stem emptied: nothing stored, and the button is usable again.
        for (QWidget *stem : findAllShown(screen, QStringLiteral("draftStem")))
            qobject_cast<QPlainTextEdit *>(stem)->setPlainText(QStringLiteral("\u3000 "));
        {
            ModalDriver driver;
            driver.then([&](QWidget *sheet) {
                tap(findWithProperty(sheet, QStringLiteral("pickerSubject"), "subjectId", subject));
            });
            QVERIFY(tapChild(screen, QStringLiteral("importButton")));
            QVERIFY(driver.done());
        }
        QCOMPARE(snackText(f->app()), QStringLiteral("没有可导入的题目（题干都是空的）"));
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM questions")).toInt(), 0);
        QVERIFY(findShown(screen, QStringLiteral("importButton"))->isEnabled());
        QCOMPARE(top(), screen);
    }

    void failedStoreClearsImportingAndStoresNothing()
    {
        const qint64 subject = f->store().addSubject(QStringLiteral("政治"));
        f->refresh();
        // The second question fails inside the store's one transaction.
        f->store().scalar(
            QStringLiteral("CREATE TRIGGER fail BEFORE INSERT ON questions WHEN NEW.content = '第三题' "
                           "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
        TextPasteImportScreen *screen = openPaste(kBank);
        ModalDriver driver;
        driver.then([&](QWidget *sheet) {
            tap(findWithProperty(sheet, QStringLiteral("pickerSubject"), "subjectId", subject));
        });
        QVERIFY(tapChild(screen, QStringLiteral("importButton")));
        QVERIFY(driver.done());
        // The snack starts with the failure prefix and carries the SQL error text.
        QVERIFY2(snackText(f->app()).startsWith(QStringLiteral("导入失败: ")),
                 qPrintable(snackText(f->app())));
        QVERIFY(snackText(f->app()).contains(QStringLiteral("disk I/O error")));
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM questions")).toInt(), 0);
        // After the failure, the button is usable again with its count of 3, and the screen stays
        // open for another try.
        auto *import = qobject_cast<QPushButton *>(findShown(screen, QStringLiteral("importButton")));
        QVERIFY(import->isEnabled());
        QCOMPARE(import->text(), QStringLiteral("导入 3 题"));
        QCOMPARE(top(), screen);
    }

    void newSubjectOnlyWithItsQuestions_data()
    {
        // fault selects what goes wrong: nothing, every stem blank, or the trigger aborting an
        // insert. subjects lists the subject names expected in the store afterwards.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("subjects");
        QTest::newRow("stored") << QString() << QStringLiteral("已导入 3 道题到「政治」")
                                << QStringList { QStringLiteral("政治") };
        QTest::newRow("every stem emptied")
            << QStringLiteral("empty") << QStringLiteral("没有可导入的题目（题干都是空的）") << QStringList();
        QTest::newRow("the store fails")
            << QStringLiteral("store") << QStringLiteral("导入失败: ") << QStringList();
    }

    // A subject created from the picker is stored with its questions or not at all: a failed or empty
    // import left an empty subject behind.
    void newSubjectOnlyWithItsQuestions()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(QStringList, subjects);
        // The same aborting trigger as in the test above, installed only for the "store" row.
        if (fault == QLatin1String("store"))
            f->store().scalar(
                QStringLiteral("CREATE TRIGGER fail BEFORE INSERT ON questions WHEN NEW.content = '第三题' "
                               "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
        TextPasteImportScreen *screen = openPaste(kBank);
        if (fault == QLatin1String("empty")) {
            for (QWidget *stem : findAllShown(screen, QStringLiteral("draftStem")))
                qobject_cast<QPlainTextEdit *>(stem)->setPlainText(QStringLiteral(" "));
        }
        ModalDriver driver;
        driver.then([](QWidget *sheet) { QVERIFY(tapChild(sheet, QStringLiteral("pickerCreate"))); });
        driver.then([](QWidget *dialog) {
            QVERIFY(typeInto(dialog, QStringLiteral("createSubjectField"), QStringLiteral("政治")));
            QVERIFY(tapChild(dialog, QStringLiteral("createSubjectButton")));
        });
        QVERIFY(tapChild(screen, QStringLiteral("importButton")));
        QVERIFY(driver.done());
        QVERIFY2(snackText(f->app()).startsWith(message), qPrintable(snackText(f->app())));
        QStringList stored;
        for (const Subject &subject : f->store().store().getSubjects())
            stored.append(subject.name);
        // A subject made in the picker is kept only together with its questions: either the
        // subject and 3 questions, or neither.
        QCOMPARE(stored, subjects);
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM questions")).toInt(),
                 subjects.isEmpty() ? 0 : 3);
    }

    void draftCardsNeverOverlap_data()
    {
        QTest::addColumn<bool>("ocr");
        QTest::newRow("pasted") << false;
        QTest::newRow("read from a scanned PDF") << true;
    }

    // Each draft card lies below the one before it from the first frame on; after a recognised
    // document they overlapped until the layout caught up.
    void draftCardsNeverOverlap()
    {
        QFETCH(bool, ocr);
        if (ocr) {
            // OCR path: the fake answers at once with the bank flagged as recognised, and the hub
            // opens the paste screen by itself.
            fakeDocuments([] { return QtFuture::makeReadyFuture(DocumentText { kBank, 1, true }); });
            openHub()->importDocument(QStringLiteral("/tmp/题库.pdf"));
            QTRY_COMPARE(route(), QStringLiteral("TextPasteImportScreen"));
        } else {
            openTextPasteImportScreen(f->home(), kBank, false);
        }
        auto *screen = qobject_cast<TextPasteImportScreen *>(top());
        QTRY_COMPARE(screen->draftCount(), 3);
        // Checks three successive event-loop turns, starting before any extra event processing, so
        // an overlap in the earliest frame is caught.
        for (int frame = 0; frame < 3; ++frame) {
            const QList<QWidget *> cards = findAllShown(screen, QStringLiteral("draftCard"));
            QCOMPARE(cards.size(), 3);
            // The top of each card must be at or below the bottom of the card before it.
            for (int i = 1; i < cards.size(); ++i)
                QVERIFY2(cards[i]->geometry().top() >= cards[i - 1]->geometry().bottom(),
                         qPrintable(QStringLiteral("frame %1: card %2 at %3, card %4 ends at %5")
                                        .arg(frame)
                                        .arg(i + 1)
                                        .arg(cards[i]->geometry().top())
                                        .arg(i)
                                        .arg(cards[i - 1]->geometry().bottom())));
            QCoreApplication::processEvents();
        }
    }

    // A reply string is the reader's text, and a string starting with '!' becomes a Damaged
    // failure whose message is the rest. For an invalid QVariant the test installs nothing and
    // expects the no-reader message.
    void documentReplies_data()
    {
        QTest::addColumn<QVariant>("reply"); // a text, the reader's failure message, or nothing: no reader
        QTest::addColumn<bool>("ocr");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("message");
        QTest::newRow("recognised text shows the accuracy warning")
            << QVariant(kBank) << true << true << QString();
        // Leading blank lines are trimmed, so the box ends up holding exactly the bank.
        QTest::newRow("text from the pages: no warning")
            << QVariant(QStringLiteral("  \n") + kBank) << false << true << QString();
        // Text that is only whitespace counts as nothing recognised, and the paste screen does not
        // open.
        QTest::newRow("only spaces") << QVariant(QStringLiteral(" \n\u3000")) << false << false
                                     << QStringLiteral("PDF里没有识别出文字（可能是空白页或图片质量太低）");
        QTest::newRow("the reader's failure")
            << QVariant(QStringLiteral("!PDF 文件已损坏，无法打开")) << false << false
            << QStringLiteral("PDF提取失败: PDF 文件已损坏，无法打开");
        QTest::newRow("no reader") << QVariant() << false << false
                                   << QStringLiteral("PDF提取失败: 本机没有 PDF 文字识别功能");
    }
    void documentReplies()
    {
        QFETCH(QVariant, reply);
        QFETCH(bool, ocr);
        QFETCH(bool, opens);
        QFETCH(QString, message);
        const QString text = reply.toString();
        // The '!' marker selects a failure. Otherwise a valid reply becomes a ready future of one
        // page carrying the row's OCR flag.
        if (text.startsWith(u'!'))
            fakeDocuments(
                [text] { return documentFailure(DocumentTextError::Reason::Damaged, text.mid(1)); });
        else if (reply.isValid())
            fakeDocuments([text, ocr] { return QtFuture::makeReadyFuture(DocumentText { text, 1, ocr }); });

        ImportScreen *hub = openHub();
        hub->importDocument(QStringLiteral("/tmp/题库.pdf"));
        // Waits until either the paste screen has replaced the hub or a snack message has
        // appeared.
        QTRY_VERIFY(route() != QLatin1String("ImportScreen") || !snackText(f->app()).isEmpty());
        QCOMPARE(snackText(f->app()), message);
        QCOMPARE(route(), opens ? QStringLiteral("TextPasteImportScreen") : QStringLiteral("ImportScreen"));
        if (opens) {
            auto *paste = qobject_cast<TextPasteImportScreen *>(top());
            QTRY_COMPARE(paste->draftCount(), 3);
            QCOMPARE(findShown(paste, QStringLiteral("ocrWarning")) != nullptr, ocr);
            if (ocr)
                QCOMPARE(labelText(paste, QStringLiteral("ocrWarning")),
                         QStringLiteral("本内容来自PDF识别（手写/扫描版准确率有限），导入前请抽查校对"));
            // The recognised text as trimmed, in the box.
            QCOMPARE(edit(paste, QStringLiteral("pasteBox"))->toPlainText(), kBank);
        }
    }

    void leavingOrCancellingDuringExtractionOpensNothing_data()
    {
        QTest::addColumn<bool>("leave"); // else: the dialog's "取消"
        QTest::addColumn<QString>("path");
        // The progress heading differs by source: one wording for PDFs and another for picture
        // files.
        QTest::addColumn<QString>("heading");
        const QString pdf = QStringLiteral("/tmp/scan.pdf");
        QTest::newRow("hub left") << true << pdf << QStringLiteral("正在提取PDF文字");
        QTest::newRow("cancelled") << false << pdf << QStringLiteral("正在提取PDF文字");
        QTest::newRow("photo, cancelled")
            << false << QStringLiteral("/tmp/IMG_0412.jpg") << QStringLiteral("正在识别图片文字");
    }
    void leavingOrCancellingDuringExtractionOpensNothing()
    {
        QFETCH(bool, leave);
        QFETCH(QString, path);
        QFETCH(QString, heading);
        // The fake hands out the future of a promise the test holds, so the extraction stays
        // running until the test finishes it.
        auto promise = std::make_shared<QPromise<DocumentText>>();
        fakeDocuments([promise] {
            promise->start();
            return promise->future();
        });
        ImportScreen *hub = openHub();
        hub->importDocument(path);
        // The progress dialog is modal, so right after importDocument it is the active modal
        // widget.
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("pdfProgressDialog"));
        QCOMPARE(labelText(dialog, QStringLiteral("pdfProgressText")),
                 heading + QStringLiteral("…\n扫描版每页约1~3秒，请耐心等待"));
        // Progress reported through the promise must reach the dialog's page label.
        promise->setProgressRange(0, 40);
        promise->setProgressValueAndText(3, QStringLiteral("第 3/40 页"));
        QTRY_COMPARE(labelText(dialog, QStringLiteral("pdfProgressPage")), QStringLiteral("第 3/40 页"));
        // A tap beside the dialog does not stop the extraction.
        tapOutside(dialog);
        QVERIFY(dialog->isVisible());

        // Leaving pops the hub, while cancelling taps the dialog's button. Either way the dialog
        // closes and the promise is cancelled.
        if (leave)
            f->nav()->popToRoot();
        else
            QVERIFY(tapChild(dialog, QStringLiteral("pdfProgressCancel")));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(promise->isCanceled());
        // The worker answers anyway: nothing opens, nothing is said.
        promise->addResult(DocumentText { kBank, 1, false });
        promise->finish();
        // A short wait lets any queued handling of the late result run before the test asserts
        // that nothing opened.
        QTest::qWait(50);
        // After leaving, only the shell remains; after cancelling, the hub is still on top.
        QCOMPARE(route(), leave ? QString() : QStringLiteral("ImportScreen"));
        QCOMPARE(snackText(f->app()), QString());
    }

    void realDocumentsEndToEnd_data()
    {
        QTest::addColumn<bool>("scanned");
        QTest::newRow("text PDF") << false;
        QTest::newRow("scanned PDF") << true;
    }
    void realDocumentsEndToEnd()
    {
        QFETCH(bool, scanned);
        // A real reader on generated PDFs. A scanned page goes through recognition, so its stem is
        // compared by character accuracy above 0.8 instead of exactly.
        WorkerDocumentReader reader;
        NativeFeatures::setDocuments(&reader);
        const QString path = m_dir->filePath(QStringLiteral("题库.pdf"));
        const QStringList pages { DocumentFixtures::sampleBank() };
        QVERIFY(scanned ? DocumentFixtures::writeScannedPdf(path, pages)
                        : DocumentFixtures::writeTextPdf(path, pages));
        ImportScreen *hub = openHub();
        hub->importDocument(path);
        // Allows up to 30 seconds for the worker to read the file.
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("TextPasteImportScreen"), 30000);
        auto *paste = qobject_cast<TextPasteImportScreen *>(top());
        QTRY_COMPARE(paste->draftCount(), 3);
        QCOMPARE(findShown(paste, QStringLiteral("ocrWarning")) != nullptr, scanned);
        const QString stem = edit(paste, QStringLiteral("draftStem"))->toPlainText();
        if (scanned)
            QVERIFY2(DocumentFixtures::characterAccuracy(QStringLiteral("中国的首都是哪座城市？"), stem)
                         > 0.8,
                     qPrintable(stem));
        else
            QCOMPARE(stem, QStringLiteral("中国的首都是哪座城市？"));
    }

    void textFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("drafts");
        QTest::addColumn<QString>("message");
        // GB18030 bytes without a BOM and an upper-case .TXT extension must still be detected and
        // parsed.
        QTest::newRow("GB18030, upper-case extension")
            << QStringLiteral("NOTES.TXT") << QByteArray(QStringEncoder("GB18030").encode(kBank)) << true << 3
            << QString();
        // UTF-16 little-endian, prefixed with its byte order mark.
        QTest::newRow("UTF-16 with BOM")
            << QStringLiteral("bank.txt")
            << "\xFF\xFE" + QStringEncoder(QStringConverter::Utf16LE).encode(kBank) << true << 3 << QString();
        // An empty file opens an empty box without running the preview, so there is no message.
        QTest::newRow("empty file: empty box, no preview")
            << QStringLiteral("empty.txt") << QByteArray() << true << 0 << QString();
        QTest::newRow("spaces only: kept in the box, preview says so")
            << QStringLiteral("blank.txt") << QByteArray("  \n\n ") << true << 0
            << QStringLiteral("请先粘贴题目文本");
        // Bytes that fit no known encoding keep the hub on top and report why the file could not
        // be read.
        QTest::newRow("unknown encoding")
            << QStringLiteral("garbage.txt") << QByteArray("\xFF\xFE\xFD\x80\x81", 5) << false << 0
            << QStringLiteral("文件读取失败: 文件编码无法识别（请另存为 UTF-8）");
    }
    void textFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, opens);
        QFETCH(int, drafts);
        QFETCH(QString, message);
        const QString path = writeFile(name, bytes);
        ImportScreen *hub = openHub();
        hub->importDocument(path);
        // One event pass is enough here, unlike the document tests, which wait with QTRY.
        QCoreApplication::processEvents();
        QCOMPARE(route(), opens ? QStringLiteral("TextPasteImportScreen") : QStringLiteral("ImportScreen"));
        QCOMPARE(snackText(f->app()), message);
        if (opens) {
            auto *paste = qobject_cast<TextPasteImportScreen *>(top());
            QCOMPARE(paste->draftCount(), drafts);
            // The box holds the text exactly as TextFile::decode gives it, so content that is only
            // whitespace is kept.
            QCOMPARE(edit(paste, QStringLiteral("pasteBox"))->toPlainText(), TextFile::decode(bytes));
        }
    }

    void pickedInTheFileDialog()
    {
        const QString path = writeFile(QStringLiteral("bank.txt"), kBank.toUtf8());
        ImportScreen *hub = openHub();
        ModalDriver driver;
        driver.then([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY(dialog);
            const QString filters = dialog->nameFilters().join(u' ');
            // The filters must include every listed pattern, with the upper-case JPG form checked
            // on its own.
            for (const char *pattern :
                 { "*.pdf", "*.txt", "*.docx", "*.png", "*.JPG", "*.jpeg", "*.tiff", "*.webp" })
                QVERIFY2(filters.contains(QLatin1String(pattern)), pattern);
            dialog->selectFile(path);
            // accept is invoked through the meta-object system, so the dialog closes as if
            // confirmed.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QVERIFY(tapChild(hub, QStringLiteral("pickDocumentCard")));
        QVERIFY(driver.done());
        QCOMPARE(route(), QStringLiteral("TextPasteImportScreen"));
        QTRY_COMPARE(qobject_cast<TextPasteImportScreen *>(top())->draftCount(), 3);
    }

    void droppedFilesGoTheSameWay()
    {
        const QString path = writeFile(QStringLiteral("bank.txt"), kBank.toUtf8());
        ImportScreen *hub = openHub();
        dropFile(hub, path);
        QCOMPARE(route(), QStringLiteral("TextPasteImportScreen"));
        auto *paste = qobject_cast<TextPasteImportScreen *>(top());
        QTRY_COMPARE(paste->draftCount(), 3);

        // On the box of a paste screen: the text goes after what is there, and is previewed.
        f->nav()->popToRoot();
        paste = openPaste();
        QPlainTextEdit *box = edit(paste, QStringLiteral("pasteBox"));
        box->setPlainText(QStringLiteral("9、已有的题\n答案：有"));
        dropFile(box->viewport(), path);
        // The 3 dropped questions plus the one already there make 4 drafts, and the dropped text
        // follows the existing text after a blank line.
        QCOMPARE(paste->draftCount(), 4);
        QVERIFY(box->toPlainText().startsWith(QStringLiteral("9、已有的题\n答案：有\n\n1、")));
    }

    // A paper imported without its key, then the key pasted as an answer page: the match is shown
    // before anything is written, an answer the paper had is kept, and the rest fills by number.
    void answerPageFillsTheLatestImport()
    {
        const qint64 subject = f->store().addSubject(QStringLiteral("生物"));
        f->refresh();
        TextPasteImportScreen *screen
            = openPaste(QStringLiteral("1．甲\nA．a B．b\n2．乙\nA．a B．b\n答案：A\n3．丙\nA．a B．b"));
        QCOMPARE(screen->draftCount(), 3);
        ModalDriver driver;
        driver.then([&](QWidget *sheet) {
            tap(findWithProperty(sheet, QStringLiteral("pickerSubject"), "subjectId", subject));
        });
        QVERIFY(tapChild(screen, QStringLiteral("importButton")));
        QVERIFY(driver.done());

        // The key has a range "1-3 BBA" and a single "4．C": four answers and no stems, so zero
        // drafts.
        screen = openPaste(QStringLiteral("参考答案\n1-3 BBA\n4．C"));
        QCOMPARE(screen->draftCount(), 0);
        QCOMPARE(labelText(screen, QStringLiteral("tolerantText")), QStringLiteral("识别到答案页：4 个答案"));
        QString shown;
        driver.then([&](QWidget *sheet) {
            QCOMPARE(labelText(sheet, QStringLiteral("sheetTitle")), QStringLiteral("补哪个科目的题目？"));
            tap(findWithProperty(sheet, QStringLiteral("pickerSubject"), "subjectId", subject));
        });
        driver.then([&](QWidget *dialog) {
            // Only 2 questions take answers. Question 2 already had A, which is kept, and answer 4
            // matches no question of the paper.
            QCOMPARE(labelText(dialog, QStringLiteral("dialogTitle")), QStringLiteral("补上 2 道题的答案？"));
            shown = labelText(dialog, QStringLiteral("dialogMessage"));
            QVERIFY(tapChild(dialog, QStringLiteral("dialogConfirm")));
        });
        QVERIFY(tapChild(screen, QStringLiteral("answersButton")));
        QVERIFY(driver.done());
        QCOMPARE(shown, QStringLiteral("第1题 甲 → B\n第3题 丙 → A"));
        QCOMPARE(rows(QStringLiteral("SELECT content, correct_answer FROM questions ORDER BY id")),
                 QStringList({ QStringLiteral("甲|B"), QStringLiteral("乙|A"), QStringLiteral("丙|A") }));
        // 2 filled. The 2 unmatched answers are the key's answer for question 2, left unused, and
        // its answer for question 4.
        QCOMPARE(snackText(f->app()), QStringLiteral("已补 2 道题的答案，2 个未匹配"));
    }

    // A text file with a damaged byte is read with a mark in its place, and the preview says so.
    void damagedBytesAreMarkedAndCounted()
    {
        QByteArray bytes = kBank.toUtf8();
        // 0xFF never occurs in valid UTF-8, so the file is UTF-8 apart from that one damaged byte.
        bytes.replace(QByteArray("北京"), QByteArray("北\xFF京"));
        dropFile(openHub(), writeFile(QStringLiteral("bank.txt"), bytes));
        QTRY_COMPARE(route(), QStringLiteral("TextPasteImportScreen"));
        auto *screen = qobject_cast<TextPasteImportScreen *>(top());
        QTRY_COMPARE(screen->draftCount(), 3);
        // The summary's first line reports the count of replaced characters.
        QCOMPARE(labelText(screen, QStringLiteral("draftSummary")).section(u'\n', 0, 0),
                 QStringLiteral("有 1 处字符无法识别，已用 � 标出"));
    }

    // A Word file dropped on the hub goes to the document reader, and its failure names the document,
    // not a PDF.
    void droppedWordFilesAreRead()
    {
        fakeDocuments([] { return QtFuture::makeReadyFuture(DocumentText { kBank, 0, false }); });
        // The file holds just the two bytes "PK". The fake answers regardless of content, so only
        // the .docx name sends it to the reader.
        const QString path = writeFile(QStringLiteral("题库.docx"), QByteArray("PK"));
        dropFile(openHub(), path);
        QTRY_COMPARE(route(), QStringLiteral("TextPasteImportScreen"));
        QTRY_COMPARE(qobject_cast<TextPasteImportScreen *>(top())->draftCount(), 3);

        f->nav()->popToRoot();
        fakeDocuments([] {
            return documentFailure(
                DocumentTextError::Reason::Unreadable,
                QStringLiteral("暂不支持 .doc 文件，请用 Word 或 WPS 另存为 .docx 后再导入"));
        });
        ImportScreen *hub = openHub();
        // The failure for a .doc file uses the document prefix rather than the PDF one.
        dropFile(hub, writeFile(QStringLiteral("旧题库.doc"), QByteArray("\xD0\xCF")));
        QTRY_COMPARE(
            snackText(f->app()),
            QStringLiteral("文档读取失败: 暂不支持 .doc 文件，请用 Word 或 WPS 另存为 .docx 后再导入"));
        QCOMPARE(top(), hub);
    }

    // A screenshot pasted with Ctrl+V on the hub, or into the empty paste box, is read like a
    // picture file: handed to the reader as a PNG that is gone once the reading ends. Text on the
    // clipboard next to a picture (what office programs copy) is pasted as text.
    void pastedScreenshotsAreRead()
    {
        QImage shot(360, 140, QImage::Format_RGB32);
        shot.fill(Qt::white);
        // A fake of its own, so paths records only this test's reads. readSize captures the image
        // size while the temporary file still exists.
        static FakeDocuments fake;
        QSize readSize;
        fake.answer = [&readSize](const QString &path) {
            readSize = QImage(path).size();
            return QtFuture::makeReadyFuture(DocumentText { kBank, 1, true });
        };
        fake.paths.clear();
        NativeFeatures::setDocuments(&fake);
        // Shortcuts need an active window under the offscreen platform.
        QApplication::setActiveWindow(f->app());
        QVERIFY(QTest::qWaitForWindowActive(f->app()));

        ImportScreen *hub = openHub();
        QApplication::clipboard()->setImage(shot);
        hub->setFocus();
        QTest::keyClick(hub, Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(route(), QStringLiteral("TextPasteImportScreen"));
        auto *paste = qobject_cast<TextPasteImportScreen *>(top());
        QTRY_COMPARE(paste->draftCount(), 3);
        // The warning names what was recognised: a picture, not a PDF.
        QVERIFY(findShown(paste, QStringLiteral("ocrWarning")));
        QCOMPARE(labelText(paste, QStringLiteral("ocrWarning")),
                 QStringLiteral("本内容来自图片识别（照片/截图准确率有限），导入前请抽查校对"));
        // Exactly one read, of a .png temporary file with the screenshot's 360×140 size. The file
        // must be gone afterwards, hence QTRY.
        QCOMPARE(fake.paths.size(), 1);
        QVERIFY(fake.paths[0].endsWith(QLatin1String(".png")));
        QCOMPARE(readSize, shot.size());
        QTRY_VERIFY(!QFile::exists(fake.paths[0]));

        // Into the empty box, focused; a box with text keeps the paste its own.
        f->nav()->popToRoot();
        paste = openPaste();
        QPlainTextEdit *box = edit(paste, QStringLiteral("pasteBox"));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(paste->draftCount(), 3);
        QCOMPARE(box->toPlainText(), kBank);
        QCOMPARE(labelText(paste, QStringLiteral("ocrWarning")),
                 QStringLiteral("本内容来自图片识别（照片/截图准确率有限），导入前请抽查校对"));
        QCOMPARE(fake.paths.size(), 2);
        // A second Ctrl+V into the box, which now holds text, starts no new read and leaves the
        // text as it is.
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(fake.paths.size(), 2);
        QCOMPARE(box->toPlainText(), kBank);

        box->clear();
        // setMimeData hands ownership of the object to the clipboard, so it is not deleted here.
        auto *both = new QMimeData;
        both->setImageData(shot);
        both->setText(QStringLiteral("1、复制来的题\n答案：有"));
        QApplication::clipboard()->setMimeData(both);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        // When text comes with the picture, the text is pasted and no read happens.
        QCOMPARE(box->toPlainText(), QStringLiteral("1、复制来的题\n答案：有"));
        QCOMPARE(fake.paths.size(), 2);

        // A photo dropped on the hub goes the same way, under its own name.
        f->nav()->popToRoot();
        const QString photo = m_dir->filePath(QStringLiteral("IMG_0412.JPG"));
        QVERIFY(shot.save(photo, "JPG"));
        dropFile(openHub(), photo);
        QTRY_COMPARE(route(), QStringLiteral("TextPasteImportScreen"));
        // The dropped photo is read at its own path rather than copied to a temporary PNG.
        QCOMPARE(fake.paths.last(), photo);
    }

    void keyboard()
    {
        TextPasteImportScreen *screen = openPaste();
        // Ctrl+V with no field focused fills the empty box.
        QApplication::clipboard()->setText(kBank);
        screen->setFocus();
        // Ctrl+V on the screen itself, with no field focused.
        QTest::keyClick(screen, Qt::Key_V, Qt::ControlModifier);
        QPlainTextEdit *box = edit(screen, QStringLiteral("pasteBox"));
        QCOMPARE(box->toPlainText(), kBank);
        // Ctrl+Enter in the box previews.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(screen->draftCount(), 3);
        // Once previewed, Ctrl+Enter imports (the picker asks for the subject), in a draft and in the
        // unchanged box alike: it used to preview again unless the cursor was in a draft.
        for (const QString &where : { QStringLiteral("draftAnswer"), QStringLiteral("pasteBox") }) {
            ModalDriver driver;
            driver.then([](QWidget *sheet) {
                QCOMPARE(sheet->objectName(), QStringLiteral("subjectPicker"));
                tapOutside(sheet);
            });
            // The offscreen platform leaves the activation on the closed sheet; shortcuts need it back.
            QApplication::setActiveWindow(f->app());
            QVERIFY(QTest::qWaitForWindowActive(f->app()));
            QPlainTextEdit *field = edit(screen, where);
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
            QVERIFY2(driver.done(), qPrintable(where));
            // The picker was dismissed both times, so the drafts are still 3 and were not parsed
            // again.
            QCOMPARE(screen->draftCount(), 3);
        }
        // A changed box previews again.
        QApplication::setActiveWindow(f->app());
        QVERIFY(QTest::qWaitForWindowActive(f->app()));
        box->setFocus();
        box->moveCursor(QTextCursor::End);
        // Appending a fourth question changes the box, so Ctrl+Enter previews again and now finds
        // 4.
        box->insertPlainText(QStringLiteral("\n4、新加的一题\n答案：新"));
        QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(screen->draftCount(), 4);
    }

    // smart is true where the tolerant reading gets more out of the text than the plain parser: an
    // explanation with a rule line, full-width number stops, another answer label, bracketed
    // options. The bank in its own format stays with plain reading.
    void smartReadingShownWhenItReadsMore_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("smart");
        QTest::newRow("the parser's own format") << kBank << false;
        QTest::newRow("own format with an explanation and a rule")
            << kBank + QStringLiteral("\n解析：第三题的解析\n---") << true;
        QTest::newRow("numbers with a full-width stop") << QStringLiteral("1．甲\n2．乙") << true;
        QTest::newRow("answers under another label") << QStringLiteral("1、甲\n参考答案：对") << true;
        QTest::newRow("bracketed options") << QStringLiteral("1、甲\n(A) 对\n(B) 错") << true;
    }
    void smartReadingShownWhenItReadsMore()
    {
        QFETCH(QString, text);
        QFETCH(bool, smart);
        TextPasteImportScreen *screen = openPaste();
        // The smart-reading bar is hidden before any parse.
        QVERIFY(!findShown(screen, QStringLiteral("tolerantBar")));
        edit(screen, QStringLiteral("pasteBox"))->setPlainText(text);
        QVERIFY(tapChild(screen, QStringLiteral("parseButton")));
        QCOMPARE(findShown(screen, QStringLiteral("tolerantBar")) != nullptr, smart);
        if (smart) {
            QCOMPARE(labelText(screen, QStringLiteral("tolerantText")), QStringLiteral("已按智能识别解析"));
            auto *button = qobject_cast<QPushButton *>(findShown(screen, QStringLiteral("plainButton")));
            QVERIFY(button);
            QCOMPARE(button->text(), QStringLiteral("改回普通解析"));
            // While smart reading is in use, only the switch back to plain reading is offered.
            QVERIFY(!findShown(screen, QStringLiteral("tolerantButton")));
        }
    }

    void smartReadingOfAPastedWebPage()
    {
        // Worked examples copied from a web page: a title, 【例 N】, (A) options, 【答案】 and 【解析】.
        TextPasteImportScreen *screen = openPaste(bankFile(QStringLiteral("network_web.txt")));
        QCOMPARE(screen->draftCount(), 3);
        QCOMPARE(labelText(screen, QStringLiteral("draftSummary")),
                 QStringLiteral("解析出 3 道题（选择题 3 · 问答 0）\n"
                                "题干、答案均可修改，不要的题点右上角删除："));
        QCOMPARE(labelText(screen, QStringLiteral("tolerantText")), QStringLiteral("已按智能识别解析"));
        const QList<QWidget *> cards = findAllShown(screen, QStringLiteral("draftCard"));
        QCOMPARE(edit(cards[0], QStringLiteral("draftStem"))->toPlainText(),
                 QStringLiteral("以太网采用的介质访问控制方法是（ ）。"));
        QCOMPARE(labelText(cards[0], QStringLiteral("draftOptions")),
                 QStringLiteral("A. CSMA/CD\nB. CSMA/CA\nC. 令牌环\nD. 令牌总线"));
        QCOMPARE(edit(cards[0], QStringLiteral("draftAnswer"))->toPlainText(), QStringLiteral("A"));
        QCOMPARE(edit(cards[2], QStringLiteral("draftAnswer"))->toPlainText(), QStringLiteral("B"));
        // The first card shows no check label.
        QVERIFY(!findShown(cards[0], QStringLiteral("draftCheck")));

        // The student may go back to the ordinary reading, and then to this one again.
        QVERIFY(tapChild(screen, QStringLiteral("plainButton")));
        // The plain parser reads the same page as a single essay, and the bar then offers smart
        // reading instead.
        QCOMPARE(screen->draftCount(), 1);
        QCOMPARE(labelText(screen, QStringLiteral("draftSummary")).section(u'\n', 0, 0),
                 QStringLiteral("解析出 1 道题（选择题 0 · 问答 1）"));
        QCOMPARE(labelText(screen, QStringLiteral("tolerantText")),
                 QStringLiteral("识别到其他题库格式，可按智能识别重新解析"));
        QVERIFY(tapChild(screen, QStringLiteral("tolerantButton")));
        QCOMPARE(screen->draftCount(), 3);
        // Parsing again after returning to smart reading keeps it, so the result is still 3
        // drafts.
        QVERIFY(tapChild(screen, QStringLiteral("parseButton")));
        QCOMPARE(screen->draftCount(), 3);
    }

    void draftsToCheckAreMarked()
    {
        // A paper whose key disagrees with an answer written at its question, and a question the key
        // does not cover.
        TextPasteImportScreen *screen = openPaste(QStringLiteral(
            "1．甲\nA．a B．b\n答案：A\n2．乙\nA．a B．b\n3．丙\nA．a B．b\n参考答案：1．B 2．A"));
        QCOMPARE(screen->draftCount(), 3);
        // Question 1's own answer A conflicts with the key's B; it is kept but flagged. Question 2
        // takes A from the key, and question 3 has no answer anywhere and is flagged as missing
        // one.
        QVERIFY(labelText(screen, QStringLiteral("draftSummary"))
                    .contains(QStringLiteral("，1 题与文末答案不一致")));
        const QList<QWidget *> cards = findAllShown(screen, QStringLiteral("draftCard"));
        QCOMPARE(edit(cards[0], QStringLiteral("draftAnswer"))->toPlainText(), QStringLiteral("A"));
        QCOMPARE(labelText(cards[0], QStringLiteral("draftCheck")),
                 QStringLiteral("与文末答案（B）不一致，请核对"));
        QVERIFY(!findShown(cards[1], QStringLiteral("draftCheck")));
        QCOMPARE(labelText(cards[2], QStringLiteral("draftCheck")),
                 QStringLiteral("缺少答案，导入后会放进整理预备区"));
        // Checked and corrected: the mark goes.
        edit(cards[0], QStringLiteral("draftAnswer"))->setPlainText(QStringLiteral("B"));
        QVERIFY(!findShown(cards[0], QStringLiteral("draftCheck")));
        edit(cards[2], QStringLiteral("draftAnswer"))->setPlainText(QStringLiteral("A"));
        QVERIFY(!findShown(cards[2], QStringLiteral("draftCheck")));
    }

    void explanationsShownEditedAndImported()
    {
        // Two of the web page's three examples carry a 【解析】: shown under their answers, editable,
        // and stored with the questions; the third gets no empty field.
        const qint64 subject = f->store().addSubject(QStringLiteral("网络"));
        f->refresh();
        TextPasteImportScreen *screen = openPaste(bankFile(QStringLiteral("network_web.txt")));
        QCOMPARE(screen->draftCount(), 3);
        const QList<QWidget *> cards = findAllShown(screen, QStringLiteral("draftCard"));
        QCOMPARE(edit(cards[0], QStringLiteral("draftExplanation"))->toPlainText(),
                 QStringLiteral("传统以太网使用带冲突检测的载波监听多路访问，即 CSMA/CD。"));
        // Only the two drafts that have an explanation get the field.
        QCOMPARE(findAllShown(screen, QStringLiteral("draftExplanation")).size(), 2);
        edit(cards[0], QStringLiteral("draftExplanation"))
            ->setPlainText(QStringLiteral("以太网用 CSMA/CD。"));
        ModalDriver driver;
        driver.then([&](QWidget *sheet) {
            tap(findWithProperty(sheet, QStringLiteral("pickerSubject"), "subjectId", subject));
        });
        QVERIFY(tapChild(screen, QStringLiteral("importButton")));
        QVERIFY(driver.done());
        const QStringList stored
            = rows(QStringLiteral("SELECT explanation FROM questions ORDER BY question_number"));
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored.first(), QStringLiteral("以太网用 CSMA/CD。"));
        // Exactly one stored explanation is NULL: the example that had none.
        QCOMPARE(stored.count(QStringLiteral("NULL")), 1);
    }

    void smartDraftsImportMultiSelectAnswers()
    {
        // Answers in the stems' parentheses, one of them several letters: stored as those letters.
        const qint64 subject = f->store().addSubject(QStringLiteral("马原"));
        f->refresh();
        TextPasteImportScreen *screen = openPaste(bankFile(QStringLiteral("politics_paren.txt")));
        QCOMPARE(screen->draftCount(), 4);
        // The third question's answer is the three letters ABC.
        QCOMPARE(edit(screen, QStringLiteral("draftAnswer"), 2)->toPlainText(), QStringLiteral("ABC"));
        ModalDriver driver;
        driver.then([&](QWidget *sheet) {
            QCOMPARE(labelText(sheet, QStringLiteral("sheetTitle")),
                     QStringLiteral("导入 4 道题到哪个科目？"));
            tap(findWithProperty(sheet, QStringLiteral("pickerSubject"), "subjectId", subject));
        });
        QVERIFY(tapChild(screen, QStringLiteral("importButton")));
        QVERIFY(driver.done());
        // All four are stored as multiple_choice, and the third keeps all three letters.
        QCOMPARE(
            rows(QStringLiteral("SELECT question_type, content, correct_answer FROM questions "
                                "ORDER BY question_number")),
            QStringList({ QStringLiteral("multiple_choice|马克思主义最根本的世界观和方法论是（ ）|A"),
                          QStringLiteral("multiple_choice|下列选项中，与“物质是运动的承担者”有关的是?( )|B"),
                          QStringLiteral("multiple_choice|实践的基本特征包括（ ）。|ABC"),
                          QStringLiteral("multiple_choice|检验真理的唯一标准是（ ）|A") }));
        QCOMPARE(snackText(f->app()), QStringLiteral("已导入 4 道题到「马原」"));
    }

    void closingWithTypedTextAsks()
    {
        // Opened with text from elsewhere and left alone: no question.
        openPaste(kBank);
        QVERIFY(tapChild(top(), QStringLiteral("appBarBack")));
        QCOMPARE(route(), QString());

        // Text typed into the box makes the back arrow ask first. The first answer cancels and the
        // screen stays; the second confirms and the screen closes.
        TextPasteImportScreen *screen = openPaste();
        edit(screen, QStringLiteral("pasteBox"))->setPlainText(kBank);
        ModalDriver driver;
        driver.then([](QWidget *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("confirmDialog"));
            QVERIFY(tapChild(dialog, QStringLiteral("dialogCancel")));
        });
        driver.then([](QWidget *dialog) { QVERIFY(tapChild(dialog, QStringLiteral("dialogConfirm"))); });
        QVERIFY(tapChild(screen, QStringLiteral("appBarBack")));
        QCOMPARE(top(), screen);
        QVERIFY(tapChild(screen, QStringLiteral("appBarBack")));
        QVERIFY(driver.done());
        QCOMPARE(route(), QString());
    }
};

// The project's UI test entry macro runs TestImportScreen. The .moc include supplies the
// meta-object code for the Q_OBJECT class defined here.
TARNVIK_UI_TEST_MAIN(TestImportScreen)
#include "tst_import_screen.moc"
