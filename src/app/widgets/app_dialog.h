#pragma once

#include "modal_overlay.h"

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;

/// A centred dialog: title, content, a row of buttons at the end. A button either closes the
/// dialog with its value or runs its own action.
class AppDialog : public ModalOverlay
{
    Q_OBJECT
public:
    enum class ButtonStyle
    {
        Text,
        Filled,
        Destructive,
        DestructiveText
    };

    AppDialog(QWidget *context, const QString &title);

    QLabel *setMessage(const QString &text);
    void addContent(QWidget *widget);
    QPushButton *addButton(const QString &label, const QVariant &value, ButtonStyle style,
                           const QString &objectName);
    QPushButton *addButton(const QString &label, ButtonStyle style, const QString &objectName,
                           std::function<void()> action);

private:
    QPushButton *makeButton(const QString &label, ButtonStyle style, const QString &objectName);

    QVBoxLayout *m_content;
    QHBoxLayout *m_buttons;
};

/// A yes/no question: "取消" next to the confirming button, which is red when the action destroys data.
/// True only when confirmed.
bool showConfirmDialog(QWidget *context, const QString &title, const QString &message,
                       const QString &confirmLabel, bool destructive = true);
