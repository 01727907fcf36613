#include "contact_link.h"

#ifndef TARNVIK_SUPPORT_EMAIL
#error "TARNVIK_SUPPORT_EMAIL is set by the build"
#endif

QString ContactLink::supportAddress()
{
    return QStringLiteral(TARNVIK_SUPPORT_EMAIL);
}

QUrl ContactLink::mailTo(const QString &address)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    // Everything but the unreserved characters is encoded, so the space and the middle dot
    // travel as %20 and %C2%B7 and no mail program reads "+" as a space.
    url.setQuery(QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(mailSubject())),
                 QUrl::StrictMode);
    return url;
}
