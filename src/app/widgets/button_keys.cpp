#include "button_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace {
/// The focused, enabled button an Enter key event is meant for, or nullptr.
QAbstractButton *pressedButton(QObject *receiver, QEvent *event)
{
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return nullptr;
    // Ctrl+Enter stays the screen's main action; the keypad's Enter carries the keypad flag.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return nullptr;
    auto *button = qobject_cast<QAbstractButton *>(receiver);
    if (!button || button != button->window()->focusWidget() || !button->isEnabled() || !button->isVisible())
        return nullptr;
    return button;
}

class EnterFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            // A screen's plain Enter shortcut (the next entry in class notes) must not take the key
            // from a focused button.
            if (pressedButton(watched, event))
                event->accept();
        } else if (event->type() == QEvent::KeyPress) {
            if (QAbstractButton *button = pressedButton(watched, event)) {
                if (!static_cast<QKeyEvent *>(event)->isAutoRepeat())
                    button->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void ButtonKeys::install()
{
    static auto *filter = new EnterFilter(qApp);
    qApp->installEventFilter(filter);
}
