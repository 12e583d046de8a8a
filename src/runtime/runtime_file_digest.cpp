/*
 * Hashes a file on a worker thread and turns the outcome back into a value or an exception in the
 * awaiting coroutine. The worker itself reports through DigestOutcome, whose empty form stands for
 * cancellation.
 */
#include "runtime/runtime_file_digest.h"

#include "common/file_system_exception.h"
#include "common/sha256_hasher.h"
#include "runtime/runtime_install_exception.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <optional>

namespace {

constexpr qint64 kPiece = 1 << 20;

struct DigestOutcome {
    std::optional<QString> digest; // nothing: cancelled or unreadable
    QString readError;             // set when unreadable
};

DigestOutcome digestOf(const QString &path, const std::atomic_bool &cancelled)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, file.errorString()};
    Sha256Hasher hasher;
    // One 1 MiB buffer is reused, so memory use doesn't grow with the file.
    QByteArray piece(kPiece, Qt::Uninitialized);
    for (;;) {
        // Tested before each piece, so a cancel waits for at most one piece of reading and
        // hashing.
        if (cancelled)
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

QCoro::Task<QString> runtimeFileSha256(QString path, std::shared_ptr<const std::atomic_bool> cancelled)
{
    // The copied shared_ptr keeps the flag alive while digestOf reads it by reference.
    QFuture<DigestOutcome> running = QtConcurrent::run([path, cancelled] { return digestOf(path, *cancelled); });
    const DigestOutcome outcome = co_await running;
    if (outcome.digest)
        co_return QString(*outcome.digest);
    if (!outcome.readError.isEmpty())
        throw FileSystemException::cannotRead(path, outcome.readError);
    throw RuntimeInstallCancelled{};
}
