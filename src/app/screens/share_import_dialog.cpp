/*
 * Builds and runs the dialog for importing a share file. It counts the file's questions and how
 * many repeat stored ones, lets the student pick the target subject when one of the same name
 * exists, and asks whether to skip repeats. The static ask() builds the dialog, runs it, and turns
 * a press of "导入" into a ShareImportChoice read through choiceMade(). recount() runs once at the
 * end of the constructor and again when a radio button turns on, but it only works when the target
 * really changed, which m_countedExisting tracks.
 */
#include "share_import_dialog.h"

#include "services/duplicate_keys.h"
#include "share_flow.h"
#include "store/database_service.h"
#include "store/store_error.h"
#include "theme/colors.h"
#include "theme/metrics.h"
#include "theme/theme.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {
// Choices large enough to hit, with their text a little apart from the mark.
const QString kChoiceStyle
    = QStringLiteral("QRadioButton, QCheckBox { spacing: 10px; min-height: 36px; }"
                     "QRadioButton::indicator, QCheckBox::indicator { width: 20px; height: 20px; }");

// Word-wrapped label in the small font and the given colour; a null parent is used where the
// caller hands the label to addContent().
QLabel *smallLabel(const QString &text, const QColor &color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setFont(Theme::font(Metrics::Small));
    Theme::setTextColor(l, color);
    return l;
}
} // namespace

// m_file keeps only a reference to file, so the share file must outlive the dialog, as recount()
// reads its questions through it.
ShareImportDialog::ShareImportDialog(QWidget *context, const ShareFile &file,
                                     const std::optional<Subject> &existing, const QString &copyPath)
    : AppDialog(context, QStringLiteral("导入「%1」").arg(file.subjectName))
    , m_file(file)
    , m_existing(existing)
{
    setObjectName(QStringLiteral("shareImportDialog"));
    // Only the buttons (or Escape) end it: a tap beside it must not lose the choice.
    setDismissOnTapOutside(false);

    m_count = setMessage({});
    m_count->setObjectName(QStringLiteral("shareImportCount"));

    // With no subject of the file's name the target is always a new subject; no radio buttons
    // exist and importsIntoExisting() stays false.
    if (!m_existing) {
        QLabel *hint = smallLabel(QStringLiteral("将新建科目「%1」").arg(file.subjectName),
                                  Colors::TextSecondary, nullptr);
        hint->setObjectName(QStringLiteral("shareImportNewSubject"));
        addContent(hint);
    } else {
        auto *group = new QButtonGroup(this);
        m_intoExisting = new QRadioButton(QStringLiteral("导入到已有科目「%1」").arg(m_existing->name));
        m_intoExisting->setObjectName(QStringLiteral("shareImportIntoExisting"));
        m_asNew = new QRadioButton(QStringLiteral("新建科目导入"));
        m_asNew->setObjectName(QStringLiteral("shareImportAsNew"));
        for (QRadioButton *r : { m_intoExisting, m_asNew }) {
            r->setFont(Theme::font(Metrics::Body));
            r->setStyleSheet(kChoiceStyle);
            r->setCursor(Qt::PointingHandCursor);
            group->addButton(r);
            addContent(r);
        }
        // Checked before the toggle handler is connected, so this does not count; the
        // constructor's last recount() does.
        m_intoExisting->setChecked(true);
        // buttonToggled fires for the button turned off and for the one turned on; only the latter
        // recounts, so each switch counts once.
        connect(group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton *, bool on) {
            if (on)
                recount();
        });
        // The safety copy concerns only importing into the existing subject; recount() hides this
        // line when a new subject is chosen.
        m_safety = smallLabel(ShareFlow::safetyLine(copyPath), Colors::TextSecondary, nullptr);
        m_safety->setObjectName(QStringLiteral("shareImportSafety"));
        m_safety->setTextInteractionFlags(Qt::TextSelectableByMouse);
        addContent(m_safety);
    }

    m_skip = new QCheckBox(QStringLiteral("跳过重复题（推荐）"));
    m_skip->setObjectName(QStringLiteral("shareImportSkip"));
    m_skip->setFont(Theme::font(Metrics::Body));
    m_skip->setStyleSheet(kChoiceStyle);
    m_skip->setCursor(Qt::PointingHandCursor);
    m_skip->setChecked(true);
    addContent(m_skip);

    addButton(QStringLiteral("取消"), false, ButtonStyle::Text, QStringLiteral("dialogCancel"));
    addButton(QStringLiteral("导入"), true, ButtonStyle::Filled, QStringLiteral("shareImportConfirm"));
    recount();
}

bool ShareImportDialog::importsIntoExisting() const
{
    return m_intoExisting && m_intoExisting->isChecked();
}

void ShareImportDialog::recount()
{
    const bool intoExisting = importsIntoExisting();
    // m_countedExisting starts empty, so the first call always counts; after that only a flipped
    // target counts again.
    if (m_countedExisting == intoExisting)
        return;
    m_countedExisting = intoExisting;
    ++m_recounts;
    if (m_safety)
        m_safety->setVisible(intoExisting);

    // Example: 20 questions, 5 of them repeats, gives "共 20 道题，其中 15 道新题、5 道与已有重复"; on a store
    // error only "共 20 道题" is shown.
    const int total = int(m_file.questions.size());
    QString text = QStringLiteral("共 %1 道题").arg(total);
    try {
        const QSet<QString> stored = duplicate_keys::storedKeys(
            DatabaseService::instance(), intoExisting ? m_existing->id : std::optional<qint64>());
        m_duplicates = duplicate_keys::duplicateCount(m_file.questions, stored);
        text += QStringLiteral("，其中 %1 道新题、%2 道与已有重复")
                    .arg(QString::number(total - m_duplicates), QString::number(m_duplicates));
    } catch (const StoreError &) {
        // Without the stored questions only the file's own count can be said.
        m_duplicates = 0;
    }
    m_count->setText(text);
}

ShareImportChoice ShareImportDialog::choiceMade() const
{
    // The existing subject's id only while its radio button is on; otherwise no id, which stands
    // for a new subject.
    return { importsIntoExisting() ? m_existing->id : std::nullopt, m_skip->isChecked() };
}

std::optional<ShareImportChoice> ShareImportDialog::ask(QWidget *context, const ShareFile &file,
                                                        const std::optional<Subject> &existing,
                                                        const QString &copyPath)
{
    auto *dialog = new ShareImportDialog(context, file, existing, copyPath);
    std::optional<ShareImportChoice> choice;
    // Read before the dialog deletes itself.
    connect(dialog, &QDialog::accepted, dialog, [dialog, &choice] { choice = dialog->choiceMade(); });
    const std::optional<QVariant> pressed = dialog->run();
    // No value when the dialog closes without a button, and false for "取消"; only "导入", added with
    // true, returns the choice.
    if (!pressed || !pressed->toBool())
        return std::nullopt;
    return choice;
}
