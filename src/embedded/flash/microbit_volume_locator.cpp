/*
 * Scans the search roots for a board's drive, and later polls that drive to learn whether the
 * copied file was taken. The coroutines copy what they need into a lambda and hand it to onWorker,
 * so the file-system calls run on a pool thread while the caller only awaits. awaitProgrammed
 * judges a series of lookAtDrive snapshots together with one remembered fact, whether the drive
 * was ever seen gone. The locator's own fields are only read after construction.
 */
#include "embedded/flash/microbit_volume_locator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

QString MicrobitMessages::boardReportedFailure(const QString &reason)
{
    // The reason is empty when FAIL.TXT is blank and also when it could not be opened.
    if (reason.isEmpty())
        return QStringLiteral("micro:bit 未能写入该固件（驱动器上出现 FAIL.TXT）。请确认固件适用于该设备后重试。");
    return QStringLiteral("micro:bit 未能写入该固件：%1。请确认固件适用于该设备后重试。").arg(reason);
}

namespace {

// What one look at the drive found.
struct DriveState {
    bool present = false;
    bool populated = false; // lists at least one entry: mounted, not a bare mount point
    bool writtenFilePresent = false;
    std::optional<QString> failReason; // FAIL.TXT's text when the file is there
};

QString readFailReason(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 4096 bytes; simplified() turns line breaks and runs of spaces into single
    // spaces, so the text fits inside one sentence.
    QString reason = QString::fromUtf8(file.read(4096)).simplified();
    // A text of 250 characters becomes its first 200 plus the ellipsis.
    if (reason.size() > 200)
        reason = reason.left(200) + QStringLiteral("…");
    return reason;
}

DriveState lookAtDrive(const QString &drive, const QString &writtenFile)
{
    DriveState state;
    const QDir folder(drive);
    if (!folder.exists())
        return state;
    state.present = true;
    state.populated = !folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
    state.writtenFilePresent = QFileInfo::exists(folder.filePath(writtenFile));
    const QString failPath = folder.filePath(MicrobitDrive::failureMarker);
    // The presence of the file marks the failure, not its text: failReason is set even when the
    // text read is empty.
    if (QFileInfo::exists(failPath))
        state.failReason = readFailReason(failPath);
    // An unmount while the drive was being read makes the copied file look gone from a
    // drive that is still there: that is a drive going away, not one that came back.
    if (!folder.exists())
        return DriveState{};
    return state;
}

std::optional<QString> locateNow(const QStringList &roots)
{
    // Roots are tried in order and folders by name, so of two boards in one root, MICROBIT is
    // taken before MICROBIT1.
    for (const QString &root : roots) {
        const QDir rootFolder(root);
        if (!rootFolder.exists())
            continue;
        // Symbolic links are skipped so a link is never taken for a drive.
        const QFileInfoList entries =
            rootFolder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
        for (const QFileInfo &entry : entries) {
            if (MicrobitVolumeLocator::isBoardVolumeNow(entry.absoluteFilePath()))
                return entry.absoluteFilePath();
        }
    }
    return std::nullopt;
}

// Runs function on Qt's thread pool and resumes with its result. It runs on another thread, so it
// should own its data, as the lambdas here do by capturing copies.
template<typename Result, typename Function>
QCoro::Task<Result> onWorker(Function function)
{
    // Kept in a local: GCC 12 destroys temporaries of a co_await expression twice.
    QFuture<Result> future = QtConcurrent::run(std::move(function));
    Result result = co_await future;
    co_return result;
}

} // namespace

MicrobitVolumeLocator::MicrobitVolumeLocator() : MicrobitVolumeLocator(defaultSearchRoots(), MicrobitDrive::defaultPollInterval) {}

MicrobitVolumeLocator::MicrobitVolumeLocator(QStringList searchRoots, std::chrono::milliseconds pollInterval)
    : searchRoots_(std::move(searchRoots)), pollInterval_(pollInterval)
{
}

QStringList MicrobitVolumeLocator::defaultSearchRoots()
{
#ifdef Q_OS_MACOS
    return {QStringLiteral("/Volumes")};
#else
    QString user = qEnvironmentVariable("USER");
    // Without USER the home folder's name stands in: /home/lab gives /media/lab and
    // /run/media/lab.
    if (user.isEmpty())
        user = QDir::home().dirName();
    return {QStringLiteral("/media/") + user, QStringLiteral("/run/media/") + user};
#endif
}

bool MicrobitVolumeLocator::isBoardVolumeNow(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return false;
    // Upper-casing plus a prefix test accepts variants such as "Microbit 1".
    const QString name = info.fileName().toUpper();
    for (const QString &prefix : MicrobitDrive::namePrefixes) {
        if (name.startsWith(prefix))
            return true;
    }
    const QDir dir(folder);
    // A drive whose name matches no prefix is still recognised by one of these files in its top
    // folder.
    for (const QString &marker : MicrobitDrive::markerFiles) {
        if (QFileInfo::exists(dir.filePath(marker)))
            return true;
    }
    return false;
}

QCoro::Task<std::optional<QString>> MicrobitVolumeLocator::locate() const
{
    const QStringList roots = searchRoots_;
    auto look = [roots] { return locateNow(roots); };
    std::optional<QString> drive = co_await onWorker<std::optional<QString>>(look);
    co_return drive;
}

QCoro::Task<bool> MicrobitVolumeLocator::isBoardVolume(QString folder) const
{
    auto look = [folder] { return isBoardVolumeNow(folder); };
    const bool board = co_await onWorker<bool>(look);
    co_return board;
}

QCoro::Task<std::optional<QString>> MicrobitVolumeLocator::awaitProgrammed(QString drive, QString writtenFile,
                                                                           std::chrono::milliseconds timeout,
                                                                           FlashClock &clock) const
{
    // Fixed once, so the time spent in slow looks counts against the timeout as well.
    const std::chrono::milliseconds deadline = clock.now() + timeout;
    const auto pollInterval = pollInterval_;
    // Stays true once set, so a later look that finds the drive populated counts as its return. A
    // remount that falls between two polls is missed here and shows only through the copied file
    // being gone.
    bool wentAway = false;
    auto look = [drive, writtenFile] { return lookAtDrive(drive, writtenFile); };
    DriveState state;
    while (true) {
        // Right after the copy the drive is usually present with the file still listed, which
        // proves nothing yet, so polling goes on. An empty folder is not a return either, since it
        // may be a bare mount point.
        state = co_await onWorker<DriveState>(look);
        if (!state.present) {
            wentAway = true;
        } else if (state.populated && (wentAway || !state.writtenFilePresent)) {
            // Back after a remount: the board's virtual drive no longer lists the copied
            // file, and shows FAIL.TXT when it refused the image.
            if (state.failReason)
                co_return MicrobitMessages::boardReportedFailure(*state.failReason);
            co_return std::nullopt;
        }
        // Tested after the look, so even a zero timeout gets one look. The last pause is cut to
        // what is left: with 90 ms to go it sleeps 90 ms, not 250, and then looks once more.
        const std::chrono::milliseconds left = deadline - clock.now();
        if (left <= std::chrono::milliseconds(0))
            break;
        auto pausing = clock.sleep(std::min(pollInterval, left));
        co_await pausing;
    }
    // Time is up, but FAIL.TXT in the last look explains more than a timeout, even if the copied
    // file is still listed.
    if (state.failReason)
        co_return MicrobitMessages::boardReportedFailure(*state.failReason);
    if (!wentAway)
        co_return MicrobitMessages::neverWentAway;
    co_return MicrobitMessages::neverCameBack;
}
