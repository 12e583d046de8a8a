/*
 * Programs a micro:bit by finding its USB drive, writing the job's one segment there as a file,
 * and waiting until the drive shows the outcome. flash() only packs the job and a copy of the
 * settings into a run; runMicrobitFlash does the work in a fixed order of locate, check, copy and
 * wait. The blocking write runs on a QtConcurrent worker while the coroutine is suspended.
 * Failures travel as exceptions, and describeMicrobitFailure rewords those that come from the file
 * system.
 */
#include "embedded/flash/microbit_flash_engine.h"

#include "common/file_system_exception.h"
#include "embedded/flash/flash_run.h"

#include <QDir>
#include <QFile>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

QString MicrobitFlashException::className() const { return QStringLiteral("MicrobitFlashException"); }

QString MicrobitMessages::segmentCount(qsizetype count)
{
    return QStringLiteral("micro:bit 固件应为单个文件，当前固件包含 %1 个分段。").arg(count);
}

namespace {

// Writes the file and flushes it to the device; the errno of the first failure, or 0.
int writeAndSync(const QString &path, const QByteArray &bytes)
{
    const QByteArray nativePath = QFile::encodeName(path);
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    int failure = 0;
    qsizetype written = 0;
    // write() may take fewer bytes than asked, so each round goes on from written: if 4096 of
    // 10000 bytes were taken, the next call asks for 5904.
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0) {
            // A signal interrupted the call before it moved any byte, so the same range is tried
            // again.
            if (errno == EINTR)
                continue;
            failure = errno;
            break;
        }
        written += count;
    }
    // Skipped after a failed write, so the errno of that first failure is the one returned.
    if (failure == 0 && ::fsync(fd) != 0)
        failure = errno;
    // Runs after a failure too, or the descriptor would leak; an error here counts only when
    // nothing failed earlier.
    if (::close(fd) != 0 && failure == 0 && errno != EINTR)
        failure = errno;
    return failure;
}

QCoro::Task<> writeFirmwareFile(QString drive, QByteArray bytes)
{
    const QString path = QDir(drive).filePath(MicrobitDrive::firmwareFileName);
    auto writing = [path, bytes] { return writeAndSync(path, bytes); };
    // Kept in a local: GCC 12 destroys temporaries of a co_await expression twice.
    QFuture<int> future = QtConcurrent::run(writing);
    const int failure = co_await future;
    if (failure == 0)
        co_return;
    // The board may take the file and restart before the last flush returns: its drive
    // is gone then, and the copy counts as done.
    if (!QDir(drive).exists())
        co_return;
    // The system's text is also passed separately, so describeMicrobitFailure can show it without
    // the path.
    const QString osMessage = qt_error_string(failure);
    throw FileSystemException(QStringLiteral("无法写入文件 ") + path + QStringLiteral("：") + osMessage, path, osMessage);
}

std::optional<QString> describeMicrobitFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const FileSystemException &error) {
        return QStringLiteral("写入 micro:bit 失败：") + (error.osMessage().isEmpty() ? error.message() : error.osMessage());
    } catch (...) {
        return std::nullopt;
    }
}

QCoro::Task<QString> runMicrobitFlash(MicrobitFlashSettings settings, FlashRunContext &run)
{
    const EmbeddedFlashJob &job = run.job();
    auto searching = run.report(FirmwareFlashStage::connecting, QStringLiteral("正在查找 micro:bit 驱动器…"));
    co_await searching;
    auto locating = settings.locator.locate();
    const std::optional<QString> drive = co_await locating;
    if (!drive)
        throw MicrobitFlashException(MicrobitMessages::driveNotFound);
    // Checked once a drive is found, so a missing drive is reported first. A job with no segments
    // stops here too, and first() below relies on that.
    if (job.segments.size() != 1)
        throw MicrobitFlashException(MicrobitMessages::segmentCount(job.segments.size()));

    auto announcing = run.report(FirmwareFlashStage::writing, QStringLiteral("正在写入 ") + job.label + QStringLiteral("…"));
    co_await announcing;
    auto writing = writeFirmwareFile(*drive, job.segments.first().bytes);
    co_await writing;

    auto restarting = run.report(FirmwareFlashStage::verifying, QStringLiteral("正在写入设备并重启…"), run.total());
    co_await restarting;
    auto waiting = settings.locator.awaitProgrammed(*drive, MicrobitDrive::firmwareFileName, settings.remountTimeout,
                                                    run.clock());
    // A value here is the finished failure sentence; nullopt means the board took the file.
    const std::optional<QString> failure = co_await waiting;
    if (failure)
        throw MicrobitFlashException(*failure);
    co_return QStringLiteral("烧录完成，设备已重启。");
}

} // namespace

MicrobitFlashEngine::MicrobitFlashEngine(MicrobitFlashSettings settings) : settings_(std::move(settings))
{
    if (!settings_.clock)
        settings_.clock = systemFlashClock();
}

std::unique_ptr<FlashProgressStream> MicrobitFlashEngine::flash(EmbeddedFlashJob job)
{
    // No step waits for a device answer with a time-out of its own; a time-out can only
    // come from elsewhere and is reported like any other failure.
    FlashRunSettings runSettings{settings_.clock, QString(), describeMicrobitFailure};
    // The lambda holds its own copy, so the run does not depend on the engine staying alive.
    MicrobitFlashSettings settings = settings_;
    return makeFlashRun(std::move(job), runSettings,
                        [settings](FlashRunContext &run) { return runMicrobitFlash(settings, run); });
}
