#pragma once

#include "updates/app_update_check_result.h"

#include <QByteArray>
#include <QString>

// Reads an update feed document (UTF-8 JSON) against the running version and the
// build's platform key. Never throws: anything unreadable is `failed`.
AppUpdateCheckResult readAppUpdateFeed(const QByteArray &body, const QString &currentVersion,
                                       const QString &platformKey);
