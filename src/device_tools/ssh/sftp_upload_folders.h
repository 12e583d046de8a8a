#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

// The device folders this application's uploads write their hidden files into, by login
// ("user@host:port"), kept in a small file in the application-support folder so that a
// run after a quit or a crash mid-upload still knows where to look. Holds no secrets.
//
// A folder is written down before an upload creates anything in it and leaves the record
// once no upload of this run uses it and nothing of it waits to be swept. Folders recorded
// by an earlier run, and those of uploads that ended unclean, are swept by the next
// connection to the login. Thread-safe; the file is written on the calling thread.
class SftpUploadFolders : public std::enable_shared_from_this<SftpUploadFolders> {
public:
    explicit SftpUploadFolders(QString filePath);

    // The application's record.
    static std::shared_ptr<SftpUploadFolders> shared();

    // An upload into folder begins; paths are its hidden files, which no sweep touches
    // while it runs.
    void uploadStarted(const QString &login, const QString &folder, const QStringList &paths);
    // It has ended; unless clean (nothing of it left on the device), its folder waits for
    // the next sweep.
    void uploadEnded(const QString &login, const QString &folder, const QStringList &paths, bool clean);

    // The login's folders waiting for a sweep.
    QStringList toSweep(const QString &login);
    // Folder has been swept (or is gone from the device).
    void swept(const QString &login, const QString &folder);
    // Whether path is a hidden file of an upload running now.
    bool inUse(const QString &path) const;

    const QString &filePath() const { return filePath_; }

private:
    struct Folder {
        int running = 0;
        bool sweep = false;
    };
    // Drops the folders that are clean and idle, then writes the file.
    void saveLocked();
    // A folder that became clean and idle leaves the file a moment later, so a run of
    // uploads into one folder writes the file once on its way in and once on its way out.
    void saveSoonLocked();

    const QString filePath_;
    mutable std::mutex mutex_;
    bool saveScheduled_ = false;
    QHash<QString, QHash<QString, Folder>> byLogin_;
    QSet<QString> inUse_;
};
