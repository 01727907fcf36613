/*
 * Stacks a large icon, a wrapped message and, when both a label and an action are given, a button
 * that runs the action. The message is also kept in m_message, so message() and setMessage() keep
 * the field and the label in step.
 */
#include "empty_state.h"

#include "icon_label.h"
#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

EmptyState::EmptyState(const QString &icon, const QString &message, const QString &actionLabel,
                       std::function<void()> action, QWidget *parent)
    : QWidget(parent)
    , m_message(message)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(24, 32, 24, 32);
    col->setSpacing(12);

    col->addWidget(new IconLabel(icon, 64, Colors::Grey, this), 0, Qt::AlignHCenter);
    auto *text = m_text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("emptyStateMessage"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setFont(Theme::font(15));
    Theme::setTextColor(text, Colors::TextSecondary);
    col->addWidget(text);

    // If either the label or the callable is missing, no button is created and actionButton()
    // stays nullptr.
    if (!actionLabel.isEmpty() && action) {
        m_button = new QPushButton(Icons::icon(QStringLiteral("add"), Colors::White, 20), actionLabel, this);
        m_button->setObjectName(QStringLiteral("emptyStateAction"));
        m_button->setCursor(Qt::PointingHandCursor);
        col->addSpacing(4);
        col->addWidget(m_button, 0, Qt::AlignHCenter);
        // The callable is moved into the connection, which keeps it for as long as the button
        // exists.
        connect(m_button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    }
}

void EmptyState::setMessage(const QString &message)
{
    m_message = message;
    m_text->setText(message);
}
