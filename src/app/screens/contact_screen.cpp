/*
 * Builds the feedback screen: a back-enabled app bar over a scrolling column with an icon, a
 * welcome and an intro, a card of three topic rows that only inform, and a card with the support
 * address and two buttons. Copying puts ContactLink::supportAddress() on the clipboard and
 * confirms it with a snack bar. Sending hands ContactLink::mailTo() to a launcher shared by every
 * ContactScreen, and a snack bar appears only when that launcher reports failure. setLauncher
 * swaps the shared launcher, which by default opens links through QDesktopServices.
 */
#include "contact_screen.h"

#include "services/contact_link.h"
#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "widgets/app_bar.h"
#include "widgets/card.h"
#include "widgets/icon_label.h"
#include "widgets/list_tile.h"
#include "widgets/scroll_page.h"
#include "widgets/snack_bar.h"
#include "widgets/ui_parts.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A function-local static, created on first use and shared by the whole process; setLauncher
// writes through this reference, so a replacement reaches every screen, existing or future.
ContactScreen::Launcher &launcher()
{
    static ContactScreen::Launcher open = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return open;
}

// Same as textLabel but wrapping, so the long Chinese lines break inside the narrow column instead
// of widening it.
QLabel *text(const QString &s, int size, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    QLabel *l = textLabel(s, size, weight, color, parent);
    l->setWordWrap(true);
    return l;
}

} // namespace

void ContactScreen::setLauncher(Launcher open)
{
    // An empty std::function would throw std::bad_function_call when sendMail calls it, so passing
    // an empty launcher puts the desktop default back instead.
    launcher() = open ? std::move(open) : [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

ContactScreen::ContactScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("contactScreen"));
    auto *bar = new AppBar(QStringLiteral("联系我们"), this);
    bar->setBackVisible(true);
    QVBoxLayout *root = screenFrame(this, bar);

    auto *scroll = new ScrollPage(this);
    scroll->setObjectName(QStringLiteral("contactScroll"));
    scroll->setPadding(Metrics::PagePadding + 4, 28, Metrics::PagePadding + 4, 28);
    QWidget *content = scroll->content();
    QVBoxLayout *col = scroll->column();
    col->setSpacing(10);
    root->addWidget(scroll, 1);

    col->addWidget(new IconLabel(QStringLiteral("mail_outline"), 72, Colors::Teal, content), 0,
                   Qt::AlignHCenter);
    col->addSpacing(4);
    QLabel *welcome = text(QStringLiteral("欢迎提意见！"), 22, QFont::Bold, Colors::Text, content);
    welcome->setObjectName(QStringLiteral("contactWelcome"));
    welcome->setAlignment(Qt::AlignCenter);
    col->addWidget(welcome);
    QLabel *intro = text(QStringLiteral("尊贵的用户，感谢一路同行，\n你的每一句反馈我们都会认真看："),
                         Metrics::Small, QFont::Normal, Colors::TextSecondary, content);
    intro->setObjectName(QStringLiteral("contactIntro"));
    intro->setAlignment(Qt::AlignCenter);
    col->addWidget(intro);
    col->addSpacing(8);

    // What to write about: information only, nothing to tap.
    auto *topics = new Card(content);
    topics->setObjectName(QStringLiteral("contactTopics"));
    auto *topicCol = new QVBoxLayout(topics);
    topicCol->setContentsMargins(0, 4, 0, 4);
    topicCol->setSpacing(0);
    const struct
    {
        const char *icon;
        QString title;
        QString subtitle;
    } entries[] = {
        { "lightbulb_outline", QStringLiteral("功能意见与建议"),
          QStringLiteral("背题、复习、Tarnvik……哪里不顺手尽管说") },
        { "report_problem", QStringLiteral("问题反馈"),
          QStringLiteral("遇到 bug 或显示不对，发邮件告诉我们") },
        { "apps", QStringLiteral("其他 app 开发需求"), QStringLiteral("有想做的 app 也可以留言聊聊") },
    };
    for (const auto &e : entries) {
        // The layout is empty before the first row, so dividers go only between rows: three topics
        // give two dividers.
        if (topicCol->count() > 0) {
            topicCol->addWidget(dividerLine(topics));
        }
        auto *row = new ListTile(e.title, topics);
        row->setObjectName(QStringLiteral("contactTopic"));
        row->setLeadingIcon(QLatin1String(e.icon), Colors::Teal);
        row->setSubtitle(e.subtitle);
        row->setSubtitleWraps(true);
        // No focus, an arrow cursor and mouse transparency together make the tiles inert: clicks
        // pass through to the card and tabbing skips them.
        row->setFocusPolicy(Qt::NoFocus);
        row->setCursor(Qt::ArrowCursor);
        row->setAttribute(Qt::WA_TransparentForMouseEvents);
        topicCol->addWidget(row);
    }
    col->addWidget(topics);

    // The address and what to do with it
    auto *mail = new Card(content);
    mail->setObjectName(QStringLiteral("contactMailCard"));
    auto *mailCol = new QVBoxLayout(mail);
    mailCol->setContentsMargins(18, 16, 18, 18);
    mailCol->setSpacing(6);
    mailCol->addWidget(
        text(QStringLiteral("联系邮箱"), Metrics::Caption, QFont::Normal, Colors::TextSecondary, mail));
    QLabel *address = text(ContactLink::supportAddress(), 20, QFont::Bold, Colors::TealDark, mail);
    address->setObjectName(QStringLiteral("contactAddress"));
    // Selectable text lets the address be copied by hand as well as with the copy button.
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    mailCol->addWidget(address);
    mailCol->addSpacing(8);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *copy = new QPushButton(Icons::icon(QStringLiteral("content_copy"), Colors::Teal, 20),
                                 QStringLiteral("复制邮箱"), mail);
    copy->setObjectName(QStringLiteral("copyAddressButton"));
    copy->setProperty("variant", QStringLiteral("outlined"));
    auto *send = new QPushButton(Icons::icon(QStringLiteral("send"), Colors::White, 20),
                                 QStringLiteral("发邮件"), mail);
    send->setObjectName(QStringLiteral("sendMailButton"));
    // Both buttons get the same cursor, minimum height and stretch factor 1, so they share the row
    // equally.
    for (QPushButton *b : { copy, send }) {
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(Metrics::ButtonHeight);
        buttons->addWidget(b, 1);
    }
    connect(copy, &QPushButton::clicked, this, &ContactScreen::copyAddress);
    connect(send, &QPushButton::clicked, this, &ContactScreen::sendMail);
    mailCol->addLayout(buttons);
    col->addWidget(mail);

    col->addSpacing(10);
    QLabel *footer
        = text(QStringLiteral("Solvane，旗开得胜 🍀"), Metrics::Caption, QFont::Normal, Colors::Grey, content);
    footer->setObjectName(QStringLiteral("contactFooter"));
    footer->setAlignment(Qt::AlignCenter);
    col->addWidget(footer);
    // The trailing stretch keeps the content at the top when the page is taller than it.
    col->addStretch(1);
}

void ContactScreen::copyAddress()
{
    // The address is fetched again rather than read from the label, so clipboard and snack bar
    // always show the same value.
    const QString address = ContactLink::supportAddress();
    QApplication::clipboard()->setText(address);
    showSnackBar(this, QStringLiteral("邮箱已复制：%1").arg(address));
}

void ContactScreen::sendMail()
{
    // The QPointer is checked after the launcher returns, so no snack bar is shown on a screen
    // destroyed during the call.
    QPointer<ContactScreen> self(this);
    const bool opened = launcher()(ContactLink::mailTo());
    if (!opened && self)
        showSnackBar(this, QStringLiteral("未能打开邮件 app，请手动复制邮箱发送"));
}
