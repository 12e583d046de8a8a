#pragma once

#include "common/saved_device.h"
#include "device_setup/discovery/device_discoverer.h"
#include "hub/hub_clock.h"
#include "hub/my_devices_probe_cache.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// What a login probe of a saved robot found. A robot whose SSH server answers but
// refuses the family's default login is there: its login is asked for at connect time.
enum class SavedDeviceProbeAnswer { Unreachable, Reachable, LoginRefused };

// The reachability of one card.
enum class SavedDeviceReach { Probing, Online, Offline, Local };

struct SavedDeviceReachabilityServices {
    std::shared_ptr<TargetedStreamingDeviceDiscoverer> discoverer;
    std::function<QCoro::Task<SavedDeviceProbeAnswer>(SavedDevice device)> savedDeviceProbe;
    std::function<QCoro::Task<bool>(QString host)> simulatorProbe;
    // The hosts to try for a saved address, the loopback address first when it is this
    // computer's; empty: the process-wide resolver.
    std::function<QCoro::Task<QStringList>(QString host)> resolveCandidates;
    std::shared_ptr<HubClock> clock;
    // Runs work after the frame being drawn; empty: at the event loop's next turn.
    std::function<void(QObject *context, std::function<void()> work)> afterFrame;
};

struct SavedDeviceReachabilityOptions {
    int discoveryRounds = 3;
    std::chrono::milliseconds discoveryRoundDelay{500};
    int probeAttempts = 2;
    std::chrono::milliseconds probeRetryDelay{180};
    std::chrono::milliseconds probeTimeout{5000};
    std::chrono::milliseconds resolveLimit{2000};
};

// Works out which saved network robots can be reached now, at which address, and which
// are simulators, in probe passes of discovery rounds, login probes, a saved-address
// check for simulators on this computer and a simulator probe of every saved address.
// Passes never overlap; results of a pass that a newer one replaced, or that finish
// after close(), are dropped. Everything runs on the UI thread.
class SavedDeviceReachability : public QObject {
    Q_OBJECT
public:
    SavedDeviceReachability(SavedDeviceReachabilityServices services, SavedDeviceReachabilityOptions options,
                            std::shared_ptr<MyDevicesProbeCache> cache, QObject *parent = nullptr);
    ~SavedDeviceReachability() override;

    // The list shown. The first call starts a pass; later calls start a forced pass
    // after the frame when the list's signature changed (or the discoverer did).
    void setDevices(const QList<SavedDevice> &devices);
    void setDiscoverer(std::shared_ptr<TargetedStreamingDeviceDiscoverer> discoverer);
    // Starts a pass, or while one runs and force is set, asks for exactly one more.
    void probeAll(bool force = false);
    // The page went away: nothing changes any more.
    void close();

    SavedDeviceReach reachOf(const QString &id) const;
    // The record as last confirmed (its host the address discovery found it at).
    SavedDevice resolvedDevice(const SavedDevice &device) const;
    bool isSimulator(const QString &id) const { return simulatorIds_.contains(id); }
    // Online, but the default login was refused: connect asks for a login.
    bool needsLogin(const QString &id) const { return loginRefusedIds_.contains(id); }
    bool isProbing() const { return probing_; }
    int generation() const { return generation_; }

    // The text that changes only when a device's identity or address does.
    static QString signatureFor(const QList<SavedDevice> &devices);

Q_SIGNALS:
    void changed();

private:
    struct Verification;
    struct PassState;

    bool isCurrent(int pass) const { return shown_ && pass == generation_; }
    QList<SavedDevice> networkDevices() const;
    void runLater(std::function<void()> work);
    QCoro::Task<> runPass(int pass, QList<SavedDevice> network);
    QCoro::Task<> verifyWithDiscovery(int pass, QList<SavedDevice> network,
                                      std::shared_ptr<TargetedStreamingDeviceDiscoverer> discoverer);
    QCoro::Task<> verifyDiscoveredMatches(int pass, std::shared_ptr<PassState> state);
    QCoro::Task<> verifySavedAddressFallback(int pass, std::shared_ptr<PassState> state);
    QCoro::Task<> probeSimulator(SavedDevice device);
    // The probes themselves work on copies of the services: they may outlive this object.
    static QCoro::Task<Verification> verifyDiscoveredDevice(SavedDevice saved, DiscoveredDevice discovered,
                                                            SavedDeviceReachabilityServices services,
                                                            SavedDeviceReachabilityOptions options);
    static QCoro::Task<SavedDeviceProbeAnswer> probeDevice(SavedDevice device,
                                                           SavedDeviceReachabilityServices services,
                                                           SavedDeviceReachabilityOptions options);
    static QCoro::Task<bool> probeSavedEndpoint(SavedDevice device, SavedDeviceReachabilityServices services,
                                                SavedDeviceReachabilityOptions options);
    static QCoro::Task<QStringList> candidatesFor(QString host, SavedDeviceReachabilityServices services,
                                                  std::chrono::milliseconds limit);
    static QCoro::Task<bool> anySimulator(QStringList hosts,
                                          std::function<QCoro::Task<bool>(QString host)> simulatorProbe);
    void markSimulator(const QString &id);
    void finishPass(int pass);

    SavedDeviceReachabilityServices services_;
    SavedDeviceReachabilityOptions options_;
    std::shared_ptr<MyDevicesProbeCache> cache_;
    QList<SavedDevice> devices_;
    QHash<QString, SavedDeviceReach> reach_;
    QHash<QString, SavedDevice> resolved_;
    QSet<QString> simulatorIds_;
    QSet<QString> loginRefusedIds_;
    QString deviceSignature_;
    int generation_ = 0;
    bool probing_ = false;
    bool pendingRecheck_ = false;
    bool started_ = false;
    bool shown_ = true;
};
