#pragma once

#include <QWidget>

class ListTile;
class QLabel;
class RevisionFollower;
class TotalsRow;
class ToggleSwitch;

/// The third tab "我的": totals, the guide for moving data to another device, the reminder settings
/// with a test, and the entries for subjects, backup export and restore and the about box.
class ProfileScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ProfileScreen(QWidget *parent = nullptr);

    bool remindersOn() const { return m_on; }
    int hour() const { return m_hour; }
    int minute() const { return m_minute; }
    /// "07:30".
    static QString timeText(int hour, int minute);

    /// Shown when the reminder side says nothing can show a reminder: neither a notification
    /// service nor a tray icon was found.
    static QString unavailableMessage() { return QStringLiteral("没有找到通知服务或系统托盘，提醒无法显示"); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateView();
    void loadNotifSettings();
    void toggleNotif(bool on);
    /// "考前复习计划" on or off.
    void toggleExamPlan(bool on);
    void pickTime();
    void sendTestReminder();
    void exportData();
    void importData();
    void showAbout();
    void showReminders();

    bool m_on = false;
    int m_hour = 20;
    int m_minute = 0;

    TotalsRow *m_totals;
    ListTile *m_notifTile;
    ToggleSwitch *m_switch;
    QLabel *m_time;
    RevisionFollower *m_follower;
};
