#pragma once

#include "models/subject.h"
#include "models/wrong_question.h"

#include <QHash>
#include <QWidget>

#include <array>
#include <optional>

class EmptyState;
class FilterChip;
class FlowLayout;
class QAbstractItemModel;
class QListView;
class QModelIndex;
class QStackedWidget;
class RevisionFollower;
class WrongEntriesModel;

/// The wrong-answer book ("Tarnvik"): filter chips for the subject and the status over the list of
/// entries. A filter tap resets the rows; the app state's revision reloads the entries and merges them
/// into the model in place (rows inserted, moved, changed or removed by entry id), and nothing is read
/// while the screen is hidden or when nothing changed. The entries are a model in a list view, so ten
/// thousand of them build no widgets. Enter or a double click opens an entry's detail.
class WrongListScreen : public QWidget
{
    Q_OBJECT
public:
    /// Texts of one entry tile, as item data roles of entriesModel() (Qt::DisplayRole is the content).
    enum EntryRole
    {
        EntryIdRole = Qt::UserRole + 1,
        BadgeRole,
        LevelRole,
        SubjectRole,
        StatusRole,
        MetaRole,
    };

    /// `subjectId` preselects a subject; `asTab` drops the back arrow (the shell's second tab).
    explicit WrongListScreen(std::optional<qint64> subjectId = std::nullopt, bool asTab = false,
                             QWidget *parent = nullptr);
    ~WrongListScreen() override;

    std::optional<qint64> subjectFilter() const { return m_subject; }
    std::optional<QString> statusFilter() const { return m_status; }
    void setSubjectFilter(std::optional<qint64> subjectId);
    void setStatusFilter(const std::optional<QString> &status);

    QAbstractItemModel *entriesModel() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateView();
    void syncSubjectChips();
    void updateChipSelection();
    /// Reads the entries the filters let through: after a filter change as new rows, after a refresh
    /// merged into the shown ones by entry id.
    void reload(bool newFilter);
    void openEntry(const QModelIndex &index);

    std::optional<qint64> m_subject;
    /// The store's content when the rows were last read: a refresh that changed nothing reads none.
    std::optional<std::array<qint64, 3>> m_readStamp;
    std::optional<QString> m_status;

    QWidget *m_chipArea;
    QWidget *m_subjectArea;
    FlowLayout *m_subjectFlow;
    FilterChip *m_allSubjects;
    QHash<qint64, FilterChip *> m_subjectChips;
    QList<Subject> m_shownSubjects;
    QList<FilterChip *> m_statusChips;
    QStackedWidget *m_body;
    QListView *m_list;
    WrongEntriesModel *m_model;
    EmptyState *m_empty;
    QWidget *m_emptyPage;
    QWidget *m_failurePage = nullptr;
    RevisionFollower *m_follower;
};
