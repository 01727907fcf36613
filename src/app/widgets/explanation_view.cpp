/*
 * Shows an explanation under a heading, cut to kCollapsedLines lines with a toggle when it runs
 * longer. relayout wraps the text with TextLines at the body's usable width and caches that width
 * in m_laidWidth. setText and setExpanded reset the cache to -1 so the next relayout always runs,
 * while resizeEvent calls it only when the width changed.
 */
#include "explanation_view.h"

#include "theme/colors.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "widgets/text_lines.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kPad = 12;
} // namespace

ExplanationView::ExplanationView(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
{
    setObjectName(QStringLiteral("explanationView"));
    setAttribute(Qt::WA_StyledBackground);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(kPad, 10, kPad, 6);
    col->setSpacing(4);

    auto *heading = new QLabel(QStringLiteral("解析"), this);
    heading->setObjectName(QStringLiteral("explanationHeading"));
    heading->setFont(Theme::font(Metrics::Small, QFont::DemiBold));
    Theme::setTextColor(heading, Colors::YellowDark);
    col->addWidget(heading);

    m_body = new QLabel(this);
    m_body->setObjectName(QStringLiteral("explanationText"));
    m_body->setFont(Theme::font(Metrics::Body));
    m_body->setWordWrap(true);
    m_body->setTextFormat(Qt::PlainText);
    m_body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Theme::setTextColor(m_body, Colors::Text);
    // The width comes from the page; a long line must not widen it.
    m_body->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_body->setMinimumWidth(40);
    col->addWidget(m_body);

    m_toggle = new QPushButton(QStringLiteral("展开解析"), this);
    m_toggle->setObjectName(QStringLiteral("explanationToggle"));
    m_toggle->setProperty("variant", QStringLiteral("text"));
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->hide();
    // The toggle flips between the collapsed and the full text.
    connect(m_toggle, &QPushButton::clicked, this, [this] { setExpanded(!m_expanded); });
    col->addWidget(m_toggle, 0, Qt::AlignLeft);
    setAccessibleName(QStringLiteral("解析：%1").arg(text));
    relayout();
}

void ExplanationView::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(QStringLiteral("解析：%1").arg(text));
    // -1 never matches a width, which is always at least 40, so relayout cannot skip.
    m_laidWidth = -1;
    relayout();
}

void ExplanationView::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_laidWidth = -1;
    relayout();
}

void ExplanationView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        relayout();
}

void ExplanationView::relayout()
{
    // Only a new width changes where the lines break; the height follows from the text set here.
    const int width = std::max(40, this->width() - 2 * kPad);
    if (width == m_laidWidth)
        return;
    m_laidWidth = width;
    // Wrapping to one line more than the collapsed count is enough to tell whether the text is
    // longer, without wrapping all of it.
    const QStringList lines = TextLines::wrap(m_text, m_body->font(), width, kCollapsedLines + 1);
    m_long = lines.size() > kCollapsedLines;
    if (m_long && !m_expanded) {
        // Two lines, the second cut with an ellipsis: the same break TextLines gives any delegate.
        m_body->setText(
            TextLines::wrap(m_text, m_body->font(), width, kCollapsedLines).join(QLatin1Char('\n')));
    } else {
        m_body->setText(m_text);
    }
    // Short texts have no toggle, and its label names what a click will do.
    m_toggle->setVisible(m_long);
    m_toggle->setText(m_expanded ? QStringLiteral("收起解析") : QStringLiteral("展开解析"));
}
