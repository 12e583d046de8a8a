/*
 * Turns each workshop operation into one HTTP exchange and its JSON answer into records. An
 * operation builds a URL from path segments, wraps it in a request with the bearer token, sends
 * it, and passes the answer through one status rule before reading the member it needs. Failures
 * leave as exceptions carrying a text for the user. The coroutines use the client object only
 * before their first wait; after it they work on the answer and their own parameters.
 */
#include "embedded/workshop/workshop_http_client.h"

#include "auth/client/auth_client_exception.h"
#include "auth/client/auth_http_client.h"
#include "common/invalid_argument_exception.h"
#include "embedded/workshop/workshop_json_reading.h"

#include <QUrlQuery>

#include <algorithm>

using Json = nlohmann::ordered_json;
using WorkshopJson::member;
using WorkshopHttpExchange::Answer;

namespace {

// Used when a refusal brings no message of its own, and when a publish succeeds without a readable
// firmware in the answer.
const QString kUnavailable = QStringLiteral("创意工坊服务暂时不可用，请稍后重试。");
const QString kCommentFailed = QStringLiteral("评论发布失败，请稍后重试。");
const QString kPayloadMissing = QStringLiteral("固件内容获取失败，请稍后重试。");
const QString kPayloadCorrupt = QStringLiteral("固件内容损坏，请联系发布者重新上传。");

const QString kFirmwares = QStringLiteral("firmwares");

bool isSuccess(int status) { return status >= 200 && status <= 299; }

// The common answer rule: a body that is not a JSON object reads as {}; a 2xx status
// gives the object, any other fails with the server's message and code.
Json answerObject(const Answer &answer)
{
    // With exceptions switched off, broken JSON comes back as a discarded value, so an HTML error
    // page ends up as {} instead of a parse error.
    Json value = Json::parse(answer.body.begin(), answer.body.end(), nullptr, false);
    if (value.is_discarded() || !value.is_object())
        value = Json::object();
    // A 2xx status with an unreadable body also passes, as {}; callers that need a member must
    // check for it themselves.
    if (isSuccess(answer.status))
        return value;
    // A message that is missing, not a text or empty falls back to kUnavailable, while the error
    // code is passed on as none when absent.
    std::optional<QString> message = WorkshopJson::text(member(value, "message"));
    if (!message || message->isEmpty())
        message = kUnavailable;
    throw AuthClientException(*message, WorkshopJson::text(member(value, "error")));
}

// The records of the list under key, each item read by `read` (none: left out); a
// missing or non-list value gives no records.
template<typename Record, typename Read>
QList<Record> recordsUnder(const Json &answer, const char *key, Read read)
{
    QList<Record> records;
    // Refers into answer, which must outlive the loop.
    const Json &list = member(answer, key);
    if (!list.is_array())
        return records;
    for (const Json &item : list) {
        if (std::optional<Record> record = read(item))
            records.append(std::move(*record));
    }
    return records;
}

// An id is one path segment whatever it holds. "." and ".." cannot be sent as one:
// the URL layer resolves them (also when percent-encoded), moving the request to
// another endpoint, so they are refused.
QString pathSegment(const QString &id)
{
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        throw InvalidArgumentException(QStringLiteral("创意工坊记录的编号无效：“%1”。").arg(id));
    // Encoding keeps a slash inside the id from splitting the path: "a/b" becomes "a%2Fb".
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// Standard Base64 with padding and nothing else (no blanks, no URL-safe letters).
std::optional<QByteArray> strictBase64(const std::string &text)
{
    // The decoder alone would accept text that lacks its padding. "TQ" has 2 characters and is
    // refused here; "TQ==" has 4 and decodes to the single byte "M".
    if (text.size() % 4 != 0)
        return std::nullopt;
    const QByteArray encoded(text.data(), qsizetype(text.size()));
    QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(encoded, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.decoded);
}

} // namespace

WorkshopHttpClient::WorkshopHttpClient(QUrl baseUri, std::unique_ptr<QNetworkAccessManager> http,
                                       WorkshopHttpExchange::Limits limits)
    : baseUri_(std::move(baseUri))
    , http_(std::move(http))
    , limits_(limits)
{
}

// Destroying http_ also destroys its running replies; an exchange still waiting then reports a
// closed client.
WorkshopHttpClient::~WorkshopHttpClient() = default;

std::unique_ptr<WorkshopHttpClient> WorkshopHttpClient::forAccountService()
{
    const QUrl base = authServerBaseUri();
    return std::make_unique<WorkshopHttpClient>(base, orvexApiHttpClient(base));
}

// A size of zero or less tells nothing about the image and gets the full ceiling. Returning early
// for huge sizes also keeps the multiplication by 4 from overflowing.
qint64 WorkshopHttpClient::payloadAnswerLimit(qint64 expectedSize)
{
    // Base64 grows the image by a third; 64 KiB more leave room for the JSON around it.
    if (expectedSize <= 0 || expectedSize >= kMaxPayloadAnswerBytes)
        return kMaxPayloadAnswerBytes;
    // A 3,000,000-byte image may take 4,000,000 + 65,536 = 4,065,536 bytes; one of 10,000,000
    // would need 13,398,869 and is held to 12,582,912.
    return std::min(expectedSize * 4 / 3 + 64 * 1024, kMaxPayloadAnswerBytes);
}

// Segments must arrive encoded: {"firmwares", "7", "comments"} gives
// "/api/workshop/firmwares/7/comments" on the base's scheme, host and port.
QUrl WorkshopHttpClient::urlFor(const QStringList &segments) const
{
    QUrl url = baseUri_;
    // StrictMode takes the path as already encoded; decoded mode would turn "%2F" into "%252F" and
    // so change the id.
    url.setPath(QStringLiteral("/api/workshop/") + segments.join(u'/'), QUrl::StrictMode);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

WorkshopHttpExchange::Request WorkshopHttpClient::request(QByteArray method, QUrl url, const QString &token,
                                                          Headers headers) const
{
    WorkshopHttpExchange::Request request;
    request.method = std::move(method);
    request.url = std::move(url);
    if (headers == Headers::JsonAndBearer)
        request.headers.append(std::pair<QByteArray, QByteArray>("content-type", "application/json; charset=utf-8"));
    request.headers.append(std::pair<QByteArray, QByteArray>("authorization", "Bearer " + token.toUtf8()));
    return request;
}

// The exchange gets a guarded pointer and a copy of the limits, so it can notice that the HTTP
// client has gone.
QCoro::Task<Answer> WorkshopHttpClient::send(WorkshopHttpExchange::Request request) const
{
    return WorkshopHttpExchange::send(QPointer<QNetworkAccessManager>(http_.get()), std::move(request), limits_);
}

QCoro::Task<QList<WorkshopFirmware>> WorkshopHttpClient::listFirmwares(QString token)
{
    // The task starts running when called, so the request is out before the wait below; nothing
    // after that wait touches a member.
    auto sending = send(request("GET", urlFor({kFirmwares}), token));
    const Json answer = answerObject(co_await sending);
    co_return recordsUnder<WorkshopFirmware>(answer, "firmwares", &WorkshopFirmware::tryParse);
}

// A successful body is handed on as raw bytes, without checking that it is a picture; only a
// refusal is read as JSON.
QCoro::Task<QByteArray> WorkshopHttpClient::fetchMedia(QString firmwareId, QString mediaId, int width, QString token)
{
    QUrl url = urlFor({kFirmwares, pathSegment(firmwareId), QStringLiteral("media"), pathSegment(mediaId)});
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("w"), QString::number(width));
    url.setQuery(query);
    auto sending = send(request("GET", url, token, Headers::BearerOnly));
    Answer answer = co_await sending;
    if (!isSuccess(answer.status))
        answerObject(answer); // fails with the server's message
    co_return std::move(answer.body);
}

QCoro::Task<QList<WorkshopComment>> WorkshopHttpClient::listComments(QString firmwareId, QString token)
{
    auto sending = send(request("GET", urlFor({kFirmwares, pathSegment(firmwareId), QStringLiteral("comments")}), token));
    const Json answer = answerObject(co_await sending);
    // Items that are not objects are skipped; an object is kept whatever fields it lacks.
    co_return recordsUnder<WorkshopComment>(answer, "comments", [](const Json &item) {
        return item.is_object() ? std::optional<WorkshopComment>(WorkshopComment::fromJson(item)) : std::nullopt;
    });
}

QCoro::Task<WorkshopComment> WorkshopHttpClient::postComment(QString text, QString firmwareId, QString token)
{
    WorkshopHttpExchange::Request posting =
        request("POST", urlFor({kFirmwares, pathSegment(firmwareId), QStringLiteral("comments")}), token);
    // The nested braces make an object with one key, {"body": "…"}, not an array.
    const std::string body = Json{{"body", text.toStdString()}}.dump();
    posting.body = QByteArray(body.data(), qsizetype(body.size()));
    auto sending = send(std::move(posting));
    const Json answer = answerObject(co_await sending);
    // A 2xx answer without a comment object still counts as a failure, since there would be no
    // record to return.
    const Json &comment = member(answer, "comment");
    if (!comment.is_object())
        throw AuthClientException(kCommentFailed);
    co_return WorkshopComment::fromJson(comment);
}

QCoro::Task<> WorkshopHttpClient::deleteComment(QString commentId, QString token)
{
    auto sending = send(request("DELETE", urlFor({QStringLiteral("comments"), pathSegment(commentId)}), token));
    // The object is dropped; the call is made for the exception it throws on a refusal.
    answerObject(co_await sending);
}

QCoro::Task<WorkshopLikeState> WorkshopHttpClient::setLike(QString firmwareId, bool liked, QString token)
{
    const QUrl url = urlFor({kFirmwares, pathSegment(firmwareId), QStringLiteral("like")});
    // Both directions share one URL; only the method tells a like from its withdrawal.
    auto sending = send(request(liked ? "PUT" : "DELETE", url, token));
    const Json answer = answerObject(co_await sending);
    // Missing or odd fields read as "not liked" and 0 likes rather than failing.
    co_return WorkshopLikeState{WorkshopJson::isTrue(member(answer, "likedByMe")),
                                WorkshopJson::integerOr(member(answer, "likes"), 0)};
}

QCoro::Task<WorkshopFirmware> WorkshopHttpClient::publish(WorkshopPublishRequest publication, QString token)
{
    WorkshopHttpExchange::Request posting = request("POST", urlFor({kFirmwares}), token);
    const std::string body = publication.toJson().dump();
    posting.body = QByteArray(body.data(), qsizetype(body.size()));
    auto sending = send(std::move(posting));
    const Json answer = answerObject(co_await sending);
    std::optional<WorkshopFirmware> firmware = WorkshopFirmware::tryParse(member(answer, "firmware"));
    if (!firmware)
        throw AuthClientException(kUnavailable);
    co_return std::move(*firmware);
}

QCoro::Task<> WorkshopHttpClient::deleteFirmware(QString firmwareId, QString token)
{
    auto sending = send(request("DELETE", urlFor({kFirmwares, pathSegment(firmwareId)}), token));
    answerObject(co_await sending);
}

// Fetches the image as Base64 inside JSON and checks it in order: over the limit, refused, no
// payload, bad Base64, wrong size. An expectedSize of zero or less skips the size comparison.
QCoro::Task<QByteArray> WorkshopHttpClient::download(QString firmwareId, qint64 expectedSize, DownloadProgress progress,
                                                     QString token)
{
    WorkshopHttpExchange::Request fetching =
        request("GET", urlFor({kFirmwares, pathSegment(firmwareId), QStringLiteral("payload")}), token);
    fetching.maxAnswerBytes = payloadAnswerLimit(expectedSize);
    // The observer counts bytes of the encoded answer, so its figures run about a third above the
    // image size.
    fetching.onChunk = std::move(progress);
    auto sending = send(std::move(fetching));
    const Answer answer = co_await sending;
    // The cut-off body is not parsed, so an oversized refusal carries kUnavailable instead of the
    // server's message, and an oversized 2xx answer goes on to the corrupt-payload failure.
    if (answer.overLimit) {
        // More than the declared image can take: a refusal still reads as a refusal.
        answerObject(Answer{answer.status, QByteArray(), false});
        throw AuthClientException(kPayloadCorrupt);
    }
    const Json object = answerObject(answer);
    const Json &payload = member(object, "payload");
    if (!payload.is_string() || payload.get_ref<const std::string &>().empty())
        throw AuthClientException(kPayloadMissing);
    std::optional<QByteArray> image = strictBase64(payload.get_ref<const std::string &>());
    // Valid Base64 of the wrong length is refused too: with 1000 bytes expected, a 999-byte image
    // fails.
    if (!image || (expectedSize > 0 && image->size() != expectedSize))
        throw AuthClientException(kPayloadCorrupt);
    co_return std::move(*image);
}
