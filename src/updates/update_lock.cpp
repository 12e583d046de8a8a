#include "updates/update_lock.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stage folders whose lock some updater of this process holds.
QSet<QString> &heldInProcess()
{
    static QSet<QString> held;
    return held;
}

QString canonicalFolder(const QString &directory)
{
    const QString canonical = QDir(directory).canonicalPath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(directory).absolutePath()) : canonical;
}

// The process id written in an open lock file, or 0 when there is none.
qint64 recordedPid(int fd)
{
    char buffer[64] = {};
    const ssize_t got = pread(fd, buffer, sizeof buffer - 1, 0);
    if (got <= 0)
        return 0;
    bool ok = false;
    const qint64 pid = QByteArray(buffer, got).trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

} // namespace

UpdateLock::UpdateLock(QString directory) : directory_(std::move(directory)) {}

UpdateLock::~UpdateLock() { closeFile(); }

QString UpdateLock::lockFile() const { return QDir(directory_).filePath(QStringLiteral(".lock")); }

bool UpdateLock::processAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    // Signal 0 only checks: EPERM still means the process exists.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool UpdateLock::tryLock()
{
    if (fd_ >= 0)
        return false;
    if (!QDir().mkpath(directory_))
        return false;
    const QString key = canonicalFolder(directory_);
    if (heldInProcess().contains(key))
        return false;
    heldInProcess().insert(key);

    const QByteArray path = QFile::encodeName(lockFile());
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            break;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd); // a live holder has it locked
            break;
        }
        // The file may have been released and deleted between open and flock: only a
        // lock on the file that is still at the path counts.
        struct stat opened {};
        struct stat current {};
        if (::fstat(fd, &opened) != 0 || ::stat(path.constData(), &current) != 0 || opened.st_ino != current.st_ino
            || opened.st_dev != current.st_dev) {
            ::close(fd);
            continue;
        }
        const qint64 pid = recordedPid(fd);
        if (pid != 0 && pid != qint64(::getpid()) && processAlive(pid)) {
            ::close(fd); // a holder that does not lock the file, but lives
            break;
        }
        const QByteArray own = QByteArray::number(qint64(::getpid()));
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, own.constData(), own.size(), 0) != own.size()) {
            ::close(fd);
            break;
        }
        ::fsync(fd);
        fd_ = fd;
        return true;
    }
    heldInProcess().remove(key);
    return false;
}

void UpdateLock::unlock()
{
    if (fd_ < 0)
        return;
    heldInProcess().remove(canonicalFolder(directory_));
    // Deleted while still locked, so nobody takes the old file in between.
    ::unlink(QFile::encodeName(lockFile()).constData());
    closeFile();
}

void UpdateLock::closeFile()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}
