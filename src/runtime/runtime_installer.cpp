/*
 * Installs a runtime package as one detached coroutine per run, with an event stream as its
 * report. runInstall drives runSteps through space check, archive, checksum, extraction and
 * promotion, and turns exceptions into a paused or failed event. The steps share one InstallRun
 * with two stop signs: the token, tested between steps, and an atomic flag handed to hashing and
 * extraction. A download grows in a part file and takes the archive's name only when complete, so
 * later runs can resume or reuse it.
 */
#include "runtime/runtime_installer.h"

#include "common/file_sha256.h"
#include "common/file_system_exception.h"
#include "network/archive_fetch.h"
#include "runtime/runtime_install_exception.h"
#include "runtime/runtime_messages.h"
#include "runtime/runtime_promotion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {

constexpr qint64 kSpaceReserve = 536870912; // 512 MiB beside the runtime itself

QString networkInterrupted() { return QStringLiteral("网络连接中断，已保留下载进度。检查网络后重试即可继续。"); }
QString networkSilent() { return QStringLiteral("网络长时间无响应，已保留下载进度。恢复网络后重试即可继续。"); }
QString diskWriteFailed() { return QStringLiteral("磁盘写入失败，请确认剩余空间充足后重试。"); }
QString somethingElse() { return QStringLiteral("运行环境下载失败，请稍后重试。"); }

qint64 lengthOf(const QString &path) { return QFileInfo(path).size(); }
bool fileExists(const QString &path) { return QFileInfo(path).isFile(); }

// Removes a file or folder without following links; false when something is left.
bool removeEntry(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    QFile::remove(path);
    // QFileInfo::exists follows links and is false for a dangling one, so the link itself is
    // tested separately.
    return !QFileInfo(path).isSymLink() && !QFileInfo::exists(path);
}

// What one run works with.
struct InstallRun {
    std::shared_ptr<CancelSignal> token;
    std::shared_ptr<std::atomic_bool> cancelled = std::make_shared<std::atomic_bool>(false);
    RuntimePackage package;
    QString target;
    QString work;
    QString archive;
    QString part;
    std::shared_ptr<RuntimeInstallEvents> events;
    std::shared_ptr<QNetworkAccessManager> http;
    RuntimeInstallerOptions options;

    bool bundled() const { return package.isBundled(); }
    QString bundledFile() const { return QUrl(package.url).toLocalFile(); }

    RuntimeInstallException localPackageFailure(const QString &fault) const
    {
        return RuntimeInstallException(
            unusableLocalRuntimePackageMessage(fault, QFileInfo(bundledFile()).absolutePath(), options.onlineRepair));
    }

    void emitEvent(RuntimeInstallStage stage, qint64 done = 0, qint64 total = 0)
    {
        events->push({stage, done, total, std::nullopt});
    }

    void checkToken() const
    {
        if (token->isFired())
            throw RuntimeInstallCancelled{};
    }

    // Bytes that need no further download. A finished archive wins over a part file; a bundled
    // package counts in full because nothing is fetched.
    qint64 retainedBytes() const
    {
        if (bundled())
            return package.size;
        if (fileExists(archive))
            return lengthOf(archive);
        if (fileExists(part))
            return lengthOf(part);
        return 0;
    }
};

// Runs before the space check, so leftovers of other packages don't count against this one. A
// bundled run keeps neither download file, since it reads from the bundle folder.
void removeStaleWorkFiles(const InstallRun &run)
{
    const QDir work(run.work);
    for (const QString &name : work.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QString path = work.filePath(name);
        if (!run.bundled() && (path == run.archive || path == run.part))
            continue;
        removeEntry(path);
    }
}

// Judges existing files by length alone; their contents are left to verify. A bundled file of the
// wrong length fails the run, whereas an unusable downloaded one is dropped and fetched again.
void locateArchive(const InstallRun &run)
{
    if (run.bundled()) {
        const QString file = run.bundledFile();
        if (!fileExists(file))
            throw run.localPackageFailure(QStringLiteral("随软件提供的 SO-ARM101 支持文件缺失"));
        if (run.package.size > 0 && lengthOf(file) != run.package.size)
            throw run.localPackageFailure(QStringLiteral("随软件提供的 SO-ARM101 支持文件不完整"));
        return;
    }
    if (run.package.size > 0) {
        // With a size of 1000, a part of 1001 is removed, one of 1000 is kept and needs only a
        // rename, and one of 400 is resumed.
        if (fileExists(run.part) && lengthOf(run.part) > run.package.size)
            QFile::remove(run.part);
        if (fileExists(run.archive) && lengthOf(run.archive) != run.package.size)
            QFile::remove(run.archive);
    }
}

void moveIntoPlace(const QString &part, const QString &archive)
{
    // QFile::rename doesn't overwrite, so an old archive must go first.
    if (QFileInfo::exists(archive))
        QFile::remove(archive);
    if (!QFile::rename(part, archive))
        throw FileSystemException(diskWriteFailed(), archive);
}

QCoro::Task<> download(InstallRun &run)
{
    const qint64 size = run.package.size;
    qint64 offset = fileExists(run.part) ? lengthOf(run.part) : 0;
    // An earlier run may have stopped between the last byte and the rename; the file is then
    // complete and no request is made.
    if (size > 0 && offset == size) {
        moveIntoPlace(run.part, run.archive);
        run.emitEvent(RuntimeInstallStage::downloading, size, size);
        co_return;
    }
    run.checkToken();
    const QUrl url(run.package.url);
    ArchiveFetchJob job;
    job.url = url;
    job.proxy = archiveFetchProxy(*run.http, url);
    job.offset = offset;
    job.partPath = run.part;
    job.idleTimeout = run.options.idleTimeout;
    job.headTimeout = run.options.connectTimeout;
    job.checkContentRange = true;
    job.digest = std::make_shared<PartDigest>(); // verified afterwards from the file

    const qint64 total = size > 0 ? size : 0;
    std::shared_ptr<RuntimeInstallEvents> events = run.events;
    run.emitEvent(RuntimeInstallStage::downloading, offset, total);
    auto onProgress = [events, total](qint64 received) {
        events->push({RuntimeInstallStage::downloading, received, total, std::nullopt});
    };
    QCoro::Task<ArchiveFetchOutcome> fetching = fetchArchive(std::move(job), run.token, onProgress);
    const ArchiveFetchOutcome outcome = co_await std::move(fetching);
    // The fetch has changed the part file, so its length is read again for the check and the
    // message below.
    offset = fileExists(run.part) ? lengthOf(run.part) : 0;
    switch (outcome.kind) {
    case ArchiveFetchOutcome::Kind::complete:
        break;
    case ArchiveFetchOutcome::Kind::cancelled:
        throw RuntimeInstallCancelled{};
    case ArchiveFetchOutcome::Kind::badStatus:
        throw RuntimeInstallException(QStringLiteral("下载失败，请检查网络后重试。"));
    case ArchiveFetchOutcome::Kind::rangeMismatch:
        // Keeping the part would make the next run resume from the same offset and could fail the
        // same way.
        QFile::remove(run.part);
        throw RuntimeInstallException(QStringLiteral("服务器未能继续上次下载，请重试以重新开始。"));
    case ArchiveFetchOutcome::Kind::idle:
        throw RuntimeInstallException(networkSilent());
    case ArchiveFetchOutcome::Kind::fileError:
        throw RuntimeInstallException(diskWriteFailed());
    case ArchiveFetchOutcome::Kind::transport:
        // A body cut short is judged below by its length, like one that ended early.
        if (!(outcome.cutShort && size > 0))
            throw RuntimeInstallException(networkInterrupted());
        break;
    }
    run.checkToken();
    // Also judges a cut-short transfer let through above: if all bytes did arrive, the lengths
    // match and the download counts as complete. An unknown size skips this test.
    if (size > 0 && offset != size)
        throw RuntimeInstallException(QStringLiteral("网络连接提前结束，已保留 ") + runtimeGigabytesText(offset) +
                                      QStringLiteral(" GB 下载进度。"));
    moveIntoPlace(run.part, run.archive);
}

QCoro::Task<> checkSpace(InstallRun &run)
{
    run.emitEvent(RuntimeInstallStage::checkingSpace);
    QCoro::Task<std::optional<qint64>> probing = run.options.diskSpaceProbe(run.work);
    const std::optional<qint64> available = co_await std::move(probing);
    // An unknown amount doesn't stop the run.
    if (!available)
        co_return;
    const RuntimePackage &package = run.package;
    // Without an installed size, four times the package is assumed. A 2 GiB download with 0.5 GiB
    // retained needs 8 + 1.5 + 0.5 reserve = 10 GiB; the same package bundled needs 8.5 GiB.
    qint64 need = package.installedSize >= 1 ? package.installedSize : 4 * package.size;
    // Retained bytes already occupy the disk, so only the rest counts. The clamp covers an unknown
    // size of 0, where the difference would be zero or negative.
    if (!run.bundled())
        need += std::max<qint64>(0, package.size - run.retainedBytes());
    need += kSpaceReserve;
    if (*available < need)
        throw RuntimeInstallException(QStringLiteral("磁盘空间不足。初始化至少需要 ") + runtimeGigabytesText(need) +
                                      QStringLiteral(" GB 可用空间，当前约 ") + runtimeGigabytesText(*available) +
                                      QStringLiteral(" GB。"));
}

QCoro::Task<> verify(InstallRun &run, const QString &archive)
{
    run.emitEvent(RuntimeInstallStage::verifying);
    if (run.package.sha256.isEmpty())
        co_return;
    QCoro::Task<std::optional<QString>> hashing = fileSha256OnWorker(archive, run.cancelled);
    const std::optional<QString> digest = co_await std::move(hashing);
    // A missing digest is taken as a stop request, so the run pauses rather than fails.
    if (!digest)
        throw RuntimeInstallCancelled{};
    if (*digest == run.package.sha256.toLower())
        co_return;
    if (run.bundled())
        throw run.localPackageFailure(QStringLiteral("随软件提供的 SO-ARM101 支持文件校验未通过"));
    // A corrupt archive can have the right length and would then be reused by the next run, so
    // both files go to force a fresh download.
    QFile::remove(run.archive);
    QFile::remove(run.part);
    throw RuntimeInstallException(QStringLiteral("下载校验未通过，请重新下载。"));
}

// The runtime's root inside the extraction folder: its only entry when that is a folder.
QString extractedRoot(const QString &extractFolder)
{
    const QDir dir(extractFolder);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (entries.size() == 1 && entries.first().isDir() && !entries.first().isSymLink())
        return entries.first().absoluteFilePath();
    return extractFolder;
}

// Order matters: the work folder must exist before the disk probe is asked about it, and the
// checksum is compared before anything is unpacked. checkToken stands between the long steps
// because a pause is otherwise noticed only inside a step that watches the token or the flag.
// After the last check, promotion runs without another look at the token.
QCoro::Task<> runSteps(InstallRun &run)
{
    // The archive's name comes from the manifest; it must stay a name inside the work folder.
    const QString name = RuntimeInstaller::archiveFileName(run.package);
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String("..")))
        throw RuntimeInstallException(somethingElse());
    if (!QDir().mkpath(run.work))
        throw FileSystemException(diskWriteFailed(), run.work);
    removeStaleWorkFiles(run);
    locateArchive(run);
    run.checkToken();
    QCoro::Task<> checking = checkSpace(run);
    co_await std::move(checking);
    run.checkToken();

    QString archive = run.archive;
    if (run.bundled()) {
        archive = run.bundledFile();
        run.emitEvent(RuntimeInstallStage::readingBundled, lengthOf(archive), run.package.size);
    } else if (fileExists(run.archive)) {
        run.emitEvent(RuntimeInstallStage::downloading, lengthOf(run.archive), run.package.size);
    } else {
        QCoro::Task<> downloading = download(run);
        co_await std::move(downloading);
    }
    run.checkToken();
    QCoro::Task<> verifying = verify(run, archive);
    co_await std::move(verifying);
    run.checkToken();

    run.emitEvent(RuntimeInstallStage::extracting);
    const QString extractFolder = QDir(run.work).filePath(QStringLiteral("extract"));
    // Files from an interrupted extraction would mix with the new ones and could defeat
    // extractedRoot's single-entry test.
    if (QFileInfo::exists(extractFolder) && !removeEntry(extractFolder))
        throw FileSystemException(diskWriteFailed(), extractFolder);
    if (!QDir().mkpath(extractFolder))
        throw FileSystemException(diskWriteFailed(), extractFolder);
    // The extractor decides the format by the archive's name, so a bundled archive is
    // read under its own name.
    QCoro::Task<> extracting = run.options.extractor(archive, extractFolder, run.cancelled);
    co_await std::move(extracting);
    run.checkToken();

    run.emitEvent(RuntimeInstallStage::finalizing);
    QCoro::Task<> promoting = promoteRuntimeDirectory(extractedRoot(extractFolder), run.target,
                                                      run.options.applicationFolder);
    co_await std::move(promoting);
    run.emitEvent(RuntimeInstallStage::ready);
}

// Holds the run until the stream closes; the steps take it by reference, which works because this
// frame awaits them. The handlers only record the result, as C++ forbids co_await inside a handler
// and the clean-up is awaited whatever the outcome. Everything the steps throw is caught here,
// since install drops this task.
QCoro::Task<> runInstall(std::shared_ptr<InstallRun> run)
{
    std::optional<QString> failure;
    bool paused = false;
    try {
        QCoro::Task<> steps = runSteps(*run);
        co_await std::move(steps);
    } catch (const RuntimeInstallCancelled &) {
        paused = true;
    } catch (const RuntimeInstallException &error) {
        failure = error.message();
    } catch (const FileSystemException &) {
        failure = diskWriteFailed();
    } catch (...) {
        failure = somethingElse();
    }
    if (paused)
        run->emitEvent(RuntimeInstallStage::paused, run->retainedBytes(), run->package.size);
    else if (failure)
        run->events->push({RuntimeInstallStage::failed, 0, 0, failure});
    // Clean-up: the archive and the partial download stay for the next run unless
    // the runtime is in place. On a worker: deleting a large archive takes a while.
    const QString leftover = !paused && !failure ? run->work : QDir(run->work).filePath(QStringLiteral("extract"));
    QFuture<bool> cleaning = QtConcurrent::run([leftover] { return removeEntry(leftover); });
    co_await cleaning;
    // Closed last, so a caller that waits for the end won't start a new run whose extract folder
    // this clean-up would delete.
    run->events->close();
}

} // namespace

// 1610612736 bytes give "1.5".
QString runtimeGigabytesText(qint64 bytes) { return QString::number(double(bytes) / 1073741824.0, 'f', 1); }

RuntimeInstaller::RuntimeInstaller(std::shared_ptr<QNetworkAccessManager> http, RuntimeInstallerOptions options)
    : http_(std::move(http)), options_(std::move(options))
{
}

// The name identifies the package: a changed checksum gives another name, and removeStaleWorkFiles
// then drops the old download. Without a checksum the size is the key, so 1000 and "zip" give
// "runtime-1000.zip".
QString RuntimeInstaller::archiveFileName(const RuntimePackage &package)
{
    const QString key = package.sha256.isEmpty() ? QString::number(package.size) : package.sha256.left(16);
    return QStringLiteral("runtime-") + key + QLatin1Char('.') + package.format;
}

// QCoro tasks start at once, so events may already be queued when the stream is returned. The run
// shares the network manager and copies the options, so it doesn't depend on this object's
// lifetime.
std::shared_ptr<RuntimeInstallEvents> RuntimeInstaller::install(std::shared_ptr<CancelSignal> token,
                                                                RuntimePackage package, QString targetFolder,
                                                                QString workFolder)
{
    auto run = std::make_shared<InstallRun>();
    run->token = std::move(token);
    run->package = std::move(package);
    run->target = std::move(targetFolder);
    run->work = std::move(workFolder);
    run->archive = QDir(run->work).filePath(archiveFileName(run->package));
    run->part = run->archive + QStringLiteral(".part");
    run->events = std::make_shared<RuntimeInstallEvents>();
    run->http = http_;
    run->options = options_;
    // A token fired earlier won't signal again for this run, so its state is copied here.
    if (run->token->isFired())
        *run->cancelled = true;
    // The stream is the connection's context, so the link ends when the stream is destroyed. The
    // lambda holds only the flag; holding the run would make a cycle, as the run owns the token.
    QObject::connect(run->token.get(), &CancelSignal::firedNow, run->events.get(),
                     [flag = run->cancelled] { *flag = true; });
    std::shared_ptr<RuntimeInstallEvents> events = run->events;
    runInstall(std::move(run)); // runs on by itself; the stream reports its end
    return events;
}
