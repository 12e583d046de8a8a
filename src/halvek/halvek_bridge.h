#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class QWebSocket;

// The ROS car's rosbridge client (protocol version 2: JSON text frames over a WebSocket
// on port 9090). It keeps one socket open, reconnects 3 s after any loss until closed,
// subscribes every registered topic again on each connect and publishes velocity
// commands. Connection changes are the only thing it reports: true after each connect,
// false after each loss; failed attempts and malformed frames stay silent.
class HalvekBridge : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const QJsonObject &message)>;

    static constexpr int kPort = 9090;
    static constexpr std::chrono::milliseconds kRetryDelay{3000};
    static constexpr std::chrono::milliseconds kConnectLimit{8000};
    static constexpr const char *kVelocityTopic = "/controller/cmd_vel";

    // port: 9090 on a car; tests pass the port of their own server.
    explicit HalvekBridge(QString host, int port = kPort, QObject *parent = nullptr);
    ~HalvekBridge() override;

    QString host() const { return host_; }
    QUrl url() const;
    bool isConnected() const { return socket_ != nullptr; }
    bool isClosed() const { return closed_; }

    // One attempt; completes when it succeeded or failed (a failure schedules a retry).
    QCoro::Task<> connect();
    // Registers (or replaces) the topic's handler and sends the subscription at once when
    // connected; otherwise it goes out with the next connect.
    void subscribe(const QString &topic, Handler handler, std::optional<QString> type = std::nullopt);
    // Publishes a geometry_msgs/msg/Twist on the velocity topic; no arguments: stop.
    void drive(double linearX = 0, double linearY = 0, double angularZ = 0);
    // Final: no retry fires and no connection change is reported afterwards. Whatever was
    // sent before leaves ahead of the close frame.
    QCoro::Task<> close();

    // The request texts exactly as they go out (keys in the protocol's order).
    static QByteArray subscribeRequest(const QString &topic, const std::optional<QString> &type);
    static QByteArray driveRequest(double linearX, double linearY, double angularZ);

Q_SIGNALS:
    void connectionChanged(bool connected);

private:
    void send(const QByteArray &request);
    void onMessage(const QString &text);
    void onDisconnected(QWebSocket *socket);
    void scheduleRetry();

    QString host_;
    int port_;
    QWebSocket *socket_ = nullptr;
    QTimer retryTimer_;
    bool closed_ = false;
    bool connecting_ = false;
    QList<QString> topics_; // registration order
    QHash<QString, Handler> handlers_;
    QHash<QString, std::optional<QString>> types_;
};
