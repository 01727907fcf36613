/*
 * Builds the look shared by the import screens: a word-wrapping label, a tinted note box in a
 * chosen font size, and a guard that runs some work and turns running out of memory into a message
 * on the screen.
 */
#include "import_ui.h"

#include "theme/theme.h"
#include "widgets/snack_bar.h"
#include "widgets/ui_parts.h"

#include <QLabel>

#include <new>

namespace ImportUi {
QLabel *label(const QString &text, int size, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    QLabel *l = textLabel(text, size, weight, color, parent);
    l->setWordWrap(true);
    return l;
}

QLabel *noteBox(const QString &text, const QColor &background, const QColor &foreground, int size,
                const QString &objectName, QWidget *parent)
{
    QLabel *l = tintedBox(text, foreground, background, { 10, 12 }, objectName, parent);
    l->setFont(Theme::font(size));
    return l;
}

bool withinMemory(QWidget *screen, const std::function<void()> &work)
{
    // Only std::bad_alloc is caught here; any other exception from `work` passes through to the
    // caller.
    try {
        work();
        return true;
    } catch (const std::bad_alloc &) {
        showSnackBar(screen,
                     QStringLiteral("内存不足，无法完成：请关闭其他程序后重试，或把文本分成几段导入"));
        return false;
    }
}
} // namespace ImportUi
