/*
 * Lists the subjects as cards, one per subject, and edits them: add by name, rename, set or clear
 * the exam date, share and delete, each write going through runStoreWrite. KeyedWidgets keeps the
 * cards under the subject id; makeEntry builds them and fillEntry refreshes them. updateEntries
 * feeds in the AppState subjects on every AppState::changed and once at construction, and it also
 * carries the keyboard focus across a sync. Card buttons capture only the subject id and look the
 * subject up again through currentSubject when clicked.
 */
#include "subject_manage_screen.h"

#include "app.h"
#include "app_state.h"
#include "platform/clock.h"
#include "store/database_service.h"
#include "store_action.h"
#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "widgets/app_bar.h"
#include "widgets/app_dialog.h"
#include "widgets/card.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/elided_label.h"
#include "widgets/exam_countdown.h"
#include "widgets/icon_label.h"
#include "widgets/keyed_widgets.h"
#include "widgets/navigator.h"
#include "widgets/scroll_page.h"
#include "widgets/snack_bar.h"
#include "widgets/ui_parts.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A date counts only when present and non-empty; an empty string is treated like no date.
bool hasExamDate(const Subject &s)
{
    return s.examDate && !s.examDate->isEmpty();
}

} // namespace

SubjectManageScreen::SubjectManageScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("subjectManageScreen"));
    auto *bar = new AppBar(QStringLiteral("科目管理"), this);
    bar->setBackVisible(true);
    QVBoxLayout *root = screenFrame(this, bar);

    auto *addRow = new QHBoxLayout;
    addRow->setContentsMargins(Metrics::PagePadding, Metrics::PagePadding, Metrics::PagePadding, 8);
    addRow->setSpacing(10);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("newSubjectField"));
    m_field->setPlaceholderText(QStringLiteral("输入新科目名称"));
    m_field->setMinimumHeight(Metrics::ButtonHeight);
    auto *add = new QPushButton(Icons::icon(QStringLiteral("add"), Colors::White, 20), QStringLiteral("添加"),
                                this);
    add->setObjectName(QStringLiteral("addSubjectButton"));
    add->setCursor(Qt::PointingHandCursor);
    addRow->addWidget(m_field, 1);
    addRow->addWidget(add);
    root->addLayout(addRow);
    // Both the button and Enter in the field add the subject; addSubject() ignores a blank name.
    connect(add, &QPushButton::clicked, this, &SubjectManageScreen::addSubject);
    connect(m_field, &QLineEdit::returnPressed, this, &SubjectManageScreen::addSubject);

    auto *scroll = new ScrollPage(this);
    scroll->setObjectName(QStringLiteral("subjectManageScroll"));
    scroll->setPadding(Metrics::PagePadding, 8, Metrics::PagePadding, 24);
    scroll->column()->setSpacing(0);
    auto *list = new QWidget(scroll->content());
    list->setObjectName(QStringLiteral("subjectManageList"));
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(10);
    scroll->column()->addWidget(list);
    scroll->column()->addStretch(1);
    root->addWidget(scroll, 1);

    // The empty note sits in the root layout beside the scroll page, and updateEntries() shows
    // exactly one of the two.
    m_empty
        = textLabel(QStringLiteral("暂无科目，请先添加"), Metrics::Body, QFont::Normal, Colors::Grey, this);
    m_empty->setObjectName(QStringLiteral("subjectsEmptyLabel"));
    m_empty->setAlignment(Qt::AlignCenter);
    root->addWidget(m_empty, 1);
    m_scroll = scroll;

    // The hooks are the key (the subject id, or 0 for a subject without one), the card builder and
    // the card filler, all fed the same Entry.
    m_rows = std::make_unique<KeyedWidgets<qint64, Entry>>(
        m_list,
        KeyedWidgets<qint64, Entry>::Hooks { [](const Entry &e) { return e.subject.id.value_or(0); },
                                             [this](const Entry &e) { return makeEntry(e); },
                                             [this](QWidget *card, const Entry &e) { fillEntry(card, e); } });
    // Tab walks the entries in their shown order, right after the add row.
    m_rows->setTabAnchor(add);
    // The list follows AppState: entries are refreshed on each of its changed signals and once
    // right now.
    connect(&AppState::instance(), &AppState::changed, this, &SubjectManageScreen::updateEntries);
    updateEntries();
}

SubjectManageScreen::~SubjectManageScreen() = default;

void SubjectManageScreen::updateEntries()
{
    // The control that had focus keeps it when its entry stays; when its subject went, the same
    // control of the entry now in that place takes it, else the name field.
    QString focusedName;
    int focusedRow = -1;
    // A QPointer, because sync() below may delete the focused control; it then reads null, and
    // focus is handed on.
    QPointer<QWidget> focused = window()->focusWidget();
    if (focused && m_list->parentWidget()->isAncestorOf(focused)) {
        // The focused control's object name and its entry's row are what carry focus over; names
        // repeat in every entry, so the same name finds the matching control in another entry.
        for (int i = 0; i < m_list->count(); ++i) {
            QWidget *entry = m_list->itemAt(i)->widget();
            if (entry && entry->isAncestorOf(focused)) {
                focusedName = focused->objectName();
                focusedRow = i;
            }
        }
    }
    const QList<Subject> &subjects = AppState::instance().subjects();
    QList<Entry> entries;
    entries.reserve(subjects.size());
    for (const Subject &s : subjects)
        entries.append({ s, s.daysUntilExam() });
    m_rows->sync(entries);
    // Centred in the whole screen below the add row, not at the top of an empty list.
    m_empty->setVisible(subjects.isEmpty());
    m_scroll->setVisible(!subjects.isEmpty());
    // A gone entry is hidden at once and deleted later: its control is still there, but hidden.
    if (focusedRow < 0 || (focused && focused->isVisibleTo(this)))
        return;
    // Shown now rather than from the event loop: a hidden control takes no focus.
    for (int i = 0; i < m_list->count(); ++i)
        m_list->itemAt(i)->widget()->show();
    // Example: focus was on the delete button of the third of three entries and that subject went;
    // two entries remain, min(2, 1) picks the second, and its "deleteButton" takes the focus.
    QWidget *heir
        = m_list->count() > 0 ? m_list->itemAt(std::min(focusedRow, m_list->count() - 1))->widget() : nullptr;
    QWidget *control = heir ? heir->findChild<QWidget *>(focusedName) : nullptr;
    (control ? control : m_field)->setFocus(Qt::OtherFocusReason);
}

std::optional<Subject> SubjectManageScreen::currentSubject(qint64 id) const
{
    // Reads the entry as of the last sync, and gives none once its subject has left the list.
    const Entry *e = m_rows->data(id);
    return e ? std::optional<Subject>(e->subject) : std::nullopt;
}

QWidget *SubjectManageScreen::makeEntry(const Entry &entry)
{
    auto *card = new Card(m_list->parentWidget());
    card->setObjectName(QStringLiteral("subjectEntry"));
    // The name shares its line with the four buttons and is cut with "…" when narrow; the two
    // lines below run under the buttons, so the countdown keeps its full width.
    auto *grid = new QGridLayout(card);
    grid->setContentsMargins(14, 8, 6, 12);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    // Row 0 holds the icon, the name and the buttons; rows 1 and 2 hold the created line and the
    // countdown across columns 1 and 2; column 1 takes the spare width.
    grid->addWidget(new IconLabel(QStringLiteral("book"), 28, Colors::Teal, card), 0, 0, Qt::AlignCenter);

    auto *name = new ElidedLabel({}, card);
    // fillEntry() finds the children by these object names, so a name changed here must change
    // there too.
    name->setObjectName(QStringLiteral("subjectEntryName"));
    name->setFont(Theme::font(Metrics::Body, QFont::DemiBold));
    Theme::setTextColor(name, Colors::Text);
    grid->addWidget(name, 0, 1, Qt::AlignVCenter);
    auto *created = textLabel({}, Metrics::Caption, QFont::Normal, Colors::TextSecondary, card);
    created->setObjectName(QStringLiteral("subjectEntryCreated"));
    grid->addWidget(created, 1, 1, 1, 2);

    auto *exam = new ExamCountdownLine(card);
    exam->setObjectName(QStringLiteral("subjectEntryExamLine"));
    exam->label()->setObjectName(QStringLiteral("subjectEntryExam"));
    exam->icon()->setObjectName(QStringLiteral("subjectEntryExamIcon"));
    grid->addWidget(exam, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    // The date button starts with the undated icon, and fillEntry() sets the real one.
    QToolButton *date = iconButton(QStringLiteral("event_busy"), Colors::Grey, QStringLiteral("考试时间"),
                                   QStringLiteral("examDateButton"), card);
    QToolButton *rename = iconButton(QStringLiteral("edit"), Colors::GreyDark, QStringLiteral("重命名"),
                                     QStringLiteral("renameButton"), card);
    QToolButton *share = iconButton(QStringLiteral("share"), Colors::GreyDark, QStringLiteral("分享给同学"),
                                    QStringLiteral("shareButton"), card);
    QToolButton *remove = iconButton(QStringLiteral("delete"), Colors::Red, QStringLiteral("删除"),
                                     QStringLiteral("deleteButton"), card);
    for (QToolButton *b : { date, rename, share, remove })
        buttons->addWidget(b);
    grid->addLayout(buttons, 0, 2);

    // The buttons act on the subject as the entry shows it now, not as it was when it was made.
    const qint64 id = entry.subject.id.value_or(0);
    connect(date, &QToolButton::clicked, this, [this, id] {
        if (const std::optional<Subject> s = currentSubject(id))
            editExamDate(*s);
    });
    connect(rename, &QToolButton::clicked, this, [this, id] {
        if (const std::optional<Subject> s = currentSubject(id))
            editSubject(*s);
    });
    connect(share, &QToolButton::clicked, this, [this, id] {
        // Sharing also needs a real id: a subject without one is kept under key 0, and
        // currentSubject(0) would still find it.
        if (const std::optional<Subject> s = currentSubject(id); s && s->id)
            shareSubject(this, s->name, *s->id);
    });
    connect(remove, &QToolButton::clicked, this, [this, id] {
        if (const std::optional<Subject> s = currentSubject(id))
            confirmDeleteSubject(*s);
    });
    fillEntry(card, entry);
    return card;
}

void SubjectManageScreen::fillEntry(QWidget *card, const Entry &entry)
{
    const Subject &subject = entry.subject;
    // addSubject() finds a new card by this property; it is an invalid QVariant for a subject
    // without an id.
    card->setProperty("subjectId", subject.id ? QVariant(*subject.id) : QVariant());
    card->findChild<ElidedLabel *>(QStringLiteral("subjectEntryName"))->setText(subject.name);
    // The created line shows the first ten characters of createdAt.
    card->findChild<QLabel *>(QStringLiteral("subjectEntryCreated"))
        ->setText(QStringLiteral("创建于 ") + subject.createdAt.left(10));
    card->findChild<ExamCountdownLine *>(QStringLiteral("subjectEntryExamLine"))
        ->set(entry.examDays, subject.examDate);
    const bool dated = hasExamDate(subject);
    auto *date = card->findChild<QToolButton *>(QStringLiteral("examDateButton"));
    // A teal event_available icon when a date is set, a grey event_busy icon otherwise, both at 22
    // px.
    date->setIcon(Icons::icon(dated ? QStringLiteral("event_available") : QStringLiteral("event_busy"),
                              dated ? Colors::Teal : Colors::Grey, 22));
}

void SubjectManageScreen::addSubject()
{
    // Spaces at either end are dropped; a blank name adds nothing and leaves the field as typed.
    const QString name = m_field->text().trimmed();
    if (name.isEmpty())
        return;
    std::optional<qint64> added;
    // A failed write returns here, before the field is cleared, so the typed name stays for
    // another try.
    if (!runStoreWrite(this, QStringLiteral("添加"),
                       [&] { added = DatabaseService::instance().insertSubject(name).id; }))
        return;
    m_field->clear();
    // The new entry may lie outside the visible part of a long list: bring it into view.
    for (int i = 0; added && i < m_list->count(); ++i) {
        QWidget *entry = m_list->itemAt(i)->widget();
        if (entry && entry->property("subjectId") == QVariant(*added)) {
            m_scroll->reveal(entry);
            break;
        }
    }
}

void SubjectManageScreen::editSubject(const Subject &subject)
{
    // self turns null if the screen is destroyed while the dialog runs; mounted(self) is checked
    // before the screen is used again.
    QPointer<SubjectManageScreen> self(this);
    auto *dialog = new AppDialog(this, QStringLiteral("重命名科目"));
    dialog->setObjectName(QStringLiteral("renameSubjectDialog"));
    // The field belongs to the dialog and goes with it, whatever the answer.
    auto *field = new QLineEdit(subject.name);
    field->setObjectName(QStringLiteral("renameField"));
    field->setPlaceholderText(QStringLiteral("科目名称"));
    // The whole old name starts selected, so typing replaces it.
    field->selectAll();
    dialog->addContent(field);
    dialog->addButton(QStringLiteral("取消"), false, AppDialog::ButtonStyle::Text,
                      QStringLiteral("dialogCancel"));
    dialog->addButton(QStringLiteral("保存"), true, AppDialog::ButtonStyle::Filled,
                      QStringLiteral("dialogSave"));
    field->setFocus();
    QString name;
    // The text is read into name when the dialog is accepted, which happens before run() below
    // returns.
    QObject::connect(dialog, &QDialog::accepted, dialog, [&name, field] { name = field->text().trimmed(); });

    const std::optional<QVariant> saved = dialog->run();
    // Returns on a close without a button, on "取消" (value false), on a blank name, when the screen
    // is gone, or for a subject with no id.
    if (!saved || !saved->toBool() || name.isEmpty() || !mounted(self) || !subject.id)
        return;
    runStoreWrite(this, QStringLiteral("重命名"),
                  [&] { DatabaseService::instance().updateSubjectName(*subject.id, name); });
}

void SubjectManageScreen::editExamDate(const Subject &subject)
{
    if (!subject.id)
        return;
    QPointer<SubjectManageScreen> self(this);
    // With a date set, the student first picks among clear, cancel and change; without one, the
    // picker opens at once.
    if (hasExamDate(subject)) {
        auto *dialog = new AppDialog(this, QStringLiteral("「%1」考试时间").arg(subject.name));
        dialog->setObjectName(QStringLiteral("examDateDialog"));
        dialog->setMessage(QStringLiteral("当前：%1（%2）")
                               .arg(*subject.examDate, examCountdownText(subject.daysUntilExam())));
        dialog->addButton(QStringLiteral("清除"), QStringLiteral("clear"),
                          AppDialog::ButtonStyle::DestructiveText, QStringLiteral("examDateClear"));
        dialog->addButton(QStringLiteral("取消"), QStringLiteral("cancel"), AppDialog::ButtonStyle::Text,
                          QStringLiteral("dialogCancel"));
        dialog->addButton(QStringLiteral("修改日期"), QStringLiteral("edit"), AppDialog::ButtonStyle::Filled,
                          QStringLiteral("examDateEdit"));
        // run() gives the word of the pressed button, or no value when the dialog closed without
        // one.
        const std::optional<QVariant> word = dialog->run();
        if (!word || !mounted(self))
            return;
        if (word->toString() == QLatin1String("clear")) {
            clearExamDate(subject);
            return;
        }
        // Any word other than "edit", that is "cancel", ends here.
        if (word->toString() != QLatin1String("edit"))
            return;
    }

    const QDate today = Clock::today();
    // The picker runs from 1 January of last year to 1 January five years ahead: for year Y, from
    // Y-1-01-01 to Y+5-01-01.
    const QDate first(today.year() - 1, 1, 1);
    const QDate last(today.year() + 5, 1, 1);
    QDate initial = today;
    // The stored date opens the picker when it parses as an ISO date; a shorter or unparsable
    // value leaves today.
    if (subject.examDate && subject.examDate->size() >= 10) {
        const QDateTime stored = QDateTime::fromString(*subject.examDate, Qt::ISODateWithMs);
        if (stored.isValid())
            initial = stored.date();
    }
    const std::optional<QDate> picked = showDatePickerDialog(
        this, initial, first, last, QStringLiteral("选择「%1」的考试日期").arg(subject.name));
    if (!picked || !mounted(self))
        return;
    // Written as year-month-day with month and day padded to two digits: month 3 and day 7 give
    // "-03-07" after the year.
    const QString text = QStringLiteral("%1-%2-%3")
                             .arg(QString::number(picked->year()),
                                  QString::number(picked->month()).rightJustified(2, QLatin1Char('0')),
                                  QString::number(picked->day()).rightJustified(2, QLatin1Char('0')));
    runStoreWrite(this, QStringLiteral("设置考试时间"),
                  [&] { DatabaseService::instance().updateSubjectExamDate(*subject.id, text); });
}

void SubjectManageScreen::clearExamDate(const Subject &subject)
{
    if (!subject.id)
        return;
    // Clearing writes no value at all rather than an empty string.
    runStoreWrite(this, QStringLiteral("清除考试时间"),
                  [&] { DatabaseService::instance().updateSubjectExamDate(*subject.id, std::nullopt); });
}

void SubjectManageScreen::confirmDeleteSubject(const Subject &subject)
{
    QPointer<SubjectManageScreen> self(this);
    const bool confirmed = showConfirmDialog(
        this, QStringLiteral("删除科目"),
        QStringLiteral("确定删除「%1」吗？\n该科目下的所有题目、答题记录和错题都会被删除，且无法恢复。")
            .arg(subject.name),
        QStringLiteral("删除"));
    // Nothing is deleted unless the student confirmed, the screen still exists and the subject has
    // an id.
    if (!confirmed || !mounted(self) || !subject.id)
        return;
    runStoreWrite(this, QStringLiteral("删除"),
                  [&] { DatabaseService::instance().deleteSubject(*subject.id); });
}
