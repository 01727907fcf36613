#include "main_window.h"

#include "app_state.h"
#include "main_shell.h"
#include "share_flow.h"
#include "theme/colors.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "widgets/button_keys.h"
#include "widgets/focus_ring.h"
#include "widgets/navigator.h"
#include "window_geometry.h"

#include <QApplication>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMimeData>
#include <QTimer>
#include <QTranslator>

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(Title);
    setAttribute(Qt::WA_StyledBackground);
    WindowGeometry::restore(this, QSize(Metrics::WindowWidth, Metrics::WindowHeight),
                            QSize(Metrics::WindowMinWidth, Metrics::WindowMinHeight));
    // Quitting from the tray closes no window: remember the geometry then too.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (isVisible())
            WindowGeometry::save(this);
    });

    // Share files and backups dropped anywhere on the window open as if opened with the app; the
    // import screens take their own documents first.
    setAcceptDrops(true);

    m_shell = new MainShell;
    m_navigator = new Navigator(m_shell, this);
    Navigator::setRoot(m_navigator);
    placeContent();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // The store is read only after the first frame, so the window appears at once on a large bank.
    startFirstRefresh();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The window manager's frame is known only now, or a little later (it is announced apart from
    // the window's own geometry): a window it pushed off the screen comes back, also on the moves
    // that come with the frame during the first moments.
    QTimer::singleShot(0, this, [this] { WindowGeometry::keepOnScreen(this); });
    m_placingUntilMs = QDateTime::currentMSecsSinceEpoch() + 2000;
    // A window that is shown but not painted (covered, on another desktop) still gets its data.
    QTimer::singleShot(500, this, &MainWindow::startFirstRefresh);
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (QDateTime::currentMSecsSinceEpoch() < m_placingUntilMs)
        QTimer::singleShot(0, this, [this] { WindowGeometry::keepOnScreen(this); });
}

void MainWindow::startFirstRefresh()
{
    if (m_refreshStarted)
        return;
    m_refreshStarted = true;
    AppState::instance().refreshLater();
}

std::optional<QString> MainWindow::openableFile(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return std::nullopt;
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile())
        return std::nullopt;
    const QString path = url.toLocalFile();
    if (path.endsWith(QLatin1String(".qorvel"), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
        return path;
    return std::nullopt;
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (openableFile(event->mimeData()))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const std::optional<QString> path = openableFile(event->mimeData());
    if (!path)
        return;
    event->acceptProposedAction();
    // After the drop has ended: the import runs dialogs of its own.
    QTimer::singleShot(0, this, [this, file = *path] { ShareFlow::importFromFile(m_navigator, file); });
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    WindowGeometry::save(this);
    if (m_keepRunning && m_keepRunning()) {
        event->ignore();
        hide();
        return;
    }
    QWidget::closeEvent(event);
}

void MainWindow::placeContent()
{
    // Full width on a narrow window; a centred column of bounded width on a wide one.
    const int w = std::min(width(), Metrics::ContentMaxWidth);
    m_navigator->setGeometry((width() - w) / 2, 0, w, height());
}

MainWindow::~MainWindow()
{
    if (Navigator::root() == m_navigator)
        Navigator::setRoot(nullptr);
}

void MainWindow::prepare(QApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto *qtTexts = new QTranslator(&app);
    if (qtTexts->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                      QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qtTexts);
    else
        delete qtTexts;
    Theme::apply(app);
    FocusRing::install();
    ButtonKeys::install();
}
