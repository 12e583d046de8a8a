/*
 * Takes an offered update from its address to a checked archive in the stage folder. prepare()
 * lets one run work at a time and hands it to runPreparation(), which reuses a matching archive or
 * downloads into a ".part" file, compares the SHA-256 and renames the file on a match. The stage
 * can be destroyed while a coroutine is suspended, so a QPointer is tested after a wait before
 * members are used again.
 */
#include "updates/update_stage.h"

#include "common/file_system_exception.h"
#include "common/file_sha256.h"
#include "common/signal_await.h"
#include "updates/update_stage_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Hashes a file on a worker: a large archive must not stall the event loop.
QCoro::Task<QString> digestOnWorker(QString path)
{
    // The await lies inside the try, so read errors from the worker are caught here and become the
    // exception type runPreparation() reports.
    try {
        QCoro::Task<std::optional<QString>> hashing = fileSha256OnWorker(path);
        const std::optional<QString> digest = co_await std::move(hashing);
        co_return digest.value_or(QString());
    } catch (const FileSystemException &error) {
        throw UpdateStageException(QStringLiteral("无法读取安装包：")
                                   + (error.osMessage().isEmpty() ? error.message() : error.osMessage()));
    }
}

// A file name taken from a server is used only when it cannot name anything but a
// file in the stage folder.
bool isPlainFileName(const QString &name)
{
    // Refusing a leading dot also keeps a download off the ".lock" file in the same folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    // Leaves room for the ".part" suffix within the usual 255-byte limit on file names.
    return name.size() <= 200;
}

// Clears the busy flag and tells a waiting preparation, however this one ends.
struct PreparationScope {
    // `preparing` points into the stage, so it may be written only while this pointer is set. The
    // flag is cleared before the signal, since a waiter resumed by it tests the flag at once.
    QPointer<UpdateStage> stage;
    bool *preparing;
    ~PreparationScope()
    {
        if (!stage)
            return;
        *preparing = false;
        Q_EMIT stage->preparationEnded();
    }
};

} // namespace

// lock_ is built from the member directory_, which must therefore stay declared before it.
UpdateStage::UpdateStage(QString directory, std::unique_ptr<QNetworkAccessManager> client,
                         std::chrono::milliseconds idleTimeout, QObject *parent)
    : QObject(parent)
    , directory_(std::move(directory))
    , client_(std::move(client))
    , idleTimeout_(idleTimeout)
    , lock_(directory_)
{
}

UpdateStage::~UpdateStage() = default;

QCoro::Task<bool> UpdateStage::tryLock() { co_return lock_.tryLock(); }

QCoro::Task<> UpdateStage::unlock()
{
    lock_.unlock();
    co_return;
}

QString UpdateStage::stagedArchiveFor(const AppUpdateInfo &info) const
{
    const QUrl url(info.url);
    // Percent-escapes stay as written: the name is the path's text, not its decoding.
    QString path = url.path(QUrl::FullyEncoded);
    // "/dl/app.zip/" still yields "app.zip"; without this the last segment would be empty.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (!isPlainFileName(name))
        name = QStringLiteral("update.bin");
    return QDir(directory_).filePath(name);
}

void UpdateStage::cancel()
{
    // Reaches the run that began last; a prepare() still waiting its turn has not set its own
    // signal yet.
    if (cancel_)
        cancel_->fire();
}

void UpdateStage::close()
{
    cancel();
    if (client_)
        client_.release()->deleteLater(); // its replies may still be on the call stack
}

QCoro::Task<> UpdateStage::prepare(AppUpdateInfo info, UpdateStageEventSink onEvent)
{
    if (!info.canInstallInPlace()) {
        onEvent({UpdateStagePhase::failed, 0, 0, QStringLiteral("这个版本没有提供可校验的安装包，请从下载页获取。")});
        co_return;
    }
    // A loop, because one signal can wake several waiters: the first sets the flag again and the
    // others must go on waiting.
    QPointer<UpdateStage> self(this);
    // A cancelled run may still be closing its file; two never write at once.
    while (self && preparing_)
        co_await nextSignal(this, &UpdateStage::preparationEnded);
    if (!self)
        co_return;
    // A new signal for each run, so an earlier cancel does not stop this one.
    auto cancelRequest = std::make_shared<CancelSignal>();
    cancel_ = cancelRequest;
    preparing_ = true;
    // Its destructor also runs when the run throws, so a failure cannot leave later calls waiting.
    const PreparationScope scope{self, &preparing_};
    QCoro::Task<> run = runPreparation(std::move(info), std::move(onEvent), cancelRequest);
    co_await std::move(run);
}

QCoro::Task<> UpdateStage::runPreparation(AppUpdateInfo info, UpdateStageEventSink onEvent,
                                          std::shared_ptr<CancelSignal> cancel)
{
    QPointer<UpdateStage> self(this);
    QDir().mkpath(directory_);
    const QString archive = stagedArchiveFor(info);
    const QString part = archive + QStringLiteral(".part");
    const qint64 size = info.size;

    // The size is compared first because it is cheap; only an archive of the right length is worth
    // hashing. A match ends the run without any network access.
    if (QFileInfo(archive).isFile() && QFileInfo(archive).size() == size) {
        QCoro::Task<QString> hashing = digestOnWorker(archive);
        const QString existing = co_await std::move(hashing);
        if (existing == info.sha256) {
            onEvent({UpdateStagePhase::ready, size, size, QString()});
            co_return;
        }
    }
    if (!self)
        co_return;

    try {
        QPointer<QNetworkAccessManager> http(client_.get());
        const QUrl url(info.url);
        QCoro::Task<bool> download =
            downloadArchive(http, url, size, part, idleTimeout_, cancel, onEvent, partDigest_);
        const bool cancelled = co_await std::move(download);
        if (!self)
            co_return;
        // The ".part" file is not removed on this path, unlike after a failed check.
        if (cancelled) {
            onEvent({UpdateStagePhase::failed, 0, 0, QStringLiteral("更新已取消。")});
            co_return;
        }
        onEvent({UpdateStagePhase::verifying, size, size, QStringLiteral("正在校验安装包…")});
        QString digest;
        // A digest built during the download that covers this file saves reading it again;
        // otherwise the whole file is hashed.
        if (partDigest_->matches(part)) {
            digest = partDigest_->hasher->hexDigest();
        } else {
            QCoro::Task<QString> hashing = digestOnWorker(part);
            digest = co_await std::move(hashing);
            if (!self)
                co_return;
        }
        // Dropped on a match and a mismatch alike, as the part file is about to be renamed or
        // removed.
        partDigest_->forget();
        if (digest == info.sha256) {
            // POSIX rename replaces an older archive atomically.
            if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(archive).constData()) != 0)
                throw UpdateStageException(QStringLiteral("无法保存安装包：") + QString::fromLocal8Bit(std::strerror(errno)));
            onEvent({UpdateStagePhase::ready, size, size, QString()});
        } else {
            // Removed so that the next attempt cannot resume from bytes already known to be wrong.
            QFile::remove(part);
            onEvent({UpdateStagePhase::failed, 0, 0, QStringLiteral("安装包校验失败，已丢弃。请稍后重试。")});
        }
    } catch (const UpdateStageException &error) {
        // The handlers use only locals and the event sink, so they work even if the stage is gone.
        // Other exceptions pass on to whoever awaits prepare().
        onEvent({UpdateStagePhase::failed, 0, 0, error.message()});
    } catch (const ArchiveTransportFailure &failure) {
        onEvent({UpdateStagePhase::failed, 0, 0,
                 failure.socketLevel ? QStringLiteral("下载中断，请检查网络后重试。")
                                     : QStringLiteral("下载中断：") + failure.message});
    }
}
