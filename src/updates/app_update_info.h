#pragma once

#include <QString>

// The update offered by the update feed.
struct AppUpdateInfo {
    QString version;
    QString url;
    QString notes;
    QString sha256;
    qint64 size = 0;
};
