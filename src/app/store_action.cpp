/*
 * Formats store failures as "{action}失败: {error}" snack-bar messages and refreshes the app state
 * after a store change, showing at most one message per write.
 */
#include "store_action.h"

#include "app_state.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

QString storeFailureText(const QString &action, const QString &error)
{
    return QStringLiteral("%1失败: %2").arg(action, error);
}

void showStoreFailure(QWidget *screen, const QString &action, const QString &error)
{
    showSnackBar(screen, storeFailureText(action, error));
}

void refreshAfterStoreAction(const QPointer<QWidget> &screen)
{
    const QString error = AppState::instance().tryRefresh();
    if (!error.isEmpty() && mounted(screen))
        showStoreFailure(screen, QStringLiteral("加载"), error);
}

void refreshAfterStoreWrite(QWidget *screen, const QString &failure)
{
    QString shown = failure;
    // The reload runs even after a failed write; its error only shows when the write itself had
    // none.
    if (const QString error = AppState::instance().tryRefresh(); !error.isEmpty() && shown.isEmpty())
        shown = storeFailureText(QStringLiteral("加载"), error);
    if (!shown.isEmpty())
        showSnackBar(screen, shown);
}
