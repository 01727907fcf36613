#pragma once

#include <QString>
#include <QUrl>

/// The support address of this build and the mail link that starts a feedback e-mail to it.
class ContactLink
{
public:
    /// Set at build time (CMake cache variable TARNVIK_SUPPORT_EMAIL).
    static QString supportAddress();
    static QString mailSubject() { return QStringLiteral("Solvane · 用户反馈"); }
    /// mailto:{address}?subject={subject as one percent-encoded UTF-8 URI component}
    static QUrl mailTo(const QString &address);
    static QUrl mailTo() { return mailTo(supportAddress()); }
};
