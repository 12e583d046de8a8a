/*
 * Talks to the build service over HTTP and sorts out what comes back. send joins the base address,
 * the token and the caller's request, and returns the outcome whatever its HTTP status, so callers
 * first check that there was an answer and then the status. The static helpers turn an outcome
 * into JSON or a message for the user, and createAgentCloudSession combines all of these for one
 * POST.
 */
#include "agent/board_tools/agent_build_service.h"

#include "agent/board_tools/agent_cloud_workspace_exception.h"
#include "agent/records/agent_json.h"
#include "agent/remote_tools/agent_operation_cancelled.h"
#include "network/orvex_http_client.h"

#include <QStringDecoder>

AgentBuildService::AgentBuildService(QUrl baseUri, QString token)
    : base_(baseUri.toString()), token_(std::move(token)), client_(createOrvexHttpClient())
{
    // Paths start with "/", so a base ending in "api//" is cut to "api" and joins as
    // "api/v1/sessions".
    while (base_.endsWith(QLatin1Char('/')))
        base_.chop(1);
}

AgentBuildService::~AgentBuildService() = default;

QUrl AgentBuildService::endpoint(const QString &path) const { return QUrl(base_ + path); }

QString AgentBuildService::sessionPath(const QString &sessionId)
{
    // Encoding also covers "/", so the id "a/b" becomes "a%2Fb" and cannot add a path segment.
    return QStringLiteral("/v1/sessions/") + QString::fromLatin1(QUrl::toPercentEncoding(sessionId));
}

QCoro::Task<TimedHttpOutcome> AgentBuildService::send(Request request)
{
    const std::shared_ptr<CancelSignal> cancelSignal = request.cancelSignal;
    // A stop that fired before the call ends it here, with no request sent.
    if (cancelSignal && cancelSignal->isFired())
        throw AgentOperationCancelled();
    TimedHttpRequest http;
    http.url = endpoint(request.path);
    http.method = request.method;
    http.headers = {{"authorization", "Bearer " + token_.toUtf8()}, {"content-type", "application/json"}};
    http.headers.append(request.extraHeaders);
    http.body = request.body;
    http.limit = request.limit;
    http.limitKind = request.limitKind;
    if (cancelSignal) {
        // The request gets a plain pointer; the local shared pointer keeps the signal alive until
        // the await is over.
        http.abortSender = cancelSignal.get();
        http.abortSignal = SIGNAL(firedNow());
    }
    auto sending = sendTimedHttpRequest(client_.get(), std::move(http));
    TimedHttpOutcome outcome = co_await std::move(sending);
    // A stop during the exchange wins even over a complete answer, which is then dropped.
    if (cancelSignal && cancelSignal->isFired())
        throw AgentOperationCancelled();
    co_return outcome;
}

std::optional<AgentBuildService::Json> AgentBuildService::tryDecode(const QByteArray &body)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    [[maybe_unused]] const QString text = decoder.decode(body);
    // The decoded text is not used; decoding runs for its error flag.
    if (decoder.hasError())
        return std::nullopt;
    // With exceptions turned off, malformed JSON gives a discarded value, which is not an object,
    // so it ends as none just like an array or an empty body.
    Json value = Json::parse(body.toStdString(), nullptr, false);
    if (!value.is_object())
        return std::nullopt;
    return value;
}

QString AgentBuildService::unreachableReason(const TimedHttpOutcome &outcome)
{
    switch (outcome.kind) {
    case TimedHttpOutcome::Kind::TimedOut:
        return QStringLiteral("请求超时。");
    case TimedHttpOutcome::Kind::ClientClosed:
        return QStringLiteral("连接已关闭。");
    case TimedHttpOutcome::Kind::Failed:
    // Callers ask for a reason after answered() was false, so this case merely completes the
    // switch.
    case TimedHttpOutcome::Kind::Answered:
        break;
    }
    return outcome.errorText.isEmpty() ? QStringLiteral("网络错误。") : outcome.errorText;
}

QString AgentBuildService::statusMessage(const TimedHttpOutcome &outcome)
{
    const std::optional<Json> answer = tryDecode(outcome.body);
    // Without a usable "error" the message stops after the colon, as in "构建服务返回 502：" for a body
    // that is not JSON.
    return QStringLiteral("构建服务返回 ") + QString::number(outcome.status) + QStringLiteral("：")
           + (answer ? AgentJson::textForm(*answer, "error").value_or(QString()) : QString());
}

QCoro::Task<> createAgentCloudSession(AgentBuildService &service, QString sessionId, QString productId,
                                      AgentCloudSessionPackage package)
{
    using Json = AgentBuildService::Json;
    const Json body{{"sessionId", sessionId.toStdString()},
                    {"productId", productId.toStdString()},
                    {"package",
                     Json{{"url", package.url.toStdString()},
                          {"sha256", package.sha256.toStdString()},
                          {"toolchain", package.toolchain.toStdString()},
                          {"board", package.board.toStdString()}}}};
    AgentBuildService::Request request;
    request.method = "POST";
    request.path = QStringLiteral("/v1/sessions");
    request.body = QByteArray::fromStdString(body.dump());
    // Creating a session fetches and unpacks the source package.
    request.limit = std::chrono::minutes(2);
    auto sending = service.send(std::move(request));
    const TimedHttpOutcome outcome = co_await std::move(sending);
    if (!outcome.answered())
        throw AgentCloudWorkspaceException(QStringLiteral("无法联系构建服务：") + AgentBuildService::unreachableReason(outcome));
    // Any other status, 201 included, is reported as a refusal.
    if (outcome.status == 200)
        co_return;
    const std::optional<Json> answer = AgentBuildService::tryDecode(outcome.body);
    const std::optional<QString> error = answer ? AgentJson::textForm(*answer, "error") : std::nullopt;
    throw AgentCloudSessionRefusedException(error.value_or(QStringLiteral("服务返回 ") + QString::number(outcome.status)));
}
