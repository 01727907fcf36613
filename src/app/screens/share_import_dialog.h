#pragma once

#include "models/subject.h"
#include "services/share_file.h"
#include "widgets/app_dialog.h"

#include <QSet>

#include <optional>

class QCheckBox;
class QLabel;
class QRadioButton;

/// What the student chose in the import dialog.
struct ShareImportChoice
{
    /// The existing subject to import into; none for a new subject.
    std::optional<qint64> targetSubjectId;
    bool skipDuplicates = true;
};

/// The dialog of a classmate's share file: how many of its questions are new, into which subject
/// they go and whether repeats are skipped. The counts are worked out when it opens and when the
/// target changes, never while it paints.
class ShareImportDialog : public AppDialog
{
    Q_OBJECT
public:
    /// `existing` is the subject named as in the file, if any; `copyPath` is where the safety copy
    /// goes when importing into it.
    ShareImportDialog(QWidget *context, const ShareFile &file, const std::optional<Subject> &existing,
                      const QString &copyPath);

    /// Shows the dialog; the choice on "导入", none otherwise.
    static std::optional<ShareImportChoice> ask(QWidget *context, const ShareFile &file,
                                                const std::optional<Subject> &existing,
                                                const QString &copyPath);

    bool importsIntoExisting() const;
    /// Questions of the file that repeat the target's or an earlier one of the file.
    int duplicateCount() const { return m_duplicates; }
    /// How many times the counts were worked out (once, and once per change of target).
    int recounts() const { return m_recounts; }

private:
    void recount();
    ShareImportChoice choiceMade() const;

    const ShareFile &m_file;
    std::optional<Subject> m_existing;
    QLabel *m_count;
    QLabel *m_safety = nullptr;
    QRadioButton *m_intoExisting = nullptr;
    QRadioButton *m_asNew = nullptr;
    QCheckBox *m_skip;
    std::optional<bool> m_countedExisting;
    int m_duplicates = 0;
    int m_recounts = 0;
};
