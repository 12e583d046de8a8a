#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One item of a folder listed in either pane.
struct FileEntry {
    QString name;
    bool isDirectory = false;
    qint64 size = 0;
    std::optional<QDateTime> modified;
};
