/*
 * Free factory functions, each building one themed widget. They set its font, colour, cursor,
 * object name and dynamic properties, then return it owned by the given parent. textLabel,
 * iconButton, barTextButton, tintedBox and dividerLine create a single widget. centredBox wraps
 * existing content in a page, and screenFrame gives an existing screen its column layout.
 */
#include "ui_parts.h"

#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/metrics.h"
#include "theme/theme.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

QLabel *textLabel(const QString &text, int pixelSize, QFont::Weight weight, const QColor &color,
                  QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(Theme::font(pixelSize, weight));
    Theme::setTextColor(l, color);
    return l;
}

QToolButton *iconButton(const QString &icon, const QColor &color, const QString &toolTip,
                        const QString &objectName, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(objectName);
    // The "variant" property tags the button for the theme. The same tag scheme marks bar buttons
    // and dividers.
    b->setProperty("variant", QStringLiteral("icon"));
    b->setIcon(Icons::icon(icon, color, 22));
    // The icon size matches the 22 px the icon was created at, so it is drawn without scaling.
    b->setIconSize(QSize(22, 22));
    b->setToolTip(toolTip);
    // The tooltip text also serves as the accessible name, since an icon-only button has no text
    // of its own.
    b->setAccessibleName(toolTip);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QPushButton *barTextButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(Theme::font(Metrics::Body, QFont::Medium));
    b->setProperty("variant", QStringLiteral("bar"));
    // A teal ring would vanish on the teal bar.
    b->setProperty("focusColor", QColor(Colors::White));
    // The "focusRadius" property is set to 20 here. The toggle switch and talk bar set it to -1.
    b->setProperty("focusRadius", 20);
    return b;
}

QLabel *tintedBox(const QString &text, const QColor &ink, const QColor &ground, BoxShape shape,
                  const QString &objectName, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(objectName);
    l->setWordWrap(true);
    // Word wrap lets long hints break inside the box, and the text can be selected with the mouse
    // but not edited.
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Its own sheet: the colours vary with the box, and the sheet's padding sets the label's margins.
    l->setStyleSheet(
        QStringLiteral("QLabel#%1 { color: %2; background: %3; border-radius: %4px; padding: %5px; }")
            .arg(objectName, ink.name(), ground.name(), QString::number(shape.radius),
                 QString::number(shape.padding)));
    return l;
}

QFrame *dividerLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    // A fixed height of 1 px makes the frame a line. Its colour comes from the "divider" variant.
    line->setFixedHeight(1);
    line->setProperty("variant", QStringLiteral("divider"));
    return line;
}

QWidget *centredBox(QWidget *content, QWidget *parent, Qt::Alignment contentAlignment)
{
    auto *page = new QWidget(parent);
    auto *col = new QVBoxLayout(page);
    col->addStretch(2);
    // The content is reparented into the page. Stretches of 2 above and 3 below split the spare
    // height 2:3, so 500 spare pixels put 200 above and 300 below.
    content->setParent(page);
    col->addWidget(content, 0, contentAlignment);
    col->addStretch(3);
    return page;
}

QVBoxLayout *screenFrame(QWidget *screen, QWidget *bar)
{
    Theme::markPage(screen);
    auto *root = new QVBoxLayout(screen);
    root->setContentsMargins(0, 0, 0, 0);
    // Zero margins and spacing let the bar span the full width. The caller adds the body to the
    // returned layout below it.
    root->setSpacing(0);
    root->addWidget(bar);
    return root;
}
