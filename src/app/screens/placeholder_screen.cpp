/*
 * Fills a page with an app bar and a centred under-construction note; the bar's title is the only
 * thing the screen reports back.
 */
#include "placeholder_screen.h"

#include "theme/theme.h"
#include "widgets/app_bar.h"
#include "widgets/empty_state.h"

#include <QVBoxLayout>

PlaceholderScreen::PlaceholderScreen(const QString &title, bool showBack, QWidget *parent)
    : QWidget(parent)
{
    Theme::markPage(this);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_bar = new AppBar(title, this);
    m_bar->setBackVisible(showBack);
    col->addWidget(m_bar);
    // The stretches of 1 above and 2 below split spare height one third to two thirds, so the note
    // sits above the middle.
    col->addStretch(1);
    col->addWidget(
        new EmptyState(QStringLiteral("construction"), QStringLiteral("这一页还在建设中，敬请期待")));
    col->addStretch(2);
}

QString PlaceholderScreen::title() const
{
    return m_bar->title();
}
