/*
 * Builds a centred modal overlay with, from top to bottom, a word-wrapped title, a content column
 * and a right-aligned button row. Each button either hands its value to finish() or runs a
 * callback and leaves the dialog open. showConfirmDialog() builds one with a cancel button and a
 * confirm button and turns run()'s result into a bool.
 */
#include "app_dialog.h"

#include "theme/colors.h"
#include "theme/metrics.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AppDialog::AppDialog(QWidget *context, const QString &title)
    : ModalOverlay(context, Placement::Center)
{
    setObjectName(QStringLiteral("appDialog"));
    setAccessibleName(title);

    auto *titleLabel = new QLabel(title, panel());
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    titleLabel->setFont(Theme::font(Metrics::TitleLarge, QFont::DemiBold));
    titleLabel->setWordWrap(true);
    panelLayout()->addWidget(titleLabel);
    panelLayout()->addSpacing(14);

    m_content = new QVBoxLayout;
    m_content->setSpacing(10);
    panelLayout()->addLayout(m_content);
    panelLayout()->addSpacing(20);

    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(8);
    // The stretch comes first, so buttons added later pack against the right edge in the order
    // they are added.
    m_buttons->addStretch(1);
    panelLayout()->addLayout(m_buttons);
}

// Each call adds another message below the existing content; the label is returned so the caller
// can adjust it.
QLabel *AppDialog::setMessage(const QString &text)
{
    auto *label = new QLabel(text, panel());
    label->setObjectName(QStringLiteral("dialogMessage"));
    label->setWordWrap(true);
    label->setFont(Theme::font(15));
    Theme::setTextColor(label, Colors::TextBody);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_content->addWidget(label);
    return label;
}

void AppDialog::addContent(QWidget *widget)
{
    widget->setParent(panel());
    m_content->addWidget(widget);
}

QPushButton *AppDialog::makeButton(const QString &label, ButtonStyle style, const QString &objectName)
{
    auto *b = new QPushButton(label, panel());
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    // A button never becomes the default just by taking focus; only the Filled style is made the
    // default below.
    b->setAutoDefault(false);
    switch (style) {
    case ButtonStyle::Text:
        // The variant property tags the button for styling; Filled sets no variant and keeps the
        // plain look.
        b->setProperty("variant", QStringLiteral("text"));
        break;
    case ButtonStyle::DestructiveText:
        b->setProperty("variant", QStringLiteral("dangerText"));
        break;
    case ButtonStyle::Destructive:
        b->setProperty("variant", QStringLiteral("danger"));
        break;
    case ButtonStyle::Filled:
        break;
    }
    // Enter confirms only what cannot destroy anything.
    if (style == ButtonStyle::Filled)
        b->setDefault(true);
    m_buttons->addWidget(b);
    return b;
}

QPushButton *AppDialog::addButton(const QString &label, const QVariant &value, ButtonStyle style,
                                  const QString &objectName)
{
    QPushButton *b = makeButton(label, style, objectName);
    // The value is captured by copy, so a click finishes the dialog with the value given here.
    connect(b, &QPushButton::clicked, this, [this, value] { finish(value); });
    return b;
}

QPushButton *AppDialog::addButton(const QString &label, ButtonStyle style, const QString &objectName,
                                  std::function<void()> action)
{
    QPushButton *b = makeButton(label, style, objectName);
    // Runs the action without calling finish(), so the dialog stays open after the click.
    connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    return b;
}

bool showConfirmDialog(QWidget *context, const QString &title, const QString &message,
                       const QString &confirmLabel, bool destructive)
{
    auto *dialog = new AppDialog(context, title);
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    dialog->setMessage(message);
    // Added first, so cancel sits to the left of the confirm button.
    dialog->addButton(QStringLiteral("取消"), false, AppDialog::ButtonStyle::Text,
                      QStringLiteral("dialogCancel"));
    dialog->addButton(confirmLabel, true,
                      destructive ? AppDialog::ButtonStyle::Destructive : AppDialog::ButtonStyle::Filled,
                      QStringLiteral("dialogConfirm"));
    const auto result = dialog->run();
    // run() returns no value when the dialog is dismissed, which counts as false, the same as
    // cancel.
    return result && result->toBool();
}
