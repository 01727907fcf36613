#pragma once

#include <QString>

class QWidget;

/// The licences of the works the app uses, as shipped with it (THIRD_PARTY_NOTICES.txt).
QString thirdPartyNotices();

/// Shows the notices in a scrolling dialog over `context`'s window; returns when it is closed.
void showThirdPartyNotices(QWidget *context);
