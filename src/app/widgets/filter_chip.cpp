#include "filter_chip.h"

#include "theme/colors.h"
#include "theme/theme.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr int kHeight = 34;
constexpr int kPadX = 14;
constexpr int kMaxTextWidth = 220;

QFont chipFont()
{
    return Theme::font(14, QFont::Medium);
}

/// The label's width rounded up: a rounded-down whole number is a fraction short of what the text
/// needs, and the painter then cuts a label that fits, "政治(2)" into "政治(…".
int textWidth(const QString &text)
{
    return int(std::ceil(QFontMetricsF(chipFont()).horizontalAdvance(text)));
}
} // namespace

FilterChip::FilterChip(const QString &label, QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("filterChip"));
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setProperty("focusRadius", -1);
    setLabel(label);
}

void FilterChip::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("已选") : QString());
    update();
}

void FilterChip::setLabel(const QString &label)
{
    if (label == text())
        return;
    setText(label);
    setAccessibleName(label);
    setToolTip(textWidth(label) > kMaxTextWidth ? label : QString());
    updateGeometry();
    update();
}

void FilterChip::setAccent(const QColor &accent, bool tonal)
{
    m_ownAccent = true;
    m_accent = accent;
    m_tonal = tonal;
    update();
}

QSize FilterChip::sizeHint() const
{
    // Measured once per label: a flow of two hundred chips asks every chip on every layout pass.
    if (m_measured != text() || m_textWidth < 0) {
        m_measured = text();
        m_textWidth = textWidth(m_measured);
    }
    return QSize(std::min(m_textWidth, kMaxTextWidth) + 2 * kPadX, kHeight);
}

QSize FilterChip::minimumSizeHint() const
{
    return sizeHint();
}

void FilterChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = rect();
    const qreal r = pill.height() / 2;
    const QColor accent = m_ownAccent ? m_accent : QColor(Colors::Teal);
    QColor tint = accent;
    tint.setAlphaF(0.25);
    if (m_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_tonal ? tint : accent);
    } else {
        p.setPen(QPen(Colors::GreyLight, 1));
        p.setBrush(underMouse() ? Colors::Hover : Colors::White);
    }
    p.drawRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), r, r);

    const QFont font = chipFont();
    p.setFont(font);
    if (m_selected)
        p.setPen(m_tonal ? accent : QColor(Colors::White));
    else
        p.setPen(m_tonal ? QColor(Colors::GreyDark) : m_ownAccent ? accent : QColor(Colors::Text));
    // A little slack before eliding: the label's own measure already decided the width.
    const QRectF textRect = pill.adjusted(kPadX - 2, 0, -(kPadX - 2), 0);
    p.drawText(textRect, Qt::AlignCenter,
               QFontMetricsF(font).elidedText(text(), Qt::ElideRight, textRect.width()));
}

void FilterChip::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
