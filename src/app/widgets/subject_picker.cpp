#include "subject_picker.h"

#include "app_dialog.h"
#include "app_state.h"
#include "bottom_sheet.h"
#include "list_tile.h"
#include "navigator.h"
#include "store/database_service.h"
#include "store/store_error.h"
#include "theme/colors.h"
#include "theme/theme.h"

#include <QLabel>
#include <QLineEdit>

namespace {
/// The create dialog: the stored subject when `store`, else only the name typed (with no id).
std::optional<Subject> runCreateDialog(QWidget *context, bool store);

std::optional<SubjectChoice> pickSubject(QWidget *context, const QString &title,
                                         std::optional<qint64> preselected, bool deferCreate)
{
    auto *sheet = new BottomSheet(context, title);
    sheet->setObjectName(QStringLiteral("subjectPicker"));
    const QList<Subject> subjects = AppState::instance().subjects();
    for (qsizetype i = 0; i < subjects.size(); ++i) {
        const bool chosen = preselected && subjects[i].id == preselected;
        ListTile *tile = sheet->addEntry(
            { i, chosen ? QStringLiteral("check_circle") : QStringLiteral("book"), Colors::Teal,
              subjects[i].name, chosen ? QStringLiteral("当前科目") : QString(),
              QStringLiteral("pickerSubject") });
        tile->setProperty("subjectId", subjects[i].id ? QVariant(*subjects[i].id) : QVariant());
        if (chosen)
            sheet->setInitialFocus(tile);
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
                         if (s && guard) {
                             created = std::move(s);
                             guard->finish(qsizetype(n));
                         }
                     });
    const std::optional<QVariant> result = sheet->run();
    if (!result)
        return std::nullopt;
    const qsizetype index = result->value<qsizetype>();
    if (index == subjects.size() && created) {
        if (created->id)
            return SubjectChoice { created, {} };
        return SubjectChoice { std::nullopt, created->name };
    }
    if (index < 0 || index >= subjects.size())
        return std::nullopt;
    return SubjectChoice { subjects[index], {} };
}
} // namespace

std::optional<Subject> showSubjectPickerDialog(QWidget *context, const QString &title)
{
    const std::optional<SubjectChoice> choice = pickSubject(context, title, std::nullopt, false);
    return choice ? choice->existing : std::nullopt;
}

std::optional<SubjectChoice> showSubjectChoiceDialog(QWidget *context, const QString &title,
                                                     std::optional<qint64> preselected)
{
    return pickSubject(context, title, preselected, true);
}

std::optional<Subject> showCreateSubjectDialog(QWidget *context)
{
    return runCreateDialog(context, true);
}

namespace {
std::optional<Subject> runCreateDialog(QWidget *context, bool store)
{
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
    error->setStyleSheet(QStringLiteral("color: %1;").arg(Colors::Red.name()));
    error->hide();
    dialog->addContent(error);

    std::optional<Subject> created;
    auto create = [&, guard, opener, field, error] {
        const QString name = field->text().trimmed();
        if (name.isEmpty())
            return;
        if (!store) {
            created = Subject { std::nullopt, name, {}, std::nullopt };
            if (guard)
                guard->finish(true);
            return;
        }
        try {
            created = DatabaseService::instance().insertSubject(name);
        } catch (const StoreError &e) {
            error->setText(QStringLiteral("创建失败: %1").arg(e.message()));
            error->show();
            return;
        }
        if (mounted(opener)) {
            try {
                AppState::instance().refresh();
            } catch (const StoreError &) {
                // The subject is stored; the next refresh shows it.
            }
        }
        if (guard)
            guard->finish(true);
    };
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
