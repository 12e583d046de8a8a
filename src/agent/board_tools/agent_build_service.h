#pragma once

#include "common/cancel_signal.h"
#include "network/timed_http_request.h"

#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

// The board agent's cloud build service: JSON over HTTP with a bearer token, on an HTTP
// client of its own. Every request is bounded in time and is abandoned when the turn's
// stop fires (AgentOperationCancelled).
class AgentBuildService {
public:
    using Json = nlohmann::ordered_json;

    AgentBuildService(QUrl baseUri, QString token);
    ~AgentBuildService();

    // The base address's text without its trailing "/", then the path.
    QUrl endpoint(const QString &path) const;
    // "/v1/sessions/<id>" with the id as one path segment.
    static QString sessionPath(const QString &sessionId);

    struct Request {
        QByteArray method = "GET";
        QString path;
        std::optional<QByteArray> body;
        std::chrono::milliseconds limit{30000};
        // Downloads are bounded by silence rather than by their whole length.
        TimedHttpRequest::Limit limitKind = TimedHttpRequest::Limit::WholeExchange;
        QList<std::pair<QByteArray, QByteArray>> extraHeaders;
        std::shared_ptr<CancelSignal> cancelSignal;
    };
    QCoro::Task<TimedHttpOutcome> send(Request request);

    // A body of strict UTF-8 holding a JSON object; anything else is none.
    static std::optional<Json> tryDecode(const QByteArray &body);
    // Why a request got no answer, for "无法联系构建服务：" messages.
    static QString unreachableReason(const TimedHttpOutcome &outcome);
    // "构建服务返回 <status>：<error>".
    static QString statusMessage(const TimedHttpOutcome &outcome);

private:
    QString base_;
    QString token_;
    std::unique_ptr<QNetworkAccessManager> client_;
};

// What a new cloud session is made from: the product's source package.
struct AgentCloudSessionPackage {
    QString url;
    QString sha256;
    QString toolchain;
    QString board;
};

// Creates the cloud build session the board agent will work in. A refusal throws
// AgentCloudSessionRefusedException with the service's "error", or "服务返回 <status>";
// no answer at all throws AgentCloudWorkspaceException.
QCoro::Task<> createAgentCloudSession(AgentBuildService &service, QString sessionId, QString productId,
                                      AgentCloudSessionPackage package);
