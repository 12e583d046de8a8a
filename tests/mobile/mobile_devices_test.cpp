// The phone's saved devices: the load (the phone's file, the account's list merged into
// it and written back, an account that answers too late), the reachability checks
// (discovery first, then the login probe; only the newest refresh applies), the summary
// line and the order of the list after a connection.
#include "mobile/devices/mobile_device_presence.h"
#include "mobile/devices/mobile_devices_controller.h"
#include "mobile/devices/mobile_saved_device_check.h"

#include "hub/fake_hub_clock.h"
#include "support/await_task.h"
#include "support/coro_test_support.h"
#include "support/stub_auth_api.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Connection times are minute offsets from this fixed UTC instant, so the list order a test
// expects does not depend on the day or the time zone it runs in.
const QDateTime kStart(QDate(2025, 3, 1), QTime(12, 0), QTimeZone::utc());

// minutesAfter sets how recent the connection is and so the place in the list: robot("B2", 5) was
// last connected at 12:05 and comes before robot("A1", 1) from 12:01.
SavedDevice robot(const QString &serial, int minutesAfter, const QString &host = QStringLiteral("10.0.0.5"))
{
    SavedDevice device;
    // The id follows from the serial, so two calls with one serial describe the same device. A
    // test that needs the same serial under another id has to overwrite this field.
    device.id = QStringLiteral("JETSON_NANO:") + serial;
    device.seriesId = QString::fromLatin1(MobileDevicesController::kSeries);
    device.productType = QStringLiteral("jetson-nano");
    device.serial = serial;
    device.host = host;
    device.port = 22;
    device.username = QStringLiteral("robot");
    device.lastConnectedAt = kStart.addSecs(60 * minutesAfter);
    return device;
}

// The order is kept, so comparing the result with a literal list checks which devices are there
// and how they are sorted in one step.
QStringList serialsOf(const QList<SavedDevice> &devices)
{
    QStringList serials;
    for (const SavedDevice &device : devices)
        serials.append(device.serial);
    return serials;
}

// The account's device list, answered after `delay` of the test's clock.
class DeviceListAccount : public StubAuthApi {
public:
    DeviceListAccount(std::shared_ptr<FakeHubClock> clock, std::vector<SavedDevice> devices,
                      std::chrono::milliseconds delay)
        : clock_(std::move(clock)), devices_(std::move(devices)), delay_(delay)
    {
    }
    int calls = 0;
    // The call is counted and its series noted before the wait, so a test can see that the account
    // was asked even when the answer comes too late to be used.
    QCoro::Task<std::vector<SavedDevice>> listDevices(QString, QString series) override
    {
        ++calls;
        lastSeries = series;
        co_await clock_->sleep(delay_);
        co_return devices_;
    }
    QString lastSeries;

private:
    std::shared_ptr<FakeHubClock> clock_;
    std::vector<SavedDevice> devices_;
    std::chrono::milliseconds delay_;
};

// The services made here capture the rig by pointer, so a rig has to outlive its controller. The
// tests declare the rig first, which destroys the controller first.
struct DevicesRig {
    QTemporaryDir folder;
    std::shared_ptr<FakeHubClock> clock = std::make_shared<FakeHubClock>();
    // Stays null until withFile() runs, which is how a test gets a phone without a store.
    std::unique_ptr<SavedDeviceLocalStore> store;
    std::unique_ptr<DeviceListAccount> account;
    QString token;
    // By default a device is offline at once, without waiting on the clock, so tests about the
    // load are not held up by the reachability checks.
    std::function<QCoro::Task<bool>(SavedDevice)> check = [](SavedDevice) -> QCoro::Task<bool> { co_return false; };

    QString filePath() const { return folder.filePath(QStringLiteral("saved_devices.json")); }
    void withFile(const std::vector<SavedDevice> &devices)
    {
        // A failed ASSERT leaves just this helper, not the calling test. The test would then go on
        // with a null store.
        ASSERT_TRUE(writeSavedDevicesFile(filePath(), devices));
        store = std::make_unique<SavedDeviceLocalStore>(filePath());
    }
    std::unique_ptr<MobileDevicesController> make()
    {
        MobileDevicesServices services;
        // The lambdas read the rig's members when they are called, so a store, account, token or
        // check assigned later is still picked up.
        services.store = [this] { return store.get(); };
        services.accountClient = [this]() -> AuthApi * { return account.get(); };
        services.token = [this] { return token; };
        services.check = [this](SavedDevice device) { return check(std::move(device)); };
        // The controller shares the clock that delays the account's answer. A test can therefore
        // place the answer before or after the load's time limit without real waiting.
        services.clock = clock;
        return std::make_unique<MobileDevicesController>(std::move(services), nullptr);
    }
};

TEST(MobileDevices, WithoutAFileOrATokenTheListIsEmptyAndLoadingEndsAtOnce)
{
    DevicesRig rig;
    auto devices = rig.make();
    devices->start();
    // Nothing has run the clock or the event loop since start(), so with no store and no token the
    // load has to end inside the call itself.
    EXPECT_FALSE(devices->loading());
    EXPECT_TRUE(devices->savedDevices().isEmpty());
    EXPECT_EQ(devices->summary(), QStringLiteral("尚未保存设备"));
}

TEST(MobileDevices, TheFilesListAloneWhileOfflineAndMergedWithTheAccountsWhenSignedIn)
{
    {
        SCOPED_TRACE("offline");
        DevicesRig rig;
        rig.withFile({robot(QStringLiteral("A1"), 1), robot(QStringLiteral("B2"), 5)});
        // An account exists here but the token is empty. The zero calls checked below thus show
        // that the missing token, not a missing client, keeps the load offline.
        rig.account = std::make_unique<DeviceListAccount>(rig.clock, std::vector<SavedDevice>{}, std::chrono::milliseconds(0));
        auto devices = rig.make();
        devices->start();
        ASSERT_TRUE(rig.clock->runUntil([&] { return !devices->loading(); }));
        EXPECT_EQ(serialsOf(devices->savedDevices()), (QStringList{QStringLiteral("B2"), QStringLiteral("A1")}));
        EXPECT_EQ(rig.account->calls, 0);
    }
    {
        SCOPED_TRACE("signed in");
        DevicesRig rig;
        rig.withFile({robot(QStringLiteral("A1"), 1), robot(QStringLiteral("B2"), 5)});
        // The account knows A1 connected later, and C3; a tie on B2 goes to the account's row.
        SavedDevice accountB = robot(QStringLiteral("B2"), 5, QStringLiteral("10.0.0.9"));
        rig.account = std::make_unique<DeviceListAccount>(
            rig.clock,
            std::vector<SavedDevice>{robot(QStringLiteral("A1"), 9, QStringLiteral("10.0.0.7")), accountB,
                                     robot(QStringLiteral("C3"), 2)},
            std::chrono::milliseconds(300));
        rig.token = QStringLiteral("token");
        auto devices = rig.make();
        devices->start();
        ASSERT_TRUE(rig.clock->runUntil([&] { return !devices->loading(); }));
        EXPECT_EQ(rig.account->lastSeries, QStringLiteral("jetson-raspberry-pi"));
        // The merged times are A1 at 9 minutes (account), B2 at 5 (the same on both sides) and C3
        // at 2 (account alone), so the newest-first order is A1, B2, C3.
        EXPECT_EQ(serialsOf(devices->savedDevices()),
                  (QStringList{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")}));
        EXPECT_EQ(devices->savedDevices()[0].host, QStringLiteral("10.0.0.7"));
        EXPECT_EQ(devices->savedDevices()[1].host, QStringLiteral("10.0.0.9"));
        // Written back to the phone's file.
        ASSERT_TRUE(rig.clock->runUntil([&] { return readSavedDevicesFile(rig.filePath()).size() == 3; }));
        // The file's first row carries the account's host for A1, so what was saved is the merged
        // result and not the old rows with C3 added.
        EXPECT_EQ(readSavedDevicesFile(rig.filePath())[0].host, QStringLiteral("10.0.0.7"));
    }
}

TEST(MobileDevices, AnAccountAnswerAfterTwelveSecondsIsIgnoredAndNothingIsWrittenBack)
{
    DevicesRig rig;
    rig.withFile({robot(QStringLiteral("A1"), 1)});
    // C3 would sort ahead of A1 (minute 2 against minute 1), so applying the late answer would
    // change both the length and the head of the list.
    rig.account = std::make_unique<DeviceListAccount>(rig.clock, std::vector<SavedDevice>{robot(QStringLiteral("C3"), 2)},
                                                      std::chrono::milliseconds(13000));
    rig.token = QStringLiteral("token");
    auto devices = rig.make();
    devices->start();
    ASSERT_TRUE(rig.clock->runUntil([&] { return !devices->loading(); }));
    // The two bounds place the end of the load between the 12 second limit and the 13 second
    // answer: it gave up by itself and was not released by the account.
    EXPECT_GE(rig.clock->elapsedMs(), 12000);
    EXPECT_LT(rig.clock->elapsedMs(), 13000);
    EXPECT_EQ(serialsOf(devices->savedDevices()), QStringList{QStringLiteral("A1")});
    // The late answer changes nothing either.
    ASSERT_TRUE(rig.clock->runUntil([&] { return rig.clock->elapsedMs() >= 13000; }));
    // Gives work queued by the late answer a turn, so that a wrong update would show before the
    // checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(serialsOf(devices->savedDevices()), QStringList{QStringLiteral("A1")});
    EXPECT_EQ(readSavedDevicesFile(rig.filePath()).size(), 1u);
}

TEST(MobileDevices, OnlyTheNewestRefreshAppliesAndAnUncheckedDeviceReadsChecking)
{
    DevicesRig rig;
    rig.withFile({robot(QStringLiteral("A1"), 1), robot(QStringLiteral("B2"), 5)});
    int refreshes = 0;
    // The first refresh answers online late; the second answers offline early.
    rig.check = [&](SavedDevice) -> QCoro::Task<bool> {
        // Read before the sleep and kept in the coroutine's frame. Read afterwards, the counter
        // would already be 2, and the first refresh's late answers would turn into offline ones.
        const bool first = refreshes == 1;
        co_await rig.clock->sleep(std::chrono::milliseconds(first ? 5000 : 100));
        co_return first;
    };
    auto devices = rig.make();
    // The check reads this counter as it begins, so it has to be set before the call that starts
    // the refresh.
    refreshes = 1; // the load's own refresh
    auto loading = devices->loadSavedDevices();
    ASSERT_TRUE(rig.clock->runUntil([&] { return !devices->loading(); }));
    ASSERT_EQ(devices->savedDevices().size(), 2);
    // Loading has ended while both checks still sleep: the list is shown first and presence
    // follows later.
    EXPECT_EQ(devices->summary(), QStringLiteral("正在检测设备 · 已保存 2 台"));
    refreshes = 2;
    devices->refresh();
    // Both refreshes have answered once the first one's late answers are in.
    ASSERT_TRUE(rig.clock->runUntil([&] { return rig.clock->elapsedMs() >= 5000; }));
    QCoreApplication::processEvents();
    // The load's refresh answers online at 5000 ms, long after the second refresh has answered
    // offline. Offline here means the older answers were dropped although they arrived last.
    for (const SavedDevice &device : devices->savedDevices())
        EXPECT_EQ(devices->presenceOf(device), MobileDevicePresence::Offline) << device.serial.toStdString();
    EXPECT_EQ(devices->summary(), QStringLiteral("没有设备在线 · 已保存 2 台"));

    // Z9 is not in the list and no check has run for it, so it reads as being checked and not as
    // offline.
    EXPECT_EQ(devices->presenceOf(robot(QStringLiteral("Z9"), 0)), MobileDevicePresence::Checking);
    EXPECT_EQ(devices->savedDevicesValue().value(0).toMap().value(QStringLiteral("subtitle")).toString(),
              QStringLiteral("10.0.0.5 · 离线"));
}

// A discoverer that answers each scan from a script and counts the scans.
class ScriptedDiscoverer : public TargetedDeviceDiscoverer {
public:
    QList<QList<DiscoveredDevice>> scans;
    QList<QList<QHostAddress>> targets;
    QCoro::Task<QList<DiscoveredDevice>> discoverTargets(QList<QHostAddress> asked) override
    {
        targets.append(asked);
        // takeFirst() needs a non-empty list, hence the test before it. A script that has run out
        // finds nothing, so an empty script stands for scans without a result.
        co_return scans.isEmpty() ? QList<DiscoveredDevice>{} : scans.takeFirst();
    }
};

TEST(MobileDevices, ADeviceIsOnlineWhenDiscoveryFindsItOrTheProbeFindsItThere)
{
    DiscoveredDevice found;
    // Spelled differently from the saved "jetson-nano" and "A1", and at another address than the
    // saved 10.0.0.5. A match has to compare product and serial without regard to case and
    // punctuation, and cannot rest on the address.
    found.productType = QStringLiteral("JETSON NANO");
    found.serial = QStringLiteral("a-1");
    found.address = QHostAddress(QStringLiteral("10.0.0.8"));
    DiscoveredDevice other = found;
    // Differs from the wanted device in the serial alone, so a scan that returns the same product
    // must not count as a hit.
    other.serial = QStringLiteral("b2");

    struct Case {
        const char *name;
        QList<QList<DiscoveredDevice>> scans;
        SavedDeviceProbeAnswer probe;
        bool online;
        bool probed;
    };
    // The first two cases pair a discovery hit with an unreachable probe, so online can come from
    // the scan alone. A refused login counts as online because something at the host answered.
    const std::vector<Case> cases = {
        {"found by the first scan", {{other, found}}, SavedDeviceProbeAnswer::Unreachable, true, false},
        {"found by the second scan", {{other}, {found}}, SavedDeviceProbeAnswer::Unreachable, true, false},
        {"the default login works", {}, SavedDeviceProbeAnswer::Reachable, true, true},
        {"the default login is refused", {}, SavedDeviceProbeAnswer::LoginRefused, true, true},
        {"neither", {{other}}, SavedDeviceProbeAnswer::Unreachable, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto discoverer = std::make_shared<ScriptedDiscoverer>();
        discoverer->scans = c.scans;
        int probes = 0;
        MobileDeviceCheckServices services;
        services.discoverer = discoverer;
        services.clock = std::make_shared<FakeHubClock>();
        services.probe = [&](SavedDevice) -> QCoro::Task<SavedDeviceProbeAnswer> {
            ++probes;
            co_return c.probe;
        };
        // The services hold the clock by its general type. The test needs the fake one back to
        // move time forward.
        auto clock = std::static_pointer_cast<FakeHubClock>(services.clock);
        std::optional<bool> online;
        // A coroutine lambda reaches its captures through the closure object, so the closure is
        // kept in a named variable that lives until the answer is in.
        auto run = [&]() -> QCoro::Task<> { online = co_await checkMobileSavedDevice(robot(QStringLiteral("A1"), 0), services); };
        auto running = run();
        ASSERT_TRUE(clock->runUntil([&] { return online.has_value(); }));
        EXPECT_EQ(*online, c.online);
        EXPECT_EQ(probes > 0, c.probed);
        // Each scan also asks the saved host directly.
        ASSERT_FALSE(discoverer->targets.isEmpty());
        EXPECT_EQ(discoverer->targets.first(), QList<QHostAddress>{QHostAddress(QStringLiteral("10.0.0.5"))});
        // The login probe comes after two scans have missed. With {{other}} the first scan finds
        // the wrong serial and the second finds nothing.
        if (c.probed)
            EXPECT_EQ(discoverer->targets.size(), 2);
    }
}

TEST(MobileDevices, SummaryLinesAndTheListAfterAConnection)
{
    EXPECT_EQ(mobileDeviceSummary(0, 0, false), QStringLiteral("尚未保存设备"));
    // One device is already known to be online, yet the line still says checking: a running check
    // goes before the online count.
    EXPECT_EQ(mobileDeviceSummary(3, 1, true), QStringLiteral("正在检测设备 · 已保存 3 台"));
    EXPECT_EQ(mobileDeviceSummary(3, 2, false), QStringLiteral("在线 2 台 · 已保存 3 台"));
    EXPECT_EQ(mobileDeviceSummary(3, 0, false), QStringLiteral("没有设备在线 · 已保存 3 台"));

    // The record first; entries with its id or its serial go.
    SavedDevice sameSerial = robot(QStringLiteral("B2"), 0);
    // With another id, this entry can be replaced through its serial alone.
    sameSerial.id = QStringLiteral("account-row");
    const QList<SavedDevice> before{robot(QStringLiteral("A1"), 0), sameSerial, robot(QStringLiteral("C3"), 0)};
    const QList<SavedDevice> after = upsertMobileSavedDevice(before, robot(QStringLiteral("B2"), 9));
    EXPECT_EQ(serialsOf(after), (QStringList{QStringLiteral("B2"), QStringLiteral("A1"), QStringLiteral("C3")}));
    // 540 seconds are the new record's 9 minutes. The replaced row had 0, so the time comes from
    // the new record and is not carried over.
    EXPECT_EQ(after[0].lastConnectedAt, kStart.addSecs(540));
}

} // namespace
