/*
 * Lets the student pick a subject from a bottom sheet or create one. pickSubject builds the sheet
 * from the app state's subjects, adds a filtering search field from seven subjects on, and reads
 * the sheet's result as an index: a listed index picks that subject, one past the list means the
 * create action ran. runCreateDialog asks for a name and either stores the subject or, for pickers
 * that defer creation, returns it without an id.
 */
#include "subject_picker.h"

#include "app_dialog.h"
#include "app_state.h"
#include "bottom_sheet.h"
#include "list_tile.h"
#include "navigator.h"
#include "store/database_service.h"
#include "store/store_error.h"
#include "text/name_filter.h"
#include "theme/colors.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {
/// From this many subjects on, a search field comes first: the list no longer fits one look.
constexpr qsizetype kSearchFrom = 7;

/// Down (or Tab) in the search field goes on to the first subject still listed, so the arrows then
/// walk the list as in any sheet; Enter takes the first one.
class SearchKeys : public QObject
{
public:
    // Parented to the field, so the filter lives and dies with it; the tiles come in list order.
    SearchKeys(QLineEdit *field, QList<ListTile *> tiles)
        : QObject(field)
        , m_tiles(std::move(tiles))
    {
        field->installEventFilter(this);
        connect(field, &QLineEdit::returnPressed, this, [this] {
            // Enter clicks the first visible entry; with none visible it does nothing.
            if (ListTile *first = firstShown())
                first->click();
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
                if (ListTile *first = firstShown())
                    first->setFocus(Qt::TabFocusReason);
                // The key is consumed even when no entry is visible, so the field never handles a
                // plain Down.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ListTile *firstShown() const
    {
        for (ListTile *tile : m_tiles) {
            // isHidden reflects the search filter's setHidden, so this is the first entry still
            // matching.
            if (!tile->isHidden())
                return tile;
        }
        return nullptr;
    }

    QList<ListTile *> m_tiles;
};

/// The create dialog: the stored subject when `store`, else only the name typed (with no id).
std::optional<Subject> runCreateDialog(QWidget *context, bool store);

std::optional<SubjectChoice> pickSubject(QWidget *context, const QString &title,
                                         std::optional<qint64> preselected, bool deferCreate)
{
    auto *sheet = new BottomSheet(context, title);
    sheet->setObjectName(QStringLiteral("subjectPicker"));
    const QList<Subject> subjects = AppState::instance().subjects();
    QLineEdit *search = nullptr;
    QLabel *noMatch = nullptr;
    // Fewer than seven subjects get no search field, and search and noMatch stay null.
    if (subjects.size() >= kSearchFrom) {
        search = new QLineEdit;
        search->setObjectName(QStringLiteral("pickerSearch"));
        search->setPlaceholderText(QStringLiteral("搜索科目，可输入拼音首字母"));
        search->setClearButtonEnabled(true);
        search->setAccessibleName(QStringLiteral("搜索科目"));
        // Inset like the entries' text, so the field does not touch the sheet's edges.
        auto *searchRow = new QWidget;
        auto *searchLayout = new QHBoxLayout(searchRow);
        searchLayout->setContentsMargins(16, 0, 16, 8);
        searchLayout->addWidget(search);
        sheet->addContent(searchRow);
        noMatch = new QLabel(QStringLiteral("没有匹配的科目"));
        noMatch->setObjectName(QStringLiteral("pickerNoMatch"));
        noMatch->setFont(Theme::font(13));
        Theme::setTextColor(noMatch, Colors::TextSecondary);
        noMatch->setStyleSheet(QStringLiteral("padding: 12px 4px;"));
        noMatch->hide();
        sheet->addContent(noMatch);
        sheet->setInitialFocus(search);
    }
    QList<ListTile *> subjectTiles;
    for (qsizetype i = 0; i < subjects.size(); ++i) {
        // A preselected id matches only a subject with that same id; subjects without one are
        // never marked.
        const bool chosen = preselected && subjects[i].id == preselected;
        // Each entry carries its list index i, the index that is read back from the sheet's result
        // below.
        ListTile *tile = sheet->addEntry(
            { i, chosen ? QStringLiteral("check_circle") : QStringLiteral("book"), Colors::Teal,
              subjects[i].name, chosen ? QStringLiteral("当前科目") : QString(),
              QStringLiteral("pickerSubject") });
        tile->setProperty("subjectId", subjects[i].id ? QVariant(*subjects[i].id) : QVariant());
        subjectTiles.append(tile);
        if (chosen)
            sheet->setInitialFocus(tile);
    }
    if (search) {
        new SearchKeys(search, subjectTiles);
        QObject::connect(search, &QLineEdit::textChanged, sheet,
                         [subjects, subjectTiles, noMatch](const QString &typed) {
                             bool any = false;
                             for (qsizetype i = 0; i < subjects.size(); ++i) {
                                 const bool shown = NameFilter::matches(subjects[i].name, typed);
                                 subjectTiles[i]->setHidden(!shown);
                                 any = any || shown;
                             }
                             // The no-match note shows only when every entry is filtered out.
                             noMatch->setVisible(!any);
                         });
    }
    // Created subjects come back through the sheet's result, as an index past the listed ones.
    std::optional<Subject> created;
    QPointer<BottomSheet> guard(sheet);
    sheet->addAction({ {},
                       QStringLiteral("add"),
                       Colors::Teal,
                       QStringLiteral("新建科目"),
                       {},
                       QStringLiteral("pickerCreate") },
                     [guard, &created, deferCreate, n = subjects.size()] {
                         std::optional<Subject> s = runCreateDialog(guard, !deferCreate);
                         // The sheet may be gone by the time the dialog closes; the guard then
                         // holds null and the created subject is dropped.
                         if (s && guard) {
                             created = std::move(s);
                             // One past the last listed index, e.g. 3 with three subjects, stands
                             // for the created subject.
                             guard->finish(qsizetype(n));
                         }
                     });
    const std::optional<QVariant> result = sheet->run();
    if (!result)
        return std::nullopt;
    const qsizetype index = result->value<qsizetype>();
    // With an id the created subject was stored and comes back as existing; without one only its
    // name goes back, for the caller to store.
    if (index == subjects.size() && created) {
        if (created->id)
            return SubjectChoice { created, {} };
        return SubjectChoice { std::nullopt, created->name };
    }
    // Any other out-of-range index gives no choice.
    if (index < 0 || index >= subjects.size())
        return std::nullopt;
    return SubjectChoice { subjects[index], {} };
}
} // namespace

std::optional<Subject> showSubjectPickerDialog(QWidget *context, const QString &title)
{
    const std::optional<SubjectChoice> choice = pickSubject(context, title, std::nullopt, false);
    // Only the existing member comes back; a choice holding just a new name yields none.
    return choice ? choice->existing : std::nullopt;
}

std::optional<SubjectChoice> showSubjectChoiceDialog(QWidget *context, const QString &title,
                                                     std::optional<qint64> preselected)
{
    // Deferring creation, the create action only collects the name.
    return pickSubject(context, title, preselected, true);
}

std::optional<Subject> showCreateSubjectDialog(QWidget *context)
{
    return runCreateDialog(context, true);
}

namespace {
std::optional<Subject> runCreateDialog(QWidget *context, bool store)
{
    // Tracks whether the opener still exists when the app state is about to be refreshed.
    QPointer<QWidget> opener(context);
    auto *dialog = new AppDialog(context, QStringLiteral("新建科目"));
    dialog->setObjectName(QStringLiteral("createSubjectDialog"));
    QPointer<AppDialog> guard(dialog);

    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("createSubjectField"));
    field->setPlaceholderText(QStringLiteral("请输入科目名称，如：民法"));
    dialog->addContent(field);
    auto *error = new QLabel;
    error->setObjectName(QStringLiteral("dialogError"));
    error->setWordWrap(true);
    error->setFont(Theme::font(13));
    Theme::setTextColor(error, Colors::Red);
    error->hide();
    dialog->addContent(error);

    std::optional<Subject> created;
    // Captures store and created by reference; the dialog's run below keeps this frame alive while
    // the button can fire.
    auto create = [&, guard, opener, field, error] {
        const QString name = field->text().trimmed();
        // A blank or whitespace-only name leaves the dialog open with no message.
        if (name.isEmpty())
            return;
        if (!store) {
            // Without storing, the subject carries only the name and no id.
            created = Subject { std::nullopt, name, {}, std::nullopt };
            if (guard)
                guard->finish(true);
            return;
        }
        try {
            created = DatabaseService::instance().insertSubject(name);
        } catch (const StoreError &e) {
            // A store failure shows its message under the field and keeps the dialog open for
            // another try.
            error->setText(QStringLiteral("创建失败: %1").arg(e.message()));
            error->show();
            return;
        }
        // The subject is stored either way; after a failed refresh the next one shows it.
        if (mounted(opener))
            AppState::instance().tryRefresh();
        if (guard)
            guard->finish(true);
    };
    // Cancel never runs create, so created stays empty and the call returns none whatever run
    // reports.
    dialog->addButton(QStringLiteral("取消"), QVariant(), AppDialog::ButtonStyle::Text,
                      QStringLiteral("dialogCancel"));
    dialog->addButton(QStringLiteral("创建"), AppDialog::ButtonStyle::Filled,
                      QStringLiteral("createSubjectButton"), create);
    field->setFocus();

    const std::optional<QVariant> result = dialog->run();
    if (!result)
        return std::nullopt;
    return created;
}
} // namespace
