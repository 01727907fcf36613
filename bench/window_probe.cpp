// Times the real app from the outside, as a student meets it: loaded into an unchanged binary with
//   LD_PRELOAD=build/bench/libtarnvik_window_probe.so TARNVIK_PROBE=start|tabs|list tarnvik
// it reports on standard error when the window first paints and when the home screen shows real
// numbers (start), how long each tab tap keeps the GUI thread busy (tabs), or how long opening
// the first subject's question list takes, first and again (list), then quits. A tap is timed from the click
// until the event loop next waits for input, so layout and painting are part of it.
#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

namespace {

QElapsedTimer &launch()
{
    static QElapsedTimer timer;
    return timer;
}

double msSinceLaunch()
{
    return launch().nsecsElapsed() / 1e6;
}

/// The process's resident memory now, from /proc (0 elsewhere).
double residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

QWidget *find(const char *objectName)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (top->objectName() == QLatin1String(objectName))
            return top;
        // Several screens may hold one (every app bar has a back button): the visible one counts.
        for (QWidget *w : top->findChildren<QWidget *>(QLatin1String(objectName))) {
            if (w->isVisible())
                return w;
        }
    }
    return nullptr;
}

void click(const char *objectName)
{
    if (auto *b = qobject_cast<QAbstractButton *>(find(objectName)))
        b->click();
    else if (QWidget *w = find(objectName))
        QMetaObject::invokeMethod(w, "clicked");
    else
        std::fprintf(stderr, "probe: no %s\n", objectName);
}

/// Runs `step` from the event loop, then reports the time until the loop waits again and `ready`
/// holds, and goes on with `next`.
void timed(const QString &name, std::function<void()> step, std::function<bool()> ready,
           std::function<void()> next)
{
    QTimer::singleShot(400, qApp, [=] {
        auto *dispatcher = QAbstractEventDispatcher::instance();
        auto *watch = new QElapsedTimer;
        auto connection = std::make_shared<QMetaObject::Connection>();
        watch->start();
        *connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, qApp, [=] {
            if (!ready())
                return;
            QObject::disconnect(*connection);
            std::fprintf(stderr, "probe: %s %.1f ms (resident %.0f MB)\n", qPrintable(name),
                         watch->nsecsElapsed() / 1e6, residentMB());
            delete watch;
            next();
        });
        step();
    });
}

void runTabs(int round)
{
    static const char *order[]
        = { "tabWrongBook", "tabHome", "tabProfile", "tabHome", "tabWrongBook", "tabProfile" };
    if (round >= 3 * 6) {
        QApplication::quit();
        return;
    }
    const char *tab = order[round % 6];
    timed(
        QStringLiteral("%1 (round %2)").arg(QLatin1String(tab), QString::number(round / 6 + 1)),
        [tab] { click(tab); }, [] { return true; }, [round] { runTabs(round + 1); });
}

/// Opens the first subject's question list three times, going back in between: the first open
/// reads the rows from the file, the later ones find them kept.
void runList(int round)
{
    if (round == 3) {
        QApplication::quit();
        return;
    }
    timed(
        QStringLiteral("subject sheet"), [] { click("subjectCard"); }, [] { return find("menuManage"); },
        [round] {
            timed(
                QStringLiteral("question list open (round %1)").arg(round + 1), [] { click("menuManage"); },
                [] {
                    auto *view = qobject_cast<QAbstractItemView *>(find("questionList"));
                    return view && view->model()->rowCount() > 0 && !find("menuManage");
                },
                [round] {
                    timed(
                        QStringLiteral("back home"), [] { click("appBarBack"); },
                        [] { return !find("questionList") && find("subjectCard"); },
                        [round] { runList(round + 1); });
                });
        });
}

void start()
{
    const QByteArray what = qgetenv("TARNVIK_PROBE");
    auto *dispatcher = QAbstractEventDispatcher::instance();
    auto painted = std::make_shared<bool>(false);
    auto filled = std::make_shared<bool>(false);
    // Watched once per wait of the loop: cheap enough not to change what is measured.
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, qApp, [=] {
        if (!*painted && find("homeScreen")) {
            *painted = true;
            std::fprintf(stderr, "probe: window shown %.1f ms after launch\n", msSinceLaunch());
        }
        if (*painted && !*filled && find("subjectCard")) {
            *filled = true;
            std::fprintf(stderr, "probe: real numbers %.1f ms after launch\n", msSinceLaunch());
            if (what == "tabs")
                runTabs(0);
            else if (what == "list")
                runList(0);
            else
                QTimer::singleShot(200, qApp, [] { QApplication::quit(); });
        }
    });
}

struct Loaded
{
    Loaded()
    {
        launch().start();
        qAddPreRoutine([] { QTimer::singleShot(0, qApp, start); });
    }
} loaded;

} // namespace
