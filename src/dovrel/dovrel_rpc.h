#pragma once

#include "dovrel/dovrel_catalog.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

// The humanoid's command channel: JSON-RPC 2.0 over plain HTTP POST to "/" of the robot.
// The robot answers [true, value] or [false, reason]; every failure reaches the caller as
// DovrelRpcException with a sentence for the user, except the shape check of the servo
// reads (std::invalid_argument). Calls may overlap; each has its own id and exchange.
class DovrelRpc {
public:
    using Json = nlohmann::ordered_json;
    static constexpr int kDefaultPort = 9030;
    static constexpr int kCameraPort = 8080;
    static constexpr std::chrono::milliseconds kTimeout{6000};

    explicit DovrelRpc(QString host, int port = kDefaultPort, std::chrono::milliseconds timeout = kTimeout);
    ~DovrelRpc();
    DovrelRpc(const DovrelRpc &) = delete;
    DovrelRpc &operator=(const DovrelRpc &) = delete;

    const QString &host() const { return host_; }
    int port() const { return port_; }
    QUrl uri() const;
    // The robot's MJPEG camera stream (its own fixed port).
    QString mjpgUrl() const;

    // One request; the call's value, or none. Each exchange, body included, is limited
    // to the time-out.
    QCoro::Task<std::optional<Json>> call(QString method, Json params = Json::array());

    QCoro::Task<> heartbeat();
    // The number the robot gives back for the loaded function, else the function's own.
    QCoro::Task<int> loadFunc(DovrelFunction function);
    QCoro::Task<> startFunc();
    QCoro::Task<> stopFunc();
    QCoro::Task<> unloadFunc();
    QCoro::Task<> runAction(QString name, int times);
    QCoro::Task<> stopActionGroup();
    QCoro::Task<> standUp();
    QCoro::Task<> saveServoDeviations();
    QCoro::Task<QList<int>> getServoDeviations();
    QCoro::Task<QList<int>> getServoPulses();
    QCoro::Task<> unloadServos();

    // Closes the HTTP client; later calls fail as unreachable.
    void dispose();

    // The request's JSON text: jsonrpc, method, params, id, in that order.
    static QByteArray requestBody(const QString &method, const Json &params, qint64 id);

private:
    QString host_;
    int port_;
    std::chrono::milliseconds timeout_;
    std::unique_ptr<QNetworkAccessManager> http_;
    qint64 nextId_ = 0;
};
