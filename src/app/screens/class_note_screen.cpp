/*
 * Lets the student jot class notes as numbered entries, each a card with a growing editor, and
 * then turn them into questions through the text-paste import screen. At least one entry always
 * exists, and a new empty entry is appended as soon as the last one gets text. A strip above the
 * list shows upcoming and past exams from AppState and remembers the nearest upcoming subject,
 * which generateBlanks passes to the import screen as its preferred subject. Enter moves between
 * entries and Ctrl+Enter generates. Closing asks for confirmation unless nothing was typed or the
 * texts equal those last imported.
 */
#include "class_note_screen.h"

#include "app.h"
#include "app_state.h"
#include "screens/text_paste_import_screen.h"
#include "text/class_note_text.h"
#include "text/white_space.h"
#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "widgets/app_bar.h"
#include "widgets/app_dialog.h"
#include "widgets/card.h"
#include "widgets/flow_layout.h"
#include "widgets/growing_text_edit.h"
#include "widgets/navigator.h"
#include "widgets/scroll_page.h"
#include "widgets/snack_bar.h"
#include "widgets/ui_parts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {
// At most this many exam labels appear in the strip; later exams in sorted order are left out.
constexpr int MaxExamLabels = 4;

// Status after a subject's name in the strip. For example, 3 gives "剩3天", 0 gives "今天考", and -2
// gives "已考完".
QString examStatus(int days)
{
    if (days > 0)
        return QStringLiteral("剩%1天").arg(days);
    return days == 0 ? QStringLiteral("今天考") : QStringLiteral("已考完");
}
} // namespace

// updateExamStrip runs here and again on every AppState change. addEntry runs last, so the screen
// opens with one empty entry.
ClassNoteScreen::ClassNoteScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("classNoteScreen"));
    auto *bar = new AppBar(QStringLiteral("课堂速记"), this);
    bar->setBackVisible(true);
    QVBoxLayout *root = screenFrame(this, bar);

    m_examStrip = new QWidget(this);
    m_examStrip->setObjectName(QStringLiteral("examStrip"));
    m_examStrip->setAttribute(Qt::WA_StyledBackground);
    auto *flow = new FlowLayout(m_examStrip, 8);
    flow->setContentsMargins(Metrics::PagePadding, 10, Metrics::PagePadding, 10);
    root->addWidget(m_examStrip);

    QLabel *hint = textLabel(QStringLiteral("一条一个考点，考点用【】括起来；想手写可用输入法的"
                                            "手写板或数位板在输入框里写（写完转成文字）"),
                             Metrics::Caption, QFont::Normal, Colors::TextSecondary, this);
    hint->setObjectName(QStringLiteral("classNoteHint"));
    hint->setWordWrap(true);
    hint->setContentsMargins(Metrics::PagePadding, 12, Metrics::PagePadding, 4);
    root->addWidget(hint);

    auto *scroll = new ScrollPage(this);
    scroll->setObjectName(QStringLiteral("classNoteScroll"));
    scroll->setPadding(Metrics::PagePadding, 8, Metrics::PagePadding, 16);
    QWidget *content = scroll->content();
    auto *list = new QWidget(content);
    list->setObjectName(QStringLiteral("entryList"));
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(10);
    scroll->column()->addWidget(list);
    scroll->column()->addStretch(1);
    root->addWidget(scroll, 1);
    // A new entry at the end comes into view.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, scroll, [scroll](int, int) {
        if (QWidget *focus = scroll->focusWidget())
            scroll->ensureWidgetVisible(focus, 0, 24);
    });

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(Metrics::PagePadding, 8, Metrics::PagePadding, Metrics::PagePadding);
    buttons->setSpacing(10);
    auto *add = new QPushButton(Icons::icon(QStringLiteral("add"), Colors::Teal, 20),
                                QStringLiteral("加一条"), this);
    add->setObjectName(QStringLiteral("addEntryButton"));
    add->setProperty("variant", QStringLiteral("outlined"));
    auto *generate = new QPushButton(Icons::icon(QStringLiteral("menu_book"), Colors::White, 20),
                                     QStringLiteral("下课！生成题库"), this);
    generate->setObjectName(QStringLiteral("generateButton"));
    for (QPushButton *b : { add, generate }) {
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoDefault(false);
    }
    buttons->addWidget(add, 2);
    buttons->addWidget(generate, 3);
    root->addLayout(buttons);
    // addEntry appends at the end, so the last entry is the new one that receives focus.
    connect(add, &QPushButton::clicked, this, [this] {
        addEntry();
        m_entries.last().editor->setFocus();
    });
    connect(generate, &QPushButton::clicked, this, &ClassNoteScreen::generateBlanks);
    // Both Return and the keypad Enter with Ctrl generate. The shortcut context lets them fire
    // while focus is anywhere inside this screen, including inside an editor.
    for (const int key : { int(Qt::Key_Return), int(Qt::Key_Enter) }) {
        auto *s = new QShortcut(QKeySequence(int(Qt::CTRL) | key), this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, &ClassNoteScreen::generateBlanks);
    }

    connect(&AppState::instance(), &AppState::changed, this, &ClassNoteScreen::updateExamStrip);
    updateExamStrip();
    addEntry();
}

// Rebuilds the strip on each call: the old labels are deleted before new ones are added. Only
// subjects whose daysUntilExam has a value take part.
void ClassNoteScreen::updateExamStrip()
{
    QLayout *flow = m_examStrip->layout();
    while (QLayoutItem *item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QList<std::tuple<int, QString, std::optional<qint64>>> exams;
    for (const Subject &s : AppState::instance().subjects()) {
        if (const std::optional<int> days = s.daysUntilExam())
            exams.append({ *days, s.name, s.id });
    }
    // Stable: subjects with the same day keep the app state's order (newest first).
    std::stable_sort(exams.begin(), exams.end(),
                     [](const auto &a, const auto &b) { return std::get<0>(a) < std::get<0>(b); });
    m_shownSubject.reset();
    // For example, with days -1, 2 and 5 the labels read past, 2 days and 5 days, and the subject
    // with 2 becomes m_shownSubject. An upcoming exam sorted beyond the fourth label is not
    // considered, so m_shownSubject can stay empty.
    for (qsizetype i = 0; i < std::min<qsizetype>(exams.size(), MaxExamLabels); ++i) {
        const auto &[days, name, id] = exams[i];
        // The notes are most likely for the nearest exam still to come.
        if (days >= 0 && !m_shownSubject)
            m_shownSubject = id;
        auto *l = new QLabel(QStringLiteral("%1 %2").arg(name, examStatus(days)), m_examStrip);
        l->setObjectName(QStringLiteral("examLabel"));
        l->setFont(Theme::font(Metrics::Caption, QFont::Medium));
        // The "past" property lets the style sheet mark exams that are over.
        l->setProperty("past", days < 0);
        flow->addWidget(l);
    }
    m_examStrip->setVisible(!exams.isEmpty());
}

// The event filter installed on the editor gives Enter its move-to-next behaviour.
void ClassNoteScreen::addEntry()
{
    Entry e;
    e.card = new Card(m_list->parentWidget());
    e.card->setObjectName(QStringLiteral("noteEntry"));
    auto *row = new QHBoxLayout(e.card);
    row->setContentsMargins(12, 6, 4, 6);
    row->setSpacing(4);
    e.number = textLabel(QString(), Metrics::Body, QFont::Medium, Colors::Grey, e.card);
    e.number->setObjectName(QStringLiteral("entryNumber"));
    e.number->setContentsMargins(0, 4, 0, 0); // level with the first line of the entry
    row->addWidget(e.number, 0, Qt::AlignTop);
    e.editor = new GrowingTextEdit(1, 3, e.card);
    e.editor->setObjectName(QStringLiteral("entryEditor"));
    e.editor->setFont(Theme::font(Metrics::Body));
    e.editor->setFrameShape(QFrame::NoFrame);
    e.editor->setPlaceholderText(QStringLiteral("【考点】是……；考点间用【】分隔"));
    e.editor->installEventFilter(this);
    row->addWidget(e.editor, 1);
    QToolButton *bracket = iconButton(QStringLiteral("data_array"), Colors::Teal, QStringLiteral("插入【】"),
                                      QStringLiteral("insertBracketButton"), e.card);
    QToolButton *remove = iconButton(QStringLiteral("close"), Colors::Grey, QStringLiteral("删除本条"),
                                     QStringLiteral("removeEntryButton"), e.card);
    row->addWidget(bracket, 0, Qt::AlignTop);
    row->addWidget(remove, 0, Qt::AlignTop);

    GrowingTextEdit *editor = e.editor;
    Card *card = e.card;
    connect(editor, &QPlainTextEdit::textChanged, this, [this, editor] { onEntryEdited(editor); });
    connect(bracket, &QToolButton::clicked, this, [this, editor] { insertBracket(editor); });
    // The index is looked up when the button is clicked, not captured here, because earlier
    // removals shift the positions of later entries.
    connect(remove, &QToolButton::clicked, this, [this, card] { removeEntry(indexOf(card)); });
    m_entries.append(e);
    m_list->addWidget(e.card);
    renumber();
}

// Only text typed into the last entry adds a new one, so at most one trailing empty entry is
// created at a time.
void ClassNoteScreen::onEntryEdited(GrowingTextEdit *entry)
{
    // There is always an empty entry to type into below the last one.
    if (!m_entries.isEmpty() && m_entries.last().editor == entry && !entry->toPlainText().isEmpty())
        addEntry();
}

void ClassNoteScreen::removeEntry(int index)
{
    // The last remaining entry is never removed, and an index out of range is ignored.
    if (m_entries.size() <= 1 || index < 0 || index >= m_entries.size())
        return;
    // Out of the screen at once; deleted later, as the tap that removes it runs in its own button.
    QWidget *card = m_entries.takeAt(index).card;
    card->hide();
    card->setParent(nullptr);
    card->deleteLater();
    renumber();
}

void ClassNoteScreen::renumber()
{
    // Numbers follow list order, starting at "1.", so they are redone after each add or remove.
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        m_entries[i].number->setText(QStringLiteral("%1.").arg(i + 1));
}

// Matches either the card or its editor. The remove button passes the card, and the event filter
// passes the editor. Returns -1 for any other object.
int ClassNoteScreen::indexOf(const QObject *editorOrCard) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].card == editorOrCard || m_entries[i].editor == editorOrCard)
            return int(i);
    }
    return -1;
}

void ClassNoteScreen::insertBracket(GrowingTextEdit *entry)
{
    // Where the selection began (or the cursor); at the end when the entry never had a cursor.
    // A selection is not replaced.
    const int length = int(entry->toPlainText().size());
    const int p = entry->wasFocused() ? entry->textCursor().anchor() : length;
    QTextCursor cursor(entry->document());
    cursor.setPosition(std::clamp(p, 0, length));
    cursor.insertText(QStringLiteral("【】"));
    // The cursor is left between the two brackets. For example, with "abc" and the cursor at 1,
    // the text becomes "a【】bc" and the cursor sits at 2.
    cursor.setPosition(std::clamp(p, 0, length) + 1);
    entry->setFocus();
    entry->setTextCursor(cursor);
}

// One text per entry, in list order, including the trailing empty entry.
QStringList ClassNoteScreen::pageTexts() const
{
    QStringList texts;
    for (const Entry &e : m_entries)
        texts.append(e.editor->toPlainText());
    return texts;
}

int ClassNoteScreen::countUnmarked() const
{
    return ClassNoteText::noMarkCount(pageTexts());
}

std::optional<QString> ClassNoteScreen::composeImportText() const
{
    return ClassNoteText::buildImportText(pageTexts());
}

void ClassNoteScreen::generateBlanks()
{
    const std::optional<QString> text = composeImportText();
    if (!text) {
        showSnackBar(this, QStringLiteral("还没有可转换的条目：请把考点用【】括起来"));
        return;
    }
    // Counted before the import screen opens; the snack bar after it reports entries without 【】
    // that were left out.
    const int unmarked = countUnmarked();
    // The QPointer lets mounted() tell whether this screen still exists once the navigation has
    // happened.
    QPointer<ClassNoteScreen> self(this);
    openTextPasteImportScreen(this, *text, false);
    if (Navigator *nav = Navigator::of(this)) {
        // The cast only succeeds when the screen just pushed is the paste import screen; otherwise
        // no subject is preferred and no import is tracked.
        if (auto *paste = qobject_cast<TextPasteImportScreen *>(nav->top())) {
            paste->setPreferredSubject(m_shownSubject);
            // Imported notes are kept as questions: leaving them is no loss, until more is typed.
            connect(paste, &TextPasteImportScreen::imported, this,
                    [this, texts = pageTexts()] { m_importedTexts = texts; });
        }
    }
    if (unmarked > 0 && mounted(self))
        showSnackBar(this, QStringLiteral("有 %1 条没标【】未计入，已留在速记页").arg(unmarked), 3000);
}

// Enter without Ctrl or Shift is consumed for every entry editor, even the last one, so it never
// inserts a line break there; it only moves focus when a next entry exists. Ctrl+Enter passes on
// to the generate shortcut.
bool ClassNoteScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Enter moves on to the next entry, as a phone keyboard's action key does.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
            const int index = indexOf(watched);
            if (index >= 0 && index + 1 < m_entries.size())
                m_entries[index + 1].editor->setFocus();
            return index >= 0;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The close is accepted at once when every entry is blank or the entries match the last imported
// texts exactly. Otherwise the close goes ahead only if the confirmation dialog agrees.
void ClassNoteScreen::closeEvent(QCloseEvent *event)
{
    const bool typed = std::any_of(m_entries.cbegin(), m_entries.cend(), [](const Entry &e) {
        return !WhiteSpace::isBlank(e.editor->toPlainText());
    });
    if (!typed || (m_importedTexts && *m_importedTexts == pageTexts())) {
        event->accept();
        return;
    }
    event->setAccepted(showConfirmDialog(this, QStringLiteral("放弃课堂速记？"),
                                         QStringLiteral("速记内容不会保存，离开后会丢失。"),
                                         QStringLiteral("放弃")));
}
