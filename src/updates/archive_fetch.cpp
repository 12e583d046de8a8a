/*
 * Downloads a file over HTTPS on a thread of its own and writes the body to the part file, hashing
 * along where a hasher is present. fetchArchive() sets up the worker and waits on the consumer's
 * thread; the worker connects, sends the request, collects the head, then follows a redirect or
 * opens the file and feeds it the body. The worker ends a fetch through finish(), which closes the
 * file, stores the outcome and only then signals the end. The two sides share just the cancel flag
 * and that outcome.
 */
#include "updates/archive_fetch.h"

#include "common/background_hasher.h"
#include "common/signal_await.h"
#include "common/worker_thread_registry.h"
#include "network/http1_response.h"
#include "network/orvex_app_version.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSslSocket>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

// What the socket may hold decrypted before the fetch reads it.
constexpr qint64 kSocketReadBuffer = 512 * 1024;
constexpr qsizetype kReadPiece = 256 * 1024;
constexpr qsizetype kMaxHeadLength = 64 * 1024;
constexpr int kMaxRedirects = 10;
constexpr int kTickMs = 50;
constexpr qint64 kProgressIntervalMs = 120;

bool isSocketLevel(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::RemoteHostClosedError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::TemporaryError:
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

// A response that is not HTTP/1.x as it should be (head, framing or redirect).
QString malformedResponse() { return QStringLiteral("服务器的回应无效。"); }

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Writes a minimal GET: an offset of 400 adds "Range: bytes=400-", an offset of 0 asks for the
// whole file. "Connection: close" lets the server mark the end of a body without a length by
// closing.
QByteArray requestFor(const QUrl &url, qint64 offset)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // QUrl gives an IPv6 host without brackets, but the Host header needs them: ::1 becomes [::1].
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1 && url.port() != 443)
        host += ':' + QByteArray::number(url.port());
    QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: OrvexDeck/" +
                         orvexAppVersion().toLatin1() + "\r\nAccept: */*\r\nConnection: close\r\n";
    if (offset > 0)
        request += "Range: bytes=" + QByteArray::number(offset) + "-\r\n";
    return request + "\r\n";
}

} // namespace

// What the consumer and the worker share: the cancel flag, and the outcome the worker
// stores before it sends `ended`.
struct ArchiveFetchShared {
    // Atomic because the consumer sets it while the worker polls it; the outcome is plain, since
    // it is read only after the queued end signal.
    std::atomic_bool cancel{false};
    ArchiveFetchOutcome outcome;
};

// Lives on the fetch's worker thread and ends it. Everything here runs on that thread;
// the consumer sees only the queued `progressed` and `ended` signals and the shared
// cancel flag.
class ArchiveFetchWorker : public QObject {
    Q_OBJECT
public:
    ArchiveFetchWorker(ArchiveFetchJob job, std::shared_ptr<ArchiveFetchShared> shared)
        : job_(std::move(job)), shared_(std::move(shared)), received_(job_.offset), file_(job_.partPath)
    {
    }

    // Called by the thread's started signal, hence on the worker thread. The idle clock starts
    // before the connection, so connecting and the TLS handshake count against the limit too.
    void start()
    {
        buffer_.resize(kReadPiece);
        tick_.setInterval(kTickMs);
        connect(&tick_, &QTimer::timeout, this, &ArchiveFetchWorker::checkStillWanted);
        tick_.start();
        sinceData_.start();
        sinceProgress_.start();
        connectTo(job_.url);
    }

Q_SIGNALS:
    void progressed(qint64 received);
    void ended();

private:
    // Serves the first address and each redirect, so it resets what belongs to one response: head,
    // body reader and socket. received_ is kept, and the next request asks from the same offset.
    void connectTo(const QUrl &url)
    {
        url_ = url;
        head_.clear();
        body_.reset();
        if (socket_) {
            // Cut off first: socket_ still names the old connection here, so signals sent by
            // abort() would pass for a real failure.
            socket_->disconnect(this);
            socket_->abort();
            // Not deleted outright, as a redirect may be followed from inside one of this socket's
            // own signals.
            socket_->deleteLater();
        }
        socket_ = new QSslSocket(this);
        socket_->setProxy(job_.proxy);
        socket_->setReadBufferSize(kSocketReadBuffer);
        connect(socket_, &QSslSocket::encrypted, this, &ArchiveFetchWorker::sendRequest);
        connect(socket_, &QSslSocket::readyRead, this, &ArchiveFetchWorker::scheduleRead);
        QSslSocket *socket = socket_;
        connect(socket_, &QSslSocket::errorOccurred, this,
                [this, socket](QAbstractSocket::SocketError error) { socketFailed(socket, error); });
        connect(socket_, &QSslSocket::disconnected, this, [this, socket] { socketClosed(socket); });
        socket_->connectToHostEncrypted(url.host(), quint16(url.port(443)));
    }

    void sendRequest() { socket_->write(requestFor(url_, received_)); }

    void checkStillWanted()
    {
        if (shared_->cancel || QThread::currentThread()->isInterruptionRequested())
            finish({ArchiveFetchOutcome::Kind::cancelled});
        else if (sinceData_.elapsed() >= job_.idleTimeout.count())
            finish({ArchiveFetchOutcome::Kind::idle});
    }

    // The TLS socket announces every few kilobytes it decrypts, while it is still
    // decrypting; reading once it is done moves the body in pieces of up to the read
    // buffer's size, and so writes and hashes it in as few calls.
    void scheduleRead()
    {
        if (readScheduled_)
            return;
        readScheduled_ = true;
        QMetaObject::invokeMethod(this, &ArchiveFetchWorker::readAvailable, Qt::QueuedConnection);
    }

    void readAvailable()
    {
        readScheduled_ = false;
        // Each piece may end the fetch or put a new socket in place, so both are looked at again
        // on each turn.
        while (!ended_ && socket_ && socket_->bytesAvailable() > 0) {
            if (shared_->cancel) {
                finish({ArchiveFetchOutcome::Kind::cancelled});
                return;
            }
            const qint64 got = socket_->read(buffer_.data(), buffer_.size());
            if (got <= 0)
                break;
            sinceData_.restart();
            if (body_)
                feedBody(QByteArrayView(buffer_.constData(), got));
            else
                feedHead(QByteArrayView(buffer_.constData(), got));
        }
    }

    void feedHead(QByteArrayView bytes)
    {
        head_ += bytes.toByteArray();
        const std::optional<qsizetype> length = http1HeadLength(head_);
        if (!length) {
            // The head may arrive in several pieces; it is refused once more than 65536 bytes have
            // come without its end.
            if (head_.size() > kMaxHeadLength)
                fail(false, malformedResponse());
            return;
        }
        const std::optional<Http1ResponseHead> head = parseHttp1ResponseHead(QByteArrayView(head_).first(*length));
        if (!head) {
            fail(false, malformedResponse());
            return;
        }
        // One read can span the end of the head; what follows is already body, or the next head
        // after an interim answer.
        const QByteArray rest = head_.mid(*length);
        if (head->status < 200) { // an interim answer: the real one follows
            head_.clear();
            if (!rest.isEmpty())
                feedHead(rest);
            return;
        }
        if (isRedirect(head->status)) {
            followRedirect(head->field("location"));
            return;
        }
        if (head->status != 200 && head->status != 206) {
            finish({ArchiveFetchOutcome::Kind::badStatus, head->status});
            return;
        }
        body_ = Http1BodyReader::forHead(*head);
        if (!body_) {
            fail(false, malformedResponse());
            return;
        }
        // The file is touched only now, so a redirect or an error status leaves the kept bytes as
        // they were.
        if (!openFile(head->status))
            return;
        if (!rest.isEmpty())
            feedBody(rest);
    }

    void followRedirect(const QByteArray &location)
    {
        // A relative location such as /b.zip is resolved against the address that sent it, not the
        // first one.
        const QUrl target = url_.resolved(QUrl::fromEncoded(location, QUrl::StrictMode));
        if (location.isEmpty() || !target.isValid() || target.host().isEmpty()) {
            fail(false, malformedResponse());
        } else if (target.scheme() != QLatin1String("https")) {
            fail(false, QStringLiteral("下载地址被转到了不安全的地址。"));
        } else if (++redirects_ > kMaxRedirects) {
            // The tenth redirect is still followed; the eleventh ends here.
            fail(false, QStringLiteral("下载地址转向次数过多。"));
        } else {
            connectTo(target);
        }
    }

    bool openFile(int status)
    {
        if (status == 200 && received_ > 0) {
            received_ = 0; // the server ignored the range: start over
            // The old hash covers the discarded bytes, so a fresh one starts at byte 0.
            job_.digest->forget();
            job_.digest->hasher.emplace();
        }
        const QIODevice::OpenMode mode =
            received_ == 0 ? (QIODevice::WriteOnly | QIODevice::Truncate) : (QIODevice::WriteOnly | QIODevice::Append);
        // Unbuffered: pieces are large already, and the file's length is what has arrived.
        if (!file_.open(mode | QIODevice::Unbuffered)) {
            finish({ArchiveFetchOutcome::Kind::fileError, 0, false, file_.errorString()});
            return false;
        }
        if (job_.digest->hasher)
            hashing_ = std::make_unique<BackgroundHasher>(*job_.digest->hasher);
        return true;
    }

    // Passes raw bytes through the body reader, which hands back the payload in pieces; received_
    // counts what was written, not what came over the wire.
    void feedBody(QByteArrayView bytes)
    {
        bool written = true;
        const Http1BodyReader::Result result = body_->feed(bytes, [this, &written](const char *data, qsizetype size) {
            if (!written)
                return;
            // Once a write falls short, later pieces are skipped, so they cannot land behind a
            // gap, and the count stays at the last full piece.
            if (file_.write(data, size) != size) {
                written = false;
                return;
            }
            if (hashing_)
                hashing_->add(data, size);
            received_ += size;
        });
        // Checked before the reader's result: a body that was read to its end but not fully
        // written is a file error.
        if (!written) {
            finish({ArchiveFetchOutcome::Kind::fileError, 0, false, file_.errorString()});
        } else if (result == Http1BodyReader::Result::complete) {
            finish({ArchiveFetchOutcome::Kind::complete});
        } else if (result == Http1BodyReader::Result::malformed) {
            fail(false, malformedResponse());
        } else if (sinceProgress_.elapsed() > kProgressIntervalMs) {
            // The piece that completes the body sends no progress, so the end signal alone marks
            // completion.
            sinceProgress_.restart();
            Q_EMIT progressed(received_);
        }
    }

    // Whether the fetch has ended or moved on to another connection (a redirect in
    // what was still to be read).
    bool doneWith(QSslSocket *socket) const { return ended_ || socket != socket_; }

    void socketFailed(QSslSocket *socket, QAbstractSocket::SocketError error)
    {
        if (doneWith(socket))
            return;
        readAvailable(); // what arrived before the failure still counts
        // Reading may have completed the fetch or followed a redirect, and then this failure no
        // longer matters.
        if (doneWith(socket))
            return;
        // For a body without a declared end, the server's close is the end, not a failure.
        if (error == QAbstractSocket::RemoteHostClosedError && body_ && body_->completeAtClose()) {
            finish({ArchiveFetchOutcome::Kind::complete});
            return;
        }
        fail(isSocketLevel(error), socket_->errorString());
    }

    void socketClosed(QSslSocket *socket)
    {
        if (doneWith(socket))
            return;
        readAvailable();
        if (doneWith(socket))
            return;
        // A close in the middle of a head, or of a body whose end is declared, counts as a dropped
        // connection.
        if (body_ && body_->completeAtClose())
            finish({ArchiveFetchOutcome::Kind::complete});
        else
            fail(true, QStringLiteral("连接已断开。"));
    }

    void fail(bool socketLevel, QString message)
    {
        finish({ArchiveFetchOutcome::Kind::transport, 0, socketLevel, std::move(message)});
    }

    void finish(ArchiveFetchOutcome outcome)
    {
        if (ended_)
            return;
        ended_ = true;
        tick_.stop();
        if (socket_) {
            socket_->disconnect(this);
            socket_->abort();
        }
        hashing_.reset(); // waits until every written byte has been hashed
        if (file_.isOpen()) {
            file_.close();
            // Recorded for cancelled and failed fetches too, so the next attempt can match the
            // digest to the part file and keep hashing.
            if (job_.digest->hasher)
                job_.digest->record(job_.partPath, received_);
        }
        // Stored before the signal, because the consumer reads it on receiving that.
        shared_->outcome = std::move(outcome);
        Q_EMIT ended();
        // Leaving the event loop makes the thread finish, which in turn deletes the worker and the
        // thread object.
        QThread::currentThread()->quit();
    }

    // Must stay ahead of received_ and file_, which the constructor initialises from it in
    // declaration order.
    ArchiveFetchJob job_;
    std::shared_ptr<ArchiveFetchShared> shared_;
    qint64 received_;
    QFile file_;
    std::unique_ptr<BackgroundHasher> hashing_;
    QUrl url_;
    QSslSocket *socket_ = nullptr;
    QByteArray head_;
    std::optional<Http1BodyReader> body_;
    QByteArray buffer_;
    // A child of the worker, so that moveToThread() takes it along.
    QTimer tick_{this};
    QElapsedTimer sinceData_;
    QElapsedTimer sinceProgress_;
    int redirects_ = 0;
    bool readScheduled_ = false;
    bool ended_ = false;
};

namespace {

// Receives the worker's signals on the consumer's thread.
class ArchiveFetchListener : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void ended();
};

} // namespace

QCoro::Task<ArchiveFetchOutcome> fetchArchive(ArchiveFetchJob job, std::shared_ptr<StageCancelRequest> cancel,
                                              std::function<void(qint64 received)> onProgress)
{
    auto shared = std::make_shared<ArchiveFetchShared>();
    // The connection below hears only later requests, so an earlier one is copied here.
    shared->cancel = cancel->requested();
    ArchiveFetchListener listener;
    QObject::connect(cancel.get(), &StageCancelRequest::requestedNow, &listener, [shared] { shared->cancel = true; });
    // Should this frame go before the fetch ends, the worker stops at its next tick.
    struct CancelOnExit {
        std::shared_ptr<ArchiveFetchShared> shared;
        ~CancelOnExit() { shared->cancel = true; }
    } const cancelOnExit{shared};

    auto *thread = new QThread;
    thread->setObjectName(QStringLiteral("update-download"));
    trackWorkerThread(thread);
    auto *worker = new ArchiveFetchWorker(std::move(job), shared);
    worker->moveToThread(thread);
    bool ended = false;
    // The lambdas refer to locals of this frame; with the listener as receiver, the connections go
    // when the frame does.
    QObject::connect(worker, &ArchiveFetchWorker::progressed, &listener,
                     [&onProgress](qint64 received) { onProgress(received); });
    // Queued: read on this thread once the worker has stored the outcome and let go of the file.
    QObject::connect(worker, &ArchiveFetchWorker::ended, &listener, [&ended, &listener] {
        ended = true;
        Q_EMIT listener.ended();
    });
    QObject::connect(thread, &QThread::started, worker, &ArchiveFetchWorker::start);
    // Worker and thread are deleted by their own signals, so they can outlast this coroutine if it
    // is destroyed early.
    QObject::connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    while (!ended)
        co_await nextSignal(&listener, &ArchiveFetchListener::ended);
    ArchiveFetchOutcome result = shared->outcome;
    co_return result;
}

#include "archive_fetch.moc"
