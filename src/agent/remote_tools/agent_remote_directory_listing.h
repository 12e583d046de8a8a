#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A device folder for the working-folder picker: the folder, the login's home folder
// and the resolved sub-folders, sorted case-insensitively.
class AgentRemoteDirectoryListing {
public:
    AgentRemoteDirectoryListing(QString path, QString homePath, QStringList directories);

    const QString &path() const { return path_; }
    const QString &homePath() const { return homePath_; }
    const QStringList &directories() const { return directories_; }
    // Where "up" leads: nothing at the home folder; never above it.
    std::optional<QString> parentPath() const;

    bool operator==(const AgentRemoteDirectoryListing &) const = default;

private:
    QString path_;
    QString homePath_;
    QStringList directories_;
};
