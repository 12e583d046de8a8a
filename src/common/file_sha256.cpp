#include "common/file_sha256.h"

#include "common/file_system_exception.h"
#include "common/sha256_hasher.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {

constexpr qint64 kPiece = 1 << 20;

struct DigestOutcome {
    std::optional<QString> digest; // nothing: cancelled or unreadable
    QString readError;             // set when unreadable
};

DigestOutcome digestOf(const QString &path, const std::atomic_bool *cancelled)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, file.errorString()};
    Sha256Hasher hasher;
    QByteArray piece(kPiece, Qt::Uninitialized);
    for (;;) {
        if (cancelled && *cancelled)
            return {};
        const qint64 count = file.read(piece.data(), kPiece);
        if (count < 0)
            return {std::nullopt, file.errorString()};
        if (count == 0)
            break;
        hasher.addData(piece.constData(), count);
    }
    return {hasher.hexDigest(), {}};
}

} // namespace

QCoro::Task<std::optional<QString>> fileSha256OnWorker(QString path, std::shared_ptr<const std::atomic_bool> cancelled)
{
    // The worker holds its own share of the flag: the caller may be gone when it reads it.
    QFuture<DigestOutcome> running = QtConcurrent::run([path, cancelled] { return digestOf(path, cancelled.get()); });
    const DigestOutcome outcome = co_await running;
    if (!outcome.readError.isEmpty())
        throw FileSystemException::cannotRead(path, outcome.readError);
    co_return outcome.digest;
}

QCoro::Task<QString> bytesSha256OnWorker(QByteArray bytes)
{
    QFuture<QString> running = QtConcurrent::run([bytes] {
        Sha256Hasher hasher;
        hasher.addData(bytes);
        return hasher.hexDigest();
    });
    co_return co_await running;
}
