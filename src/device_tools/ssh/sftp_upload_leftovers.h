#pragma once

#include "device_tools/ssh/ssh_worker.h"

#include <QHash>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <mutex>

// A hidden file that an upload could not remove because its connection was gone: the
// partial new content, or the original moved aside while its replacement went in.
struct SftpUploadLeftover {
    QString path;
    // For an original moved aside: where it goes back when nothing took its place.
    QString restoreTo;
};

// The leftovers of this run's uploads by device login, kept until a connection to the
// same login removes them. Thread-safe.
class SftpUploadLeftovers {
public:
    static SftpUploadLeftovers &shared();
    static QString loginKey(const QString &username, const QString &host, int port);

    void add(const QString &login, const QList<SftpUploadLeftover> &leftovers);
    // Hands the login's leftovers to one clean-up; what it cannot remove it adds back.
    QList<SftpUploadLeftover> take(const QString &login);
    bool has(const QString &login) const;

private:
    mutable std::mutex mutex_;
    QHash<QString, QList<SftpUploadLeftover>> byLogin_;
};

// Removes the worker's login's leftovers over an SFTP channel of its own, putting back an
// original whose replacement never arrived, and sweeps the login's folders its upload
// record names (SftpUploadFolders). Never throws; what a failed connection leaves is
// kept for the next one.
QCoro::Task<> removeSftpUploadLeftovers(std::shared_ptr<SshWorker> worker);
