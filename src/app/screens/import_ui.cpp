#include "import_ui.h"

#include "theme/theme.h"

#include <QLabel>

namespace ImportUi {
QLabel *label(const QString &text, int size, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(Theme::font(size, weight));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    l->setWordWrap(true);
    return l;
}

QLabel *noteBox(const QString &text, const QColor &background, const QColor &foreground, int size,
                const QString &objectName, QWidget *parent)
{
    QLabel *l = label(text, size, QFont::Normal, foreground, parent);
    l->setObjectName(objectName);
    l->setStyleSheet(
        QStringLiteral("QLabel#%1 { color: %2; background: %3; border-radius: 10px; padding: 12px; }")
            .arg(objectName, foreground.name(), background.name()));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QString outlinedEditStyle(const QString &objectName, const QColor &text)
{
    return QStringLiteral("GrowingTextEdit#%1 { border: 1px solid #B7C4C2; border-radius: 12px; padding: 6px;"
                          " background: white; color: %2; selection-background-color: #009688; }"
                          "GrowingTextEdit#%1:focus { border: 2px solid #009688; padding: 5px; }")
        .arg(objectName, text.name());
}
} // namespace ImportUi
