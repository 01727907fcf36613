/*
 * Shows a short message as a label that is a child of the window. It sits at the bottom centre,
 * above the bottom navigation when that is visible, and is placed again when the window resizes or
 * the navigator's stack changes. Each new message first expires the window's current bar, so the
 * new one replaces it. A bar expires on its timer or when its action is clicked. Expiring marks
 * the bar, hides it and defers its deletion, and current() skips marked bars that still await
 * deletion.
 */
#include "snack_bar.h"

#include "navigator.h"
#include "theme/theme.h"

#include <QEvent>
#include <QPushButton>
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
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The filter lets place() follow the window's size.
    window->installEventFilter(this);
    // The tab bar comes and goes with the screens pushed over the shell.
    if (auto *nav = window->findChild<Navigator *>())
        connect(nav, &Navigator::stackChanged, this, &SnackBar::place);
}

SnackBar *SnackBar::current(const QWidget *window)
{
    // Expired bars stay children until their deferred deletion, so the property check keeps them
    // from being returned.
    for (SnackBar *bar : window->findChildren<SnackBar *>(Name, Qt::FindDirectChildrenOnly)) {
        if (!bar->property("expired").toBool())
            return bar;
    }
    return nullptr;
}

SnackBar *SnackBar::showMessage(QWidget *context, const QString &text, int durationMs)
{
    return showMessage(context, text, {}, {}, durationMs);
}

SnackBar *SnackBar::showMessage(QWidget *context, const QString &text, const QString &actionLabel,
                                std::function<void()> action, int durationMs)
{
    QWidget *window = context->window();
    if (SnackBar *old = current(window))
        old->expire();
    auto *bar = new SnackBar(window);
    bar->setText(text);
    if (!actionLabel.isEmpty()) {
        // The bar lets clicks through to the screen below; not where its button sits.
        bar->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        bar->m_action = new QPushButton(actionLabel, bar);
        bar->m_action->setObjectName(QStringLiteral("snackBarAction"));
        bar->m_action->setCursor(Qt::PointingHandCursor);
        bar->m_action->setProperty("focusColor", QColor(0x80, 0xCB, 0xC4));
        bar->m_action->adjustSize();
        // Room for the button at the end; the style sheet's box sets the margins of a styled label.
        bar->setContentsMargins(0, 0, 0, 0);
        // With an 80-pixel button the right padding becomes 98, which keeps the text clear of the
        // button and its 10-pixel edge gap.
        bar->setStyleSheet(QStringLiteral("QLabel#snackBar { padding: 14px %1px 14px 16px; }")
                               .arg(bar->m_action->width() + 18));
        connect(bar->m_action, &QPushButton::clicked, bar, [bar, action = std::move(action)] {
            // The bar expires before the action runs. Its deletion is deferred, so this lambda
            // finishes before the bar goes.
            bar->expire();
            if (action)
                action();
        });
    }
    // Polishing applies the style sheet first, so heightForWidth in place() measures with the
    // final padding and font.
    bar->ensurePolished();
    bar->place();
    bar->show();
    bar->raise();
    // The bar is the timer's context, so the timer does nothing once the bar has been deleted.
    QTimer::singleShot(durationMs, bar, &SnackBar::expire);
    return bar;
}

void SnackBar::expire()
{
    setProperty("expired", true);
    hide();
    deleteLater();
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
    // The width is the window less 16 on each side, capped at 560: a 400-wide window gives a
    // 368-wide bar at x 16.
    const int w = std::min(window->width() - 2 * margin, 560);
    // The height follows the wrapped text at that width.
    const int h = heightForWidth(w);
    setGeometry((window->width() - w) / 2, window->height() - bottom - h, w, h);
    if (m_action)
        m_action->move(w - m_action->width() - 10, (h - m_action->height()) / 2);
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the window reposition the bar; all other events pass on unchanged.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}
