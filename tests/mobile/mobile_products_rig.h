#pragma once

#include "mobile/devices/mobile_devices_controller.h"

#include "hub/robot_fleet_rig.h"
#include "support/coro_test_support.h"
#include "support/sign_in_app_rig.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// The phone's saved robots for the products tab, without any network: three devices in a
// saved-device file of their own, the second reachable, the others not; the first one's
// checks after its first never answer (`recheckFirst` leaves it "检测中"). Every device
// controller a view makes meanwhile takes these services; the rig's end gives the
// system's back.
struct SavedRobotsOnPhone {
    QTemporaryDir folder;
    std::unique_ptr<SavedDeviceLocalStore> store;
    std::shared_ptr<TestGate> never = std::make_shared<TestGate>();

    static SavedDevice robot(const QString &productType, const QString &serial, const QString &host, int hoursAgo)
    {
        SavedDevice device;
        device.id = productType + QLatin1Char(':') + serial;
        device.seriesId = QString::fromLatin1(MobileDevicesController::kSeries);
        device.productType = productType;
        device.serial = serial;
        device.host = host;
        device.port = 22;
        device.username = QStringLiteral("robot");
        device.lastConnectedAt = QDateTime::currentDateTimeUtc().addSecs(-3600 * hoursAgo);
        return device;
    }

    explicit SavedRobotsOnPhone(bool withDevices = true)
    {
        const QString path = folder.filePath(QStringLiteral("saved_devices.json"));
        if (withDevices)
            writeSavedDevicesFile(path, {robot(QStringLiteral("DOVREL"), QStringLiteral("DV-0042"), QStringLiteral("192.168.31.20"), 1),
                                         robot(QStringLiteral("HALVEK"), QStringLiteral("HK-7781"), QStringLiteral("192.168.31.35"), 2),
                                         robot(QStringLiteral("BREVIAN"), QStringLiteral("BV-1003"), QStringLiteral("192.168.31.51"), 3)});
        store = std::make_unique<SavedDeviceLocalStore>(path);
        SavedDeviceLocalStore *file = store.get();
        std::shared_ptr<TestGate> gate = never;
        auto firstChecks = std::make_shared<int>(0);
        MobileDevicesController::setServicesMaker([file, gate, firstChecks](MobileDevicesController *) {
            MobileDevicesServices services;
            services.store = [file] { return file; };
            services.token = [] { return QString(); };
            services.clock = HubClock::system();
            services.check = [gate, firstChecks](SavedDevice device) -> QCoro::Task<bool> {
                if (device.serial == QStringLiteral("DV-0042") && ++*firstChecks > 1) {
                    co_await gate->wait();
                    co_return false;
                }
                co_return device.serial == QStringLiteral("HK-7781");
            };
            return services;
        });
    }
    ~SavedRobotsOnPhone() { MobileDevicesController::setServicesMaker({}); }

    // Checks the first device again, on the home's device state; it stays unanswered.
    static void recheckFirst(MobileDevicesController *devices)
    {
        for (const SavedDevice &device : devices->savedDevices()) {
            if (device.serial == QStringLiteral("DV-0042"))
                devices->refreshPresence({device});
        }
    }
};

// Every device controller a view makes meanwhile opens the devices saved in `store` over
// these robots, every check answering that the device is there.
inline void openPhoneDevicesOver(SavedDeviceLocalStore *store, std::shared_ptr<TargetedDeviceDiscoverer> discoverer,
                                 std::shared_ptr<DeviceSshConnector> connector)
{
    MobileDevicesController::setServicesMaker([store, discoverer, connector](MobileDevicesController *) {
        MobileDevicesServices services;
        services.store = [store] { return store; };
        services.token = [] { return QString(); };
        services.clock = HubClock::system();
        services.check = [](SavedDevice) -> QCoro::Task<bool> { co_return true; };
        services.discovery.discoverer = discoverer;
        services.discovery.clock = HubClock::system();
        services.connector = connector;
        services.resolveLocal = [](QString host) -> QCoro::Task<QString> { co_return host; };
        return services;
    });
}

// One saved robot the phone can open: a robot on a loopback address (real sshd, discovery
// responder), saved at its address, every check answering that it is there. Every device
// controller a view makes meanwhile takes these services.
struct RobotOnPhone {
    RobotFleetRig robots;
    QTemporaryDir folder;
    std::unique_ptr<SavedDeviceLocalStore> store;

    bool start()
    {
        if (!robots.start())
            return false;
        const QString path = folder.filePath(QStringLiteral("saved_devices.json"));
        if (!writeSavedDevicesFile(path, {robots.savedDevices(true).at(RobotFleetRig::kMoved)}))
            return false;
        store = std::make_unique<SavedDeviceLocalStore>(path);
        openPhoneDevicesOver(store.get(), robots.discoverer(std::chrono::milliseconds(300)), robots.connector());
        return true;
    }
    ~RobotOnPhone() { MobileDevicesController::setServicesMaker({}); }
};

// The products tab, offline, from the sign-in screen of the phone's root.
inline QQuickItem *openPhoneProductsTab(sign_in_rig::SignInApp &app, bool ios)
{
    app.click(app.waitFor(QStringLiteral("mobile-auth-offline")));
    if (!app.waitFor(QStringLiteral("mobile-home")))
        return nullptr;
    app.click(app.waitFor((ios ? QStringLiteral("ios-tab-") : QStringLiteral("android-tab-")) + QStringLiteral("1")));
    return app.waitFor(QStringLiteral("mobile-products"));
}

// Leaves an open device page with the system back, as a person does: a key that lands
// while a busy machine is still moving the page in is not taken, so it is pressed again
// until the home's device state hears that the page closed. The closed page's device id,
// or nothing when it did not close exactly once.
inline QString leaveDeviceWorkspaceByBack(sign_in_rig::SignInApp &app, MobileDevicesController *devices)
{
    QSignalSpy closed(devices, &MobileDevicesController::workspaceClosed);
    QTest::qWait(450);
    const bool left = spinUntil([&] {
        if (sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-device-workspace")) && closed.isEmpty()) {
            QTest::keyClick(&app.window, Qt::Key_Back);
            QTest::qWait(500);
        }
        return !closed.isEmpty();
    }, 20000);
    return left && closed.size() == 1 ? closed.at(0).at(0).toString() : QString();
}
