/*
 * Runs the app's sharing, import and restore flows on top of the share, backup and store services.
 * Each flow holds a QPointer to the widget that started it and checks mounted() after every dialog
 * or store call, so messages go only to a screen that still exists. Errors from the services
 * become snack bars. Flows that replace or add data follow the same order: ask, check, write the
 * safety copy, change the store, then refresh.
 */
#include "share_flow.h"

#include "platform/file_write.h"
#include "screens/share_import_dialog.h"
#include "services/backup_file.h"
#include "services/opened_file.h"
#include "services/safety_copy.h"
#include "services/share_error.h"
#include "services/share_file.h"
#include "services/share_import.h"
#include "store/database_service.h"
#include "store/store_error.h"
#include "store_action.h"
#include "widgets/app_dialog.h"
#include "widgets/motion.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace {

// Filter for the save dialog, so only files with the .qorvel suffix are listed.
const QString kShareFilter = QStringLiteral("Solvane 题库 (*.qorvel)");

/// Writes the safety copy; false (with `failureText` shown) when it cannot be written.
bool writeSafetyCopy(const QPointer<QWidget> &screen, const QString &path, const QString &failureText)
{
    // Only FileWriteError and StoreError become a message; any other exception leaves this
    // function to the caller.
    try {
        SafetyCopy::write(DatabaseService::instance(), path);
        return true;
    } catch (const FileWriteError &e) {
        if (mounted(screen))
            showSnackBar(screen, failureText.arg(e.message()));
    } catch (const StoreError &e) {
        if (mounted(screen))
            showSnackBar(screen, failureText.arg(e.message()));
    }
    // Reached after either catch; the message was shown only if the screen still existed.
    return false;
}

void showInFolder(const QString &path)
{
    // absolutePath() of the file gives its directory, so the folder opens rather than the file
    // itself.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void importShared(QWidget *context, const ShareFile &file)
{
    // Guarded pointer: the modal dialog below can outlive the screen, and every later check reads
    // it.
    QPointer<QWidget> screen(context);
    DatabaseService &db = DatabaseService::instance();
    std::optional<Subject> existing;
    // A false result means the lookup failed and runStoreAction has already reported it, so the
    // import stops before any dialog.
    if (!runStoreAction(context, QStringLiteral("导入"),
                        [&] { existing = share_import::findSubjectByName(db, file.subjectName); }))
        return;
    // The path is chosen before asking so that the dialog can name it, and that same path is the
    // one written.
    const QString copyPath = SafetyCopy::nextPath();
    const std::optional<ShareImportChoice> choice = ShareImportDialog::ask(context, file, existing, copyPath);
    // No choice means the dialog was dismissed.
    if (!choice || !mounted(screen))
        return;
    // Questions added to a subject that already has some are hard to pick out again.
    if (choice->targetSubjectId && !writeSafetyCopy(screen, copyPath, QStringLiteral("导入失败: %1")))
        return;
    ImportResult result;
    try {
        // With no subject of that name when the dialog looked, the name is looked up again inside
        // the import's write transaction: a subject another program made meanwhile is filled, not
        // made twice.
        result = !existing && !choice->targetSubjectId
            ? share_import::importSharedByName(db, file, choice->skipDuplicates)
            : share_import::importShared(db, file, choice->targetSubjectId, choice->skipDuplicates);
    } catch (const ShareError &e) {
        if (mounted(screen))
            showSnackBar(screen, e.message());
        return;
    }
    // The refresh runs only when rows were added. If every question was skipped as a duplicate,
    // imported is 0 and only the message appears.
    if (result.imported > 0)
        refreshAfterStoreAction(screen);
    if (mounted(screen))
        showSnackBar(screen, share_import::importMessage(result));
}

} // namespace

QString ShareFlow::documentsFolder()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty location, or one that is not a directory, falls back to the home folder.
    return !docs.isEmpty() && QFileInfo(docs).isDir() ? docs : QDir::homePath();
}

QString ShareFlow::safetyLine(const QString &copyPath)
{
    return QStringLiteral("当前全部数据会先备份到：%1").arg(QDir::toNativeSeparators(copyPath));
}

int ShareFlow::openDelayMs()
{
    // The 600 ms wait passes through Motion, which shortens it when animations are off.
    return Motion::duration(600);
}

void ShareFlow::shareSubject(QWidget *context, const QString &subjectName, qint64 subjectId)
{
    QPointer<QWidget> screen(context);
    QList<Question> questions;
    // Same pattern as the import: a failed read has been reported already, so the flow just
    // returns.
    if (!runStoreAction(context, QStringLiteral("分享"),
                        [&] { questions = DatabaseService::instance().getQuestionsBySubject(subjectId); }))
        return;
    if (!mounted(screen))
        return;
    // An empty subject stops before the save dialog, so no empty file is written.
    if (questions.isEmpty()) {
        showSnackBar(context, QStringLiteral("该科目还没有题目，先录几道再分享吧"));
        return;
    }
    const QString suggested
        = QDir(documentsFolder()).filePath(share_file::shareFileName(subjectName, int(questions.size())));
    const QString path
        = QFileDialog::getSaveFileName(context, QStringLiteral("保存分享文件"), suggested, kShareFilter);
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty() || !mounted(screen))
        return;
    SubjectShareFile written;
    try {
        written = share_file::writeShareFile(path, subjectName, questions);
    } catch (const ShareError &e) {
        if (mounted(screen))
            showSnackBar(screen, e.message());
        return;
    }
    // The desktop's share sheet: the file where the student put it, the text ready to paste.
    QApplication::clipboard()->setText(written.shareText);
    if (!mounted(screen))
        return;
    // The action captures the written path by value, so the button still works after `written` is
    // gone.
    SnackBar::showMessage(
        screen,
        QStringLiteral("已保存到 %1，分享文字已复制，发文件时粘贴即可")
            .arg(QDir::toNativeSeparators(written.path)),
        QStringLiteral("打开文件夹"), [path = written.path] { showInFolder(path); }, 8000);
}

void ShareFlow::importFromFile(QWidget *context, const QString &path)
{
    QPointer<QWidget> screen(context);
    OpenedFile opened;
    try {
        opened = opened_file::openFile(path);
    } catch (const ShareError &e) {
        if (mounted(screen))
            showSnackBar(screen, e.message());
        return;
    }
    if (!mounted(screen))
        return;
    // Only a backup goes to restore; every other kind is treated as a share file.
    if (opened.kind == OpenedFile::Kind::Backup) {
        restore(
            context, opened.backup,
            QStringLiteral(
                "这是整库备份文件，包含 %1 道题。\n\n恢复会清空当前全部数据并替换为备份内容，确定继续吗？")
                .arg(opened.backup.questionCount),
            QStringLiteral("备份恢复完成 ✅"));
        return;
    }
    importShared(context, opened.share);
}

void ShareFlow::restore(QWidget *context, const BackupFile &backup, const QString &message,
                        const QString &doneText)
{
    QPointer<QWidget> screen(context);
    // Fixed before the dialog so that the safety line shows exactly where the copy will be
    // written.
    const QString copyPath = SafetyCopy::nextPath();
    auto *dialog = new AppDialog(context, QStringLiteral("恢复备份"));
    dialog->setObjectName(QStringLiteral("restoreDialog"));
    dialog->setMessage(message);
    // The safety line gets its own object name, restoreSafety, so it can be found apart from the
    // main message.
    QLabel *safety = dialog->setMessage(safetyLine(copyPath));
    safety->setObjectName(QStringLiteral("restoreSafety"));
    dialog->addButton(QStringLiteral("取消"), false, AppDialog::ButtonStyle::Text,
                      QStringLiteral("dialogCancel"));
    dialog->addButton(QStringLiteral("确定恢复"), true, AppDialog::ButtonStyle::Destructive,
                      QStringLiteral("dialogConfirm"));
    // Dismissing the dialog gives no value, and the cancel button gives false; only the confirm
    // button continues.
    const std::optional<QVariant> confirmed = dialog->run();
    if (!confirmed || !confirmed->toBool() || !mounted(screen))
        return;
    try {
        // The whole file is checked before the safety copy: a refused backup changes nothing and
        // costs none of the older copies.
        backup_file::checkBackup(DatabaseService::instance(), backup);
        // If the copy cannot be written, its own message is shown and the store stays untouched.
        if (!writeSafetyCopy(screen, copyPath, QStringLiteral("恢复失败: %1")))
            return;
        backup_file::restoreBackup(DatabaseService::instance(), backup);
    } catch (const ShareError &e) {
        if (mounted(screen))
            showSnackBar(screen, e.message());
        return;
    }
    // Runs even when the screen is gone, because the store has already been replaced.
    refreshAfterStoreAction(screen);
    if (mounted(screen))
        showSnackBar(screen, doneText);
}

void ShareFlow::handleShareImport(int delayMs)
{
    // Each path waits delayMs on qApp. The root navigator is read only when the timer fires, and
    // with no root the file is dropped.
    const auto open = [delayMs](const QString &path) {
        QTimer::singleShot(delayMs, qApp, [path] {
            if (Navigator *nav = Navigator::root())
                importFromFile(nav, path);
        });
    };
    // The service is initialised before the handler is set and before the pending file is taken.
    opened_file::init();
    opened_file::setOnOpenFile(open);
    // The file the app was launched with, if any, arrives asynchronously; with no path, nothing
    // opens.
    opened_file::takePendingFile().then(qApp, [open](const std::optional<QString> &path) {
        if (path)
            open(*path);
    });
}
