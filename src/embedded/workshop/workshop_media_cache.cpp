/*
 * Serves workshop pictures from memory, then from a disk folder, then from the service.
 * Overlapping loads of one key wait on the same PendingLoad, so they cause one fetch. A fetched
 * picture is checked, kept in memory, queued for writing and then given to the waiters. The shared
 * State is passed into the finishing coroutine, so a fetch can complete after the cache object is
 * gone.
 */
#include "embedded/workshop/workshop_media_cache.h"

#include "auth/client/auth_client_exception.h"
#include "common/app_paths.h"
#include "common/atomic_json_file.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace {

bool isRecognisedPicture(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is judged by content, since the disk files all end in ".bin".
    reader.setDecideFormatFromContent(true);
    return reader.canRead();
}

std::optional<QByteArray> readDiskCopy(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // A damaged copy counts as missing, so it is fetched again and overwritten.
    if (file.error() != QFileDevice::NoError || !isRecognisedPicture(bytes))
        return std::nullopt;
    return bytes;
}

// Keeps the newest kMaxDiskFiles files of the folder by modification time. Reading a
// file does not touch its time, so the picture written longest ago goes first.
void trimDiskFolder(const QString &folder)
{
    QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    if (files.size() <= WorkshopMediaCache::kMaxDiskFiles)
        return;
    // Oldest first; equal times are ordered by name so that the choice is fixed.
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const QDateTime timeA = a.lastModified();
        const QDateTime timeB = b.lastModified();
        return timeA != timeB ? timeA < timeB : a.fileName() < b.fileName();
    });
    qsizetype excess = files.size() - WorkshopMediaCache::kMaxDiskFiles;
    for (const QFileInfo &file : files) {
        if (excess == 0)
            break;
        // Only a real removal counts: with 2 files in excess and the oldest one locked, the second
        // and third oldest go.
        if (QFile::remove(file.filePath()))
            --excess;
    }
}

} // namespace

std::function<QString()> WorkshopMediaCache::diskDirectoryResolver = [] { return OrvexPaths::applicationSupportDir(); };

WorkshopMediaCache::WorkshopMediaCache(qsizetype memoryBudgetBytes)
    : state_(std::make_shared<State>(memoryBudgetBytes))
{
    // One thread makes writes and clean-ups run one after another, so no two trims work on the
    // folder at once.
    state_->diskWriter.setMaxThreadCount(1);
}

WorkshopMediaCache::~WorkshopMediaCache() = default;

WorkshopMediaCache &WorkshopMediaCache::instance()
{
    // Never destroyed: a disk write still running at exit is simply cut off (the file
    // is replaced atomically, so no half picture is left), rather than waited for after
    // the application object has gone.
    static auto *cache = new WorkshopMediaCache;
    return *cache;
}

// Width is part of the key, so each size is cached separately: firmware "7", media "3", width 320
// gives "7/3@320".
QString WorkshopMediaCache::keyFor(const QString &firmwareId, const QString &mediaId, int width)
{
    return firmwareId + u'/' + mediaId + u'@' + QString::number(width);
}

QString WorkshopMediaCache::diskFileNameFor(const QString &key)
{
    // Hashing gives a name of fixed length without the slash of the key, whatever the ids contain.
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex())
        + QStringLiteral(".bin");
}

QString WorkshopMediaCache::diskDirectory()
{
    return QDir(diskDirectoryResolver()).filePath(QStringLiteral("workshop-media"));
}

std::optional<QByteArray> WorkshopMediaCache::resolved(const QString &key)
{
    if (const QByteArray *bytes = state_->resolved.object(key))
        return *bytes;
    return std::nullopt;
}

QCoro::Task<QByteArray> WorkshopMediaCache::load(WorkshopApi &api, QString token, QString firmwareId, QString mediaId,
                                                 int width)
{
    const QString key = keyFor(firmwareId, mediaId, width);
    if (std::optional<QByteArray> known = resolved(key))
        co_return std::move(*known);

    // Nothing waits between this look-up and the insert below, so a second caller on this thread
    // finds the entry instead of starting its own fetch.
    std::shared_ptr<PendingLoad> pending = state_->loads.value(key);
    if (!pending) {
        const QString path = QDir(diskDirectory()).filePath(diskFileNameFor(key));
        if (std::optional<QByteArray> copy = readDiskCopy(path)) {
            state_->resolved.insert(key, new QByteArray(*copy), copy->size());
            co_return std::move(*copy);
        }
        pending = std::make_shared<PendingLoad>();
        // Inserted before the fetch starts: if that fails at once, finishLoad must find the entry
        // to remove it, or later callers would join a dead load.
        state_->loads.insert(key, pending);
        // The fetch is under way before this coroutine first waits: api is not used later.
        QCoro::Task<QByteArray> fetching = api.fetchMedia(firmwareId, mediaId, width, token);
        // Not awaited: it runs on by itself and reports through pending.
        finishLoad(state_, key, pending, std::move(fetching));
    }
    auto waiting = PendingLoad::wait(pending);
    co_return co_await waiting;
}

QCoro::Task<> WorkshopMediaCache::finishLoad(std::shared_ptr<State> state, QString key,
                                             std::shared_ptr<PendingLoad> pending, QCoro::Task<QByteArray> fetching)
{
    QByteArray bytes;
    try {
        bytes = co_await fetching;
        // A successful answer that is no picture fails like a refused one and reaches neither
        // memory nor disk.
        if (!isRecognisedPicture(bytes))
            throw AuthClientException(QStringLiteral("创意工坊服务暂时不可用，请稍后重试。"));
    } catch (...) {
        // Removed before the waiters hear of the failure, so a retry starts a new fetch; the
        // comparison leaves a newer load under the same key alone.
        if (state->loads.value(key) == pending)
            state->loads.remove(key);
        pending->fail(std::current_exception());
        co_return;
    }
    state->resolved.insert(key, new QByteArray(bytes), bytes.size());
    if (state->loads.value(key) == pending)
        state->loads.remove(key);

    // The write is not awaited; a failed write or clean-up only costs a fetch next run.
    const QString folder = diskDirectory();
    const QString path = QDir(folder).filePath(diskFileNameFor(key));
    // The task holds copies of all it needs, which is why bytes can be moved to the waiters below.
    state->diskWriter.start([folder, path, bytes] {
        if (AtomicJsonFile::saveBytes(path, bytes))
            trimDiskFolder(folder);
    });
    pending->succeed(std::move(bytes));
}

// Blocks the calling thread until the queued writes and their clean-ups are done.
void WorkshopMediaCache::waitForDiskWrites() { state_->diskWriter.waitForDone(); }
