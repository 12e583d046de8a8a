/*
 * Decides whether a saved device can be reached from the phone. The host is first turned into an
 * address, which two discovery scans then ask directly; the login probe runs only when neither
 * scan finds the device. The stages share no state beyond the services struct, so a test can
 * replace the discoverer, the probe and the clock.
 */
#include "mobile/devices/mobile_saved_device_check.h"

#include "common/shared_outcome.h"
#include "device_setup/discovery/system_udp_device_discoverer.h"
#include "device_setup/login/device_identity.h"
#include "device_setup/login/device_ssh_credentials.h"
#include "device_setup/login/device_ssh_session.h"
#include "device_setup/login/simulator_probe.h"
#include "device_tools/ssh/client_ssh_connector.h"
#include "hub/saved_robot_probe.h"
#include "mobile/devices/mobile_device_presence.h"

#include <QHostInfo>

namespace {

constexpr std::chrono::milliseconds kScanDuration{5000};
constexpr std::chrono::milliseconds kBetweenScans{220};
constexpr std::chrono::milliseconds kProbeLimit{2000};

} // namespace

MobileDeviceCheckServices MobileDeviceCheckServices::production()
{
    MobileDeviceCheckServices services;
    services.discoverer = std::make_shared<SystemUdpDeviceDiscoverer>(kScanDuration);
    // The lambda below holds this connector, so it lives as long as a copy of the probe does and
    // serves each of its calls.
    auto connector = std::make_shared<SystemDeviceSshConnector>(
        DeviceSshCredentialStore::builtIn(), std::make_shared<ClientSshConnector>(), 22, kProbeLimit);
    services.probe = [connector](SavedDevice device) {
        return probeSavedRobot(std::move(device), connector,
                               [](QString host) { return probeIsSimulator(std::move(host)); }, kProbeLimit);
    };
    services.clock = HubClock::system();
    return services;
}

QCoro::Task<std::optional<QHostAddress>> resolveMobileDeviceHost(QString host)
{
    const QString trimmed = host.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    const QHostAddress literal(trimmed);
    if (!literal.isNull())
        co_return literal;
    // Shared with the lookup's callback, which may run after this coroutine is gone. A failed or
    // empty lookup also succeeds, with no address, so it does not throw here.
    auto outcome = std::make_shared<SharedOutcome<std::optional<QHostAddress>>>();
    QHostInfo::lookupHost(trimmed, [outcome](const QHostInfo &info) {
        if (info.error() == QHostInfo::NoError && !info.addresses().isEmpty())
            outcome->succeed(info.addresses().first());
        else
            outcome->succeed(std::nullopt);
    });
    auto waiting = SharedOutcome<std::optional<QHostAddress>>::wait(outcome);
    co_return co_await std::move(waiting);
}

QCoro::Task<std::optional<DiscoveredDevice>> discoverMobileSavedDevice(SavedDevice device,
                                                                       std::optional<QHostAddress> resolved,
                                                                       MobileDeviceCheckServices services)
{
    const QString key = mobileSavedDeviceKey(device);
    // An unresolved host gives an empty list; the scans still run, only without asking an address
    // directly.
    const QList<QHostAddress> targets = resolved ? QList<QHostAddress>{*resolved} : QList<QHostAddress>{};
    for (int scan = 0; scan < 2; ++scan) {
        // Pausing at the top keeps the wait between the scans: none before scan 0 and none after
        // scan 1.
        if (scan > 0) {
            auto pause = services.clock->sleep(kBetweenScans);
            co_await std::move(pause);
        }
        // The try sits inside the loop so that a throw in scan 0 still leaves scan 1 its turn.
        try {
            auto scanning = services.discoverer->discoverTargets(targets);
            const QList<DiscoveredDevice> found = co_await std::move(scanning);
            for (const DiscoveredDevice &candidate : found) {
                // Answering is not enough: another device at the resolved address is passed over
                // unless its identity key matches.
                if (deviceIdentityKey(candidate) == key)
                    co_return candidate;
            }
        } catch (...) {
            // A failed scan counts as one that found nothing.
        }
    }
    co_return std::nullopt;
}

QCoro::Task<bool> checkMobileSavedDevice(SavedDevice device, MobileDeviceCheckServices services)
{
    // Covers all the stages, so a throw while resolving, pausing or probing reads as offline.
    try {
        auto resolving = resolveMobileDeviceHost(device.host);
        const std::optional<QHostAddress> resolved = co_await std::move(resolving);
        auto discovering = discoverMobileSavedDevice(device, resolved, services);
        if (co_await std::move(discovering))
            co_return true;
        auto probing = services.probe(device);
        // Any answer but Unreachable counts as online.
        co_return co_await std::move(probing) != SavedDeviceProbeAnswer::Unreachable;
    } catch (...) {
        co_return false;
    }
}
