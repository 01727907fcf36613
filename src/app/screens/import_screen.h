#pragma once

#include <QWidget>

class DocumentReader;

/// The import hub: help for files received in a chat app, "从文件导入（Word / PDF / 图片）" (text
/// files too) and "粘贴文本批量导入"; Ctrl+V of a screenshot reads it by OCR. Every way ends in the
/// paste-import screen; the hub stays underneath.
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
