#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One entry of the workspace's tree. A symbolic link is not a directory.
struct CodeWorkspaceEntry {
    QString path; // absolute: the folder's path and the name joined
    QString name;
    bool isDirectory = false;
    qint64 size = 0;
    int depth = 0; // set only in the visible tree
    std::optional<QDateTime> modified;

    bool operator==(const CodeWorkspaceEntry &) const = default;
};

// A folder as the directory picker sees it: its canonical path and its subfolders.
struct CodeDirectoryListing {
    QString path;
    QList<CodeWorkspaceEntry> directories;
};
