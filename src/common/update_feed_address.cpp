#include "common/update_feed_address.h"

#ifndef ORVEXDECK_UPDATE_FEED_HOST
#define ORVEXDECK_UPDATE_FEED_HOST "updates.orvexdeck.example"
#endif

QString builtInUpdateFeedAddress()
{
    return QStringLiteral("https://") + QLatin1String(ORVEXDECK_UPDATE_FEED_HOST) +
           QLatin1String("/orvexdeck/releases/appcast.json");
}
