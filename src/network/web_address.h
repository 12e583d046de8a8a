#pragma once

#include <QString>
#include <QUrl>

// Addresses from the update feed or the account service are handed to the system
// browser only when they are web pages: anything else (file:, custom schemes) could
// open a local program or document instead.
bool isBrowsableWebAddress(const QUrl &url);

// "localhost" or a loopback address (127.0.0.0/8, ::1): the only hosts plain http may
// reach when credentials or downloads travel.
bool isLoopbackHost(const QString &host);
