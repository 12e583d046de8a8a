#pragma once

#include "device_setup/discovery/device_discovery_targets.h"
#include "device_setup/discovery/discovered_device.h"
#include "device_setup/discovery/discovered_device_merge.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QSet>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

class QTimer;
class QUdpSocket;

// Everything a scan needs to know; the discoverer fills it from its settings.
struct DeviceDiscoveryScanConfig {
    QByteArray probe;
    quint16 port = 9027;
    std::chrono::milliseconds scanDuration{6000};
    std::chrono::milliseconds resendInterval{350};
    std::chrono::milliseconds sweepStartDelay{1600};
    DeviceDiscoveryTargetProvider broadcastTargets;
    DeviceDiscoveryTargetProvider directTargets;
    DeviceDiscoveryTargetProvider sweepTargets;
};

// One scan: probes broadcast and direct targets every resend interval for the scan
// window, sweeps the host's subnets when nothing answers quickly, merges the replies
// and hands a sorted snapshot to onUpdate on every change. Its working state lives
// only as long as the scan and the helpers it started.
class DeviceDiscoveryScan : public std::enable_shared_from_this<DeviceDiscoveryScan> {
public:
    using UpdateHandler = std::function<void(const QList<DiscoveredDevice> &)>;

    static constexpr std::chrono::milliseconds kSocketOpenLimit{2000};
    static constexpr std::chrono::milliseconds kGrace{400};
    static constexpr std::chrono::milliseconds kDeadlineCheck{100};
    static constexpr int kSweepBatch = 16;
    static constexpr std::chrono::milliseconds kSweepBatchPause{12};
    static constexpr std::chrono::milliseconds kSweepPassPause{250};

    // Runs one whole scan; never fails.
    static QCoro::Task<QList<DiscoveredDevice>> run(DeviceDiscoveryScanConfig config, QList<QHostAddress> additionalTargets,
                                                    UpdateHandler onUpdate);

    DeviceDiscoveryScan(DeviceDiscoveryScanConfig config, UpdateHandler onUpdate);
    ~DeviceDiscoveryScan();

private:
    static QCoro::Task<> loadBroadcastTargets(std::shared_ptr<DeviceDiscoveryScan> scan);
    static QCoro::Task<> loadDirectTargets(std::shared_ptr<DeviceDiscoveryScan> scan);
    static QCoro::Task<> subnetSweep(std::shared_ptr<DeviceDiscoveryScan> scan, QCoro::Task<QStringList> targetsLoading);
    static QCoro::Task<> neighbourhoodSweep(std::shared_ptr<DeviceDiscoveryScan> scan);
    static QCoro::Task<QStringList> loadTargets(DeviceDiscoveryTargetProvider provider);

    QCoro::Task<> sendingWindow();
    bool openSocket();
    void closeSocket();
    void send(const QString &target);
    void sendBroadcasts();
    void sendDirectTargets();
    void applyBroadcastTargets(const QStringList &targets);
    void applyDirectTargets(const QStringList &targets);
    void readPendingDatagrams();
    void publish();
    bool allRequestedAnswered() const;
    bool sweepSatisfied() const;
    QList<DiscoveredDevice> sorted() const;

    DeviceDiscoveryScanConfig config_;
    UpdateHandler onUpdate_;
    std::unique_ptr<QUdpSocket> socket_;
    std::unique_ptr<QTimer> resendTimer_;
    DiscoveredDeviceMap devices_;
    QStringList requested_;
    QStringList broadcastTargets_;
    QStringList directTargets_;
    QSet<QString> localAddresses_;
    bool running_ = false;
};
