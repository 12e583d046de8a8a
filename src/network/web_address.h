#pragma once

#include <QUrl>

// Addresses from the update feed or the account service are handed to the system
// browser only when they are web pages: anything else (file:, custom schemes) could
// open a local program or document instead.
inline bool isBrowsableWebAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}
