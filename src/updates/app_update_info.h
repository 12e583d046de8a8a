#pragma once

#include <QString>

// The update offered by the update feed.
struct AppUpdateInfo {
    QString version;
    QString url;     // the archive, or the release page when there is no archive
    QString notes;
    QString sha256;  // lower case; empty with a page address
    qint64 size = 0; // bytes; 0 with a page address

    // Whether the application may fetch and install this update itself: a size, a
    // complete digest and an https archive address. Otherwise the user fetches it.
    bool canInstallInPlace() const;

    bool operator==(const AppUpdateInfo &) const = default;
};
