#pragma once

#include <QString>

// The built-in address of the product's update feed. Its host is a build setting
// (ORVEXDECK_UPDATE_FEED_HOST); the path is fixed. The update check lets the
// environment override it.
QString builtInUpdateFeedAddress();
