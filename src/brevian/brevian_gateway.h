#pragma once

#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <map>
#include <optional>
#include <utility>

#include <nlohmann/json_fwd.hpp>

// One scene object of the arm's simulator.
struct BrevianObject {
    QString name;
    QString kind;
    double x = 0;
    double y = 0;
    double z = 0;
    bool isStatic = false;
    bool attached = false;
    std::optional<QString> color;

    // None when the object has no pose.position object (it is skipped).
    static std::optional<BrevianObject> fromJson(const nlohmann::ordered_json &object);
};

// One reading of the arm: joint names and positions (radians) in the same order.
struct BrevianState {
    QList<QString> names;
    QList<double> positions;
    QList<BrevianObject> objects;
    std::optional<bool> simulatorReady;

    // The position of the first joint of that name; none when it is not listed or has
    // no position.
    std::optional<double> positionFor(const QString &name) const;
};

struct BrevianGraspState {
    QString status = QStringLiteral("unknown");
    bool attached = false;
    std::optional<QString> object;
};

struct BrevianConfig {
    std::map<QString, QVariantList> pulseMap;
    QList<double> links;
};

// The gateway's address for a device: ORVEXDECK_BREVIAN_BASE_URL when it is set (trimmed),
// else plain HTTP to the device address on port 8080.
QUrl brevianGatewayBaseUri(const QString &host);

// The client of the arm's HTTP JSON gateway. Every request, its whole answer included,
// must finish within the time-out; failures are BrevianGatewayException with a sentence
// for the user, except a member of the wrong JSON type inside an accepted answer, which
// fails with the JSON library's own error. The HTTP client belongs to the controller;
// once it is gone every call fails as unreachable.
class BrevianGateway {
public:
    static constexpr int kDefaultPort = 8080;
    static constexpr std::chrono::milliseconds kTimeout{6000};

    BrevianGateway(QUrl baseUri, QPointer<QNetworkAccessManager> http, std::chrono::milliseconds timeout = kTimeout);

    const QUrl &baseUri() const { return baseUri_; }
    std::chrono::milliseconds timeout() const { return timeout_; }
    // The base with its path replaced by path (scheme, host, port and query kept).
    QUrl addressOf(const QString &path) const;

    QCoro::Task<BrevianState> getState() const;
    QCoro::Task<BrevianGraspState> graspState() const;
    QCoro::Task<BrevianConfig> getConfig() const;
    // joints: gateway joint name and pulse, in the arm's joint order.
    QCoro::Task<> command(std::chrono::microseconds duration, int gripper,
                          QList<std::pair<QString, int>> joints) const;
    QCoro::Task<> resetWorld() const;

    // The body of a command, members in the gateway's order.
    static QByteArray commandBody(std::chrono::microseconds duration, int gripper,
                                  const QList<std::pair<QString, int>> &joints);

private:
    QUrl baseUri_;
    QPointer<QNetworkAccessManager> http_;
    std::chrono::milliseconds timeout_;
};
