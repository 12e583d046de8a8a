/*
 * Performs one HTTP exchange for the account client and turns its outcome into JSON or an
 * exception. send refuses plain http to other machines, runs the timed request and gives back
 * whatever status arrived; transport failures become AuthClientException with a network code.
 * checkResponse then decodes the body through decodeJson and judges the status, while the health
 * probe calls decodeJson alone and so ignores the status.
 */
#include "auth/client/auth_http_exchange.h"

#include "auth/client/auth_client_exception.h"
#include "auth/client/auth_http_client.h"
#include "auth/client/auth_records.h"
#include "network/network_failure_cause.h"
#include "network/timed_http_request.h"
#include "network/web_address.h"

#include <QNetworkReply>
#include <QStringDecoder>


namespace AuthHttpExchange {

namespace {

using Json = nlohmann::ordered_json;

// An answer whose bytes are not valid text in the character set it declares.
class ResponseDecodeError : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override { return QStringLiteral("ResponseDecodeError"); }
};

// The cause is said in the product's words: Qt's own error text is English.
[[noreturn]] void raiseClientFailure(QNetworkReply::NetworkError error, const QString &host)
{
    const QString cause = networkFailureCause(error, host);
    // Failures to reach the service or its proxy share one code, a failed TLS handshake has its
    // own, and the rest count as a broken connection.
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        throw AuthClientException(QStringLiteral("无法连接账号服务：%1。请检查网络后重试。").arg(cause),
                                  QStringLiteral("network_unreachable"));
    case QNetworkReply::SslHandshakeFailedError:
        throw AuthClientException(
            QStringLiteral("与账号服务建立安全连接失败。若使用了代理或网络限制了访问，请调整后重试。"),
            QStringLiteral("network_tls"));
    default:
        throw AuthClientException(QStringLiteral("账号服务连接中断：%1。").arg(cause), QStringLiteral("network_error"));
    }
}

QString timeoutMessage(std::chrono::milliseconds timeout)
{
    // The cast drops fractions: 15000 ms reads as 15 seconds, 1500 ms as 1.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
    return QStringLiteral("连接账号服务超时（%1 秒）。请检查网络，或改用「在离线状态下使用」。").arg(seconds);
}

} // namespace

QCoro::Task<Answer> send(QPointer<QNetworkAccessManager> http, QByteArray method, QUrl url, Headers headers,
                         std::optional<QByteArray> body, std::chrono::milliseconds timeout)
{
    // Passwords and tokens never travel in clear: plain http only to this machine.
    if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 && !isLoopbackHost(url.host())) {
        throw AuthClientException(
            QStringLiteral("账号服务地址必须使用 HTTPS：明文连接只允许本机地址，以免密码和登录凭据被窃取。"),
            QStringLiteral("network_insecure"));
    }

    // Copied before url is moved into the request, because the failure message needs it after the
    // wait.
    const QString host = url.host();
    TimedHttpRequest request;
    request.url = std::move(url);
    request.method = std::move(method);
    request.headers = std::move(headers);
    request.body = std::move(body);
    request.limit = timeout;
    QCoro::Task<TimedHttpOutcome> sending = sendTimedHttpRequest(http, std::move(request));
    const TimedHttpOutcome outcome = co_await std::move(sending);
    // Every kind but Answered throws, so the return below sees only real answers, including those
    // with error statuses.
    switch (outcome.kind) {
    case TimedHttpOutcome::Kind::Answered:
        break;
    case TimedHttpOutcome::Kind::TimedOut:
        throw AuthClientException(timeoutMessage(timeout), QStringLiteral("network_timeout"));
    case TimedHttpOutcome::Kind::ClientClosed:
        throw closedClientFailure();
    case TimedHttpOutcome::Kind::Failed:
        raiseClientFailure(outcome.error, host);
    }
    co_return Answer{outcome.status, outcome.contentType, outcome.body};
}

// Returned instead of thrown, so AuthHttpClient can raise the same failure when it finds itself
// destroyed after the probe.
AuthClientException closedClientFailure()
{
    return AuthClientException(QStringLiteral("账号服务连接中断：客户端已关闭。"), QStringLiteral("network_error"));
}

// Picks the text encoding from the content type, converts the body and parses it. Malformed JSON,
// an empty body included, throws from the parser.
Json decodeJson(const Answer &answer)
{
    const QList<QByteArray> parts = answer.contentType.split(';');
    const QByteArray mimeType = parts.value(0).trimmed().toLower();
    std::optional<QByteArray> charset;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts.at(i).trimmed();
        if (parameter.toLower().startsWith("charset=")) {
            // 8 is the length of "charset=". A quoted value loses its quotes, so charset="utf-8"
            // gives utf-8, and a later charset parameter replaces an earlier one.
            QByteArray value = parameter.mid(8).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            charset = value;
        }
    }

    // A declared charset wins, with Latin-1 for names Qt does not know. Without one,
    // application/json means UTF-8 and other types Latin-1.
    QStringConverter::Encoding encoding = QStringConverter::Latin1;
    if (charset) {
        encoding = QStringConverter::encodingForName(charset->constData()).value_or(QStringConverter::Latin1);
    } else if (mimeType == "application/json") {
        encoding = QStringConverter::Utf8;
    }
    // Stateless makes a multi-byte character cut off at the end of the body an error instead of
    // state held for a next call.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    // The conversion runs when the result becomes a QString, so hasError is meaningful only after
    // this line.
    const QString text = decoder.decode(answer.body);
    if (decoder.hasError())
        throw ResponseDecodeError(QStringLiteral("账号服务的回答不是有效的文本。"));
    // The parser expects UTF-8, whatever encoding the body arrived in.
    const QByteArray utf8 = text.toUtf8();
    return Json::parse(utf8.begin(), utf8.end());
}

// Decodes before looking at the status, since error answers carry their message and code in the
// body. A body that is not an object fails even with status 200.
Json checkResponse(const Answer &answer)
{
    Json value = decodeJson(answer);
    if (!value.is_object())
        throw AuthClientException(QStringLiteral("账号服务暂时不可用，请稍后重试。"));
    if (answer.status >= 200 && answer.status <= 299)
        return value;

    // Absent and null members give none; another non-text type is a record error, not a service
    // message.
    auto textOrNull = [&](const char *key) -> std::optional<QString> {
        const auto found = value.find(key);
        if (found == value.end() || found->is_null())
            return std::nullopt;
        if (!found->is_string())
            throw AuthRecordTypeError(QStringLiteral("账号服务的错误回答中 %1 不是文本。").arg(QLatin1String(key)));
        return AuthRecords::jsonText(*found);
    };
    const std::optional<QString> message = textOrNull("message");
    const std::optional<QString> code = textOrNull("error");
    // A 409 with message "taken" and error "name_used" raises exactly that text and code; without
    // a message the general text is used.
    throw AuthClientException(message.value_or(QStringLiteral("请求失败。")), code);
}

} // namespace AuthHttpExchange
