#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>

/// "联系我们": an invitation to send feedback, the support address, and buttons to copy it or to
/// start an e-mail to it.
class ContactScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ContactScreen(QWidget *parent = nullptr);

    /// Opens a link with the platform's handler; true when it did (tests replace it).
    using Launcher = std::function<bool(const QUrl &url)>;
    static void setLauncher(Launcher launcher);

private:
    void copyAddress();
    void sendMail();
};
