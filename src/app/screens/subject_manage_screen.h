#pragma once

#include "models/subject.h"

#include <QWidget>

#include <memory>

template<typename Key, typename Data> class KeyedWidgets;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class ScrollPage;

/// The full list of subjects, where they are added, renamed, dated, shared and deleted.
/// The list is the app state's; every change refreshes the app state, and the entries follow it in
/// place: only the entries of changed subjects are updated, new ones made and gone ones removed.
class SubjectManageScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SubjectManageScreen(QWidget *parent = nullptr);
    ~SubjectManageScreen() override;

    /// What one entry shows.
    struct Entry
    {
        Subject subject;
        std::optional<int> examDays;
        bool operator==(const Entry &) const = default;
    };

private:
    void updateEntries();
    QWidget *makeEntry(const Entry &entry);
    void fillEntry(QWidget *card, const Entry &entry);
    /// The subject as the entry of `id` shows it now, for the actions of its buttons.
    std::optional<Subject> currentSubject(qint64 id) const;
    void addSubject();
    void editSubject(const Subject &subject);
    void editExamDate(const Subject &subject);
    void clearExamDate(const Subject &subject);
    void confirmDeleteSubject(const Subject &subject);

    QLineEdit *m_field;
    QVBoxLayout *m_list;
    std::unique_ptr<KeyedWidgets<qint64, Entry>> m_rows;
    QLabel *m_empty;
    ScrollPage *m_scroll;
};
