#pragma once

#include "models/subject.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class ScrollPage;

/// The full list of subjects, where they are added, renamed, dated, shared and deleted.
/// The list is the app state's; every change refreshes the app state and so redraws it.
class SubjectManageScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SubjectManageScreen(QWidget *parent = nullptr);

private:
    void _rebuild();
    QWidget *_entry(const Subject &subject);
    void _addSubject();
    void _editSubject(const Subject &subject);
    void _editExamDate(const Subject &subject);
    void _clearExamDate(const Subject &subject);
    void _deleteSubject(const Subject &subject);

    QLineEdit *m_field;
    QVBoxLayout *m_list;
    QLabel *m_empty;
    ScrollPage *m_scroll;
};
