/*
 * Builds a clickable row as a button holding a horizontal layout: an optional leading icon, a
 * column with an elided title and an optional subtitle, and an optional trailing icon. Each setter
 * shows its part only for non-empty text or a non-empty icon name. Size hints come from the
 * layout, never under the 52 px minimum height, and become height-for-width while the subtitle
 * wraps. Painting fills only the pressed or hover background.
 */
#include "list_tile.h"

#include "elided_label.h"
#include "icon_label.h"
#include "theme/colors.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

ListTile::ListTile(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(title);
    setAccessibleName(title);
    // Rows fill their list edge to edge: the focus ring goes inside.
    setProperty("focusInset", true);
    setProperty("focusRadius", 12);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 10, 16, 10);
    row->setSpacing(16);

    // Hidden until setLeadingIcon gives a non-empty name, so an empty icon takes no room in the
    // row.
    m_leading = new IconLabel(QString(), 24, Colors::TextSecondary, this);
    m_leading->hide();
    row->addWidget(m_leading);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new ElidedLabel(title, this);
    m_title->setObjectName(QStringLiteral("listTileTitle"));
    m_title->setFont(Theme::font(16));
    // Clicks on the title reach the button itself instead of stopping at the label; the subtitle
    // below does the same.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle = new QLabel(this);
    m_subtitle->setFont(Theme::font(13));
    Theme::setTextColor(m_subtitle, Colors::TextSecondary);
    m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle->hide();
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    // Stretch 1 gives the text column all the width the icons leave, which pushes the trailing
    // icon to the right edge.
    row->addLayout(texts, 1);

    m_trailing = new IconLabel(QString(), 24, Colors::Grey, this);
    m_trailing->hide();
    row->addWidget(m_trailing);
    setMinimumHeight(52);
}

void ListTile::setLeadingIcon(const QString &icon, const QColor &color)
{
    m_leading->setIcon(icon, color);
    m_leading->setVisible(!icon.isEmpty());
}

void ListTile::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void ListTile::setTrailingIcon(const QString &icon, const QColor &color)
{
    m_trailing->setIcon(icon, color);
    m_trailing->setVisible(!icon.isEmpty());
}

void ListTile::setSubtitleWraps(bool wraps)
{
    m_subtitle->setWordWrap(wraps);
    // A fixed height would hold the row to one line of subtitle: the height follows the width.
    QSizePolicy policy(QSizePolicy::Expanding, wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(wraps);
    setSizePolicy(policy);
    updateGeometry();
}

QString ListTile::title() const
{
    return m_title->text();
}

QString ListTile::subtitle() const
{
    return m_subtitle->text();
}

QSize ListTile::sizeHint() const
{
    // The layout's own hint, raised to at least the minimum height; the width stays the layout's.
    return layout()->sizeHint().expandedTo(QSize(0, minimumHeight()));
}

QSize ListTile::minimumSizeHint() const
{
    return layout()->minimumSize().expandedTo(QSize(0, minimumHeight()));
}

bool ListTile::hasHeightForWidth() const
{
    // Follows setSubtitleWraps, which switches word wrap together with the matching size policy.
    return m_subtitle->wordWrap();
}

int ListTile::heightForWidth(int width) const
{
    // However little the layout needs for this width, the row never drops under its minimum
    // height.
    return std::max(minimumHeight(), layout()->totalHeightForWidth(width));
}

void ListTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Pressed wins over hover; focus also gets the hover fill, but only once the window has seen
    // focus move by keyboard, so a click alone leaves no tint.
    if (isDown())
        p.fillRect(rect(), Colors::Pressed);
    else if (m_hovered || (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)))
        p.fillRect(rect(), Colors::Hover);
}

void ListTile::keyPressEvent(QKeyEvent *event)
{
    // Space is a button's own key; Enter chooses a row as well.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Keypad Enter counts as plain; with Ctrl or Shift held, or on a disabled row, the key goes to
    // the base class instead.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain && isEnabled()) {
        click();
        return;
    }
    // Up and Down belong to the list the row is in (a button would walk the whole tab chain).
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        // Ignored so that the key propagates to the parent widget.
        event->ignore();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ListTile::enterEvent(QEnterEvent *event)
{
    // Kept by hand because paintEvent reads this flag to draw the hover fill.
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ListTile::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
