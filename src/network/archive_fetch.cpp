#include "network/archive_fetch.h"

#include "common/background_hasher.h"
#include "common/signal_await.h"
#include "common/worker_thread_registry.h"
#include "network/curl_library.h"
#include "network/orvex_app_version.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkProxyFactory>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>

#include <atomic>

namespace {

constexpr long kReceiveBuffer = 512 * 1024;
// libcurl hands the body over a TLS record (16 KiB) at a time; it is written and hashed
// in pieces of this size, and whatever one round of reading brought is written before
// the next wait, so the file always has what has arrived while the server is quiet.
constexpr qsizetype kWritePiece = 256 * 1024;
constexpr int kMaxRedirects = 10;
constexpr int kTickMs = 50;
constexpr qint64 kProgressIntervalMs = 120;

// A response that is not what HTTP says it should be (head, framing or redirect).
QString malformedResponse() { return QStringLiteral("服务器的回应无效。"); }

bool isRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Failures where the connection itself went wrong: the stage retries those.
bool isSocketLevel(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_PARTIAL_FILE:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2_STREAM:
        return true;
    default:
        return false;
    }
}

bool isMalformed(CURLcode code)
{
    return code == CURLE_WEIRD_SERVER_REPLY || code == CURLE_HTTP2 || code == CURLE_BAD_CONTENT_ENCODING;
}

// The proxy the caller's client would use, in libcurl's words; empty for none (which
// also keeps libcurl from taking one from the environment on its own).
QByteArray proxyAddress(const QNetworkProxy &proxy)
{
    QNetworkProxy chosen = proxy;
    if (chosen.type() == QNetworkProxy::DefaultProxy)
        chosen = QNetworkProxy::applicationProxy();
    QByteArray scheme;
    switch (chosen.type()) {
    case QNetworkProxy::HttpProxy:
        scheme = "http://";
        break;
    case QNetworkProxy::Socks5Proxy:
        scheme = "socks5h://";
        break;
    default:
        return {};
    }
    QByteArray host = chosen.hostName().toUtf8();
    if (host.contains(':'))
        host = '[' + host + ']';
    return scheme + host + ':' + QByteArray::number(chosen.port());
}

// The certificate authorities the application trusts (Qt's default TLS configuration:
// the system's, plus any the application added), for libcurl to verify the server with.
QByteArray trustedAuthorities()
{
    QByteArray pem;
    const auto certificates = QSslConfiguration::defaultConfiguration().caCertificates();
    for (const QSslCertificate &certificate : certificates)
        pem += certificate.toPem();
    return pem;
}

} // namespace

// What the consumer and the worker share: the cancel flag, and the outcome the worker
// stores before the consumer is told it ended.
struct ArchiveFetchShared {
    std::atomic_bool cancel{false};
    ArchiveFetchOutcome outcome;
};

// Runs on the fetch's worker thread: one libcurl transfer per address, redirects
// followed here (so that each hop is checked and keeps the range), the body written
// to the ".part" file and hashed beside it.
class ArchiveFetchRun {
public:
    ArchiveFetchRun(ArchiveFetchJob job, std::shared_ptr<ArchiveFetchShared> shared,
                    std::function<void(qint64)> progressed)
        : job_(std::move(job)), shared_(std::move(shared)),
          progressed_(std::move(progressed)), received_(job_.offset), file_(job_.partPath)
    {
    }

    ArchiveFetchOutcome run()
    {
        // Opened here, on the worker, the first time: loading it takes a while.
        curl_ = curlLibrary();
        if (!curl_)
            return transport(false, QStringLiteral("无法启动下载。"));
        // Read here rather than on the caller's thread: turning every trusted
        // certificate into PEM takes long enough to stall a UI thread.
        authorities_ = trustedAuthorities();
        sinceData_.start();
        sinceProgress_.start();
        QUrl url = job_.url;
        for (int redirects = 0;; ++redirects) {
            if (url.scheme() != QLatin1String("https"))
                return transport(false, QStringLiteral("下载地址被转到了不安全的地址。"));
            std::optional<ArchiveFetchOutcome> outcome = fetchOnce(url);
            if (outcome)
                return *outcome;
            // A redirect: fetchOnce left its target in redirectTarget_.
            if (redirects + 1 > kMaxRedirects)
                return transport(false, QStringLiteral("下载地址转向次数过多。"));
            url = redirectTarget_;
        }
    }

    void finishFile()
    {
        hashing_.reset(); // waits until every written byte has been hashed
        if (file_.isOpen()) {
            file_.close();
            if (job_.digest->hasher)
                job_.digest->record(job_.partPath, received_);
        }
    }

private:
    static ArchiveFetchOutcome transport(bool socketLevel, QString message)
    {
        return {ArchiveFetchOutcome::Kind::transport, 0, socketLevel, std::move(message)};
    }

    bool cancelled() const { return shared_->cancel || QThread::currentThread()->isInterruptionRequested(); }

    // One GET; nothing when the answer is a redirect to follow.
    std::optional<ArchiveFetchOutcome> fetchOnce(const QUrl &url)
    {
        status_ = 0;
        requestedFrom_ = received_;
        stopped_.reset();
        CURL *easy = curl_->easyInit();
        CURLM *multi = curl_->multiInit();
        if (!easy || !multi) {
            curl_->easyCleanup(easy);
            curl_->multiCleanup(multi);
            return transport(false, QStringLiteral("无法启动下载。"));
        }
        char errorText[CURL_ERROR_SIZE] = {};
        const QByteArray address = url.toEncoded();
        const QByteArray agent = "OrvexDeck/" + orvexAppVersion().toLatin1();
        const QByteArray range = QByteArray::number(received_) + '-';
        const QByteArray proxy = proxyAddress(job_.proxy);
        curl_blob authorities{const_cast<char *>(authorities_.constData()), size_t(authorities_.size()),
                              CURL_BLOB_NOCOPY};
        curl_->easySetopt(easy, CURLOPT_URL, address.constData());
        curl_->easySetopt(easy, CURLOPT_PROTOCOLS_STR, "https");
        curl_->easySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_->easySetopt(easy, CURLOPT_USERAGENT, agent.constData());
        curl_->easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_->easySetopt(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
        curl_->easySetopt(easy, CURLOPT_ERRORBUFFER, errorText);
        curl_->easySetopt(easy, CURLOPT_CAINFO_BLOB, &authorities);
        curl_->easySetopt(easy, CURLOPT_PROXY, proxy.constData());
        if (!proxy.isEmpty() && !job_.proxy.user().isEmpty()) {
            curl_->easySetopt(easy, CURLOPT_PROXYUSERNAME, job_.proxy.user().toUtf8().constData());
            curl_->easySetopt(easy, CURLOPT_PROXYPASSWORD, job_.proxy.password().toUtf8().constData());
        }
        if (received_ > 0)
            curl_->easySetopt(easy, CURLOPT_RANGE, range.constData());
        curl_->easySetopt(easy, CURLOPT_HEADERFUNCTION, &ArchiveFetchRun::headerArrived);
        curl_->easySetopt(easy, CURLOPT_HEADERDATA, this);
        curl_->easySetopt(easy, CURLOPT_WRITEFUNCTION, &ArchiveFetchRun::bodyArrived);
        curl_->easySetopt(easy, CURLOPT_WRITEDATA, this);
        curl_->multiAddHandle(multi, easy);

        std::optional<CURLcode> done;
        while (!done) {
            int running = 0;
            curl_->multiPerform(multi, &running);
            if (!stopped_ && !writePending())
                stopped_ = fileError();
            int queued = 0;
            while (CURLMsg *message = curl_->multiInfoRead(multi, &queued)) {
                if (message->msg == CURLMSG_DONE)
                    done = message->data.result;
            }
            if (done || stopped_)
                break;
            if (cancelled()) {
                stopped_ = ArchiveFetchOutcome{ArchiveFetchOutcome::Kind::cancelled};
                break;
            }
            const auto limit = status_ == 0 && job_.headTimeout.count() > 0 ? job_.headTimeout : job_.idleTimeout;
            if (sinceData_.elapsed() >= limit.count()) {
                stopped_ = ArchiveFetchOutcome{ArchiveFetchOutcome::Kind::idle};
                break;
            }
            curl_->multiPoll(multi, nullptr, 0, kTickMs, nullptr);
        }
        QByteArray location;
        if (char *target = nullptr; curl_->easyGetinfo(easy, CURLINFO_REDIRECT_URL, &target) == CURLE_OK && target)
            location = target;
        curl_->multiRemoveHandle(multi, easy);
        curl_->easyCleanup(easy);
        curl_->multiCleanup(multi);

        // What arrived is kept, also when a cancel or the idle limit ended the transfer.
        const bool fileFailed = stopped_ && stopped_->kind == ArchiveFetchOutcome::Kind::fileError;
        if (!fileFailed && !writePending())
            stopped_ = fileError();
        if (stopped_)
            return stopped_;
        if (*done != CURLE_OK) {
            if (isMalformed(*done))
                return transport(false, malformedResponse());
            const QString text = QString::fromUtf8(errorText[0] ? errorText : curl_->easyStrerror(*done));
            ArchiveFetchOutcome failed = transport(isSocketLevel(*done), text);
            failed.cutShort = *done == CURLE_PARTIAL_FILE;
            return failed;
        }
        if (isRedirect(status_)) {
            redirectTarget_ = QUrl::fromEncoded(location, QUrl::StrictMode);
            if (location.isEmpty() || !redirectTarget_.isValid() || redirectTarget_.host().isEmpty())
                return transport(false, malformedResponse());
            return std::nullopt;
        }
        if (status_ != 200 && status_ != 206)
            return ArchiveFetchOutcome{ArchiveFetchOutcome::Kind::badStatus, int(status_)};
        if (!rangeAgrees())
            return ArchiveFetchOutcome{ArchiveFetchOutcome::Kind::rangeMismatch, int(status_)};
        // An empty body still gets its file: a restarted download truncates the old one.
        if (!file_.isOpen() && !openFile())
            return fileError();
        return ArchiveFetchOutcome{ArchiveFetchOutcome::Kind::complete};
    }

    ArchiveFetchOutcome fileError() const
    {
        return {ArchiveFetchOutcome::Kind::fileError, 0, false, file_.errorString()};
    }

    // Each answer's head starts with its status line; interim answers (1xx) are
    // followed by the real one.
    static size_t headerArrived(char *data, size_t size, size_t count, void *self)
    {
        auto *run = static_cast<ArchiveFetchRun *>(self);
        run->sinceData_.restart();
        const QByteArray line(data, qsizetype(size * count));
        if (line.startsWith("HTTP/")) {
            // "HTTP/1.1 206 Partial Content", "HTTP/2 200"
            const QList<QByteArray> parts = line.simplified().split(' ');
            run->status_ = parts.size() > 1 ? parts.at(1).toLong() : 0;
            run->contentRange_.clear();
        } else if (line.toLower().startsWith("content-range:")) {
            run->contentRange_ = line.mid(qsizetype(sizeof("content-range:") - 1)).trimmed();
        }
        return size * count;
    }

    static size_t bodyArrived(char *data, size_t size, size_t count, void *self)
    {
        auto *run = static_cast<ArchiveFetchRun *>(self);
        const size_t length = size * count;
        run->sinceData_.restart();
        if (run->cancelled()) {
            run->stopped_ = ArchiveFetchOutcome{ArchiveFetchOutcome::Kind::cancelled};
            return CURL_WRITEFUNC_ERROR;
        }
        if (isRedirect(run->status_))
            return length; // the body of a redirect is not the archive
        if (run->status_ != 200 && run->status_ != 206) {
            run->stopped_ = ArchiveFetchOutcome{ArchiveFetchOutcome::Kind::badStatus, int(run->status_)};
            return CURL_WRITEFUNC_ERROR;
        }
        if (!run->file_.isOpen() && !run->rangeAgrees()) {
            run->stopped_ = ArchiveFetchOutcome{ArchiveFetchOutcome::Kind::rangeMismatch, int(run->status_)};
            return CURL_WRITEFUNC_ERROR;
        }
        if (!run->file_.isOpen() && !run->openFile()) {
            run->stopped_ = run->fileError();
            return CURL_WRITEFUNC_ERROR;
        }
        run->pending_.append(data, qsizetype(length));
        if (run->pending_.size() >= kWritePiece && !run->writePending()) {
            run->stopped_ = run->fileError();
            return CURL_WRITEFUNC_ERROR;
        }
        return length;
    }

    // Writes and hashes the body bytes held back; false when the file refuses them.
    bool writePending()
    {
        if (pending_.isEmpty())
            return true;
        if (file_.write(pending_.constData(), pending_.size()) != pending_.size())
            return false;
        if (hashing_)
            hashing_->add(pending_.constData(), pending_.size());
        received_ += pending_.size();
        pending_.resize(0);
        if (sinceProgress_.elapsed() > kProgressIntervalMs) {
            sinceProgress_.restart();
            progressed_(received_);
        }
        return true;
    }

    // Whether a resumed answer continues where the ".part" file ends.
    bool rangeAgrees() const
    {
        if (!job_.checkContentRange || status_ != 206 || requestedFrom_ == 0)
            return true;
        return contentRange_.startsWith("bytes " + QByteArray::number(requestedFrom_) + '-');
    }

    bool openFile()
    {
        if (status_ == 200 && received_ > 0) {
            received_ = 0; // the server ignored the range: start over
            job_.digest->forget();
            job_.digest->hasher.emplace();
        }
        const QIODevice::OpenMode mode =
            received_ == 0 ? (QIODevice::WriteOnly | QIODevice::Truncate) : (QIODevice::WriteOnly | QIODevice::Append);
        // Unbuffered: pieces are large already, and the file's length is what has arrived.
        if (!file_.open(mode | QIODevice::Unbuffered))
            return false;
        if (job_.digest->hasher)
            hashing_ = std::make_unique<BackgroundHasher>(*job_.digest->hasher);
        return true;
    }

    ArchiveFetchJob job_;
    const CurlLibrary *curl_ = nullptr;
    QByteArray authorities_;
    std::shared_ptr<ArchiveFetchShared> shared_;
    std::function<void(qint64)> progressed_;
    qint64 received_;
    QFile file_;
    std::unique_ptr<BackgroundHasher> hashing_;
    QByteArray pending_;
    long status_ = 0;
    qint64 requestedFrom_ = 0; // the start the current request asked for
    QByteArray contentRange_;
    QUrl redirectTarget_;
    std::optional<ArchiveFetchOutcome> stopped_;
    QElapsedTimer sinceData_;
    QElapsedTimer sinceProgress_;
};

QNetworkProxy archiveFetchProxy(QNetworkAccessManager &http, const QUrl &url)
{
    if (QNetworkProxyFactory *factory = http.proxyFactory()) {
        const QList<QNetworkProxy> proxies = factory->queryProxy(QNetworkProxyQuery(url));
        if (!proxies.isEmpty())
            return proxies.first();
    }
    return http.proxy();
}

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

namespace {

// Receives the worker's news on the consumer's thread.
class ArchiveFetchListener : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void ended();
};

} // namespace

QCoro::Task<ArchiveFetchOutcome> fetchArchive(ArchiveFetchJob job, std::shared_ptr<CancelSignal> cancel,
                                              std::function<void(qint64 received)> onProgress)
{
    auto shared = std::make_shared<ArchiveFetchShared>();
    shared->cancel = cancel->isFired();
    auto listener = std::make_shared<ArchiveFetchListener>();
    QObject::connect(cancel.get(), &CancelSignal::firedNow, listener.get(), [shared] { shared->cancel = true; });
    // Should this frame go before the fetch ends, the worker stops at its next tick.
    struct CancelOnExit {
        std::shared_ptr<ArchiveFetchShared> shared;
        ~CancelOnExit() { shared->cancel = true; }
    } const cancelOnExit{shared};

    // Progress crosses to this thread as queued calls on the listener, dropped once it is gone.
    QPointer<ArchiveFetchListener> progressTarget(listener.get());
    auto progress = std::make_shared<std::function<void(qint64)>>(std::move(onProgress));
    auto report = [progressTarget, progress](qint64 received) {
        if (progressTarget)
            QMetaObject::invokeMethod(progressTarget.data(), [progress, received] { (*progress)(received); },
                                      Qt::QueuedConnection);
    };
    auto run = std::make_shared<ArchiveFetchRun>(std::move(job), shared, report);
    QPointer<ArchiveFetchListener> endTarget(listener.get());
    QThread *thread = QThread::create([run, shared, endTarget] {
        ArchiveFetchOutcome outcome = run->run();
        run->finishFile();
        shared->outcome = std::move(outcome);
        if (endTarget)
            QMetaObject::invokeMethod(endTarget.data(), &ArchiveFetchListener::ended, Qt::QueuedConnection);
    });
    thread->setObjectName(QStringLiteral("update-download"));
    trackWorkerThread(thread);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    bool done = false;
    QObject::connect(listener.get(), &ArchiveFetchListener::ended, listener.get(), [&done] { done = true; });
    thread->start();
    while (!done)
        co_await nextSignal(listener.get(), &ArchiveFetchListener::ended);
    ArchiveFetchOutcome result = shared->outcome;
    co_return result;
}

#include "archive_fetch.moc"
