#include "updates/archive_download.h"

#include "common/signal_await.h"
#include "updates/update_stage_exception.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QTimer>

namespace {

constexpr qint64 kChunkSize = 256 * 1024;
// Bounds what the HTTP stack holds for us: the transfer waits while this is full.
constexpr qint64 kReadBufferSize = 2 * 1024 * 1024;
constexpr qint64 kProgressIntervalMs = 120;

// Wakes the download loop. Every source reaches it through a queued connection, so
// the loop never resumes inside the reply's or the caller's own call.
class DownloadWaker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void poke();
};

bool isSocketLevel(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

// Stops and releases the request however the download ends; a reply that went with
// its client is left alone.
struct ReplyGuard {
    QPointer<QNetworkReply> reply;
    ~ReplyGuard()
    {
        if (!reply)
            return;
        reply->disconnect();
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
};

[[noreturn]] void failTransport(QNetworkReply *reply)
{
    throw ArchiveTransportFailure{isSocketLevel(reply->error()), reply->errorString()};
}

} // namespace

bool PartDigest::matches(const QString &file) const
{
    if (!hasher || path != file)
        return false;
    const QFileInfo info(file);
    return info.exists() && info.size() == length && info.lastModified() == modified;
}

void PartDigest::record(const QString &file, qint64 writtenLength)
{
    path = file;
    length = writtenLength;
    modified = QFileInfo(file).lastModified();
}

QCoro::Task<bool> downloadArchive(QPointer<QNetworkAccessManager> http, QUrl url, qint64 size, QString partPath,
                                  std::chrono::milliseconds idleTimeout, std::shared_ptr<StageCancelRequest> cancel,
                                  UpdateStageEventSink onEvent, std::shared_ptr<PartDigest> digest)
{
    qint64 received = QFileInfo::exists(partPath) ? QFileInfo(partPath).size() : 0;
    if (received > size) {
        QFile::remove(partPath);
        received = 0;
    }
    if (received == size)
        co_return false; // complete but not verified yet
    if (!http)
        throw ArchiveTransportFailure{false, QStringLiteral("网络客户端已关闭")};

    // Keep hashing inline only when the digest so far covers exactly the kept bytes.
    if (received == 0) {
        digest->forget();
        digest->hasher.emplace();
    } else if (!digest->matches(partPath)) {
        digest->forget();
    }

    QNetworkRequest request(url);
    if (received > 0)
        request.setRawHeader("range", "bytes=" + QByteArray::number(received) + "-");
    QPointer<QNetworkReply> reply = http->get(request);
    reply->setReadBufferSize(kReadBufferSize);
    const ReplyGuard replyGuard{reply};
    DownloadWaker waker;
    bool idleExpired = false;
    QTimer idle;
    idle.setSingleShot(true);
    QObject::connect(&idle, &QTimer::timeout, &waker, [&idleExpired, &waker] {
        idleExpired = true;
        Q_EMIT waker.poke();
    });
    const auto pokeLater = Qt::QueuedConnection;
    QObject::connect(reply.data(), &QNetworkReply::readyRead, &waker, &DownloadWaker::poke, pokeLater);
    QObject::connect(reply.data(), &QNetworkReply::metaDataChanged, &waker, &DownloadWaker::poke, pokeLater);
    QObject::connect(reply.data(), &QNetworkReply::finished, &waker, &DownloadWaker::poke, pokeLater);
    QObject::connect(reply.data(), &QObject::destroyed, &waker, &DownloadWaker::poke, pokeLater);
    QObject::connect(cancel.get(), &StageCancelRequest::requestedNow, &waker, &DownloadWaker::poke, pokeLater);
    idle.start(idleTimeout);

    QFile file(partPath);
    bool answered = false;
    bool cancelled = false;
    QElapsedTimer sinceEvent;
    sinceEvent.start();
    QByteArray buffer(kChunkSize, Qt::Uninitialized);

    auto closeAndRemember = [&] {
        if (file.isOpen()) {
            file.close();
            if (digest->hasher)
                digest->record(partPath, received);
        }
    };

    try {
        for (;;) {
            if (cancel->requested()) {
                cancelled = true;
                break;
            }
            if (!reply)
                throw ArchiveTransportFailure{false, QStringLiteral("网络客户端已关闭")};
            if (!answered) {
                const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                if (status.isValid()) {
                    const int code = status.toInt();
                    if (code == 200 && received > 0) {
                        received = 0; // the server ignored the range: start over
                        digest->forget();
                        digest->hasher.emplace();
                    } else if (code != 200 && code != 206) {
                        throw UpdateStageException(QStringLiteral("下载失败（HTTP %1）。").arg(code));
                    }
                    const QIODevice::OpenMode mode =
                        received == 0 ? (QIODevice::WriteOnly | QIODevice::Truncate) : (QIODevice::WriteOnly | QIODevice::Append);
                    if (!file.open(mode))
                        throw OrvexException(QStringLiteral("无法写入安装包：") + file.errorString());
                    answered = true;
                    sinceEvent.restart();
                } else if (reply->isFinished()) {
                    failTransport(reply.data());
                }
            }
            if (answered) {
                bool stopped = false;
                while (reply->bytesAvailable() > 0) {
                    if (cancel->requested()) {
                        stopped = true;
                        break;
                    }
                    const qint64 got = reply->read(buffer.data(), buffer.size());
                    if (got <= 0)
                        break;
                    if (file.write(buffer.constData(), got) != got)
                        throw OrvexException(QStringLiteral("无法写入安装包：") + file.errorString());
                    if (digest->hasher)
                        digest->hasher->addData(buffer.constData(), got);
                    received += got;
                    idle.start(idleTimeout);
                    idleExpired = false;
                    if (sinceEvent.elapsed() > kProgressIntervalMs) {
                        onEvent({UpdateStagePhase::downloading, received, size, QString()});
                        sinceEvent.restart();
                    }
                }
                if (stopped) {
                    cancelled = true;
                    break;
                }
                if (reply->isFinished()) {
                    if (reply->error() != QNetworkReply::NoError)
                        failTransport(reply.data());
                    break; // the body ended
                }
            }
            if (idleExpired)
                throw UpdateStageException(QStringLiteral("下载长时间无响应，请检查网络后重试。"));
            co_await nextSignal(&waker, &DownloadWaker::poke);
        }
    } catch (...) {
        closeAndRemember();
        throw;
    }
    closeAndRemember();
    co_return cancelled;
}

#include "archive_download.moc"
