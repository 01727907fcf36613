#pragma once

#include "models/question.h"
#include "models/subject.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

struct WrongQuestionItem;
class MainShell;
class Navigator;
class QApplication;
class QMimeData;

/// The root window "Solvane · Tarnvik": the navigator with the three-tab shell at its root,
/// centred in the window with a bounded width. It opens fitted to the screen, where it was last closed.
class TarnVikApp : public QWidget
{
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("Solvane · Tarnvik");

    explicit TarnVikApp(QWidget *parent = nullptr);
    ~TarnVikApp() override;

    Navigator *navigator() const { return m_navigator; }
    MainShell *shell() const { return m_shell; }

    /// Asked when the window is closed: true keeps the app running without it (in the tray).
    void setKeepRunningOnClose(std::function<bool()> keep) { m_keepRunning = std::move(keep); }

    /// Once per process, before any window: Chinese locale with Qt's own Chinese texts, fonts and theme.
    static void prepare(QApplication &app);
    /// The one share file or backup (.qorvel, .json) a drag carries, if that is what it carries.
    static std::optional<QString> openableFile(const QMimeData *data);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void placeContent();
    void startFirstRefresh();

    bool m_refreshStarted = false;
    std::function<bool()> m_keepRunning;

    Navigator *m_navigator;
    MainShell *m_shell;
    bool m_shownOnce = false;
    /// Until when a move counts as the window manager placing the first window.
    qint64 m_placingUntilMs = 0;
};

/// The root navigator, for code that runs outside any screen; nullptr while no root window exists.
Navigator *navigatorKey();

// Navigation helpers: each opens one screen on top of the navigator that holds `context`.
// Route names and arguments let callers and tests see what was opened.
void gotoImportScreen(QWidget *context);
void gotoSubjectManageScreen(QWidget *context);
void openReviewListScreen(QWidget *context);
void openAnswerScreen(QWidget *context, const Subject &subject);
/// Puts the result of a stored exam in place of the screen that holds `context`; `correctLabels`
/// maps question ids to the shown letter of their correct option.
void openResultScreen(QWidget *context, const Subject &subject, const GradeResult &result,
                      const QHash<qint64, QString> &correctLabels);
/// `initialMode` indexes the quiz modes: 0 voice, 1 blank, 2 keyboard.
void openVoiceQuizScreen(QWidget *context, const Subject &subject, int initialMode);
void openWrongListScreen(QWidget *context, std::optional<qint64> subjectId);
void openWrongDetailScreen(QWidget *context, const WrongQuestionItem &item);
void openQuestionListScreen(QWidget *context, const Subject &subject);
void openClassNoteScreen(QWidget *context);
/// The paste import with `initialText` in its box (previewed at once) and the accuracy warning
/// when the text was recognised from a scan.
void openTextPasteImportScreen(QWidget *context, const QString &initialText, bool fromOcr);
/// Writes the subject's share file and hands it to the share sheet.
void shareSubject(QWidget *context, const QString &subjectName, qint64 subjectId);
void openContactScreen(QWidget *context);

// The second and third tab pages of the shell.
QWidget *createWrongListTab();
QWidget *createProfileTab();
