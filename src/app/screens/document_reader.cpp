/*
 * Turns a file path, dropped data or pasted data into text for an import screen and hands it to
 * the Done callback. Plain-text files are read at once inside ImportUi::withinMemory; every other
 * kind goes to a future from NativeFeatures::documents(), watched by m_watcher, while a
 * DocumentProgressDialog shows the pages being read. isReading is simply whether that dialog still
 * exists, so closing it ends the reading as far as callers can tell. readingFinished closes the
 * dialog, drops any pasted temporary file, and passes on the trimmed text unless the reading was
 * cancelled, the screen is gone, it failed or it found no text. A Navigator stack change cancels a
 * reading whose screen is no longer shown.
 */
#include "document_reader.h"

#include "document_progress_dialog.h"
#include "import_ui.h"
#include "platform/native_features.h"
#include "text/text_file.h"
#include "text/white_space.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

using DocumentFiles::Kind;

namespace {
/// "{what}失败: {error}" for the kind of file read.
QString failureText(Kind kind, const QString &error)
{
    // Any kind other than Word or Picture, PDF included, is reported as a PDF failure.
    switch (kind) {
    case Kind::Word:
        return QStringLiteral("文档读取失败: %1").arg(error);
    case Kind::Picture:
        return QStringLiteral("图片识别失败: %1").arg(error);
    default:
        return QStringLiteral("PDF提取失败: %1").arg(error);
    }
}

QString noTextText(Kind kind)
{
    switch (kind) {
    case Kind::Word:
        return QStringLiteral("文档里没有文字（可能只有图片）");
    case Kind::Picture:
        return QStringLiteral("图片里没有识别出文字（可能图片不清晰或不含文字）");
    default:
        return QStringLiteral("PDF里没有识别出文字（可能是空白页或图片质量太低）");
    }
}
} // namespace

DocumentReader::DocumentReader(QWidget *screen, Done done)
    : QObject(screen)
    , m_screen(screen)
    , m_done(std::move(done))
{
    // Connected once here, so every future later set on the watcher ends in readingFinished.
    connect(&m_watcher, &QFutureWatcher<DocumentText>::finished, this, &DocumentReader::readingFinished);
    connect(&m_watcher, &QFutureWatcher<DocumentText>::progressTextChanged, this,
            [this](const QString &text) {
                // After a cancel the dialog is gone and late page text is dropped.
                if (auto *dialog = m_dialog.data())
                    dialog->setPage(text);
            });
}

DocumentReader::~DocumentReader()
{
    // The worker ends at its next page (or inside recognition); nobody waits for it.
    m_watcher.future().cancel();
    closeDialog();
}

std::optional<QString> DocumentReader::documentIn(const QMimeData *data)
{
    // Exactly one URL, and it must be a local file: two dropped files, or a web link, give
    // nothing.
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return std::nullopt;
    const QString path = data->urls().first().toLocalFile();
    if (DocumentFiles::kindOf(path) == Kind::Other)
        return std::nullopt;
    return path;
}

bool DocumentReader::readPasted(const QMimeData *data)
{
    if (!data)
        return false;
    if (const std::optional<QString> path = documentIn(data)) {
        read(*path);
        return true;
    }
    // Office programs put a picture of the selection next to its text: the text is what was meant.
    if (!data->hasImage() || data->hasText())
        return false;
    // Reached only for an image that comes without text.
    readPicture(qvariant_cast<QImage>(data->imageData()));
    return true;
}

void DocumentReader::readPicture(const QImage &picture)
{
    // Only one reading at a time; a second request is ignored silently, and so is one for a screen
    // that is no longer shown.
    if (isReading() || !mounted(m_screen))
        return;
    // QTemporaryDir fills in the XXXXXX to give a fresh directory; it removes itself and the saved
    // picture when destroyed.
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tarnvik-paste-XXXXXX"));
    const QString path = dir->filePath(QStringLiteral("pasted.png"));
    // PNG keeps a screenshot's edges sharp; the worker reads it like any picture file.
    if (!dir->isValid() || picture.isNull() || !picture.save(path, "PNG")) {
        showSnackBar(m_screen, failureText(Kind::Picture, QStringLiteral("无法保存剪贴板里的图片")));
        return;
    }
    m_pasted = std::move(dir);
    read(path);
    // With no dialog open the reading never started or failed at once, so the temporary picture is
    // released now.
    if (!isReading())
        m_pasted.reset();
}

void DocumentReader::read(const QString &path)
{
    if (isReading() || !mounted(m_screen))
        return;
    // Text files skip the worker and the dialog; a TextFileError becomes a snack bar and Done is
    // not called.
    if (DocumentFiles::kindOf(path) == Kind::Text) {
        ImportUi::withinMemory(m_screen, [this, &path] {
            QString text;
            try {
                text = TextFile::read(path);
            } catch (const TextFileError &e) {
                showSnackBar(m_screen, QStringLiteral("文件读取失败: %1").arg(e.message()));
                return;
            }
            m_done(text, false, Kind::Text);
        });
        return;
    }

    // Clears the cancel flag left by an earlier reading, which would otherwise swallow this
    // result.
    m_cancelled = false;
    m_kind = DocumentFiles::kindOf(path);
    m_watcher.setFuture(NativeFeatures::documents().read(path));
    // UniqueConnection keeps repeated readings from stacking checkShown connections on the same
    // navigator.
    if (Navigator *nav = Navigator::of(m_screen))
        connect(nav, &Navigator::stackChanged, this, &DocumentReader::checkShown, Qt::UniqueConnection);
    if (m_watcher.isFinished())
        return; // failed at once (no reader): the message follows without a dialog
    // Pictures and Word files get their own heading; PDFs and other kinds pass an empty title, so
    // the dialog uses its PDF default.
    auto *dialog = new DocumentProgressDialog(m_screen,
                                              m_kind == Kind::Picture ? QStringLiteral("正在识别图片文字")
                                                  : m_kind == Kind::Word ? QStringLiteral("正在读取文档文字")
                                                                         : QString());
    connect(dialog, &QDialog::rejected, this, &DocumentReader::cancelReading);
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    // Storing the dialog is what makes isReading() true from here on.
    m_dialog = dialog;
    dialog->open();
}

void DocumentReader::cancelReading()
{
    m_cancelled = true;
    m_watcher.future().cancel();
    closeDialog();
}

void DocumentReader::closeDialog()
{
    // The member is cleared before hiding, so isReading() is already false and a second call finds
    // nothing to close.
    if (QPointer<DocumentProgressDialog> dialog = m_dialog) {
        m_dialog.clear();
        dialog->hide();
        dialog->deleteLater();
    }
}

void DocumentReader::checkShown()
{
    // The screen was left while a PDF was being read: stop, and open nothing afterwards.
    if (isReading() && !mounted(m_screen))
        cancelReading();
}

void DocumentReader::readingFinished()
{
    closeDialog();
    // The dialog and the temporary picture go even when the reading was cancelled, before the
    // early return below.
    m_pasted.reset();
    if (m_cancelled || !mounted(m_screen))
        return;
    QString text;
    bool ocr = false;
    try {
        const DocumentText result = DocumentTextReader::result(m_watcher.future());
        // Trimming first means whitespace-only output counts as no text and gets the no-text
        // message.
        text = WhiteSpace::trim(result.text);
        ocr = result.ocr;
    } catch (const DocumentTextError &e) {
        showSnackBar(m_screen, failureText(m_kind, e.message()));
        return;
    } catch (const std::exception &e) {
        showSnackBar(m_screen, failureText(m_kind, QString::fromLocal8Bit(e.what())));
        return;
    }
    if (text.isEmpty()) {
        showSnackBar(m_screen, noTextText(m_kind));
        return;
    }
    m_done(text, ocr, m_kind);
}
