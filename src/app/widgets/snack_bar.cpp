#include "snack_bar.h"

#include "navigator.h"
#include "theme/theme.h"

#include <QEvent>
#include <QTimer>

namespace {
const QString Name = QStringLiteral("snackBar");
}

SnackBar::SnackBar(QWidget *window)
    : QLabel(window)
{
    setObjectName(Name);
    setWordWrap(true);
    setFont(Theme::font(15));
    setContentsMargins(16, 14, 16, 14);
    setStyleSheet(
        QStringLiteral("QLabel#snackBar { background: #323232; color: white; border-radius: 8px; }"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    window->installEventFilter(this);
    // The tab bar comes and goes with the screens pushed over the shell.
    if (auto *nav = window->findChild<Navigator *>())
        connect(nav, &Navigator::stackChanged, this, &SnackBar::place);
}

SnackBar *SnackBar::current(const QWidget *window)
{
    for (SnackBar *bar : window->findChildren<SnackBar *>(Name, Qt::FindDirectChildrenOnly)) {
        if (!bar->property("expired").toBool())
            return bar;
    }
    return nullptr;
}

SnackBar *SnackBar::showMessage(QWidget *context, const QString &text, int durationMs)
{
    QWidget *window = context->window();
    if (SnackBar *old = current(window)) {
        old->setProperty("expired", true);
        old->hide();
        old->deleteLater();
    }
    auto *bar = new SnackBar(window);
    bar->setText(text);
    bar->ensurePolished();
    bar->place();
    bar->show();
    bar->raise();
    QTimer::singleShot(durationMs, bar, [bar] {
        bar->setProperty("expired", true);
        bar->hide();
        bar->deleteLater();
    });
    return bar;
}

void SnackBar::place()
{
    QWidget *window = parentWidget();
    const int margin = 16;
    // Above the tab bar when the window shows one.
    int bottom = margin;
    if (const QWidget *nav = window->findChild<QWidget *>(QStringLiteral("bottomNav"));
        nav && nav->isVisible())
        bottom += nav->height();
    const int w = std::min(window->width() - 2 * margin, 560);
    const int h = heightForWidth(w);
    setGeometry((window->width() - w) / 2, window->height() - bottom - h, w, h);
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}
