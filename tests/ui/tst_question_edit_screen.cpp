/*
 * Tests of the question editor, pushed on the navigator over a fresh fixture that holds one
 * subject. They edit a stored choice question, are refused on bad saves, push the option count to
 * its limits and create new questions by hand. The helpers find option edits by the "optionEdit"
 * name and read their "letter" property, and optionMap turns strings such as "A text" into
 * letter-to-text maps. A successful save is seen when the editor is destroyed, which is watched
 * through a QPointer, and the question is then read back from the store.
 */
#include "app_state.h"
#include "screens/question_edit_screen.h"
#include "ui_fixture.h"
#include "widgets/app_bar.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The snack bar is looked up on the editor's window, which is where the screen shows it.
QString snackText(const QWidget *w)
{
    SnackBar *bar = SnackBar::current(w->window());
    return bar ? bar->text() : QString();
}

// The edits come back in the order findAllShown gives, and the tests index them as A, B, C and so
// on.
QList<QLineEdit *> optionEdits(const QWidget *editor)
{
    QList<QLineEdit *> edits;
    for (QWidget *w : findAllShown(editor, u"optionEdit"_s))
        edits.append(qobject_cast<QLineEdit *>(w));
    return edits;
}

QStringList letters(const QWidget *editor)
{
    QStringList out;
    for (const QLineEdit *e : optionEdits(editor))
        out.append(e->property("letter").toString());
    return out;
}

void setText(const QWidget *editor, const QString &name, const QString &text)
{
    editor->findChild<QPlainTextEdit *>(name)->setPlainText(text);
}

// The letter is the first character and the text starts after the one-character separator, e.g. "A
// 上海" gives key "A" with "上海".
OptionMap optionMap(const QStringList &entries)
{
    OptionMap map;
    for (const QString &e : entries)
        map.insert(e.left(1), e.mid(2));
    return map;
}

} // namespace

class QuestionEditScreenTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<UiFixture> f;
    qint64 subject = 0;

    // The navigator takes the editor; the returned pointer is only good until a save pops it.
    QuestionEditScreen *open(const Question &q)
    {
        auto *editor = new QuestionEditScreen(q);
        f->nav()->push(editor, u"QuestionEditScreen"_s);
        return editor;
    }
    // value(0) gives a default Question when the id is not found.
    Question stored(qint64 id) { return f->store().store().getQuestionsByIds({ id }).value(0); }
    /// A choice question as an OCR slip left it: "B" reads "北亰".
    qint64 addSlipped()
    {
        // The id is read back as the largest id in the table, which is the row just inserted.
        Question q
            = makeChoice(subject, u"中国的首都是？"_s, optionMap({ u"A 上海"_s, u"B 北亰"_s }), u"B"_s);
        f->store().store().insertQuestions({ q });
        return f->store().scalar(u"SELECT MAX(id) FROM questions"_s).toLongLong();
    }

private Q_SLOTS:
    void init()
    {
        // The subject is added before started() is checked, so the started app already knows it.
        f = std::make_unique<UiFixture>();
        subject = f->store().addSubject(u"常识"_s);
        QVERIFY(f->started());
    }
    void cleanup() { f.reset(); }

    // A typo fixed, an option added and an explanation written land together; removing the last
    // option afterwards stores one option fewer.
    void optionEditsSavedAndReadBack()
    {
        const qint64 id = addSlipped();
        QuestionEditScreen *edit = open(stored(id));
        QCOMPARE(edit->findChild<AppBar *>()->title(), u"编辑题目"_s);
        QCOMPARE(letters(edit), QStringList({ u"A"_s, u"B"_s }));
        QVERIFY(!edit->hasChanges());

        optionEdits(edit).at(1)->setText(u"北京"_s);
        QVERIFY(edit->hasChanges());
        QVERIFY(tapChild(edit, u"addOptionButton"_s));
        QCOMPARE(letters(edit), QStringList({ u"A"_s, u"B"_s, u"C"_s }));
        // Focus moves to the new option only while the editor window is active, so the check
        // follows isActiveWindow rather than requiring focus.
        QCOMPARE(QApplication::focusWidget() == optionEdits(edit).at(2), edit->isActiveWindow());
        // The spaces around this text, the lower-case "b、c" and the trailing newline of the
        // explanation must be stored as "天津", "BC" and trimmed text.
        optionEdits(edit).at(2)->setText(u"  天津 "_s);
        setText(edit, u"answerEdit"_s, u"b、c"_s);
        setText(edit, u"explanationEdit"_s, u"北京是首都；天津是直辖市。\n"_s);
        const int revision = AppState::instance().revision();
        QPointer<QuestionEditScreen> guard(edit);
        QVERIFY(tapChild(edit, u"saveButton"_s));
        // A good save pops the editor, which is destroyed later, so the check waits for the guard
        // to go null.
        QTRY_VERIFY(guard.isNull());
        QVERIFY(AppState::instance().revision() > revision);

        Question q = stored(id);
        QCOMPARE(q.options, std::optional(optionMap({ u"A 上海"_s, u"B 北京"_s, u"C 天津"_s })));
        QCOMPARE(q.correctAnswer, u"BC"_s);
        QCOMPARE(q.explanation, u"北京是首都；天津是直辖市。"_s);
        QVERIFY(q.isMultipleChoice());

        edit = open(q);
        QCOMPARE(edit->findChild<QPlainTextEdit *>(u"explanationEdit"_s)->toPlainText(), *q.explanation);
        QVERIFY(tapChild(edit, u"removeOptionButton"_s));
        QCOMPARE(letters(edit), QStringList({ u"A"_s, u"B"_s }));
        setText(edit, u"answerEdit"_s, u"B"_s);
        // A single space counts as no explanation, so nothing is stored for it.
        setText(edit, u"explanationEdit"_s, u" "_s);
        QVERIFY(tapChild(edit, u"saveButton"_s));
        // Read back straight after the tap, so this save must already be in the store.
        q = stored(id);
        QCOMPARE(q.options, std::optional(optionMap({ u"A 上海"_s, u"B 北京"_s })));
        QCOMPARE(q.correctAnswer, u"B"_s);
        QVERIFY(!q.explanation);
    }

    // The answer must name options that exist, and no option may be left blank between others.
    void refusedEdits_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("optionB");
        QTest::addColumn<QString>("message");

        // "D" names no option when only A and B exist; in "AE" only the E is reported.
        QTest::newRow("a letter that is no option")
            << u"D"_s << u"北京"_s << u"答案里的 D 不是任何一个选项"_s;
        QTest::newRow("one letter of several is no option")
            << u"AE"_s << u"北京"_s << u"答案里的 E 不是任何一个选项"_s;
        QTest::newRow("a blank option between filled ones")
            << u"A"_s << u" "_s << u"选项 B 还没有填写，填上或删掉后面的选项"_s;
    }
    void refusedEdits()
    {
        QFETCH(QString, answer);
        QFETCH(QString, optionB);
        const qint64 id = addSlipped();
        QuestionEditScreen *edit = open(stored(id));
        // C is added and filled, so blanking B leaves a gap between two filled options.
        QVERIFY(tapChild(edit, u"addOptionButton"_s));
        optionEdits(edit).at(2)->setText(u"广州"_s);
        optionEdits(edit).at(1)->setText(optionB);
        setText(edit, u"answerEdit"_s, answer);
        QVERIFY(tapChild(edit, u"saveButton"_s));
        QTEST(snackText(edit), "message");
        // A refused save keeps the editor on top and leaves the store with its two options.
        QCOMPARE(f->nav()->top(), edit);
        QCOMPARE(stored(id).options->size(), 2);
    }

    // Options go up to H and down to none; trailing blank ones are not stored.
    void optionsUpToH()
    {
        const qint64 id = addSlipped();
        QuestionEditScreen *edit = open(stored(id));
        auto *add = edit->findChild<QPushButton *>(u"addOptionButton"_s);
        auto *remove = edit->findChild<QPushButton *>(u"removeOptionButton"_s);
        // Ten adds starting from two stop at eight (H), and the later ones have no effect.
        for (int i = 0; i < 10; ++i)
            edit->addOption();
        QCOMPARE(letters(edit).join(QString()), u"ABCDEFGH"_s);
        QVERIFY(!add->isEnabled());
        // Removing one re-enables add; C to G stay blank and are trailing, so only A and B are
        // stored.
        edit->removeLastOption();
        QVERIFY(add->isEnabled());
        QVERIFY(tapChild(edit, u"saveButton"_s));
        QCOMPARE(stored(id).options->keys(), QStringList({ u"A"_s, u"B"_s }));

        edit = open(stored(id));
        remove = edit->findChild<QPushButton *>(u"removeOptionButton"_s);
        // Two removes take A and B away, leaving no options, and the remove button is disabled.
        tap(remove);
        tap(remove);
        QVERIFY(!remove->isEnabled());
        QCOMPARE(edit->optionCount(), 0);
    }

    // "添加题目": the same editor, empty; filled options make a choice question, none an essay.
    void newQuestionByHand_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("storedAnswer");

        // The fourth option is blank and trailing, so only A to C are kept, and "ac" is stored as
        // "AC".
        QTest::newRow("options filled: a choice question")
            << QStringList({ u"北京"_s, u"上海"_s, u"重庆"_s, QString() }) << u"ac"_s
            << QuestionType::MultipleChoice << u"AC"_s;
        QTest::newRow("no options: a question-and-answer item")
            << QStringList() << u"依法治国是基本方略。"_s << QuestionType::Essay << u"依法治国是基本方略。"_s;
    }
    void newQuestionByHand()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, answer);
        // Only the subject is set, which makes the editor new: it shows four empty options A to D
        // and hides the mastery chip.
        Question blank;
        blank.subjectId = subject;
        QuestionEditScreen *edit = open(blank);
        QVERIFY(edit->isNew());
        QCOMPARE(edit->findChild<AppBar *>()->title(), u"添加题目"_s);
        QCOMPARE(letters(edit).join(QString()), u"ABCD"_s);
        QVERIFY(!edit->findChild<QWidget *>(u"masteryChip"_s)->isVisibleTo(edit));
        QVERIFY(!edit->hasChanges());

        // Nothing typed yet: refused like an emptied stem.
        QVERIFY(tapChild(edit, u"saveButton"_s));
        QCOMPARE(snackText(edit), u"题目不能为空"_s);

        setText(edit, u"contentEdit"_s, u"下列是直辖市的有？"_s);
        for (qsizetype i = 0; i < options.size(); ++i)
            optionEdits(edit).at(i)->setText(options.at(i));
        setText(edit, u"answerEdit"_s, answer);
        setText(edit, u"explanationEdit"_s, u"手写的解析"_s);
        QPointer<QuestionEditScreen> guard(edit);
        QVERIFY(tapChild(edit, u"saveButton"_s));
        QTRY_VERIFY(guard.isNull());

        const QList<Question> all = f->store().store().getQuestionsBySubject(subject);
        QCOMPARE(all.size(), 1);
        const Question &q = all.first();
        QCOMPARE(q.content, u"下列是直辖市的有？"_s);
        QTEST(q.questionType, "type");
        QTEST(q.correctAnswer.value_or(QString()), "storedAnswer");
        // Options are stored only when some were filled; an essay has none.
        QCOMPARE(q.options.has_value(), !options.isEmpty());
        if (q.options)
            QCOMPARE(q.options->keys(), QStringList({ u"A"_s, u"B"_s, u"C"_s }));
        QCOMPARE(q.explanation, u"手写的解析"_s);
    }
};

TARNVIK_UI_TEST_MAIN(QuestionEditScreenTest)
#include "tst_question_edit_screen.moc"
