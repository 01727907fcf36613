#pragma once

#include "platform/document_text_reader.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class DocumentProgressDialog;
class QMimeData;
class QWidget;

/// Gets the text of a picked or dropped document for an import screen: a .txt file at once
/// (TextFile), anything else through the platform's DocumentTextReader, behind a progress dialog
/// that shows the page being read and stops the work on "取消". Failures are shown on the screen; nothing is
/// handed on once the screen has gone, and destroying the reader cancels its work.
class DocumentReader : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const QString &text, bool fromOcr)>;

    DocumentReader(QWidget *screen, Done done);
    ~DocumentReader() override;

    void read(const QString &path);
    bool isReading() const { return !m_dialog.isNull(); }

    /// The one local .txt, .pdf or word-processor file in dragged data, if that is what it holds.
    static std::optional<QString> documentIn(const QMimeData *data);

private:
    void readingFinished();
    void cancelReading();
    void closeDialog();
    void checkShown();

    QPointer<QWidget> m_screen;
    Done m_done;
    QFutureWatcher<DocumentText> m_watcher;
    QPointer<DocumentProgressDialog> m_dialog;
    bool m_cancelled = false;
    bool m_word = false; // the document being read is a word processor's, not a PDF
};
