#include "device_setup/discovery/device_discovery_scan.h"

#include "device_setup/discovery/device_discovery_reply.h"

#include <QNetworkDatagram>
#include "common/signal_await.h"

#include <QTimer>
#include <QUdpSocket>
#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace {

const QString kLoopback = QStringLiteral("127.0.0.1");

void appendOnce(QStringList &list, const QString &value)
{
    if (!list.contains(value))
        list.append(value);
}

bool isIPv4(const QString &address) { return QHostAddress(address).protocol() == QAbstractSocket::IPv4Protocol; }

// A precise timer: a coarse one may fire up to 5 % early, and the sweep must not start
// before its delay nor shorten the pauses between batches.
QCoro::Task<> pause(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(duration);
    co_await nextSignal(&timer, &QTimer::timeout);
}

} // namespace

DeviceDiscoveryScan::DeviceDiscoveryScan(DeviceDiscoveryScanConfig config, UpdateHandler onUpdate)
    : config_(std::move(config)), onUpdate_(std::move(onUpdate))
{
}

DeviceDiscoveryScan::~DeviceDiscoveryScan() { closeSocket(); }

QCoro::Task<QList<DiscoveredDevice>> DeviceDiscoveryScan::run(DeviceDiscoveryScanConfig config,
                                                              QList<QHostAddress> additionalTargets,
                                                              UpdateHandler onUpdate)
{
    auto scan = std::make_shared<DeviceDiscoveryScan>(std::move(config), std::move(onUpdate));
    for (const QHostAddress &target : additionalTargets)
        if (target.protocol() == QAbstractSocket::IPv4Protocol)
            appendOnce(scan->requested_, target.toString());
    try {
        auto window = scan->sendingWindow();
        co_await window;
    } catch (...) {
        // A scan ends with what it found, whatever went wrong.
    }
    scan->running_ = false;
    scan->closeSocket();
    co_return scan->sorted();
}

bool DeviceDiscoveryScan::openSocket()
{
    socket_ = std::make_unique<QUdpSocket>();
    // Binding a datagram socket completes at once or fails; it never waits on the
    // network, so the open limit is never reached here.
    if (!socket_->bind(QHostAddress::AnyIPv4, 0)) {
        socket_.reset();
        return false;
    }
    return true;
}

void DeviceDiscoveryScan::closeSocket()
{
    if (resendTimer_)
        resendTimer_->stop();
    resendTimer_.reset();
    if (socket_) {
        QObject::disconnect(socket_.get(), nullptr, nullptr, nullptr);
        socket_->close();
        socket_.reset();
    }
}

QCoro::Task<> DeviceDiscoveryScan::sendingWindow()
{
    if (!openSocket())
        co_return;
    auto self = shared_from_this();
    directTargets_ = requested_;
    appendOnce(directTargets_, kLoopback);
    localAddresses_ = {kLoopback};
    QObject::connect(socket_.get(), &QUdpSocket::readyRead, socket_.get(), [this] { readPendingDatagrams(); });
    running_ = true;

    loadBroadcastTargets(self);
    loadDirectTargets(self);
    auto sweepTargetsLoading = loadTargets(config_.sweepTargets);

    sendDirectTargets();
    resendTimer_ = std::make_unique<QTimer>();
    resendTimer_->setInterval(config_.resendInterval);
    QObject::connect(resendTimer_.get(), &QTimer::timeout, resendTimer_.get(), [this] {
        if (!running_)
            return;
        sendBroadcasts();
        sendDirectTargets();
    });
    resendTimer_->start();

    subnetSweep(self, std::move(sweepTargetsLoading));
    if (!requested_.isEmpty())
        neighbourhoodSweep(self);

    QElapsedTimer clock;
    clock.start();
    const qint64 deadline = config_.scanDuration.count();
    while (true) {
        const qint64 now = clock.elapsed();
        if (now >= deadline)
            break;
        if (!requested_.isEmpty() && allRequestedAnswered())
            break;
        const qint64 wait = std::min<qint64>(kDeadlineCheck.count(), deadline - now);
        co_await pause(std::chrono::milliseconds(wait));
    }

    // Grace: no more sending, replies still read as they arrive.
    running_ = false;
    co_await pause(kGrace);
    readPendingDatagrams();
}

QCoro::Task<QStringList> DeviceDiscoveryScan::loadTargets(DeviceDiscoveryTargetProvider provider)
{
    if (!provider)
        co_return QStringList();
    try {
        auto loading = provider();
        const QStringList targets = co_await loading;
        QStringList ipv4;
        for (const QString &target : targets)
            if (isIPv4(target))
                ipv4.append(QHostAddress(target).toString());
        co_return ipv4;
    } catch (...) {
        co_return QStringList();
    }
}

QCoro::Task<> DeviceDiscoveryScan::loadBroadcastTargets(std::shared_ptr<DeviceDiscoveryScan> scan)
{
    auto loading = loadTargets(scan->config_.broadcastTargets);
    const QStringList targets = co_await loading;
    if (scan->running_)
        scan->applyBroadcastTargets(targets);
}

QCoro::Task<> DeviceDiscoveryScan::loadDirectTargets(std::shared_ptr<DeviceDiscoveryScan> scan)
{
    auto loading = loadTargets(scan->config_.directTargets);
    const QStringList targets = co_await loading;
    if (scan->running_)
        scan->applyDirectTargets(targets);
}

void DeviceDiscoveryScan::applyBroadcastTargets(const QStringList &targets)
{
    for (const QString &target : targets)
        appendOnce(broadcastTargets_, target);
    sendBroadcasts();
}

void DeviceDiscoveryScan::applyDirectTargets(const QStringList &targets)
{
    for (const QString &target : targets) {
        appendOnce(directTargets_, target);
        localAddresses_.insert(target);
    }
    bool replaced = false;
    for (const QString &key : devices_.keys()) {
        const DiscoveredDevice *device = devices_.find(key);
        if (!device->isLocal && localAddresses_.contains(device->address.toString())) {
            devices_.put(key, device->markedLocal());
            replaced = true;
        }
    }
    sendDirectTargets();
    if (replaced)
        publish();
}

void DeviceDiscoveryScan::send(const QString &target)
{
    if (!socket_)
        return;
    // A failed send (unreachable network, bad address) is ignored; the others go on.
    socket_->writeDatagram(config_.probe, QHostAddress(target), config_.port);
}

void DeviceDiscoveryScan::sendBroadcasts()
{
    for (const QString &target : broadcastTargets_)
        send(target);
}

void DeviceDiscoveryScan::sendDirectTargets()
{
    for (const QString &target : directTargets_)
        send(target);
}

void DeviceDiscoveryScan::readPendingDatagrams()
{
    if (!socket_)
        return;
    bool changed = false;
    while (socket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_->receiveDatagram();
        if (!datagram.isValid())
            break;
        const QHostAddress source = datagram.senderAddress();
        const bool isLocal = localAddresses_.contains(source.toString());
        const QString text = QString::fromUtf8(datagram.data());
        if (const auto device = parseDeviceDiscoveryResponse(text, source, isLocal, datagram.senderPort()))
            changed = mergeDevice(devices_, *device) || changed;
    }
    if (changed)
        publish();
}

void DeviceDiscoveryScan::publish()
{
    if (onUpdate_)
        onUpdate_(sorted());
}

QList<DiscoveredDevice> DeviceDiscoveryScan::sorted() const { return sortedDevices(devices_); }

bool DeviceDiscoveryScan::allRequestedAnswered() const
{
    QSet<QString> answered;
    for (const DiscoveredDevice &device : devices_.values())
        answered.insert(device.address.toString());
    return std::all_of(requested_.cbegin(), requested_.cend(),
                       [&answered](const QString &address) { return answered.contains(address); });
}

bool DeviceDiscoveryScan::sweepSatisfied() const
{
    return requested_.isEmpty() ? !devices_.isEmpty() : allRequestedAnswered();
}

QCoro::Task<> DeviceDiscoveryScan::subnetSweep(std::shared_ptr<DeviceDiscoveryScan> scan,
                                               QCoro::Task<QStringList> targetsLoading)
{
    const auto delay = scan->requested_.isEmpty() ? scan->config_.sweepStartDelay
                                                  : std::min(scan->config_.sweepStartDelay, 2 * scan->config_.resendInterval);
    co_await pause(delay);
    if (!scan->running_ || scan->sweepSatisfied())
        co_return;
    const QStringList targets = co_await targetsLoading;
    if (!scan->running_ || scan->sweepSatisfied())
        co_return;
    if (targets.isEmpty())
        co_return;
    while (scan->running_) {
        if (scan->sweepSatisfied())
            co_return;
        for (qsizetype start = 0; start < targets.size() && scan->running_; start += kSweepBatch) {
            const qsizetype end = std::min<qsizetype>(start + kSweepBatch, targets.size());
            for (qsizetype i = start; i < end; ++i)
                scan->send(targets.at(i));
            co_await pause(kSweepBatchPause);
        }
        if (!scan->running_)
            co_return;
        co_await pause(kSweepPassPause);
    }
}

QCoro::Task<> DeviceDiscoveryScan::neighbourhoodSweep(std::shared_ptr<DeviceDiscoveryScan> scan)
{
    co_await pause(2 * scan->config_.resendInterval);
    if (!scan->running_ || scan->allRequestedAnswered())
        co_return;
    QStringList targets;
    QSet<QString> seen;
    for (const QString &requested : scan->requested_) {
        const quint32 network = QHostAddress(requested).toIPv4Address() & 0xffffff00u;
        for (quint32 host = 1; host <= 254; ++host) {
            const QString target = QHostAddress(network | host).toString();
            if (!seen.contains(target)) {
                seen.insert(target);
                targets.append(target);
            }
        }
    }
    targets.removeIf([&scan](const QString &target) { return scan->broadcastTargets_.contains(target); });
    for (qsizetype start = 0; start < targets.size(); start += kSweepBatch) {
        if (!scan->running_ || scan->allRequestedAnswered())
            co_return;
        const qsizetype end = std::min<qsizetype>(start + kSweepBatch, targets.size());
        for (qsizetype i = start; i < end; ++i)
            scan->send(targets.at(i));
        co_await pause(kSweepBatchPause);
    }
}
