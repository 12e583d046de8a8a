#include "auth/auth_http_exchange.h"

#include "auth/auth_client_exception.h"
#include "auth/auth_http_client.h"
#include "auth/auth_records.h"
#include "common/signal_await.h"

#include <QNetworkReply>
#include <QStringDecoder>
#include <QTimer>

#include <stdexcept>

namespace AuthHttpExchange {

namespace {

using Json = nlohmann::ordered_json;

// A failure whose text comes from the text decoder (malformed bytes for the charset).
class ResponseDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void raiseClientFailure(QNetworkReply::NetworkError error, const QString &text)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        throw AuthClientException(QStringLiteral("无法连接账号服务：%1。请检查网络后重试。").arg(text),
                                  QStringLiteral("network_unreachable"));
    case QNetworkReply::SslHandshakeFailedError:
        throw AuthClientException(
            QStringLiteral("与账号服务建立安全连接失败。若使用了代理或网络限制了访问，请调整后重试。"),
            QStringLiteral("network_tls"));
    default:
        throw AuthClientException(QStringLiteral("账号服务连接中断：") + text, QStringLiteral("network_error"));
    }
}

// Errors Qt reports for an HTTP status it received; the answer is then read as usual.
bool isStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

QString timeoutMessage(std::chrono::milliseconds timeout)
{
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
    if (!http)
        raiseClientFailure(QNetworkReply::OperationCanceledError, QStringLiteral("the HTTP client is closed"));

    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QPointer<QNetworkReply> reply =
        body ? http->sendCustomRequest(request, method, *body) : http->sendCustomRequest(request, method);

    auto timedOut = std::make_shared<bool>(false);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply.data(), [reply, timedOut] {
        *timedOut = true;
        if (reply)
            reply->abort();
    });
    timer.start(timeout);
    if (!reply->isFinished())
        co_await nextSignal(reply.data(), &QNetworkReply::finished);
    timer.stop();

    if (*timedOut) {
        if (reply)
            reply->deleteLater();
        throw AuthClientException(timeoutMessage(timeout), QStringLiteral("network_timeout"));
    }
    if (!reply)
        raiseClientFailure(QNetworkReply::OperationCanceledError, QStringLiteral("the HTTP client is closed"));

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(reply.data(),
                                                                   [](QNetworkReply *r) { r->deleteLater(); });
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (error != QNetworkReply::NoError && !(status.isValid() && isStatusError(error)))
        raiseClientFailure(error, reply->errorString());

    Answer answer;
    answer.status = status.toInt();
    answer.contentType = reply->rawHeader("content-type");
    answer.body = reply->readAll();
    co_return answer;
}

Json decodeJson(const Answer &answer)
{
    const QList<QByteArray> parts = answer.contentType.split(';');
    const QByteArray mimeType = parts.value(0).trimmed().toLower();
    std::optional<QByteArray> charset;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts.at(i).trimmed();
        if (parameter.toLower().startsWith("charset=")) {
            QByteArray value = parameter.mid(8).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            charset = value;
        }
    }

    QStringConverter::Encoding encoding = QStringConverter::Latin1;
    if (charset) {
        encoding = QStringConverter::encodingForName(charset->constData()).value_or(QStringConverter::Latin1);
    } else if (mimeType == "application/json") {
        encoding = QStringConverter::Utf8;
    }
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(answer.body);
    if (decoder.hasError())
        throw ResponseDecodeError("The response body is not valid text in its character set");
    const QByteArray utf8 = text.toUtf8();
    return Json::parse(utf8.begin(), utf8.end());
}

Json checkResponse(const Answer &answer)
{
    Json value = decodeJson(answer);
    if (!value.is_object())
        throw AuthClientException(QStringLiteral("账号服务暂时不可用，请稍后重试。"));
    if (answer.status >= 200 && answer.status <= 299)
        return value;

    auto textOrNull = [&](const char *key) -> std::optional<QString> {
        const auto found = value.find(key);
        if (found == value.end() || found->is_null())
            return std::nullopt;
        if (!found->is_string())
            throw AuthRecordTypeError(std::string("\"") + key + "\" of the error answer is not a string");
        return AuthRecords::jsonText(*found);
    };
    const std::optional<QString> message = textOrNull("message");
    const std::optional<QString> code = textOrNull("error");
    throw AuthClientException(message.value_or(QStringLiteral("请求失败。")), code);
}

} // namespace AuthHttpExchange
