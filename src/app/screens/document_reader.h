#pragma once

#include "platform/document_files.h"
#include "platform/document_text_reader.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class DocumentProgressDialog;
class QImage;
class QMimeData;
class QTemporaryDir;
class QWidget;

/// Gets the text of a picked, dropped or pasted document or picture for an import screen: a .txt
/// file at once (TextFile), anything else through the platform's DocumentTextReader (pictures by
/// OCR), behind a progress dialog
/// that shows the page being read and stops the work on "取消". Failures are shown on the screen; nothing is
/// handed on once the screen has gone, and destroying the reader cancels its work.
class DocumentReader : public QObject
{
    Q_OBJECT
public:
    /// `kind` is the kind of file read, so that a warning about recognised text can name it.
    using Done = std::function<void(const QString &text, bool fromOcr, DocumentFiles::Kind kind)>;

    DocumentReader(QWidget *screen, Done done);
    ~DocumentReader() override;

    void read(const QString &path);
    /// Reads a picture held in memory (a screenshot on the clipboard) by OCR, the same way as a
    /// picture file: it is saved to a temporary file that goes when the reading ends.
    void readPicture(const QImage &picture);
    /// What pasting `data` brings: a picture without text, or one document file copied in a file
    /// manager, is read and true returned; text and anything else are left to the caller.
    bool readPasted(const QMimeData *data);
    bool isReading() const { return !m_dialog.isNull(); }

    /// The one local text, PDF, word-processor or picture file in dragged data, if that is what it
    /// holds.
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
    DocumentFiles::Kind m_kind = DocumentFiles::Kind::Pdf;
    std::unique_ptr<QTemporaryDir> m_pasted; // holds a pasted picture while it is read
};
