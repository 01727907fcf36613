#pragma once

#include "models/subject.h"

#include <QList>
#include <QObject>

/// The app-wide state every screen reads: subjects, totals, the due count and a refresh counter.
/// Screens that change data call refresh(); screens that show data listen to changed().
class AppState : public QObject
{
    Q_OBJECT
public:
    /// The one state of the run, created on first use with zeros; the root window starts its first
    /// refresh once the first frame is on screen.
    static AppState &instance();
    /// Drops the state so that the next instance() starts from zeros (tests).
    static void destroyInstance();

    /// All subjects, newest first.
    const QList<Subject> &subjects() const { return m_subjects; }
    int totalAnswered() const { return m_totalAnswered; }
    int totalCorrect() const { return m_totalCorrect; }
    int wrongPending() const { return m_wrongPending; }
    /// Questions due for review at the last refresh.
    int dueCount() const { return m_dueCount; }
    /// Grows by one on every refresh; lists loaded by screens are tied to it.
    int revision() const { return m_revision; }

    /// Reloads everything from the store, feeds the widget and the reminders, then emits changed().
    /// Throws StoreError before anything is announced; fields read up to the failure keep their new values.
    void refresh();
    /// refresh() after a write: the write stands either way, so the failure is given back as its
    /// text (empty on success) for the caller to show, not thrown.
    QString tryRefresh();
    /// refresh() when another program committed to the store since the last look; true when it
    /// did. Called when the window becomes active and before a screen writes what it shows.
    /// A failure is reported through refreshFailed().
    bool refreshIfChangedElsewhere();
    /// refresh() from the event loop; a failure is reported through refreshFailed().
    void refreshLater();

Q_SIGNALS:
    void changed();
    void refreshFailed(const QString &error);

private:
    AppState() = default;

    QList<Subject> m_subjects;
    int m_totalAnswered = 0;
    int m_totalCorrect = 0;
    int m_wrongPending = 0;
    int m_dueCount = 0;
    int m_revision = 0;
};
