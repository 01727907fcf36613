/*
 * Runs an exam of choice questions for one subject. The constructor shows a spinner and defers
 * loadQuestions, which reads the questions, may draw a subset and plans the shown option order. It
 * then puts the pager, an empty state or a failure page into the same stacked body. Answers live
 * in m_selections, a string of stored letters per question id, and, for multi-select questions, in
 * m_ticks. buildPage restores them on each page, selectOption and the shortcuts change them, and
 * updateChrome reflects them in the header and bottom bar. submitExam grades, stores, refreshes
 * and opens the result screen.
 */
#include "answer_screen.h"

#include "app.h"
#include "app_state.h"
#include "screens/voice_quiz_screen.h"
#include "services/exam_draw.h"
#include "store/database_service.h"
#include "store/store_error.h"
#include "store_action.h"
#include "text/white_space.h"
#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "widgets/app_bar.h"
#include "widgets/app_dialog.h"
#include "widgets/bottom_sheet.h"
#include "widgets/empty_state.h"
#include "widgets/navigator.h"
#include "widgets/option_tile.h"
#include "widgets/pager.h"
#include "widgets/snack_bar.h"
#include "widgets/ui_parts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A null page yields an empty list; findChildren also finds the tiles nested inside the page's
// scroll content.
QList<OptionTile *> tilesOf(const QWidget *page)
{
    return page ? page->findChildren<OptionTile *>() : QList<OptionTile *>();
}
} // namespace

AnswerScreen::AnswerScreen(const Subject &subject, QWidget *parent)
    : QWidget(parent)
    , m_subject(subject)
{
    setObjectName(QStringLiteral("answerScreen"));
    auto *bar = new AppBar(subject.name, this);
    bar->setBackVisible(true);
    QVBoxLayout *root = screenFrame(this, bar);

    m_body = new QStackedWidget(this);
    root->addWidget(m_body, 1);

    m_loading = new QWidget(m_body);
    auto *loadingCol = new QVBoxLayout(m_loading);
    auto *spinner = new QProgressBar(m_loading);
    spinner->setObjectName(QStringLiteral("answerLoading"));
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(160, 6);
    loadingCol->addStretch(1);
    loadingCol->addWidget(spinner, 0, Qt::AlignCenter);
    loadingCol->addStretch(1);
    m_body->addWidget(m_loading);

    installKeys();
    // The screen is on the navigator and shown before the store is read.
    QTimer::singleShot(0, this, &AnswerScreen::loadQuestions);
}

int AnswerScreen::currentIndex() const
{
    // -1 until showExam has created the pager; updateChrome and selectOption treat that as no
    // current question.
    return m_pager ? m_pager->currentIndex() : -1;
}

void AnswerScreen::loadQuestions()
{
    QList<Question> questions;
    QList<Question> all;
    try {
        // A subject without an id loads nothing and falls through to the no-questions state.
        if (m_subject.id) {
            DatabaseService &store = DatabaseService::instance();
            questions
                = store.getQuestionsBySubject(*m_subject.id, { .onlyChoice = true, .requireAnswer = true });
            // Only when no question qualifies is the subject's full list read, so that showEmpty
            // can explain why.
            if (questions.isEmpty())
                all = store.getQuestionsBySubject(*m_subject.id);
            else if (m_questionCount > 0 && m_questionCount < questions.size()) {
                // A subset is drawn only when the count is set and smaller than the pool, using
                // the subject's practice history. For example, a count of 10 with 25 questions
                // draws 10, while 0 or 30 keeps all 25.
                const DatabaseService::PracticeHistory history = store.practiceHistory(*m_subject.id);
                QRandomGenerator draw = QRandomGenerator::securelySeeded();
                questions = ExamDraw::draw(questions, m_questionCount, history.practised, history.inWrongBook,
                                           draw);
            }
        }
    } catch (const StoreError &e) {
        // A store failure replaces the spinner with the failure page, which emits loaded itself.
        showFailure(e.message());
        return;
    }
    m_questions = questions;
    if (m_questions.isEmpty()) {
        showEmpty(all);
    } else {
        // A fresh unseeded generator: the option order differs from one exam to the next.
        QRandomGenerator rng = QRandomGenerator::securelySeeded();
        m_plan = GradeService::planExam(m_questions, rng);
        showExam();
    }
    // loaded is emitted for the exam and the empty state alike.
    m_loaded = true;
    Q_EMIT loaded();
}

void AnswerScreen::showFailure(const QString &error)
{
    const QString message = QStringLiteral("加载失败: %1").arg(error);
    auto *failure = new EmptyState(QStringLiteral("error_outline"), message, {}, {}, m_body);
    failure->setObjectName(QStringLiteral("answerLoadError"));
    QWidget *page = centredBox(failure, m_body);
    m_body->addWidget(page);
    m_body->setCurrentWidget(page);
    showSnackBar(this, message);
    m_loaded = true;
    Q_EMIT loaded();
}

void AnswerScreen::showEmpty(const QList<Question> &all)
{
    // Reached only with an empty exam list; all holds the whole subject when nothing qualified.
    int missing = 0;
    int others = 0;
    for (const Question &q : all) {
        // Non-choice questions count as others, and choice questions count as missing when their
        // answer is blank after trimming. For example, 3 choice questions without answers and 2
        // essay ones give 有 3 道选择题缺少答案, 2 道问答题.
        if (!q.isMultipleChoice())
            ++others;
        else if (WhiteSpace::trim(q.correctAnswer.value_or(QString())).isEmpty())
            ++missing;
    }
    EmptyState *empty;
    // Missing answers take priority over the recitation offer; the count of other questions is
    // only appended to the message.
    if (missing > 0) {
        QString message = QStringLiteral("有 %1 道选择题缺少答案").arg(missing);
        if (others > 0)
            message += QStringLiteral(", %1 道问答题").arg(others);
        message += QStringLiteral("\n答题模式需要“选择题＋答案”\n导入答案页（文本、PDF 或 Word）即可补上");
        empty = new EmptyState(
            QStringLiteral("help_outline"), message, QStringLiteral("去导入答案页补答案"),
            [this] { openImportScreen(this); }, m_body);
    } else if (others > 0) {
        empty = new EmptyState(
            QStringLiteral("mic"),
            QStringLiteral("该科目只有问答题（%1 道）\n点击下方按钮开始答题").arg(others),
            QStringLiteral("开始答题"), [this] { startRecitation(); }, m_body);
    } else {
        empty = new EmptyState(
            QStringLiteral("quiz"), QStringLiteral("该科目还没有题目\n请先拍题目页导入题目"),
            QStringLiteral("去导入题目"), [this] { openImportScreen(this); }, m_body);
    }
    empty->setObjectName(QStringLiteral("answerEmptyState"));
    // Focusing the screen then focuses the action button, so a keyboard user can press it at once.
    if (QPushButton *button = empty->actionButton())
        setFocusProxy(button);
    QWidget *page = centredBox(empty, m_body);
    m_body->addWidget(page);
    m_body->setCurrentWidget(page);
    if (isVisible())
        setFocus();
}

void AnswerScreen::startRecitation()
{
    QPointer<AnswerScreen> self(this);
    const std::optional<QVariant> mode = showBottomSheet(this,
                                                         {
                                                             { 1,
                                                               QStringLiteral("blur_on"),
                                                               Colors::Purple,
                                                               QStringLiteral("挖空答题"),
                                                               {},
                                                               QStringLiteral("reciteBlank") },
                                                             { 2,
                                                               QStringLiteral("keyboard"),
                                                               Colors::Teal,
                                                               QStringLiteral("打字答题"),
                                                               {},
                                                               QStringLiteral("reciteKeyboard") },
                                                         });
    // The sheet is modal: the screen may be gone when it returns, and a dismissed sheet gives no
    // mode.
    if (!mode || !mounted(self))
        return;
    // The quiz takes this screen's place: closing it returns to where the exam was opened from.
    Navigator *nav = Navigator::of(this);
    // Subject and navigator are taken before pop, so nothing of this screen is read after it
    // leaves the navigator; the chosen value 1 or 2 becomes the QuizMode.
    const Subject subject = m_subject;
    nav->pop();
    openVoiceQuizScreen(nav, subject, QuizMode(mode->toInt()));
}

void AnswerScreen::showExam()
{
    m_exam = new QWidget(m_body);
    m_exam->setObjectName(QStringLiteral("answerExam"));
    auto *col = new QVBoxLayout(m_exam);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *header = new QWidget(m_exam);
    auto *headerCol = new QVBoxLayout(header);
    headerCol->setContentsMargins(Metrics::PagePadding, 14, Metrics::PagePadding, 8);
    headerCol->setSpacing(8);
    auto *headerRow = new QHBoxLayout;
    m_position = textLabel({}, Metrics::Body, QFont::DemiBold, Colors::Text, header);
    m_position->setObjectName(QStringLiteral("answerPosition"));
    m_answered = textLabel({}, Metrics::Small, QFont::Normal, Colors::TextSecondary, header);
    m_answered->setObjectName(QStringLiteral("answerAnswered"));
    // Beside the number on a question whose options are ticked, not chosen.
    m_multiTag = new QLabel(QStringLiteral("多选"), header);
    m_multiTag->setObjectName(QStringLiteral("answerMultiTag"));
    m_multiTag->setFont(Theme::font(Metrics::Caption, QFont::DemiBold));
    m_multiTag->hide();
    headerRow->addWidget(m_position);
    headerRow->addWidget(m_multiTag);
    headerRow->addStretch(1);
    headerRow->addWidget(m_answered);
    headerCol->addLayout(headerRow);
    m_progress = new QProgressBar(header);
    m_progress->setObjectName(QStringLiteral("answerProgress"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    // One step per question; updateChrome sets the value to the 1-based position, so the bar is
    // full on the last question.
    m_progress->setRange(0, int(m_questions.size()));
    headerCol->addWidget(m_progress);
    col->addWidget(header);

    m_pager = new Pager(m_exam);
    m_pager->setObjectName(QStringLiteral("answerPager"));
    // The pager only takes the keys; the focus ring belongs on the options and buttons.
    m_pager->setProperty("focusRing", false);
    col->addWidget(m_pager, 1);

    auto *bottom = new QWidget(m_exam);
    bottom->setObjectName(QStringLiteral("answerBottomBar"));
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(Metrics::PagePadding, 10, Metrics::PagePadding, Metrics::PagePadding);
    row->setSpacing(12);
    m_previous = new QPushButton(QStringLiteral("上一题"), bottom);
    m_previous->setObjectName(QStringLiteral("previousButton"));
    m_previous->setProperty("variant", QStringLiteral("outlined"));
    m_next = new QPushButton(QStringLiteral("下一题"), bottom);
    m_next->setObjectName(QStringLiteral("nextButton"));
    m_submitButton = new QPushButton(Icons::icon(QStringLiteral("done_all"), Colors::White, 20),
                                     QStringLiteral("提交"), bottom);
    m_submitButton->setObjectName(QStringLiteral("submitButton"));
    for (QPushButton *b : { m_previous, m_next, m_submitButton }) {
        b->setCursor(Qt::PointingHandCursor);
        row->addWidget(b, 1);
    }
    col->addWidget(bottom);

    connect(m_previous, &QPushButton::clicked, this, [this] { moveTo(currentIndex() - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { moveTo(currentIndex() + 1); });
    connect(m_submitButton, &QPushButton::clicked, this, &AnswerScreen::submitExam);

    m_body->addWidget(m_exam);
    m_body->setCurrentWidget(m_exam);
    // Each page change updates the header, the previous button and which of 下一题 and 提交 is shown.
    connect(m_pager, &Pager::currentChanged, this, &AnswerScreen::updateChrome);
    setFocusProxy(m_pager);
    // The pager gets the question count and a factory; buildPage makes the page for each index.
    m_pager->reset(int(m_questions.size()), [this](int index) { return buildPage(index); });
    updateChrome();
    if (isVisible())
        setFocus();
}

QWidget *AnswerScreen::buildPage(int index)
{
    const Question &q = m_questions.at(index);
    const qint64 id = q.id.value_or(0);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("questionPage"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(Metrics::PagePadding, 8, Metrics::PagePadding, Metrics::PagePadding);
    col->setSpacing(8);

    QLabel *stem = textLabel(q.content, Metrics::TitleMedium, QFont::Medium, Colors::Text, content);
    stem->setObjectName(QStringLiteral("questionContent"));
    stem->setWordWrap(true);
    stem->setContentsMargins(0, 0, 0, 8);
    col->addWidget(stem);

    // The page is built from the current answers, so a page built after answers were given shows
    // them as selected.
    const QString chosen = m_selections.value(id);
    const bool multi = GradeService::isMultiSelect(q);
    const QStringList ticked = m_ticks.value(id);
    // The options come in the order the plan shows them; a question missing from the plan gets no
    // tiles.
    const QList<ShownOption> shown = m_plan.shown.value(id);
    for (qsizetype k = 0; k < shown.size(); ++k) {
        const ShownOption &option = shown.at(k);
        auto *tile = new OptionTile(option.label, option.text, content);
        tile->setProperty("optionKey", option.key);
        tile->setTickBox(multi);
        // Single choice: selected only when a non-empty choice equals this key. Multi-select:
        // selected when the key is ticked.
        tile->setSelected(multi ? ticked.contains(option.key) : !chosen.isEmpty() && chosen == option.key);
        // Captures the shown position k, not the key, and acts only while this page is the current
        // one.
        connect(tile, &OptionTile::clicked, this, [this, index, k] {
            if (index == currentIndex())
                selectOption(k);
        });
        // A second connection, so that a mouse click also moves the focus to the tile.
        connect(tile, &OptionTile::clicked, tile, [tile] { tile->setFocus(Qt::MouseFocusReason); });
        col->addWidget(tile);
    }
    col->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

void AnswerScreen::moveTo(int index)
{
    // Out-of-range moves, such as back from the first question, do nothing.
    if (!m_pager || index < 0 || index >= m_pager->count())
        return;
    // A keyboard user who was on the options stays on the options of the new question (the old
    // page hides as it turns, taking the focus with it).
    auto *focused = qobject_cast<OptionTile *>(QApplication::focusWidget());
    const bool onOptions = focused && isAncestorOf(focused);
    m_pager->setCurrentIndex(index);
    if (onOptions) {
        const QList<OptionTile *> tiles = tilesOf(m_pager->currentPage());
        if (!tiles.isEmpty())
            tiles.first()->setFocus(Qt::TabFocusReason);
    }
}

void AnswerScreen::selectOption(qsizetype position)
{
    const int index = currentIndex();
    if (index < 0 || index >= m_questions.size())
        return;
    const Question &q = m_questions.at(index);
    const qint64 id = q.id.value_or(0);
    const QList<ShownOption> shown = m_plan.shown.value(id);
    if (position < 0 || position >= shown.size())
        return;
    // key is the stored option letter, kept apart from the label the tile shows.
    const QString key = shown.at(position).key;
    if (GradeService::isMultiSelect(q)) {
        // A tick toggles; the selection is the ticked letters in stored order, none when all are off.
        QStringList ticked = m_ticks.value(id);
        // Toggling: removing an existing key unticks it; otherwise the key is added.
        if (!ticked.removeOne(key))
            ticked.append(key);
        QStringList inOrder;
        // Reordered by the question's stored options: ticking C then A yields A, C and the
        // selection string AC.
        for (const auto &[letter, text] : *q.options) {
            if (ticked.contains(letter))
                inOrder.append(letter);
        }
        // With nothing ticked, the question counts as unanswered again in both maps.
        if (inOrder.isEmpty()) {
            m_ticks.remove(id);
            m_selections.remove(id);
        } else {
            m_ticks.insert(id, inOrder);
            m_selections.insert(id, inOrder.join(QString()));
        }
        for (OptionTile *tile : tilesOf(m_pager->currentPage()))
            tile->setSelected(inOrder.contains(tile->property("optionKey").toString()));
    } else {
        m_selections.insert(id, key);
        for (OptionTile *tile : tilesOf(m_pager->currentPage()))
            tile->setSelected(tile->property("optionKey").toString() == key);
    }
    // Refreshes the answered count shown in the header.
    updateChrome();
}

void AnswerScreen::selectLabel(const QString &label)
{
    const int index = currentIndex();
    // Keys do nothing before the exam shows, or while another body page is current.
    if (index < 0 || m_body->currentWidget() != m_exam)
        return;
    const QList<ShownOption> shown = m_plan.shown.value(m_questions.at(index).id.value_or(0));
    for (qsizetype k = 0; k < shown.size(); ++k) {
        // Matched against the shown label, so a letter key picks the option as displayed, not by
        // its stored key.
        if (shown.at(k).label == label) {
            selectOption(k);
            return;
        }
    }
}

void AnswerScreen::updateChrome()
{
    const int n = int(m_questions.size());
    const int i = currentIndex();
    // No pager yet, so there is nothing to label.
    if (i < 0)
        return;
    // For example, index 9 of 10 gives 第 10/10 题 and, being last, shows 提交 in place of 下一题.
    m_position->setText(QStringLiteral("第 %1/%2 题").arg(QString::number(i + 1), QString::number(n)));
    // Counts entries in m_selections, so a multi-select question with every tick removed no longer
    // counts.
    m_answered->setText(
        QStringLiteral("已答 %1/%2").arg(QString::number(m_selections.size()), QString::number(n)));
    m_progress->setValue(i + 1);
    m_multiTag->setVisible(GradeService::isMultiSelect(m_questions.at(i)));
    m_previous->setEnabled(i > 0);
    const bool last = i == n - 1;
    // The submit button takes the place of "下一题", focus included.
    const bool nextHadFocus = m_next->hasFocus();
    const bool submitHadFocus = m_submitButton->hasFocus();
    m_next->setVisible(!last);
    m_submitButton->setVisible(last);
    if (last && nextHadFocus)
        m_submitButton->setFocus();
    else if (!last && submitHadFocus)
        m_next->setFocus();
}

void AnswerScreen::installKeys()
{
    const auto bind = [this](const QKeySequence &keys, auto handler) {
        auto *shortcut = new QShortcut(keys, this);
        // WidgetWithChildrenShortcut: the keys work only while the focus is inside this screen.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    const auto exam = [this] { return m_exam && m_body->currentWidget() == m_exam; };
    // A to Z choose the option with that shown label; selectLabel ignores letters that no option
    // shows.
    for (int k = 0; k < 26; ++k) {
        const QString label(QChar(char16_t(u'A' + k)));
        bind(QKeySequence(Qt::Key(Qt::Key_A + k)), [this, label] { selectLabel(label); });
    }
    // Digits 1 to 8 choose the option whose label shownLabel gives for that position; keypad
    // digits carry the keypad modifier and need their own binding.
    for (int k = 0; k < 8; ++k) {
        const QString label = GradeService::shownLabel(k);
        bind(QKeySequence(Qt::Key(Qt::Key_1 + k)), [this, label] { selectLabel(label); });
        bind(QKeySequence(QKeyCombination(Qt::KeypadModifier, Qt::Key(Qt::Key_1 + k))),
             [this, label] { selectLabel(label); });
    }
    // Left, Page Up and Ctrl+Left turn back; moveTo bounds each move.
    for (const QKeySequence &keys :
         { QKeySequence(Qt::Key_Left), QKeySequence(Qt::Key_PageUp), QKeySequence(Qt::CTRL | Qt::Key_Left) })
        bind(keys, [this, exam] {
            if (exam())
                moveTo(currentIndex() - 1);
        });
    // Right, Page Down and Ctrl+Right go forward, never past the last question.
    for (const QKeySequence &keys : { QKeySequence(Qt::Key_Right), QKeySequence(Qt::Key_PageDown),
                                      QKeySequence(Qt::CTRL | Qt::Key_Right) })
        bind(keys, [this, exam] {
            if (exam())
                moveTo(currentIndex() + 1);
        });
    // Ctrl with either Enter key takes the same path as the 提交 button, so the same guards apply.
    for (const QKeySequence &keys :
         { QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter),
           QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter)) })
        bind(keys, [this, exam] {
            if (exam())
                submitExam();
        });
    // Up and Down walk the options of the shown question, whatever has the focus.
    for (const int step : { -1, 1 })
        bind(QKeySequence(step < 0 ? Qt::Key_Up : Qt::Key_Down), [this, exam, step] {
            if (!exam())
                return;
            const QList<OptionTile *> tiles = tilesOf(m_pager->currentPage());
            if (tiles.isEmpty())
                return;
            const qsizetype at = tiles.indexOf(qobject_cast<OptionTile *>(focusWidget()));
            // With the focus outside the tiles, Down starts at the first tile and Up at the last.
            // Otherwise the step is clamped, so Down on the last of 4 tiles stays on tile 4.
            const qsizetype to = at < 0 ? (step > 0 ? 0 : tiles.size() - 1)
                                        : std::clamp<qsizetype>(at + step, 0, tiles.size() - 1);
            tiles.at(to)->setFocus(Qt::TabFocusReason);
            // The page is a scroll area, so the focused tile is scrolled into view.
            if (auto *page = qobject_cast<QScrollArea *>(m_pager->currentPage()))
                page->ensureWidgetVisible(tiles.at(to));
        });
}

bool AnswerScreen::confirmUnanswered(int unanswered)
{
    auto *dialog = new AppDialog(this, QStringLiteral("还有未作答的题"));
    dialog->setObjectName(QStringLiteral("unansweredDialog"));
    dialog->setMessage(QStringLiteral("还有 %1 道题未作答，未作答将计为错误。确定提交吗？").arg(unanswered));
    dialog->addButton(QStringLiteral("继续答题"), false, AppDialog::ButtonStyle::Text,
                      QStringLiteral("continueAnsweringButton"));
    dialog->addButton(QStringLiteral("提交"), true, AppDialog::ButtonStyle::Filled,
                      QStringLiteral("confirmSubmitButton"));
    const std::optional<QVariant> choice = dialog->run();
    // True only when the submit button was chosen; a dialog that returns no value counts as
    // continuing.
    return choice && choice->toBool();
}

void AnswerScreen::closeEvent(QCloseEvent *event)
{
    // A running submission replaces the screen with the result; nothing is lost then.
    if (m_selections.isEmpty() || m_submitting) {
        event->accept();
        return;
    }
    // Otherwise the close goes ahead only if the user confirms giving up the answers.
    event->setAccepted(showConfirmDialog(this, QStringLiteral("放弃本次考试？"),
                                         QStringLiteral("已选的答案还没有提交，离开后会丢失。"),
                                         QStringLiteral("放弃")));
}

void AnswerScreen::submitExam()
{
    // One submission at a time: a second "提交" or Ctrl+Enter while one runs would store the exam twice.
    if (m_submitting || m_questions.isEmpty() || !m_subject.id)
        return;
    // The flag and the disabled button stay set after a successful save, so closeEvent lets the
    // screen go without asking while the result replaces it.
    m_submitting = true;
    m_submitButton->setEnabled(false);
    QPointer<AnswerScreen> self(this);
    // resume undoes both on the paths that leave the exam on screen: a cancelled confirmation and
    // a failed save.
    const auto resume = [this] {
        m_submitting = false;
        m_submitButton->setEnabled(true);
    };

    // Questions minus entries in m_selections: 10 questions with 7 answers asks about 3.
    const int unanswered = int(m_questions.size() - m_selections.size());
    if (unanswered > 0) {
        const bool confirmed = confirmUnanswered(unanswered);
        // The dialog is modal, so the screen may have been closed meanwhile; in that case nothing
        // more runs.
        if (!mounted(self))
            return;
        if (!confirmed) {
            resume();
            return;
        }
    }

    const GradeResult result = GradeService::grade(m_questions, m_selections);
    if (!runStoreAction(this, QStringLiteral("保存"),
                        [&] { DatabaseService::instance().saveExamResult(*m_subject.id, result); })) {
        // Nothing of the exam is stored; it stays on screen with its selections.
        resume();
        return;
    }
    // Stored: the totals follow and the result shows, whether or not the refresh succeeds.
    const QString refreshError = AppState::instance().tryRefresh();
    // Checked again before this screen is used after the refresh.
    if (!mounted(self))
        return;
    // The navigator is fetched before openResultScreen, and the snack bar goes to it rather than
    // to this screen, which the result screen may replace.
    Navigator *nav = Navigator::of(this);
    openResultScreen(this, m_subject, result, m_plan.rightAnswers);
    if (!refreshError.isEmpty() && nav)
        showSnackBar(nav, QStringLiteral("加载失败: %1").arg(refreshError));
}
