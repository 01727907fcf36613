#include "document_reader.h"

#include "document_progress_dialog.h"
#include "platform/native_features.h"
#include "text/text_file.h"
#include "text/white_space.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QMimeData>
#include <QUrl>

namespace {
bool isTextFile(const QString &path)
{
    return path.toLower().endsWith(QLatin1String(".txt"));
}

/// Word and OpenDocument files (and the legacy .doc, which the reader refuses with a way out).
bool isWordFile(const QString &path)
{
    const QString lower = path.toLower();
    return lower.endsWith(QLatin1String(".docx")) || lower.endsWith(QLatin1String(".odt"))
        || lower.endsWith(QLatin1String(".doc"));
}
} // namespace

DocumentReader::DocumentReader(QWidget *screen, Done done)
    : QObject(screen)
    , m_screen(screen)
    , m_done(std::move(done))
{
    connect(&m_watcher, &QFutureWatcher<DocumentText>::finished, this, &DocumentReader::readingFinished);
    connect(&m_watcher, &QFutureWatcher<DocumentText>::progressTextChanged, this,
            [this](const QString &text) {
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
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return std::nullopt;
    const QString path = data->urls().first().toLocalFile();
    const QString lower = path.toLower();
    if (!lower.endsWith(QLatin1String(".txt")) && !lower.endsWith(QLatin1String(".pdf")) && !isWordFile(path))
        return std::nullopt;
    return path;
}

void DocumentReader::read(const QString &path)
{
    if (isReading() || !mounted(m_screen))
        return;
    if (isTextFile(path)) {
        QString text;
        try {
            text = TextFile::read(path);
        } catch (const TextFileError &e) {
            showSnackBar(m_screen, QStringLiteral("文件读取失败: %1").arg(e.message()));
            return;
        }
        m_done(text, false);
        return;
    }

    m_cancelled = false;
    m_word = isWordFile(path);
    m_watcher.setFuture(NativeFeatures::documents().read(path));
    if (Navigator *nav = Navigator::of(m_screen))
        connect(nav, &Navigator::stackChanged, this, &DocumentReader::checkShown, Qt::UniqueConnection);
    if (m_watcher.isFinished())
        return; // failed at once (no reader): the message follows without a dialog
    auto *dialog = new DocumentProgressDialog(m_screen);
    connect(dialog, &QDialog::rejected, this, &DocumentReader::cancelReading);
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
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
    if (m_cancelled || !mounted(m_screen))
        return;
    QString text;
    bool ocr = false;
    try {
        const DocumentText result = DocumentTextReader::result(m_watcher.future());
        text = WhiteSpace::trim(result.text);
        ocr = result.ocr;
    } catch (const DocumentTextError &e) {
        showSnackBar(m_screen,
                     (m_word ? QStringLiteral("文档读取失败: %1") : QStringLiteral("PDF提取失败: %1"))
                         .arg(e.message()));
        return;
    } catch (const std::exception &e) {
        showSnackBar(m_screen,
                     (m_word ? QStringLiteral("文档读取失败: %1") : QStringLiteral("PDF提取失败: %1"))
                         .arg(QString::fromLocal8Bit(e.what())));
        return;
    }
    if (text.isEmpty()) {
        showSnackBar(m_screen,
                     m_word ? QStringLiteral("文档里没有文字（可能只有图片）")
                            : QStringLiteral("PDF里没有识别出文字（可能是空白页或图片质量太低）"));
        return;
    }
    m_done(text, ocr);
}
