/*
 * Edits an existing question or fills in a new one through a scrolling form: content, options,
 * answer, explanation and mastery. Option rows exist both as widgets and as entries in m_options,
 * which filledOptions, hasChanges and the add and remove buttons read, and updateOptionButtons
 * runs after each change to that list. saveEdit checks the form, writes it in one store action,
 * refreshes AppState and pops the screen. closeEvent refuses to close during a save and asks
 * before dropping unsaved changes.
 */
#include "question_edit_screen.h"

#include "app_state.h"
#include "services/grade_service.h"
#include "store/database_service.h"
#include "store_action.h"
#include "text/txt_parser_service.h"
#include "text/white_space.h"
#include "theme/colors.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "widgets/app_bar.h"
#include "widgets/app_dialog.h"
#include "widgets/filter_chip.h"
#include "widgets/flow_layout.h"
#include "widgets/growing_text_edit.h"
#include "widgets/mastery_tag.h"
#include "widgets/navigator.h"
#include "widgets/scroll_page.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"
#include "widgets/ui_parts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
QLabel *heading(const QString &text, QWidget *parent)
{
    return textLabel(text, 15, QFont::DemiBold, Colors::Text, parent);
}

QLabel *note(const QString &text, const QString &objectName, QWidget *parent)
{
    QLabel *l = textLabel(text, 12, QFont::Normal, Colors::Grey, parent);
    l->setObjectName(objectName);
    l->setWordWrap(true);
    return l;
}

} // namespace

QuestionEditScreen::QuestionEditScreen(const Question &question, QWidget *parent)
    : QWidget(parent)
    , m_question(question)
    , m_mastery(question.mastery)
{
    setObjectName(QStringLiteral("questionEditScreen"));
    auto *bar = new AppBar(isNew() ? QStringLiteral("添加题目") : QStringLiteral("编辑题目"), this);
    bar->setBackVisible(true);
    // Disabled only while saving, when it shows a spinner instead of its text.
    m_saveButton = barTextButton(QStringLiteral("保存"), QStringLiteral("saveButton"), bar);
    m_saveButton->setToolTip(QStringLiteral("保存 (Ctrl+S)"));
    m_saveButton->setMinimumWidth(64);
    bar->addActionWidget(m_saveButton);
    QVBoxLayout *root = screenFrame(this, bar);
    connect(m_saveButton, &QPushButton::clicked, this, &QuestionEditScreen::saveEdit);

    auto *page = new ScrollPage(this);
    page->setObjectName(QStringLiteral("questionEditScroll"));
    QWidget *content = page->content();
    QVBoxLayout *col = page->column();
    col->setSpacing(8);

    col->addWidget(heading(QStringLiteral("题目内容"), content));
    contentCtrl = new GrowingTextEdit(3, 6, content);
    contentCtrl->setObjectName(QStringLiteral("contentEdit"));
    contentCtrl->setFont(Theme::font(15));
    contentCtrl->setPlainText(question.content);
    col->addWidget(contentCtrl);
    col->addSpacing(12);

    // A choice question's options; a new question offers four empty ones, and stays a
    // question-and-answer item when they are left empty. An existing essay has none to edit.
    if (isNew() || question.isMultipleChoice()) {
        m_optionBox = new QWidget(content);
        m_optionBox->setObjectName(QStringLiteral("optionBox"));
        auto *box = new QVBoxLayout(m_optionBox);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(8);
        box->addWidget(heading(QStringLiteral("选项"), m_optionBox));
        if (isNew())
            box->addWidget(note(QStringLiteral("填了选项就是选择题，不填就是问答题"),
                                QStringLiteral("optionNote"), m_optionBox));
        m_optionRows = new QVBoxLayout;
        m_optionRows->setSpacing(8);
        box->addLayout(m_optionRows);
        // Stored options keep their own letters; a new question without any gets four empty rows
        // labelled by GradeService::shownLabel for 0 to 3.
        if (question.options && !question.options->isEmpty()) {
            for (const auto &[letter, text] : *question.options)
                appendOptionRow(letter, text);
        } else if (isNew()) {
            for (int k = 0; k < 4; ++k)
                appendOptionRow(GradeService::shownLabel(k), QString());
        }
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        m_addOption = new QPushButton(QStringLiteral("添加选项"), m_optionBox);
        m_addOption->setObjectName(QStringLiteral("addOptionButton"));
        m_addOption->setProperty("variant", QStringLiteral("text"));
        m_addOption->setCursor(Qt::PointingHandCursor);
        connect(m_addOption, &QPushButton::clicked, this, &QuestionEditScreen::addOption);
        m_removeOption = new QPushButton(QStringLiteral("删除最后一项"), m_optionBox);
        m_removeOption->setObjectName(QStringLiteral("removeOptionButton"));
        m_removeOption->setProperty("variant", QStringLiteral("dangerText"));
        m_removeOption->setCursor(Qt::PointingHandCursor);
        connect(m_removeOption, &QPushButton::clicked, this, &QuestionEditScreen::removeLastOption);
        buttons->addWidget(m_addOption);
        buttons->addWidget(m_removeOption);
        buttons->addStretch(1);
        box->addLayout(buttons);
        col->addWidget(m_optionBox);
        col->addSpacing(12);
        updateOptionButtons();
    }

    col->addWidget(heading(QStringLiteral("标准答案"), content));
    if (m_optionBox)
        col->addWidget(note(QStringLiteral("选择题填选项字母，多选题把字母连着写，如 ACD"),
                            QStringLiteral("answerNote"), content));
    answerCtrl = new GrowingTextEdit(isNew() ? 2 : 3, 8, content);
    answerCtrl->setObjectName(QStringLiteral("answerEdit"));
    answerCtrl->setFont(Theme::font(15));
    answerCtrl->setPlainText(question.correctAnswer.value_or(QString()));
    col->addWidget(answerCtrl);
    col->addSpacing(12);

    col->addWidget(heading(QStringLiteral("解析"), content));
    explanationCtrl = new GrowingTextEdit(2, 8, content);
    explanationCtrl->setObjectName(QStringLiteral("explanationEdit"));
    explanationCtrl->setFont(Theme::font(15));
    explanationCtrl->setPlaceholderText(QStringLiteral("可不填"));
    explanationCtrl->setPlainText(question.explanation.value_or(QString()));
    col->addWidget(explanationCtrl);
    col->addSpacing(12);

    // A new question starts unscheduled, as an imported one does.
    auto *masteryHeading = heading(QStringLiteral("掌握度"), content);
    // For a new question the mastery heading, note and chips are still built but hidden, so
    // setMastery can always work on the chips.
    masteryHeading->setVisible(!isNew());
    col->addWidget(masteryHeading);
    QLabel *masteryNote = note(QStringLiteral("背诵核对会自动调整；设为\"生疏\"会立即排入今日复习"),
                               QStringLiteral("masteryNote"), content);
    masteryNote->setVisible(!isNew());
    col->addWidget(masteryNote);
    auto *chipRow = new QWidget(content);
    chipRow->setVisible(!isNew());
    auto *flow = new FlowLayout(chipRow, 8);
    flow->setContentsMargins(0, 4, 0, 0);
    for (int level = 0; level < 3; ++level) {
        m_chips[level] = new FilterChip(masteryLabel(level), chipRow);
        m_chips[level]->setObjectName(QStringLiteral("masteryChip"));
        m_chips[level]->setProperty("mastery", level);
        m_chips[level]->setAccent(masteryColor(level), true);
        flow->addWidget(m_chips[level]);
        connect(m_chips[level], &FilterChip::clicked, this, [this, level] { setMastery(level); });
    }
    col->addWidget(chipRow);
    col->addStretch(1);
    root->addWidget(page, 1);
    // m_mastery starts as the stored level and changes only through setMastery; hasChanges and
    // saveEdit compare it with m_question.mastery.
    setMastery(m_mastery);

    auto *save = new QShortcut(QKeySequence::Save, this);
    // Limited to this screen and its children, so Ctrl+S saves only while focus is inside the
    // screen.
    save->setContext(Qt::WidgetWithChildrenShortcut);
    connect(save, &QShortcut::activated, this, &QuestionEditScreen::saveEdit);
}

QuestionEditScreen::~QuestionEditScreen() = default;

bool QuestionEditScreen::hasChanges() const
{
    // Rebuilds the options from the rows, untrimmed and in row order, and compares them entry by
    // entry with the stored ones, so a changed letter, text or count counts as a change.
    QList<OptionMap::Entry> options;
    for (const OptionRow &o : m_options)
        options.append({ o.letter, o.edit->text() });
    QList<OptionMap::Entry> stored
        = m_question.options ? m_question.options->entries() : QList<OptionMap::Entry>();
    // Only a new question without stored options drops trailing empty rows: rows "x", "", "", ""
    // shrink to "x", which is a change, while four empty rows shrink to nothing and match.
    if (isNew() && stored.isEmpty()) {
        // The four empty rows a new question starts with are no change.
        while (!options.isEmpty() && options.last().second.isEmpty())
            options.removeLast();
    }
    return contentCtrl->toPlainText() != m_question.content
        || answerCtrl->toPlainText() != m_question.correctAnswer.value_or(QString())
        || explanationCtrl->toPlainText() != m_question.explanation.value_or(QString()) || options != stored
        || m_mastery != m_question.mastery;
}

void QuestionEditScreen::appendOptionRow(const QString &letter, const QString &text)
{
    auto *row = new QWidget(m_optionBox);
    row->setObjectName(QStringLiteral("optionRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto *badge = new QLabel(letter, row);
    badge->setObjectName(QStringLiteral("optionLetter"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(28, 28);
    badge->setFont(Theme::font(Metrics::Small, QFont::Bold));
    auto *edit = new QLineEdit(text, row);
    edit->setObjectName(QStringLiteral("optionEdit"));
    // The letter is kept on the edit and on the badge, and m_options records it for saving.
    edit->setProperty("letter", letter);
    edit->setAccessibleName(QStringLiteral("选项 %1").arg(letter));
    edit->setFont(Theme::font(15));
    line->addWidget(badge);
    line->addWidget(edit, 1);
    m_optionRows->addWidget(row);
    m_options.append({ letter, row, edit });
}

void QuestionEditScreen::addOption()
{
    // Nothing happens when there is no option box or the list already holds kMaxOptions rows.
    if (!m_optionBox || m_options.size() >= kMaxOptions)
        return;
    // The letter after the last one, so stored letters that are not A, B, C... stay as they were.
    QString letter = GradeService::shownLabel(m_options.size());
    if (!m_options.isEmpty()) {
        const QString last = m_options.last().letter.toUpper();
        // Rows A, B, C give D, and a lowercase "c" also gives D; a last letter of Z, one longer
        // than a character, or one that is not a letter keeps the label from shownLabel(size).
        if (last.size() == 1 && last.at(0) >= QLatin1Char('A') && last.at(0) < QLatin1Char('Z'))
            letter = QString(QChar(char16_t(last.at(0).unicode() + 1)));
    }
    appendOptionRow(letter, QString());
    updateOptionButtons();
    m_options.last().edit->setFocus(Qt::OtherFocusReason);
}

void QuestionEditScreen::removeLastOption()
{
    if (m_options.isEmpty())
        return;
    const OptionRow row = m_options.takeLast();
    // Focus is checked before the row is deleted, because the focused widget goes with it; focus
    // then moves to the new last option or, with none left, to the add button.
    const bool hadFocus = row.row->isAncestorOf(QApplication::focusWidget());
    delete row.row;
    updateOptionButtons();
    if (hadFocus)
        (m_options.isEmpty() ? static_cast<QWidget *>(m_addOption) : m_options.last().edit)->setFocus();
}

void QuestionEditScreen::updateOptionButtons()
{
    m_addOption->setEnabled(m_options.size() < kMaxOptions);
    m_removeOption->setEnabled(!m_options.isEmpty());
}

std::optional<OptionMap> QuestionEditScreen::filledOptions(QString *error) const
{
    // Trailing blank rows are dropped, but a blank row before a filled one is an error: rows "x",
    // "", "y" report the second row's letter, while "x", "y", "" give two options.
    qsizetype filled = m_options.size();
    while (filled > 0 && WhiteSpace::trim(m_options.at(filled - 1).edit->text()).isEmpty())
        --filled;
    OptionMap options;
    for (qsizetype i = 0; i < filled; ++i) {
        const QString text = WhiteSpace::trim(m_options.at(i).edit->text());
        if (text.isEmpty()) {
            *error = QStringLiteral("选项 %1 还没有填写，填上或删掉后面的选项").arg(m_options.at(i).letter);
            return std::nullopt;
        }
        // The text is stored trimmed, under the row's own letter.
        options.insert(m_options.at(i).letter, text);
    }
    // The map is empty when every row is blank; saveEdit then treats the question as having no
    // options.
    return options;
}

void QuestionEditScreen::setMastery(int level)
{
    // A stored level outside 0 to 2 selects no chip until one is tapped.
    m_mastery = level;
    for (int i = 0; i < 3; ++i)
        m_chips[i]->setSelected(i == level);
}

void QuestionEditScreen::setSaving(bool saving)
{
    m_saving = saving;
    // While saving, the button loses its text and shows a spinner pixmap; m_saving also blocks
    // saveEdit and closing.
    m_saveButton->setEnabled(!saving);
    m_saveButton->setText(saving ? QString() : QStringLiteral("保存"));
    m_saveButton->setIcon(saving ? QIcon(Spinner::pixmap(20, Colors::White)) : QIcon());
}

void QuestionEditScreen::toast(const QString &text)
{
    showSnackBar(this, text);
}

void QuestionEditScreen::saveEdit()
{
    // Both Ctrl+S and the button reach here; m_saving stops a second save while one is running.
    if (m_saving)
        return;
    const QString content = WhiteSpace::trim(contentCtrl->toPlainText());
    if (content.isEmpty()) {
        toast(QStringLiteral("题目不能为空"));
        return;
    }
    QString error;
    std::optional<OptionMap> options;
    if (m_optionBox) {
        options = filledOptions(&error);
        if (!options) {
            toast(error);
            return;
        }
        // When every row is blank there are no options, so a new question is saved as an essay.
        if (options->isEmpty())
            options.reset();
    }
    QString answer = WhiteSpace::trim(answerCtrl->toPlainText());
    if (options && !answer.isEmpty()) {
        // As the paste import reads a key: "B." or "答案是D" is that letter, "ACD" a multi-select key;
        // an answer without any option letter ("对") is kept as written.
        QStringList letters = GradeService::answerLetters(answer);
        if (letters.isEmpty()) {
            answer = TxtParserService::normalizeChoiceAnswer(answer).value_or(QString());
            if (answer.size() == 1 && answer.at(0) >= QLatin1Char('A') && answer.at(0) <= QLatin1Char('Z'))
                letters = { answer };
        }
        // The answer's letters are matched against the upper-cased option letters; a letter with
        // no option stops the save with a message.
        QStringList known;
        for (const auto &[letter, text] : *options)
            known.append(letter.toUpper());
        for (const QString &letter : std::as_const(letters)) {
            if (!known.contains(letter)) {
                toast(QStringLiteral("答案里的 %1 不是任何一个选项").arg(letter));
                return;
            }
        }
        // A key that was found is stored as its letters joined, e.g. A, C and D become "ACD".
        if (!letters.isEmpty())
            answer = letters.join(QString());
    }
    const QString explanation = WhiteSpace::trim(explanationCtrl->toPlainText());

    QPointer<QuestionEditScreen> self(this);
    setSaving(true);
    // setSaving comes first so the spinner shows during the write; runStoreAction returns whether
    // the write went through.
    const bool stored = runStoreAction(this, QStringLiteral("保存"), [&] {
        if (isNew()) {
            Question q;
            q.subjectId = m_question.subjectId;
            q.questionType = options ? QuestionType::MultipleChoice : QuestionType::Essay;
            q.content = content;
            q.options = options;
            if (!answer.isEmpty())
                q.correctAnswer = answer;
            if (!explanation.isEmpty())
                q.explanation = explanation;
            q.source = QuestionSource::Text;
            DatabaseService::instance().insertQuestions({ q });
        } else {
            // Mastery is sent only when it was changed here; otherwise the store gets no mastery
            // value.
            const std::optional<int> mastery
                = m_mastery != m_question.mastery ? std::optional<int>(m_mastery) : std::nullopt;
            // An existing essay keeps having no options; a choice question takes the ones edited here.
            DatabaseService::instance().saveQuestionEdit(
                *m_question.id,
                QuestionEdit { content, answer, options,
                               explanation.isEmpty() ? std::nullopt : std::optional(explanation), mastery });
        }
    });
    if (!stored) {
        // After a failed write the button works again and the screen stays open with its edits.
        setSaving(false);
        return;
    }
    // Stored: the counts follow whether or not this screen is still shown.
    const QString refreshError = AppState::instance().tryRefresh();
    if (!mounted(self))
        return;
    m_saved = true;
    setSaving(false);
    // A new question has no id here, so the signal carries 0 for it.
    Q_EMIT saved(m_question.id.value_or(0));
    showSnackBar(this,
                 refreshError.isEmpty() ? QStringLiteral("已保存")
                                        : QStringLiteral("加载失败: %1").arg(refreshError));
    if (Navigator *nav = Navigator::of(this))
        nav->pop();
}

void QuestionEditScreen::closeEvent(QCloseEvent *event)
{
    // During a save the close is refused; once saved, or with nothing changed, it is accepted
    // without asking.
    if (m_saved || m_saving || !hasChanges()) {
        event->setAccepted(!m_saving);
        return;
    }
    // Otherwise the close goes ahead only if the user confirms discarding the changes.
    event->setAccepted(showConfirmDialog(this, QStringLiteral("放弃修改？"),
                                         QStringLiteral("这道题的修改还没有保存，离开后会丢失。"),
                                         QStringLiteral("放弃")));
}
