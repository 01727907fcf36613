#include "app_state.h"

#include "services/notification_service.h"
#include "services/tray_status_service.h"
#include "store/database_service.h"
#include "store/store_error.h"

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
    if (!state)
        state = new AppState;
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
