#include "app_state.h"

#include "services/notification_service.h"
#include "services/tray_status_service.h"
#include "store/database_service.h"
#include "store/store_error.h"

#include <QGuiApplication>
#include <QTimer>

namespace {
AppState *&current()
{
    static AppState *state = nullptr;
    return state;
}
} // namespace

AppState &AppState::instance()
{
    AppState *&state = current();
    if (!state) {
        state = new AppState;
        // Another program (the command line) may have changed the file while the window was in
        // the background: look when it comes back, so nothing is written against a stale view.
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QObject::connect(app, &QGuiApplication::applicationStateChanged, state,
                             [state](Qt::ApplicationState s) {
                                 if (s == Qt::ApplicationActive)
                                     state->refreshIfChangedElsewhere();
                             });
        }
    }
    return *state;
}

void AppState::destroyInstance()
{
    delete current();
    current() = nullptr;
}

QString AppState::tryRefresh()
{
    try {
        refresh();
    } catch (const StoreError &e) {
        return e.message();
    }
    return {};
}

void AppState::refresh()
{
    DatabaseService &store = DatabaseService::instance();
    m_subjects = store.getSubjects();
    const GlobalStats stats = store.getGlobalStats();
    m_totalAnswered = stats.totalAnswered;
    m_totalCorrect = stats.totalCorrect;
    m_wrongPending = stats.wrongPending;
    m_dueCount = store.countDueQuestions();
    ++m_revision;
    // Both only inform the native side and swallow their own failures.
    TrayStatusService::update(m_dueCount, m_subjects);
    NotificationService::refresh();
    Q_EMIT changed();
}

bool AppState::refreshIfChangedElsewhere()
{
    try {
        if (!DatabaseService::instance().changedElsewhere())
            return false;
        refresh();
    } catch (const StoreError &e) {
        Q_EMIT refreshFailed(e.message());
    }
    return true;
}

void AppState::refreshLater()
{
    QTimer::singleShot(0, this, [this] {
        try {
            refresh();
        } catch (const StoreError &e) {
            Q_EMIT refreshFailed(e.message());
        }
    });
}
