#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class MainShell;
class Navigator;
class QApplication;
class QMimeData;

/// The root window "Solvane · Tarnvik": the navigator with the three-tab shell at its root,
/// centred in the window with a bounded width. It opens fitted to the screen, where it was last closed.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("Solvane · Tarnvik");

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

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
