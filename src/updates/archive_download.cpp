/*
 * Runs one attempt at fetching the archive and translates its outcome: false for a complete part
 * file, true for a cancel, an exception otherwise. The length of the part file decides where the
 * attempt begins, and the shared digest goes along only if it covers those same bytes. Verifying
 * the finished file is left to the caller.
 */
#include "updates/archive_download.h"

#include "updates/update_stage_exception.h"

#include <QFile>
#include <QFileInfo>

QCoro::Task<bool> downloadArchive(QPointer<QNetworkAccessManager> http, QUrl url, qint64 size, QString partPath,
                                  std::chrono::milliseconds idleTimeout, std::shared_ptr<CancelSignal> cancel,
                                  UpdateStageEventSink onEvent, std::shared_ptr<PartDigest> digest)
{
    qint64 received = QFileInfo(partPath).size(); // 0 when there is no part file
    // With a size of 1000, a part of 1200 bytes is deleted and fetched anew, one of 400 is resumed
    // at byte 400, and one of 1000 needs no request.
    if (received > size) {
        QFile::remove(partPath);
        received = 0;
    }
    if (received == size)
        co_return false; // complete but not verified yet
    if (!http)
        throw ArchiveTransportFailure{false, QStringLiteral("网络客户端已关闭")};
    if (cancel->isFired())
        co_return true;

    // Keep hashing along only when the digest so far covers exactly the kept bytes.
    if (received == 0) {
        digest->forget();
        digest->hasher.emplace();
    } else if (!digest->matches(partPath)) {
        // The kept bytes are still resumed; only the old hash is given up.
        digest->forget();
    }

    ArchiveFetchJob job{url, archiveFetchProxy(*http, url), received, partPath, idleTimeout, digest};
    auto onProgress = [onEvent, size](qint64 got) {
        onEvent({UpdateStagePhase::downloading, got, size, QString()});
    };
    QCoro::Task<ArchiveFetchOutcome> fetching = fetchArchive(std::move(job), cancel, onProgress);
    const ArchiveFetchOutcome outcome = co_await std::move(fetching);
    switch (outcome.kind) {
    case ArchiveFetchOutcome::Kind::complete:
        co_return false;
    case ArchiveFetchOutcome::Kind::cancelled:
        co_return true;
    case ArchiveFetchOutcome::Kind::badStatus:
        throw UpdateStageException(QStringLiteral("下载失败（HTTP %1）。").arg(outcome.status));
    case ArchiveFetchOutcome::Kind::idle:
        throw UpdateStageException(QStringLiteral("下载长时间无响应，请检查网络后重试。"));
    case ArchiveFetchOutcome::Kind::fileError:
        throw UpdateStageException(QStringLiteral("无法写入安装包：") + outcome.message);
    case ArchiveFetchOutcome::Kind::transport:
    case ArchiveFetchOutcome::Kind::rangeMismatch: // not asked for here
        break;
    }
    // Left untranslated so that the caller can tell a socket failure from others.
    throw ArchiveTransportFailure{outcome.socketLevel, outcome.message};
}
