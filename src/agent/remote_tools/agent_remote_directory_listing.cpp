/*
 * Holds one folder's sorted sub-folders and works out where going up leads.
 */
#include "agent/remote_tools/agent_remote_directory_listing.h"

#include <algorithm>

AgentRemoteDirectoryListing::AgentRemoteDirectoryListing(QString path, QString homePath, QStringList directories)
    : path_(std::move(path)), homePath_(std::move(homePath)), directories_(std::move(directories))
{
    std::stable_sort(directories_.begin(), directories_.end(),
                     [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
}

// With home /home/u, /home/u/a/b leads to /home/u/a. A path outside home, such as /etc/x, leads
// straight back to /home/u.
std::optional<QString> AgentRemoteDirectoryListing::parentPath() const
{
    if (path_ == homePath_)
        return std::nullopt;
    const qsizetype slash = path_.lastIndexOf(u'/');
    if (slash > 0) {
        const QString before = path_.left(slash);
        if (before == homePath_ || before.startsWith(homePath_ + u'/'))
            return before;
    }
    return homePath_;
}
