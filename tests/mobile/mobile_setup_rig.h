#pragma once

#include "mobile/mobile_products_rig.h"
#include "mobile/setup/mobile_device_setup_controller.h"

#include "hub/robot_fleet_rig.h"
#include "support/scripted_mobile_network_peer.h"

#include <QTimer>

#include <memory>

// The phone's Wi-Fi as a user meets a robot's hotspot: the phone already on "ZQ-robot",
// an office network and an open café network around it.
inline void answerHotspotAround(ScriptedMobileNetworkPeer &peer)
{
    using Peer = ScriptedMobileNetworkPeer;
    peer.answerValue(Peer::kScan, QVariantList{Peer::record(QStringLiteral("Office-5G"), 92),
                                              Peer::record(QStringLiteral("ZQ-robot"), 78, true, true),
                                              Peer::record(QStringLiteral("Cafe"), 41, false)});
    peer.answerValue(Peer::kCurrent, Peer::record(QStringLiteral("ZQ-robot"), 78, true, true));
}

// Every onboarding controller a view makes meanwhile takes these services: the phone's
// Wi-Fi from a scripted native side (no saved devices on the products tab); the rig's end
// gives the system's back.
struct PhoneOnboardingRig {
    SavedRobotsOnPhone none{false};
    std::unique_ptr<ScriptedMobileNetwork> phone;

    void install(OrvexTargetPlatform platform, std::shared_ptr<DeviceDiscoverer> discoverer,
                 std::shared_ptr<DeviceSshConnector> connector)
    {
        phone = std::make_unique<ScriptedMobileNetwork>(platform);
        answerHotspotAround(phone->peer);
        std::shared_ptr<MobileNetworkAccess> access = phone->access;
        MobileDeviceSetupController::setServicesMaker([access, discoverer, connector] {
            MobileDeviceSetupServices services;
            services.networkAccess = access;
            services.discoverer = discoverer;
            services.sshConnector = connector;
            services.clock = HubClock::system();
            return services;
        });
    }
    ~PhoneOnboardingRig() { MobileDeviceSetupController::setServicesMaker({}); }
};

// From the phone's real root to the onboarding's power step: the products tab, then
// "连接新设备" once the tab has settled; whether the power step shows.
inline bool openPhoneOnboarding(sign_in_rig::SignInApp &app, bool ios)
{
    if (!openPhoneProductsTab(app, ios))
        return false;
    QTest::qWait(450);
    app.click(app.waitFor(QStringLiteral("my-devices-add-card")));
    return app.waitFor(QStringLiteral("mobile-setup-power-step")) != nullptr;
}

// A robot on the phone's network, as discovery reports it.
inline DiscoveredDevice robotOnPhoneNetwork()
{
    return DiscoveredDevice{QStringLiteral("JETSON_NANO"), QStringLiteral("NANO42"),
                            QHostAddress(QStringLiteral("192.168.4.20")), 9027, QDateTime::currentDateTimeUtc(), false};
}

// A discovery run that finds the given devices at once and ends a moment later.
class FoundAtOnceDiscoverer : public DeviceDiscoverer {
public:
    explicit FoundAtOnceDiscoverer(QList<DiscoveredDevice> devices) : devices_(std::move(devices)) {}

    std::shared_ptr<DiscoveredDeviceStream> discoverStream() override
    {
        auto stream = std::make_shared<DiscoveredDeviceStream>();
        stream->add(devices_);
        QTimer::singleShot(300, stream.get(), [stream = stream.get()] { stream->close(); });
        return stream;
    }
    QCoro::Task<QList<DiscoveredDevice>> discoverTargets(QList<QHostAddress>) override { co_return devices_; }
    std::shared_ptr<DiscoveredDeviceStream> discoverTargetsStream(QList<QHostAddress>) override
    {
        return discoverStream();
    }

private:
    QList<DiscoveredDevice> devices_;
};

// A login that never answers: the device's tile stays "正在连接".
class NeverAnsweringConnector : public DeviceSshConnector {
public:
    QCoro::Task<std::shared_ptr<DeviceSshSession>> connect(DiscoveredDevice, std::optional<DeviceSshCredentials>) override
    {
        co_await gate_.wait();
        co_return std::shared_ptr<DeviceSshSession>();
    }

private:
    TestGate gate_;
};
