#pragma once

#include <QWidget>

class DocumentReader;

/// The import hub: help for files received in a chat app, "从文件导入（PDF / TXT）" and
/// "粘贴文本批量导入". Both ways end in the paste-import screen; the hub stays underneath.
class ImportScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ImportScreen(QWidget *parent = nullptr);

    /// What choosing `path` in the file dialog does; a dropped file goes the same way.
    void importDocument(const QString &path);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void pickDocument();

    DocumentReader *m_reader;
};
