/*
 * Reads the bundled notices text from the resources and shows it read-only in an AppDialog with a
 * single close button. The dialog runs modally, so showThirdPartyNotices returns only once it has
 * closed.
 */
#include "notices_dialog.h"

#include "app_dialog.h"

#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>

QString thirdPartyNotices()
{
    QFile file(QStringLiteral(":/notices/THIRD_PARTY_NOTICES.txt"));
    // A missing resource gives an empty string, so the dialog opens blank rather than failing.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void showThirdPartyNotices(QWidget *context)
{
    auto *dialog = new AppDialog(context, QStringLiteral("第三方许可"));
    auto *text = new QPlainTextEdit(dialog);
    text->setObjectName(QStringLiteral("noticesText"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Licence texts are laid out for a fixed-width font.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(font.pointSizeF() * 0.85);
    text->setFont(font);
    text->setPlainText(thirdPartyNotices());
    const QWidget *window = context ? context->window() : nullptr;
    // Six tenths of the window's height, e.g. 480 for an 800-pixel window; with no context it is
    // 480.
    text->setMinimumHeight(window ? window->height() * 6 / 10 : 480);
    dialog->addContent(text);
    dialog->addButton(QStringLiteral("关闭"), QVariant(true), AppDialog::ButtonStyle::Filled,
                      QStringLiteral("noticesCloseButton"));
    dialog->setInitialFocus(text);
    dialog->run();
}
