#pragma once

#include "fixtures/brevian_gateway/fake_brevian_gateway.h"
#include "support/await_task.h"

#include "brevian/brevian_controller.h"
#include "brevian/brevian_gateway.h"
#include "brevian/brevian_gateway_exception.h"

#include <QNetworkAccessManager>

#include <exception>
#include <memory>

// The arm tests' peer: the scripted gateway on loopback and a client of the application's
// kind pointed at it.
namespace brevian_peer {

// How a task ended: its gateway message, "plain" for a failure of another kind, or "".
template<typename T>
QString failureOf(QCoro::Task<T> task, int limitMs = 30000)
{
    try {
        awaitTask(std::move(task), limitMs);
    } catch (const BrevianGatewayException &error) {
        return error.message();
    } catch (const std::exception &) {
        return QStringLiteral("plain");
    }
    return QString();
}

struct GatewayClient {
    explicit GatewayClient(const FakeBrevianGateway &peer)
        : http(std::make_unique<QNetworkAccessManager>()), gateway(QUrl(peer.baseUrl()), http.get())
    {
    }
    std::unique_ptr<QNetworkAccessManager> http;
    BrevianGateway gateway;
};

// A controller over the peer, as the arm's plug-in builds one.
inline std::unique_ptr<BrevianController> controllerFor(const FakeBrevianGateway &peer)
{
    auto *http = new QNetworkAccessManager();
    return std::make_unique<BrevianController>(BrevianGateway(QUrl(peer.baseUrl()), http), http);
}

} // namespace brevian_peer
