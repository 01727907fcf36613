/*
 * Builds the profile tab as one scrolling column of cards: totals, the data-moving guide, the
 * reminder settings, the exam plan switch and the data entries. The reminder state is kept in
 * m_on, m_hour and m_minute, and each change to them is followed by showReminders, which copies
 * them into the switch, the tile subtitle and the time label. Notification calls answer later
 * through futures, so their callbacks hold a QPointer and check mounted before touching the
 * screen. The totals are filled only by updateView, which is handed to the RevisionFollower as its
 * callback.
 */
#include "profile_screen.h"

#include "app.h"
#include "app_state.h"
#include "main_window.h"
#include "platform/autostart.h"
#include "platform/clock.h"
#include "platform/file_write.h"
#include "platform/preferences.h"
#include "revision_follower.h"
#include "services/backup_file.h"
#include "services/notification_service.h"
#include "services/share_error.h"
#include "share_flow.h"
#include "store/database_service.h"
#include "store/exam_schedule.h"
#include "store_action.h"
#include "theme/colors.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "widgets/app_bar.h"
#include "widgets/card.h"
#include "widgets/icon_label.h"
#include "widgets/list_tile.h"
#include "widgets/navigator.h"
#include "widgets/notices_dialog.h"
#include "widgets/scroll_page.h"
#include "widgets/snack_bar.h"
#include "widgets/time_picker_dialog.h"
#include "widgets/toggle_switch.h"
#include "widgets/totals_row.h"
#include "widgets/ui_parts.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used by both the export and the restore dialog; it lists files ending in .qorvel or .json.
const QString kBackupFilter = QStringLiteral("Solvane 备份 (*.qorvel *.json)");

/// A card holding rows one under the other, with thin lines between them.
Card *listCard(const QList<QWidget *> &rows, QWidget *parent)
{
    auto *card = new Card(parent);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(0, 4, 0, 4);
    col->setSpacing(0);
    // A divider goes before every row but the first, so n rows get n − 1 lines; each row is
    // reparented to the card, which then owns it.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            col->addWidget(dividerLine(card));
        rows[i]->setParent(card);
        col->addWidget(rows[i]);
    }
    return card;
}

ListTile *tile(const QString &title, const QString &icon, const QString &subtitle, const QString &objectName,
               bool chevron)
{
    // Created without a parent; listCard later reparents it into its card.
    auto *t = new ListTile(title);
    t->setObjectName(objectName);
    t->setLeadingIcon(icon, Colors::Teal);
    t->setSubtitle(subtitle);
    t->setSubtitleWraps(true);
    if (chevron)
        t->setTrailingIcon(QStringLiteral("chevron_right"), Colors::Grey);
    return t;
}

/// Puts `widget` at the end of a tile's row, before its trailing icon.
void addTrailing(ListTile *t, QWidget *widget)
{
    // Relies on the tile's layout being a QHBoxLayout; inserting at count() − 1 puts the widget
    // just ahead of the row's last item.
    auto *row = static_cast<QHBoxLayout *>(t->layout());
    widget->setParent(t);
    row->insertWidget(row->count() - 1, widget);
}

} // namespace

ProfileScreen::ProfileScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("profileScreen"));
    auto *bar = new AppBar(QStringLiteral("我的"), this);
    QToolButton *contact = bar->addAction(QStringLiteral("mail_outline"), QStringLiteral("联系我们"),
                                          QStringLiteral("contactAction"));
    connect(contact, &QToolButton::clicked, this, [this] { openContactScreen(this); });
    QVBoxLayout *root = screenFrame(this, bar);

    auto *scroll = new ScrollPage(this);
    scroll->setObjectName(QStringLiteral("profileScroll"));
    scroll->setPadding(Metrics::PagePadding, Metrics::PagePadding, Metrics::PagePadding, 24);
    QWidget *content = scroll->content();
    QVBoxLayout *col = scroll->column();
    col->setSpacing(14);
    root->addWidget(scroll, 1);

    // Totals, as on the home screen
    m_totals = new TotalsRow(content);
    col->addWidget(m_totals);

    // The guide for moving data
    auto *guide = new Card(content);
    guide->setObjectName(QStringLiteral("transferGuideCard"));
    auto *guideCol = new QVBoxLayout(guide);
    guideCol->setContentsMargins(16, 14, 16, 16);
    guideCol->setSpacing(8);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(new IconLabel(QStringLiteral("swap_horiz"), 22, Colors::TealDark, guide));
    auto *headingText = new QLabel(QStringLiteral("换机 / 多设备 · 数据转移指南"), guide);
    headingText->setWordWrap(true);
    headingText->setFont(Theme::font(Metrics::Body, QFont::DemiBold));
    Theme::setTextColor(headingText, Colors::TealDark);
    heading->addWidget(headingText, 1);
    guideCol->addLayout(heading);
    auto *lines = new QLabel(QStringLiteral("① 旧电脑：点\"导出备份\"→ 存成 .qorvel 文件\n"
                                            "（用U盘、网盘或电脑版微信拷到新电脑）\n"
                                            "② 新电脑：点\"恢复备份\"选这个文件\n"
                                            "③ 确认恢复 → 数据全部回来\n"
                                            "\n"
                                            "提示：新电脑需安装本 app；科目分享也是同样的传法"),
                             guide);
    lines->setObjectName(QStringLiteral("transferGuideText"));
    lines->setWordWrap(true);
    lines->setFont(Theme::font(Metrics::Small));
    Theme::setTextColor(lines, Colors::Text);
    guideCol->addWidget(lines);
    col->addWidget(guide);

    // Reminders
    m_notifTile = tile(QStringLiteral("每日背题提醒"), QStringLiteral("notifications_active"), {},
                       QStringLiteral("notifTile"), false);
    m_switch = new ToggleSwitch;
    m_switch->setObjectName(QStringLiteral("notifSwitch"));
    m_switch->setAccessibleName(QStringLiteral("每日背题提醒"));
    addTrailing(m_notifTile, m_switch);
    // The row and its switch are one control: a tap anywhere on it flips the switch.
    m_notifTile->setFocusPolicy(Qt::NoFocus);
    connect(m_notifTile, &ListTile::clicked, m_switch, &ToggleSwitch::click);
    // toggleNotif receives the switch's new state, but the switch is later set again from m_on, so
    // a refused request turns it back off.
    connect(m_switch, &ToggleSwitch::clicked, this, [this](bool on) { toggleNotif(on); });

    ListTile *timeTile = tile(QStringLiteral("提醒时间"), QStringLiteral("schedule"), {},
                              QStringLiteral("notifTimeTile"), false);
    m_time = new QLabel;
    m_time->setObjectName(QStringLiteral("notifTimeLabel"));
    m_time->setFont(Theme::font(Metrics::Body, QFont::DemiBold));
    Theme::setTextColor(m_time, Colors::TealDark);
    // Mouse events pass through the label to the tile underneath, so clicking the time itself
    // still opens the picker.
    m_time->setAttribute(Qt::WA_TransparentForMouseEvents);
    addTrailing(timeTile, m_time);
    connect(timeTile, &ListTile::clicked, this, &ProfileScreen::pickTime);

    ListTile *testTile
        = tile(QStringLiteral("发送测试通知"), QStringLiteral("flash_on"),
               QStringLiteral("3秒后弹一条，检查通知是否正常"), QStringLiteral("notifTestTile"), false);
    connect(testTile, &ListTile::clicked, this, &ProfileScreen::sendTestReminder);
    // On Linux the autostart row is appended to this list before the card is built from it.
    QList<QWidget *> reminderTiles { m_notifTile, timeTile, testTile };
#if defined(Q_OS_LINUX)
    // Reminders come only while the app runs: started at login, it waits in the tray.
    ListTile *autostartTile
        = tile(QStringLiteral("开机自动启动"), QStringLiteral("power_settings_new"),
               QStringLiteral("登录后在托盘中运行，按时提醒"), QStringLiteral("autostartTile"), false);
    auto *autostart = new ToggleSwitch;
    autostart->setObjectName(QStringLiteral("autostartSwitch"));
    autostart->setAccessibleName(QStringLiteral("开机自动启动"));
    // Starts from the actual autostart state, not from a stored preference.
    autostart->setChecked(Autostart::isEnabled());
    addTrailing(autostartTile, autostart);
    autostartTile->setFocusPolicy(Qt::NoFocus);
    connect(autostartTile, &ListTile::clicked, autostart, &ToggleSwitch::click);
    connect(autostart, &ToggleSwitch::clicked, this, [this, autostart](bool on) {
        try {
            Autostart::setEnabled(on);
        } catch (const FileWriteError &e) {
            // After a failed write the switch is reset to whatever Autostart reports now, so it
            // does not show a state that was not saved.
            autostart->setChecked(Autostart::isEnabled());
            showSnackBar(this, QStringLiteral("设置失败: %1").arg(e.message()));
        }
    });
    reminderTiles.append(autostartTile);
#endif
    Card *reminders = listCard(reminderTiles, content);
    reminders->setObjectName(QStringLiteral("remindersCard"));
    col->addWidget(reminders);

    // Review that looks ahead to the exams
    ListTile *examPlanTile = tile(QStringLiteral("考前复习计划"), QStringLiteral("event_available"),
                                  QStringLiteral("复习不排到考试之后，考前一周可考前冲刺"),
                                  QStringLiteral("examPlanTile"), false);
    auto *examPlan = new ToggleSwitch;
    examPlan->setObjectName(QStringLiteral("examPlanSwitch"));
    examPlan->setAccessibleName(QStringLiteral("考前复习计划"));
    // Starts from the stored plan preference, which toggleExamPlan writes back.
    examPlan->setChecked(ExamSchedule::enabled());
    addTrailing(examPlanTile, examPlan);
    examPlanTile->setFocusPolicy(Qt::NoFocus);
    connect(examPlanTile, &ListTile::clicked, examPlan, &ToggleSwitch::click);
    connect(examPlan, &ToggleSwitch::clicked, this, [this](bool on) { toggleExamPlan(on); });
    // A card with a single row gets no divider.
    Card *study = listCard({ examPlanTile }, content);
    study->setObjectName(QStringLiteral("studyCard"));
    col->addWidget(study);

    // Data
    ListTile *statistics
        = tile(QStringLiteral("学习统计"), QStringLiteral("bar_chart"),
               QStringLiteral("学习日历、未来待复习和各科进度"), QStringLiteral("statisticsTile"), true);
    connect(statistics, &ListTile::clicked, this, [this] { openStatisticsScreen(this); });
    ListTile *manage = tile(QStringLiteral("科目管理"), QStringLiteral("library_books"), {},
                            QStringLiteral("manageSubjectsTile"), true);
    connect(manage, &ListTile::clicked, this, [this] { openSubjectManageScreen(this); });
    ListTile *exportTile = tile(QStringLiteral("导出备份"), QStringLiteral("backup"),
                                QStringLiteral("全部数据导出为 .qorvel 文件，换机不丢数据"),
                                QStringLiteral("exportBackupTile"), true);
    connect(exportTile, &ListTile::clicked, this, &ProfileScreen::exportData);
    ListTile *restoreTile
        = tile(QStringLiteral("恢复备份"), QStringLiteral("restore"),
               QStringLiteral("从备份文件恢复（会覆盖当前数据）"), QStringLiteral("restoreBackupTile"), true);
    connect(restoreTile, &ListTile::clicked, this, &ProfileScreen::importData);
    ListTile *about
        = tile(QStringLiteral("关于"), QStringLiteral("info_outline"), {}, QStringLiteral("aboutTile"), true);
    connect(about, &ListTile::clicked, this, &ProfileScreen::showAbout);
    Card *data = listCard({ statistics, manage, exportTile, restoreTile, about }, content);
    data->setObjectName(QStringLiteral("dataCard"));
    col->addWidget(data);
    col->addStretch(1);

    // showReminders first paints the defaults, 20:00 with the switch off; loadNotifSettings then
    // replaces them with the stored settings.
    showReminders();
    loadNotifSettings();
    // Created after every widget that updateView touches exists.
    m_follower = new RevisionFollower(this, [this] { updateView(); });
}

QString ProfileScreen::timeText(int hour, int minute)
{
    // Each part is padded to two digits: (7, 5) gives "07:05"; rightJustified does not truncate,
    // so a value of 123 would stay three digits.
    return QStringLiteral("%1:%2").arg(QString::number(hour).rightJustified(2, QLatin1Char('0')),
                                       QString::number(minute).rightJustified(2, QLatin1Char('0')));
}

void ProfileScreen::updateView()
{
    const AppState &state = AppState::instance();
    m_totals->setTotals(state.totalAnswered(), state.totalCorrect(), state.wrongPending());
}

void ProfileScreen::showReminders()
{
    const QString time = timeText(m_hour, m_minute);
    m_switch->setChecked(m_on);
    m_notifTile->setSubtitle(QStringLiteral("每天 %1 · 考试当天早8点送祝福").arg(time));
    m_time->setText(time);
}

void ProfileScreen::loadNotifSettings()
{
    const ReminderSettings s = NotificationService::settings();
    m_hour = s.hour;
    m_minute = s.minute;
    // With reminders off, m_on drops at once and no permission is asked; with them on, m_on keeps
    // its previous value until the request below answers.
    if (!s.enabled)
        m_on = false;
    showReminders();
    if (!s.enabled)
        return;
    // The switch shows on only when something can show a reminder.
    QPointer<ProfileScreen> self(this);
    NotificationService::requestPermission().then(this, [self](bool canShow) {
        if (!mounted(self))
            return;
        // Needs both that something can show a reminder and that the service still reports
        // reminders enabled.
        self->m_on = canShow && NotificationService::enabled();
        self->showReminders();
    });
}

void ProfileScreen::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, such as restoring a minimized window;
    // only shows made by the program reload the settings.
    QWidget::showEvent(event);
    // The first-start question may have changed the setting since the screen was built.
    if (!event->spontaneous())
        loadNotifSettings();
}

void ProfileScreen::toggleNotif(bool on)
{
    QPointer<ProfileScreen> self(this);
    // The service answers asynchronously; the callback has this screen as its context object and
    // also checks self before use.
    NotificationService::setEnabled(on).then(this, [self, on](bool ok) {
        if (!mounted(self))
            return;
        // Turning off always leaves m_on false; turning on keeps it only if the service accepted,
        // otherwise the switch flips back and the snack bar explains why.
        self->m_on = on && ok;
        self->showReminders();
        if (on && !ok)
            showSnackBar(self, unavailableMessage());
    });
}

void ProfileScreen::pickTime()
{
    QPointer<ProfileScreen> self(this);
    // The modal picker can outlive the screen, so self is checked before anything is stored; a
    // cancelled picker returns no value and changes nothing.
    const std::optional<QTime> picked = showTimePickerDialog(this, QTime(m_hour, m_minute));
    if (!picked || !mounted(self))
        return;
    // The service stores the new time first; the local copy and the labels follow.
    NotificationService::setTime(picked->hour(), picked->minute());
    m_hour = picked->hour();
    m_minute = picked->minute();
    showReminders();
}

void ProfileScreen::sendTestReminder()
{
    QPointer<ProfileScreen> self(this);
    NotificationService::sendTest().then(this, [self](bool taken) {
        if (!mounted(self))
            return;
        // Promise a notification only when something will show it.
        showSnackBar(self, taken ? QStringLiteral("3秒后见 🔔") : unavailableMessage());
    });
}

void ProfileScreen::exportData()
{
    QPointer<ProfileScreen> self(this);
    // Suggests a file in the documents folder, named by backup_file from the current time.
    const QString suggested
        = QDir(ShareFlow::documentsFolder()).filePath(backup_file::backupFileName(Clock::now()));
    const QString path
        = QFileDialog::getSaveFileName(this, QStringLiteral("导出备份"), suggested, kBackupFilter);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty() || !mounted(self))
        return;
    try {
        // Only ShareError becomes a message; any other exception from the export reaches the
        // caller.
        backup_file::exportBackup(DatabaseService::instance(), path);
    } catch (const ShareError &e) {
        if (mounted(self))
            showSnackBar(this, e.message());
        return;
    }
    if (mounted(self))
        showSnackBar(this, QStringLiteral("已导出到 %1").arg(QDir::toNativeSeparators(path)));
}

void ProfileScreen::importData()
{
    QPointer<ProfileScreen> self(this);
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("恢复备份"),
                                                      ShareFlow::documentsFolder(), kBackupFilter);
    if (path.isEmpty() || !mounted(self))
        return;
    BackupFile backup;
    try {
        // A file that readBackupFile rejects throws ShareError; its message is shown and nothing
        // is restored.
        backup = backup_file::readBackupFile(path);
    } catch (const ShareError &e) {
        showSnackBar(this, e.message());
        return;
    }
    // ShareFlow::restore gets the confirmation text, filled with the backup's question count, and
    // the text to show once the restore is done.
    ShareFlow::restore(
        this, backup,
        QStringLiteral("备份中有 %1 道题。\n恢复会清空当前全部数据并替换为备份内容，确定继续吗？")
            .arg(backup.questionCount),
        QStringLiteral("恢复完成"));
}

void ProfileScreen::showAbout()
{
    // The title is HTML-escaped only for the rich-text heading; the window title is plain text.
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("关于 %1").arg(MainWindow::Title),
                                QStringLiteral("<b>%1</b>").arg(MainWindow::Title.toHtmlEscaped()),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("aboutDialog"));
    box->setInformativeText(QStringLiteral("版本 %1\n自由软件，按 GPL-3.0-or-later 许可发布")
                                .arg(QStringLiteral(TARNVIK_VERSION)));
    QPushButton *notices = box->addButton(QStringLiteral("第三方许可"), QMessageBox::ActionRole);
    notices->setObjectName(QStringLiteral("noticesButton"));
    // With a second button the box would find no button for Esc and closing it would do nothing.
    box->setEscapeButton(QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->exec();
    // clickedButton tells which button closed the box; only the notices button goes on to the
    // third-party notices.
    if (box->clickedButton() == notices)
        showThirdPartyNotices(this);
}

void ProfileScreen::toggleExamPlan(bool on)
{
    // The preference is written before the store runs, so it stays changed even if the store write
    // fails.
    Preferences::setValue(ExamSchedule::EnabledKey, on);
    // Reviews already scheduled after an exam come forward now; turned off, every date stays. The
    // home screen offers the sprint only while the plan is on: it refreshes either way.
    runStoreWrite(
        this, QStringLiteral("设置"),
        [&] {
            // Turning the plan off leaves the stored reviews untouched.
            if (on)
                DatabaseService::instance().pullReviewsBeforeExams();
        },
        RefreshAfter::Always);
}
