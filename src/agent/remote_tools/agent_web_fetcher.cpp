/*
 * Fetches a web page as text for the agent, following redirects itself so that each new host
 * passes the same address check before a request goes to it. A fetch loops over hops until a
 * response is not a redirect, refuses binary types, then collects the body up to a byte limit and
 * trims it to the character limit. Waits end through a one-shot object that keeps the first reason
 * to arrive. Ordinary failures come back as unsuccessful results, while a cancellation seen during
 * the body leaves as an exception. Requests share one lazily built client, and closing aborts
 * those still open.
 */
#include "agent/remote_tools/agent_web_fetcher.h"

#include "agent/model_client/agent_one_shot.h"
#include "agent/remote_tools/agent_operation_cancelled.h"
#include "agent/remote_tools/agent_public_address.h"
#include "common/signal_await.h"
#include "network/orvex_http_client.h"

#include <QHostInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace {

constexpr auto kHeadLimit = std::chrono::seconds(20);
constexpr auto kIdleLimit = std::chrono::seconds(20);
// Hops count from 0, so up to six requests go out: the first and five redirects. A redirect in the
// sixth response fails the fetch.
constexpr int kMaxRedirects = 5;

const QString kTimedOut = QStringLiteral("读取网页超时，请检查地址或网络后重试。");
const QString kTooLong = QStringLiteral("\n\n[内容过长，已截断。]");

AgentToolResult fetchFailed(QString output) { return AgentToolResult{{}, std::move(output), false, {}}; }

// Why a wait on a reply ended.
enum class FetchWake { none, ready, timedOut, cancelled };

// Joins a one-shot signal with the reason it fired, so that several competing signals can end the
// same wait.
struct ReplyWait {
    AgentOneShot done;
    FetchWake wake = FetchWake::none;
    void settle(FetchWake why)
    {
        // The first reason wins: a late finish cannot overwrite a timeout or cancellation. The
        // reason is stored before settling, because settling may wake the waiter.
        if (!done.isSettled())
            wake = why;
        done.settle();
    }
};

// Aborts and frees the reply whatever way the fetch ends.
struct ReplyOwner {
    // Becomes null by itself when the reply is destroyed elsewhere, for example along with its
    // client, so the destructor never touches a dead reply.
    QPointer<QNetworkReply> reply;
    ~ReplyOwner()
    {
        if (reply) {
            reply->abort();
            reply->deleteLater();
        }
    }
};

// Expects a lower-case type without parameters. A missing or unlisted type counts as text.
bool isBinaryMime(const QString &mime)
{
    return mime.startsWith(QStringLiteral("image/")) || mime.startsWith(QStringLiteral("audio/")) ||
           mime.startsWith(QStringLiteral("video/")) || mime == QStringLiteral("application/pdf") ||
           mime == QStringLiteral("application/octet-stream");
}

} // namespace

AgentWebFetcher::AgentWebFetcher() = default;

AgentWebFetcher::~AgentWebFetcher() { close(); }

QNetworkAccessManager *AgentWebFetcher::client()
{
    if (!client_) {
        client_ = createOrvexHttpClient();
        // With automatic redirects Qt would go to the next host before fetch could check it.
        client_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        client_->setTransferTimeout(int(std::chrono::milliseconds(kIdleLimit).count()));
    }
    return client_.get();
}

void AgentWebFetcher::close()
{
    if (!client_)
        return;
    // Open replies are children of the client: abort them before it goes.
    for (QNetworkReply *reply : client_->findChildren<QNetworkReply *>())
        reply->abort();
    // Deletion waits for the event loop, since close may run inside a signal from one of these
    // replies. The released pointer is null, so a later client() call builds a new client.
    client_.release()->deleteLater();
}

QCoro::Task<bool> AgentWebFetcher::isAllowedHost(QString host)
{
    const auto allowed = [this](const QHostAddress &address) {
        return isAgentPublicAddress(address) || allowedForTesting_.contains(address);
    };
    QHostAddress literal;
    // An address written as numbers is judged directly, without a name lookup.
    if (literal.setAddress(host))
        co_return allowed(literal);
    auto found = std::make_shared<std::optional<QHostInfo>>();
    auto wait = std::make_shared<AgentOneShot>();
    QHostInfo::lookupHost(host, wait.get(), [found, wait](const QHostInfo &info) {
        *found = info;
        wait->settle();
    });
    // The callback may already have run, in which case there is no further signal to wait for.
    if (!wait->isSettled())
        co_await nextSignal(wait.get(), &AgentOneShot::settledNow);
    if (!found->has_value() || (*found)->error() != QHostInfo::NoError || (*found)->addresses().isEmpty())
        co_return true; // the request itself reports a name that does not resolve
    // One refused address is enough to reject the name, even if its others are allowed, because
    // the connection might pick any of them.
    for (const QHostAddress &address : (*found)->addresses()) {
        if (!allowed(address))
            co_return false;
    }
    co_return true;
}

// The arguments are taken by value because the coroutine uses them after suspending, when the
// caller's originals may be gone.
QCoro::Task<AgentToolResult> AgentWebFetcher::fetch(QString rawUrl, int maxChars,
                                                    std::shared_ptr<CancelSignal> cancelSignal)
{
    QUrl url(rawUrl.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
        co_return fetchFailed(QStringLiteral("只支持 http:// 或 https:// 地址。"));
    if (url.host().trimmed().isEmpty() || !url.userInfo().isEmpty())
        co_return fetchFailed(QStringLiteral("地址必须包含主机名，且不能携带账号或密码。"));

    // A UTF-8 character takes at most four bytes, so 1000 characters allow 4000 bytes. Widening
    // before the multiplication avoids int overflow.
    const qint64 byteLimit = qint64(maxChars) * 4;
    // Declared outside the loop and the try block, so every return or exception after a request
    // starts still aborts the reply.
    ReplyOwner owner;
    int status = 0;
    try {
        for (int hop = 0;; ++hop) {
            const QString host = url.host();
            const bool allowed = co_await isAllowedHost(host);
            if (!allowed)
                co_return fetchFailed(QStringLiteral("该地址指向本机、局域网或链路本地地址，已拒绝读取。"));
            QNetworkRequest request(url);
            request.setRawHeader("accept", "text/html, text/plain, application/json, application/xml, text/xml");
            request.setRawHeader("user-agent", "OrvexDeck-Agent");
            request.setTransferTimeout(int(std::chrono::milliseconds(kIdleLimit).count()));
            owner.reply = client()->get(request);
            QNetworkReply *reply = owner.reply;

            ReplyWait head;
            QTimer headTimer;
            headTimer.setSingleShot(true);
            QObject::connect(&headTimer, &QTimer::timeout, &head.done, [&head] { head.settle(FetchWake::timedOut); });
            // Headers normally end this wait. The finished signal covers a request that fails
            // before any arrive, and destroyed covers a client torn down meanwhile.
            QObject::connect(reply, &QNetworkReply::metaDataChanged, &head.done, [&head] { head.settle(FetchWake::ready); });
            QObject::connect(reply, &QNetworkReply::finished, &head.done, [&head] { head.settle(FetchWake::ready); });
            QObject::connect(reply, &QObject::destroyed, &head.done, [&head] { head.settle(FetchWake::ready); });
            headTimer.start(kHeadLimit);
            co_await nextSignal(&head.done, &AgentOneShot::settledNow);
            if (head.wake == FetchWake::timedOut)
                co_return fetchFailed(kTimedOut);
            if (!owner.reply)
                co_return fetchFailed(QStringLiteral("读取网页失败：请求已关闭。"));
            const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // No status code means no HTTP response came, so the failure lies in the network or a
            // timeout rather than the page.
            if (!statusValue.isValid()) {
                if (reply->error() == QNetworkReply::OperationCanceledError ||
                    reply->error() == QNetworkReply::TimeoutError)
                    co_return fetchFailed(kTimedOut);
                co_return fetchFailed(QStringLiteral("读取网页失败：") + reply->errorString());
            }
            status = statusValue.toInt();
            const QByteArray location = reply->rawHeader("location");
            if (status >= 300 && status < 400 && !location.isEmpty()) {
                if (hop >= kMaxRedirects)
                    co_return fetchFailed(QStringLiteral("读取网页失败：重定向次数过多。"));
                // Location may be relative: "z" received from path "/x/y" becomes "/x/z" on the
                // same host.
                const QUrl next = url.resolved(QUrl::fromEncoded(location, QUrl::TolerantMode));
                const QString nextScheme = next.scheme().toLower();
                if (nextScheme != QStringLiteral("http") && nextScheme != QStringLiteral("https"))
                    co_return fetchFailed(QStringLiteral("只支持 http:// 或 https:// 地址。"));
                if (next.host().isEmpty() || !next.userInfo().isEmpty())
                    co_return fetchFailed(QStringLiteral("地址必须包含主机名，且不能携带账号或密码。"));
                owner.reply->abort();
                owner.reply->deleteLater();
                // Deferred deletion leaves the pointer set for now. Clearing it keeps the owner
                // from aborting this reply again if the next hop is refused.
                owner.reply = nullptr;
                url = next;
                continue;
            }
            break;
        }

        QNetworkReply *reply = owner.reply;
        // Drops the parameters, so "Text/HTML; charset=utf-8" becomes "text/html".
        const QString mime = QString::fromLatin1(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray())
                                 .section(u';', 0, 0)
                                 .trimmed()
                                 .toLower();
        if (isBinaryMime(mime))
            co_return fetchFailed(QStringLiteral("该地址返回的是二进制内容（%1），暂不支持在对话中直接读取。").arg(mime));

        // The body, up to the byte limit, racing the user's stop.
        QByteArray body;
        bool limitReached = false;
        // Declared after the owner and thus destroyed first, which disconnects these handlers
        // before the owner's abort can emit finished into dead locals.
        ReplyWait bodyWait;
        const auto take = [&] {
            if (!owner.reply)
                return;
            // With a limit of 4000 and 3900 bytes held, at most 100 more are read, so the body
            // stops exactly at the limit.
            const qint64 room = byteLimit - body.size();
            body.append(owner.reply->read(std::max<qint64>(room, 0)));
            if (body.size() >= byteLimit) {
                limitReached = true;
                bodyWait.settle(FetchWake::ready);
            }
        };
        QObject::connect(reply, &QIODevice::readyRead, &bodyWait.done, take);
        QObject::connect(reply, &QNetworkReply::finished, &bodyWait.done, [&] {
            // Drains the last buffered bytes before the wait ends.
            take();
            bodyWait.settle(FetchWake::ready);
        });
        QObject::connect(reply, &QObject::destroyed, &bodyWait.done, [&bodyWait] { bodyWait.settle(FetchWake::ready); });
        if (cancelSignal) {
            QObject::connect(cancelSignal.get(), &CancelSignal::firedNow, &bodyWait.done,
                             [&bodyWait] { bodyWait.settle(FetchWake::cancelled); });
            // A signal fired before the connection above would not be announced again.
            if (cancelSignal->isFired())
                bodyWait.settle(FetchWake::cancelled);
        }
        // Bytes that arrived with the headers may have been announced before the handler was
        // connected, so they are collected here. The finished check below exists for the same
        // reason.
        take();
        if (reply->isFinished())
            bodyWait.settle(FetchWake::ready);
        co_await nextSignal(&bodyWait.done, &AgentOneShot::settledNow);
        if (bodyWait.wake == FetchWake::cancelled)
            throw AgentOperationCancelled();
        // Only network and proxy errors lie below ContentAccessDenied. HTTP errors such as 404 lie
        // at or above it and go on, so their body can be reported. Once the limit is reached,
        // enough text is held and a later error no longer matters.
        if (!limitReached && owner.reply && owner.reply->error() != QNetworkReply::NoError &&
            owner.reply->error() < QNetworkReply::ContentAccessDenied) {
            if (owner.reply->error() == QNetworkReply::OperationCanceledError ||
                owner.reply->error() == QNetworkReply::TimeoutError)
                co_return fetchFailed(kTimedOut);
            co_return fetchFailed(QStringLiteral("读取网页失败：") + owner.reply->errorString());
        }

        QString text = QString::fromUtf8(body);
        // The byte limit is looser than the character limit: 4000 ASCII bytes decode to 4000
        // characters, cut here to 1000. The second branch marks a body stopped by bytes whose text
        // still fits.
        if (text.size() > maxChars)
            text = text.left(maxChars) + kTooLong;
        else if (limitReached)
            text += kTooLong;
        // A 404 gives a failed result with "HTTP 404" above the page's text. A 3xx without a
        // Location header also ends here.
        if (status < 200 || status > 299)
            co_return fetchFailed(QStringLiteral("HTTP %1\n%2").arg(status).arg(text));
        if (text.trimmed().isEmpty())
            text = QStringLiteral("(页面没有文本内容)");
        co_return AgentToolResult{{}, text, true, {}};
    } catch (const AgentOperationCancelled &) {
        // Rethrown so the catch-all below does not turn a user's stop into an ordinary failure.
        throw;
    } catch (const OrvexException &error) {
        co_return fetchFailed(QStringLiteral("读取网页失败：") + error.toString());
    } catch (...) {
        co_return fetchFailed(QStringLiteral("读取网页失败：请求没有完成。"));
    }
}
