#pragma once

#include "fixtures/dovrel_rpc/fake_dovrel_rpc.h"
#include "support/await_task.h"

#include "dovrel/dovrel_controller.h"
#include "dovrel/dovrel_rpc.h"
#include "dovrel/dovrel_rpc_exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <exception>
#include <memory>

// The humanoid tests' peer: the scripted RPC server on loopback and clients of the
// application's kind pointed at it.
namespace dovrel_peer {

// How a task ended: its RPC message, "plain" for a failure of another kind, or "".
template<typename T>
QString failureOf(QCoro::Task<T> task, int limitMs = 30000)
{
    try {
        awaitTask(std::move(task), limitMs);
    } catch (const DovrelRpcException &error) {
        return error.message();
    } catch (const std::exception &) {
        return QStringLiteral("plain");
    }
    return QString();
}

// The params of a recorded request body (its bytes as the server's latin-1 text).
inline QJsonArray paramsOf(const QString &body)
{
    return QJsonDocument::fromJson(body.toLatin1()).object().value(QStringLiteral("params")).toArray();
}

inline std::unique_ptr<DovrelRpc> rpcFor(const FakeDovrelRpc &peer,
                                         std::chrono::milliseconds timeout = DovrelRpc::kTimeout)
{
    return std::make_unique<DovrelRpc>(QStringLiteral("127.0.0.1"), peer.port(), timeout);
}

// A controller over the peer, as the humanoid's plug-in builds one.
inline std::unique_ptr<DovrelController> controllerFor(const FakeDovrelRpc &peer)
{
    return std::make_unique<DovrelController>(rpcFor(peer));
}

} // namespace dovrel_peer
