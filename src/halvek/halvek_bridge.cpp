/*
 * Drives the WebSocket through coroutines and signals. An attempt waits on a local socket and
 * stores it in socket_ only once it is open, so a non-null socket_ is what "connected" means here.
 * Incoming text is parsed and passed to the handler of its topic, while outgoing requests all pass
 * through send(). A failed write and the socket's own signals meet in onDisconnected(), which
 * clears socket_ and arms the retry timer. Once closed_ is set, no new attempt starts.
 */
#include "halvek/halvek_bridge.h"

#include "common/signal_await.h"

#include <QJsonDocument>
#include <QWebSocket>
#include <nlohmann/json.hpp>

namespace {

using OrderedJson = nlohmann::ordered_json;

// Twist components always go out as floating-point numbers, and never as "-0.0".
double twistComponent(double value)
{
    // Minus zero compares equal to 0, so it takes the first branch: a centred stick multiplied by
    // a negative scale gives -0.0 and leaves as 0.0.
    return value == 0 ? 0.0 : value;
}

QByteArray encoded(const OrderedJson &request)
{
    return QByteArray::fromStdString(request.dump());
}

// Waits until the socket has settled in the connected or unconnected state.
QCoro::Task<> settled(QPointer<QWebSocket> socket)
{
    // The state also changes on the way, for instance from host lookup to connecting, so one
    // signal is not enough. The guard ends the loop if the socket is deleted meanwhile.
    while (socket && socket->state() != QAbstractSocket::ConnectedState
           && socket->state() != QAbstractSocket::UnconnectedState)
        co_await nextSignal(socket.data(), &QWebSocket::stateChanged);
}

// Sends the close frame after whatever is queued and lets the socket go once the peer
// has answered it (or after a short wait for a peer that does not).
QCoro::Task<> closeSocket(QWebSocket *socket)
{
    QPointer<QWebSocket> guard(socket);
    QTimer limit;
    limit.setSingleShot(true);
    // Aborting forces the unconnected state, which ends the loop below. With the socket as
    // context, the connection disappears with it and the raw pointer is not used afterwards.
    QObject::connect(&limit, &QTimer::timeout, socket, [socket] { socket->abort(); });
    limit.start(std::chrono::milliseconds(3000));
    socket->close();
    while (guard && guard->state() != QAbstractSocket::UnconnectedState)
        co_await nextSignal(guard.data(), &QWebSocket::stateChanged);
    if (guard)
        guard->deleteLater();
}

} // namespace

HalvekBridge::HalvekBridge(QString host, int port, QObject *parent)
    : QObject(parent), host_(std::move(host)), port_(port)
{
    retryTimer_.setSingleShot(true);
    retryTimer_.setInterval(kRetryDelay);
    QObject::connect(&retryTimer_, &QTimer::timeout, this, [this] { connect(); });
}

HalvekBridge::~HalvekBridge()
{
    // Signals are cut before the abort, because aborting can emit disconnected at once and would
    // run onDisconnected() on an object being destroyed.
    closed_ = true;
    if (socket_) {
        QObject::disconnect(socket_, nullptr, this, nullptr);
        socket_->abort();
    }
}

QUrl HalvekBridge::url() const
{
    return QUrl(QStringLiteral("ws://%1:%2").arg(host_).arg(port_));
}

QCoro::Task<> HalvekBridge::connect()
{
    // socket_ stays null during an attempt, so connecting_ is what keeps a second call from
    // opening another socket.
    if (closed_ || socket_ || connecting_)
        co_return;
    connecting_ = true;
    QPointer<HalvekBridge> self(this);
    QPointer<QWebSocket> socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, socket.data(), [socket] {
        if (socket)
            socket->abort();
    });
    limit.start(kConnectLimit);
    socket->open(url());
    co_await settled(socket);
    // The bridge may have been deleted during the wait; from here on members are touched only if
    // it still exists.
    if (!self)
        co_return;
    connecting_ = false;
    limit.stop();
    // The limit timer ends up here too: a host that never answers is aborted after 8 s and tried
    // again 3 s later, so about every 11 s.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
        if (socket)
            socket->deleteLater();
        scheduleRetry();
        co_return;
    }
    // close() ran during the attempt and found no socket_ to shut, so this one is closed here.
    // Without a parent it survives the bridge's deletion until the close is done.
    if (closed_) {
        socket->setParent(nullptr);
        co_await closeSocket(socket.data());
        co_return;
    }
    socket_ = socket.data();
    QWebSocket *opened = socket_;
    QObject::connect(opened, &QWebSocket::textMessageReceived, this, &HalvekBridge::onMessage);
    QObject::connect(opened, &QWebSocket::disconnected, this, [this, opened] { onDisconnected(opened); });
    QObject::connect(opened, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this, opened](QAbstractSocket::SocketError) { onDisconnected(opened); });
    // Subscriptions belong to a connection, so each new one gets them all again, in registration
    // order and before the connection is announced.
    for (const QString &topic : std::as_const(topics_)) {
        send(subscribeRequest(topic, types_.value(topic)));
        if (socket_ != opened)
            co_return; // the send failed: the loss is handled and a retry scheduled
    }
    Q_EMIT connectionChanged(true);
}

void HalvekBridge::subscribe(const QString &topic, Handler handler, std::optional<QString> type)
{
    // A topic registered again keeps its place in the order and is not listed twice; only its
    // handler and type change.
    if (!handlers_.contains(topic))
        topics_.append(topic);
    handlers_.insert(topic, std::move(handler));
    types_.insert(topic, type);
    send(subscribeRequest(topic, type));
}

void HalvekBridge::drive(double linearX, double linearY, double angularZ)
{
    send(driveRequest(linearX, linearY, angularZ));
}

QCoro::Task<> HalvekBridge::close()
{
    closed_ = true;
    retryTimer_.stop();
    QWebSocket *socket = socket_;
    // Cleared before the wait, so isConnected() is false at once and later requests are dropped by
    // send().
    socket_ = nullptr;
    if (!socket)
        co_return;
    QObject::disconnect(socket, nullptr, this, nullptr);
    // The socket outlives this bridge if it has to: the controller may go right away.
    socket->setParent(nullptr);
    co_await closeSocket(socket);
}

QByteArray HalvekBridge::subscribeRequest(const QString &topic, const std::optional<QString> &type)
{
    OrderedJson request;
    request["op"] = "subscribe";
    request["topic"] = topic.toStdString();
    if (type)
        request["type"] = type->toStdString();
    // At most one message every 200 ms, with only the newest one queued.
    request["throttle_rate"] = 200;
    request["queue_length"] = 1;
    return encoded(request);
}

QByteArray HalvekBridge::driveRequest(double linearX, double linearY, double angularZ)
{
    OrderedJson linear;
    linear["x"] = twistComponent(linearX);
    linear["y"] = twistComponent(linearY);
    linear["z"] = 0.0;
    OrderedJson angular;
    angular["x"] = 0.0;
    angular["y"] = 0.0;
    angular["z"] = twistComponent(angularZ);
    OrderedJson message;
    message["linear"] = linear;
    message["angular"] = angular;
    OrderedJson request;
    request["op"] = "publish";
    request["topic"] = kVelocityTopic;
    request["type"] = "geometry_msgs/msg/Twist";
    request["msg"] = message;
    return encoded(request);
}

void HalvekBridge::send(const QByteArray &request)
{
    if (!socket_)
        return;
    QWebSocket *socket = socket_;
    if (socket->sendTextMessage(QString::fromUtf8(request)) <= 0)
        onDisconnected(socket);
}

void HalvekBridge::onMessage(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return;
    const QJsonObject object = document.object();
    if (object.value(QStringLiteral("op")).toString() != QStringLiteral("publish"))
        return;
    const QJsonValue topic = object.value(QStringLiteral("topic"));
    const QJsonValue message = object.value(QStringLiteral("msg"));
    if (!topic.isString() || !message.isObject())
        return;
    const auto handler = handlers_.constFind(topic.toString());
    if (handler != handlers_.constEnd() && *handler) {
        const Handler call = *handler; // a handler may replace its own registration
        call(message.toObject());
    }
}

void HalvekBridge::onDisconnected(QWebSocket *socket)
{
    // One loss can arrive as an error, a disconnect and a failed write. The first clears socket_,
    // so the others, or a late signal from an older socket, stop here.
    if (!socket_ || socket != socket_)
        return;
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket_ = nullptr;
    // Deletion is deferred because this may be running inside one of the socket's own signals.
    socket->deleteLater();
    if (!closed_)
        Q_EMIT connectionChanged(false);
    scheduleRetry();
}

void HalvekBridge::scheduleRetry()
{
    // A pending retry keeps its original time instead of being pushed back.
    if (closed_ || retryTimer_.isActive())
        return;
    retryTimer_.start();
}
