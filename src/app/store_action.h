#pragma once

#include "store/store_error.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <utility>

/// "{action}失败: {error}", the message of a store action that failed.
QString storeFailureText(const QString &action, const QString &error);
/// Shows storeFailureText() in a transient message over `screen`.
void showStoreFailure(QWidget *screen, const QString &action, const QString &error);

/// Runs one store action started on `screen`. A StoreError is shown as "{action}失败: {error}" and
/// gives false; the caller then leaves its screen as it was. Other exceptions pass on.
template<class F> bool runStoreAction(QWidget *screen, const QString &action, F &&work)
{
    try {
        std::forward<F>(work)();
    } catch (const StoreError &e) {
        showStoreFailure(screen, action, e.message());
        return false;
    }
    return true;
}

/// Refreshes the app state after a stored change. A failed reload is said as a failed load on
/// `screen` while it is still shown; the change itself stands.
void refreshAfterStoreAction(const QPointer<QWidget> &screen);

/// When a write refreshes the app state.
enum class RefreshAfter
{
    /// Only a stored change is refreshed.
    Success,
    /// Also after a failure: the part of the write that did reach the store must show everywhere.
    Always,
};

/// Refreshes after a write that failed with `failure` (empty when it succeeded) and shows the
/// first failure on `screen`: the write's own, else a failed reload as a failed load.
void refreshAfterStoreWrite(QWidget *screen, const QString &failure);

/// runStoreAction() for a write, followed by the refresh that shows it everywhere.
template<class F>
bool runStoreWrite(QWidget *screen, const QString &action, F &&work,
                   RefreshAfter when = RefreshAfter::Success)
{
    if (when == RefreshAfter::Success) {
        if (!runStoreAction(screen, action, std::forward<F>(work)))
            return false;
        refreshAfterStoreAction(screen);
        return true;
    }
    QString failure;
    try {
        std::forward<F>(work)();
    } catch (const StoreError &e) {
        failure = storeFailureText(action, e.message());
    }
    refreshAfterStoreWrite(screen, failure);
    return failure.isEmpty();
}
