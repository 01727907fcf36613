#include "app.h"

#include "app_state.h"
#include "main_shell.h"
#include "screens/answer_screen.h"
#include "screens/class_note_screen.h"
#include "screens/contact_screen.h"
#include "screens/import_screen.h"
#include "screens/profile_screen.h"
#include "screens/question_list_screen.h"
#include "screens/result_screen.h"
#include "screens/review_list_screen.h"
#include "screens/subject_manage_screen.h"
#include "screens/voice_quiz_screen.h"
#include "screens/wrong_detail_screen.h"
#include "screens/wrong_list_screen.h"
#include "share_flow.h"
#include "theme/colors.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "widgets/button_keys.h"
#include "widgets/focus_ring.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"
#include "window_geometry.h"

#include <QApplication>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QTranslator>

namespace {
QVariant idOf(const Subject &s)
{
    return s.id ? QVariant(*s.id) : QVariant();
}

void open(QWidget *context, QWidget *screen, const QString &objectName, const QString &route,
          const QVariantMap &arguments = {})
{
    Navigator *nav = Navigator::of(context);
    if (!nav) {
        delete screen;
        return;
    }
    screen->setObjectName(objectName);
    nav->push(screen, route, arguments);
}
} // namespace

TarnVikApp::TarnVikApp(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tarnVikApp"));
    setWindowTitle(Title);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#tarnVikApp { background: %1; }").arg(Colors::Outside.name()));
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

void TarnVikApp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

void TarnVikApp::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // The store is read only after the first frame, so the window appears at once on a large bank.
    startFirstRefresh();
}

void TarnVikApp::showEvent(QShowEvent *event)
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
    QTimer::singleShot(500, this, &TarnVikApp::startFirstRefresh);
}

void TarnVikApp::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (QDateTime::currentMSecsSinceEpoch() < m_placingUntilMs)
        QTimer::singleShot(0, this, [this] { WindowGeometry::keepOnScreen(this); });
}

void TarnVikApp::startFirstRefresh()
{
    if (m_refreshStarted)
        return;
    m_refreshStarted = true;
    AppState::instance().refreshLater();
}

std::optional<QString> TarnVikApp::openableFile(const QMimeData *data)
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

void TarnVikApp::dragEnterEvent(QDragEnterEvent *event)
{
    if (openableFile(event->mimeData()))
        event->acceptProposedAction();
}

void TarnVikApp::dropEvent(QDropEvent *event)
{
    const std::optional<QString> path = openableFile(event->mimeData());
    if (!path)
        return;
    event->acceptProposedAction();
    // After the drop has ended: the import runs dialogs of its own.
    QTimer::singleShot(0, this, [this, file = *path] { ShareFlow::importFromFile(m_navigator, file); });
}

void TarnVikApp::closeEvent(QCloseEvent *event)
{
    WindowGeometry::save(this);
    if (m_keepRunning && m_keepRunning()) {
        event->ignore();
        hide();
        return;
    }
    QWidget::closeEvent(event);
}

void TarnVikApp::placeContent()
{
    // Full width on a narrow window; a centred column of bounded width on a wide one.
    const int w = std::min(width(), Metrics::ContentMaxWidth);
    m_navigator->setGeometry((width() - w) / 2, 0, w, height());
}

TarnVikApp::~TarnVikApp()
{
    if (Navigator::root() == m_navigator)
        Navigator::setRoot(nullptr);
}

void TarnVikApp::prepare(QApplication &app)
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

Navigator *navigatorKey()
{
    return Navigator::root();
}

void gotoImportScreen(QWidget *context)
{
    open(context, new ImportScreen, QStringLiteral("importScreen"), QStringLiteral("ImportScreen"));
}

void openTextPasteImportScreen(QWidget *context, const QString &initialText, bool fromOcr)
{
    open(context, new TextPasteImportScreen(initialText, fromOcr), QStringLiteral("textPasteImportScreen"),
         QStringLiteral("TextPasteImportScreen"),
         { { QStringLiteral("initialText"), initialText }, { QStringLiteral("fromOcr"), fromOcr } });
}

void gotoSubjectManageScreen(QWidget *context)
{
    open(context, new SubjectManageScreen, QStringLiteral("subjectManageScreen"),
         QStringLiteral("SubjectManageScreen"));
}

void openReviewListScreen(QWidget *context)
{
    open(context, new ReviewListScreen, QStringLiteral("reviewListScreen"),
         QStringLiteral("ReviewListScreen"));
}

void openAnswerScreen(QWidget *context, const Subject &subject)
{
    open(context, new AnswerScreen(subject), QStringLiteral("answerScreen"), QStringLiteral("AnswerScreen"),
         { { QStringLiteral("subjectId"), idOf(subject) } });
}

void openResultScreen(QWidget *context, const Subject &subject, const GradeResult &result,
                      const QHash<qint64, QString> &correctLabels)
{
    Navigator *nav = Navigator::of(context);
    if (!nav)
        return;
    auto *screen = new ResultScreen(subject, result, correctLabels);
    nav->replace(screen, QStringLiteral("ResultScreen"), { { QStringLiteral("subjectId"), idOf(subject) } });
}

void openVoiceQuizScreen(QWidget *context, const Subject &subject, int initialMode)
{
    open(context, new VoiceQuizScreen(subject, initialMode), QStringLiteral("voiceQuizScreen"),
         QStringLiteral("VoiceQuizScreen"),
         VoiceQuizScreen::routeArguments(subject, initialMode, std::nullopt));
}

void openWrongListScreen(QWidget *context, std::optional<qint64> subjectId)
{
    open(context, new WrongListScreen(subjectId), QStringLiteral("wrongListScreen"),
         QStringLiteral("WrongListScreen"),
         { { QStringLiteral("subjectId"), subjectId ? QVariant(*subjectId) : QVariant() } });
}

void openWrongDetailScreen(QWidget *context, const WrongQuestionItem &item)
{
    open(context, new WrongDetailScreen(item), QStringLiteral("wrongDetailScreen"),
         QStringLiteral("WrongDetailScreen"), { { QStringLiteral("entryId"), item.id } });
}

void openQuestionListScreen(QWidget *context, const Subject &subject)
{
    open(context, new QuestionListScreen(subject), QStringLiteral("questionListScreen"),
         QStringLiteral("QuestionListScreen"), { { QStringLiteral("subjectId"), idOf(subject) } });
}

void openClassNoteScreen(QWidget *context)
{
    open(context, new ClassNoteScreen, QStringLiteral("classNoteScreen"), QStringLiteral("ClassNoteScreen"));
}

void shareSubject(QWidget *context, const QString &subjectName, qint64 subjectId)
{
    ShareFlow::shareSubject(context, subjectName, subjectId);
}

void openContactScreen(QWidget *context)
{
    open(context, new ContactScreen, QStringLiteral("contactScreen"), QStringLiteral("ContactScreen"));
}

QWidget *createWrongListTab()
{
    return new WrongListScreen(std::nullopt, true);
}

QWidget *createProfileTab()
{
    return new ProfileScreen;
}
