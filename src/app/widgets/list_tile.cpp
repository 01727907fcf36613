#include "list_tile.h"

#include "icon_label.h"
#include "theme/colors.h"
#include "theme/theme.h"

#include <QHBoxLayout>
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

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 10, 16, 10);
    row->setSpacing(16);

    m_leading = new IconLabel(QString(), 24, Colors::TextSecondary, this);
    m_leading->hide();
    row->addWidget(m_leading);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(title, this);
    m_title->setFont(Theme::font(16));
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle = new QLabel(this);
    m_subtitle->setFont(Theme::font(13));
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(Colors::TextSecondary.name()));
    m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle->hide();
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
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
    return layout()->sizeHint().expandedTo(QSize(0, minimumHeight()));
}

QSize ListTile::minimumSizeHint() const
{
    return layout()->minimumSize().expandedTo(QSize(0, minimumHeight()));
}

void ListTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (isDown())
        p.fillRect(rect(), Colors::Pressed);
    else if (m_hovered || (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)))
        p.fillRect(rect(), Colors::Hover);
}

void ListTile::enterEvent(QEnterEvent *event)
{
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
