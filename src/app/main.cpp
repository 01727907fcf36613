#include "platform/app_paths.h"
#include "store/database_service.h"
#include "store/store_error.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

#include <cstdio>

namespace {
// Without a display Qt would abort with a terse message; say what to do instead.
bool displayMissing()
{
#if defined(Q_OS_LINUX)
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
    return false;
#endif
}
} // namespace

int main(int argc, char *argv[])
{
    if (displayMissing()) {
        std::fputs("没有可用的显示器 (DISPLAY 未设置)。\n"
                   "No display found. Start the app under a virtual display:\n"
                   "  xvfb-run -a tarnvik\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Solvane"));
    QApplication::setApplicationName(QStringLiteral("Tarnvik"));
    AppPaths::applyCommandLine(argc, argv);

    try {
        DatabaseService::instance().openDefault();
    } catch (const StoreError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        QMessageBox::critical(nullptr, QStringLiteral("Solvane · Tarnvik"), e.message());
        return 1;
    }

    QLabel window(QStringLiteral("Solvane · Tarnvik"));
    window.setWindowTitle(QStringLiteral("Solvane · Tarnvik"));
    window.setAlignment(Qt::AlignCenter);
    window.resize(480, 860);
    window.show();
    return app.exec();
}
