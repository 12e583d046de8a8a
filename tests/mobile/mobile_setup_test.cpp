// The phone's onboarding flow over the scripted native Wi-Fi side, the wizard tests'
// discovery and login fakes and a clock the test moves.
#include "hub/setup_wizard/setup_wizard_rig.h"
#include "mobile/setup/mobile_device_setup_controller.h"
#include "support/scripted_mobile_network_peer.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Peer = ScriptedMobileNetworkPeer;


// A discoverer whose run cannot start.
class BrokenDiscoverer : public ScriptedSetupDiscoverer {
public:
    using ScriptedSetupDiscoverer::ScriptedSetupDiscoverer;
    // Throws before any stream exists, so the failure reaches the controller while it is starting
    // the run and not as an event on a stream.
    std::shared_ptr<DiscoveredDeviceStream> discoverStream() override { throw std::runtime_error("no socket"); }
};

// Builds a controller on fakes and records what it asks for and hands over. The callbacks capture
// this rig, so the rig must outlive the controller; the tests declare it first for that reason.
struct PhoneSetupRig {
    // Holds what the receiver was given. The shared session pointer keeps the login alive after
    // the controller is gone.
    struct HandOver {
        DiscoveredDevice device;
        DeviceSshCredentials credentials;
        std::shared_ptr<DeviceSshSession> session;
    };

    // Without an argument the scripted discoverer is used. The prompt answers are read when a
    // question is asked, so a test can change them after this call.
    std::unique_ptr<MobileDeviceSetupController> start(std::shared_ptr<DeviceDiscoverer> otherDiscoverer = {})
    {
        MobileDeviceSetupServices services;
        services.networkAccess = phone.access;
        services.discoverer = otherDiscoverer ? otherDiscoverer : discoverer;
        services.sshConnector = connector;
        services.clock = clock;
        // The answer has three forms: no value is a cancelled prompt, an empty string is a prompt
        // confirmed without text, and other text is the password.
        services.askWifiPassword = [this](QString ssid) -> QCoro::Task<std::optional<QString>> {
            passwordPrompts.append(ssid);
            co_return password;
        };
        services.confirmNonDeviceWifi = [this]() -> QCoro::Task<bool> {
            ++confirmations;
            co_return confirmAnswer;
        };
        auto setup = std::make_unique<MobileDeviceSetupController>(services, nullptr);
        setup->setConnectedReceiver([this](DiscoveredDevice device, DeviceSshCredentials credentials,
                                           std::shared_ptr<DeviceSshSession> session) {
            handedOver.push_back(HandOver{device, credentials, session});
        });
        return setup;
    }

    // The peer is reset first, so tests set their join answer after this call. Leaving out the
    // current network means the native side reports none, though a record in the list can still be
    // marked as joined.
    void scanAnswers(QVariantList networks, QVariant current = QVariant())
    {
        phone.peer.reset();
        phone.peer.answerValue(Peer::kScan, networks);
        phone.peer.answerValue(Peer::kCurrent, current);
    }

    // True means that the scan has ended, not that it worked; the tests of denied permission and
    // bad data rely on this.
    bool scan(MobileDeviceSetupController &setup)
    {
        setup.scanWifi();
        return clock->runUntil([&] { return !setup.scanningWifi(); });
    }

    // Power, then a scan that finds the phone on a robot's hotspot, then the devices step.
    bool toDevicesStep(MobileDeviceSetupController &setup)
    {
        setup.nextStep();
        // No current network is answered here; the joined mark on the list's own record is enough
        // to make the network ready.
        scanAnswers({Peer::record(QStringLiteral("ZQ-robot"), 80, true, true)});
        if (!scan(setup))
            return false;
        // A robot's hotspot raises no question, so the step has already changed when this call
        // returns and nothing needs to be awaited.
        setup.nextStep();
        return setup.step() == 2;
    }

    ScriptedMobileNetwork phone{OrvexTargetPlatform::IOS};
    // Must stay above the discoverer, whose initialiser takes this clock; members are initialised
    // in the order they are declared.
    std::shared_ptr<FakeHubClock> clock = std::make_shared<FakeHubClock>(kNow);
    std::shared_ptr<ScriptedSetupDiscoverer> discoverer = std::make_shared<ScriptedSetupDiscoverer>(clock);
    std::shared_ptr<ScriptedDeviceConnector> connector = std::make_shared<ScriptedDeviceConnector>();
    // Empty by default, so a test that sets no password gets a cancelled prompt.
    std::optional<QString> password;
    QStringList passwordPrompts;
    bool confirmAnswer = false;
    int confirmations = 0;
    std::vector<HandOver> handedOver;
};

// The device arrives at 500 and the run ends at 6400 on the test's clock. In between the list is
// filled while discovery is still running, a state the footer checks need.
ScriptedSetupDiscoverer::Run oneRobotRun(DiscoveredDevice device)
{
    return ScriptedSetupDiscoverer::Run{{{500, {device}}}, 6400};
}

// Walks the whole flow once. Gates hold the join and the login open so that the states in the
// middle can be checked before each one finishes.
TEST(MobileSetup, TheFooterFollowsTheStepAndTheRunningWorkToAHandedOverLogin)
{
    PhoneSetupRig rig;
    const DiscoveredDevice robot = robotAt(QStringLiteral("A1"), QStringLiteral("192.168.4.10"));
    rig.discoverer->script = [&](int) { return oneRobotRun(robot); };
    auto setup = rig.start();
    QSignalSpy finished(setup.get(), &MobileDeviceSetupController::finished);
    EXPECT_EQ(setup->stepTitle(), QStringLiteral("设备开机"));
    EXPECT_TRUE(setup->footerEnabled());

    setup->nextStep();
    EXPECT_EQ(setup->stepTitle(), QStringLiteral("连接网络"));
    EXPECT_FALSE(setup->footerEnabled()) << "no network chosen";
    EXPECT_TRUE(rig.phone.peer.calls.isEmpty()) << "the first scan waits for the user";
    rig.scanAnswers({Peer::record(QStringLiteral("Office"), 90), Peer::record(QStringLiteral("ZQ-robot"), 60, false)});
    ASSERT_TRUE(rig.scan(*setup));
    ASSERT_EQ(setup->networks().size(), 2);
    // The hotspot comes first although its signal of 60 is weaker than the office network's 90.
    EXPECT_EQ(setup->networks().first().ssid, QStringLiteral("ZQ-robot"));
    // Neither record is marked as joined and no current network is reported, so the scan selects
    // nothing by itself.
    EXPECT_FALSE(setup->selectedNetwork());
    EXPECT_FALSE(setup->footerEnabled());

    // An open hotspot is joined without a password.
    setup->selectWifi(0);
    // Choosing a network only makes it joinable; the footer stays off until the phone is really on
    // it.
    EXPECT_EQ(setup->joinableSsid(), QStringLiteral("ZQ-robot"));
    EXPECT_FALSE(setup->footerEnabled());
    TestGate join;
    rig.phone.peer.joinGate = &join;
    // An empty value is the native side's answer for a join that worked; failures are scripted
    // with answerError.
    rig.phone.peer.answerValue(Peer::kConnect, QVariant());
    setup->connectSelectedWifi();
    EXPECT_TRUE(setup->joiningWifi());
    EXPECT_EQ(setup->notice(), QStringLiteral("正在连接 Wi-Fi…"));
    EXPECT_FALSE(setup->noticeIsError());
    EXPECT_FALSE(setup->footerEnabled());
    setup->nextStep();
    EXPECT_EQ(setup->step(), 1) << "no step change while a join runs";
    join.open();
    ASSERT_TRUE(rig.clock->runUntil([&] { return !setup->joiningWifi(); }));
    EXPECT_TRUE(rig.passwordPrompts.isEmpty());
    EXPECT_EQ(setup->notice(), QStringLiteral("已连接 ZQ-robot。"));
    EXPECT_FALSE(setup->noticeIsError());
    // The scripted scan answer still shows the network as not joined, so this mark comes from the
    // join itself.
    EXPECT_TRUE(setup->networks().first().connected) << "the joined network is marked in the list";
    EXPECT_FALSE(setup->networks().last().connected);
    EXPECT_TRUE(setup->joinableSsid().isEmpty());
    EXPECT_TRUE(setup->footerEnabled());

    setup->nextStep();
    EXPECT_EQ(rig.confirmations, 0) << "a robot hotspot needs no warning";
    EXPECT_EQ(setup->stepTitle(), QStringLiteral("扫描设备"));
    EXPECT_TRUE(setup->discovering());
    EXPECT_EQ(setup->notice(), QStringLiteral("正在扫描局域网设备…"));
    EXPECT_FALSE(setup->footerEnabled()) << "discovery counts as running work";
    ASSERT_TRUE(rig.clock->runUntil([&] { return !setup->devices().isEmpty(); }));
    EXPECT_TRUE(setup->notice().isEmpty());
    setup->selectDevice(0);
    EXPECT_TRUE(setup->hasSelectedDevice());
    // A device is chosen, but the run goes on until 6400, and the footer needs both a selection
    // and an ended run.
    EXPECT_FALSE(setup->footerEnabled());
    ASSERT_TRUE(rig.clock->runUntil([&] { return !setup->discovering(); }));
    EXPECT_TRUE(setup->footerEnabled());

    TestGate login;
    rig.connector->gate = &login;
    setup->connectDevice();
    EXPECT_TRUE(setup->connectingDevice());
    EXPECT_EQ(setup->notice(), QStringLiteral("正在连接设备…"));
    EXPECT_TRUE(setup->foundDevicesValue().first().toMap().value(QStringLiteral("connecting")).toBool());
    EXPECT_FALSE(setup->footerEnabled());
    // A tap on the tile during the login must not disturb it: exactly one hand-over, for A1, is
    // still expected below.
    setup->selectDevice(0);
    login.open();
    ASSERT_TRUE(rig.clock->runUntil([&] { return finished.count() == 1; }));
    ASSERT_EQ(rig.handedOver.size(), 1u);
    EXPECT_EQ(rig.handedOver[0].device.serial, QStringLiteral("A1"));
    EXPECT_EQ(rig.handedOver[0].credentials.username, QStringLiteral("jet"));
    EXPECT_EQ(rig.handedOver[0].session->credentials().username, QStringLiteral("jet"));
    // The connector was asked without credentials; the user name that is handed over comes from
    // the session it returned.
    EXPECT_EQ(rig.connector->logins.front(), std::nullopt) << "the family's default login";
    EXPECT_EQ(setup->notice(), QStringLiteral("连接成功"));
    // Destroying the controller is the point of this step: it must not close a session it has
    // already given away.
    setup.reset();
    EXPECT_FALSE(rig.connector->connections.front()->closed) << "the session belongs to the home now";
}

TEST(MobileSetup, AScanReportingTheJoinedNetworkIsReadyAndOtherNetworksAreWarnedAbout)
{
    for (const bool goOn : {false, true}) {
        SCOPED_TRACE(goOn ? "继续" : "重新选择");
        PhoneSetupRig rig;
        rig.confirmAnswer = goOn;
        auto setup = rig.start();
        setup->nextStep();
        // The office network is missing from the scanned list and known only from the
        // current-network answer, yet it must end up selected.
        rig.scanAnswers({Peer::record(QStringLiteral("ZQ-robot"), 60)}, Peer::record(QStringLiteral("Office"), 90, true, true));
        ASSERT_TRUE(rig.scan(*setup));
        ASSERT_TRUE(setup->selectedNetwork());
        EXPECT_EQ(setup->selectedNetwork()->ssid, QStringLiteral("Office"));
        EXPECT_TRUE(setup->networkReady());
        EXPECT_TRUE(setup->footerEnabled());
        setup->nextStep();
        // The question is answered in a coroutine, so pending work has to run before the step is
        // checked.
        rig.clock->settle();
        EXPECT_EQ(rig.confirmations, 1);
        // Declining keeps step 1 and starts no discovery; going on reaches step 2 with one run.
        EXPECT_EQ(setup->step(), goOn ? 2 : 1);
        EXPECT_EQ(setup->discoveryRuns(), goOn ? 1 : 0);
    }
}

TEST(MobileSetup, AComputerOnACableGoesOnOverItWithoutTheWifiQuestion)
{
    // The phone layout on a computer without Wi-Fi: its host answers the cable in use.
    PhoneSetupRig rig;
    auto setup = rig.start();
    setup->nextStep();
    // A cable has no signal strength, so the value is left empty, and the scan must accept that.
    QVariantMap cable = Peer::record(QStringLiteral("enp3s0"), QVariant(), false, true);
    cable.insert(QStringLiteral("wired"), true);
    // The same record is both the list and the current network; it must still be shown once, as
    // the size check below demands.
    rig.scanAnswers({cable}, cable);
    ASSERT_TRUE(rig.scan(*setup));
    EXPECT_EQ(setup->notice(), QString()) << "no failure to read the Wi-Fi";
    ASSERT_TRUE(setup->selectedNetwork());
    EXPECT_TRUE(setup->selectedNetwork()->wired);
    EXPECT_TRUE(setup->networkReady());
    EXPECT_TRUE(setup->footerEnabled());
    ASSERT_EQ(setup->networksValue().size(), 1);
    EXPECT_EQ(setup->networksValue().first().toMap().value(QStringLiteral("wired")), QVariant(true));
    setup->nextStep();
    rig.clock->settle();
    EXPECT_EQ(rig.confirmations, 0) << "a cable is not asked about as a network that is no hotspot";
    EXPECT_EQ(setup->step(), 2);
    EXPECT_EQ(setup->discoveryRuns(), 1);
}

TEST(MobileSetup, ASecureNetworkAsksItsPasswordAndAFailedJoinLeavesTheListAlone)
{
    PhoneSetupRig rig;
    auto setup = rig.start();
    setup->nextStep();
    rig.scanAnswers({Peer::record(QStringLiteral("ZQ-sec"), 70)});
    ASSERT_TRUE(rig.scan(*setup));
    setup->selectWifi(0);

    // The prompt is asked and recorded, but without an answer the flow stops before the native
    // join and leaves neither a notice nor a changed selection.
    setup->connectSelectedWifi(); // cancelled prompt
    rig.clock->settle();
    EXPECT_EQ(rig.passwordPrompts, QStringList{QStringLiteral("ZQ-sec")});
    EXPECT_EQ(rig.phone.peer.count(Peer::kConnect), 0);
    EXPECT_FALSE(setup->joiningWifi());
    EXPECT_TRUE(setup->notice().isEmpty());
    EXPECT_EQ(setup->selectedNetwork()->ssid, QStringLiteral("ZQ-sec"));

    rig.password = QStringLiteral("secret pw");
    // The native side's own message is shown to the user unchanged.
    rig.phone.peer.answerError(Peer::kConnect, QStringLiteral("密码错误"));
    setup->connectSelectedWifi();
    ASSERT_TRUE(rig.clock->runUntil([&] { return !setup->joiningWifi(); }));
    EXPECT_EQ(rig.phone.peer.callArguments.last().toMap().value(QStringLiteral("password")), QStringLiteral("secret pw"));
    EXPECT_EQ(setup->notice(), QStringLiteral("密码错误"));
    EXPECT_TRUE(setup->noticeIsError());
    EXPECT_FALSE(setup->networks().first().connected);
    EXPECT_FALSE(setup->footerEnabled());

    // Confirming without text is not the same as cancelling: it produces an error notice instead
    // of ending quietly.
    rig.password = QString();
    setup->connectSelectedWifi();
    ASSERT_TRUE(rig.clock->runUntil([&] { return !setup->joiningWifi(); }));
    EXPECT_EQ(setup->notice(), QStringLiteral("请输入 Wi-Fi 密码后再连接。"));
    EXPECT_TRUE(setup->noticeIsError());
}

TEST(MobileSetup, APermanentlyDeniedPermissionOffersTheSystemSettingsUntilAScanSucceeds)
{
    PhoneSetupRig rig;
    auto setup = rig.start();
    setup->nextStep();
    // The scan ends at the permission, and this status, which the app cannot ask about again, is
    // what brings up the way to the system settings.
    rig.phone.permissions->answers[MobilePermission::locationWhenInUse] = MobilePermissionStatus::permanentlyDenied;
    ASSERT_TRUE(rig.scan(*setup));
    EXPECT_EQ(setup->notice(), QStringLiteral("请在系统设置中允许 OrvexDeck 使用 Wi-Fi 和附近设备。"));
    EXPECT_TRUE(setup->noticeIsError());
    EXPECT_TRUE(setup->canOpenWifiSettings());
    setup->openWifiSettings();
    rig.clock->settle();
    EXPECT_EQ(setup->notice(), QStringLiteral("无法打开系统 Wi-Fi 设置。"));

    rig.phone.permissions->answers.clear();
    // An empty list still counts as a successful scan: it takes the settings offer away, although
    // its own notice is an error.
    rig.scanAnswers({});
    ASSERT_TRUE(rig.scan(*setup));
    EXPECT_FALSE(setup->canOpenWifiSettings());
    EXPECT_EQ(setup->notice(), QStringLiteral("未发现可用 Wi-Fi，请确认系统 Wi-Fi 已开启。"));
    EXPECT_TRUE(setup->noticeIsError());

    // The strength is text instead of a number. One unreadable record fails the whole scan with
    // the general message.
    rig.scanAnswers({Peer::record(QStringLiteral("ZQ-a"), QStringLiteral("strong"))});
    ASSERT_TRUE(rig.scan(*setup));
    EXPECT_EQ(setup->notice(), QStringLiteral("扫描 Wi-Fi 失败，请检查系统网络设置后重试。"));
}

TEST(MobileSetup, DiscoveryKeepsTheSelectionByIdentityAndBackKeepsTheList)
{
    PhoneSetupRig rig;
    const DiscoveredDevice first = robotAt(QStringLiteral("A1"), QStringLiteral("192.168.4.10"));
    // The same serial as the first device at another address, as when a robot gets a new lease
    // during the run.
    const DiscoveredDevice moved = robotAt(QStringLiteral("A1"), QStringLiteral("192.168.4.11"));
    const DiscoveredDevice second = robotAt(QStringLiteral("B2"), QStringLiteral("192.168.4.12"), QStringLiteral("RPI_4"));
    // The first run reports A1 alone and then A1 at its new address with B2; later runs find
    // nothing.
    rig.discoverer->script = [&](int run) {
        if (run == 0)
            return ScriptedSetupDiscoverer::Run{{{300, {first}}, {300, {moved, second}}}, 6400};
        return ScriptedSetupDiscoverer::Run{{{100, {}}}, 6400};
    };
    auto setup = rig.start();
    ASSERT_TRUE(rig.toDevicesStep(*setup));
    ASSERT_TRUE(rig.clock->runUntil([&] { return setup->devices().size() == 1; }));
    setup->selectDevice(0);
    ASSERT_TRUE(rig.clock->runUntil([&] { return setup->devices().size() == 2; }));
    const QVariantList shown = setup->foundDevicesValue();
    EXPECT_TRUE(shown[0].toMap().value(QStringLiteral("selected")).toBool()) << "same identity at a new address";
    EXPECT_FALSE(shown[1].toMap().value(QStringLiteral("selected")).toBool());
    ASSERT_TRUE(rig.clock->runUntil([&] { return !setup->discovering(); }));

    // False means that the step back was handled inside the flow; true tells the caller to leave
    // the screen.
    EXPECT_FALSE(setup->goBack());
    EXPECT_EQ(setup->step(), 1);
    EXPECT_EQ(setup->devices().size(), 2) << "back keeps the list";
    EXPECT_TRUE(setup->notice().isEmpty());

    setup->nextStep();
    EXPECT_EQ(setup->step(), 2);
    EXPECT_EQ(rig.discoverer->runStarts.size(), 2u);
    EXPECT_TRUE(setup->devices().isEmpty());
    EXPECT_FALSE(setup->hasSelectedDevice()) << "a fresh run has no selection";
    // The notice changes twice in an empty run: first to "not found yet" while discovery goes on,
    // then to the final wording once it has ended.
    ASSERT_TRUE(rig.clock->runUntil([&] { return setup->notice() != QStringLiteral("正在扫描局域网设备…"); }));
    EXPECT_EQ(setup->notice(), QStringLiteral("暂未发现设备，请确认设备已开机并连接到同一网络。"));
    ASSERT_TRUE(rig.clock->runUntil([&] { return !setup->discovering(); }));
    EXPECT_EQ(setup->notice(), QStringLiteral("未发现设备，请确认设备已开机并连接到同一网络。"));
    EXPECT_EQ(rig.discoverer->runStarts.size(), 2u) << "no automatic re-scan";
    // Moves the clock far past the run's length, so a hidden timer that scans again would show up
    // as a third run.
    rig.clock->advance(60000);
    rig.clock->settle();
    EXPECT_EQ(rig.discoverer->runStarts.size(), 2u);

    setup->startDiscovery(); // the empty panel's "重新扫描"
    EXPECT_EQ(rig.discoverer->runStarts.size(), 3u);

    PhoneSetupRig broken;
    auto failing = broken.start(std::make_shared<BrokenDiscoverer>(broken.clock));
    ASSERT_TRUE(broken.toDevicesStep(*failing));
    // Nothing is awaited, because the exception is thrown and handled while the step changes.
    EXPECT_FALSE(failing->discovering());
    EXPECT_EQ(failing->notice(), QStringLiteral("扫描设备失败，请检查局域网权限后重试。"));
    EXPECT_TRUE(failing->noticeIsError());
}

TEST(MobileSetup, LoginFailuresShowTheirMessageAndALoginArrivingAfterLeavingIsClosed)
{
    PhoneSetupRig rig;
    rig.discoverer->script = [&](int) { return oneRobotRun(robotAt(QStringLiteral("A1"), QStringLiteral("192.168.4.10"))); };
    auto setup = rig.start();
    QSignalSpy finished(setup.get(), &MobileDeviceSetupController::finished);
    ASSERT_TRUE(rig.toDevicesStep(*setup));
    ASSERT_TRUE(rig.clock->runUntil([&] { return !setup->discovering(); }));
    setup->selectDevice(0);

    const QString timeout = QStringLiteral("SSH 连接超时，请确认设备网络可达并已开启 SSH 服务。");
    // A connection exception carries text meant for the user, which is shown as it is. Another
    // exception's text, here "boom", is replaced by the general message.
    for (const auto &[fail, message] : std::vector<std::pair<std::function<void()>, QString>>{
             {[timeout] { throw DeviceSshConnectionException(timeout); }, timeout},
             {[] { throw std::runtime_error("boom"); }, QStringLiteral("连接失败，请确认设备已开机并允许 SSH 登录。")}}) {
        rig.connector->failure = fail;
        setup->connectDevice();
        ASSERT_TRUE(rig.clock->runUntil([&] { return !setup->connectingDevice(); }));
        EXPECT_EQ(setup->notice(), message);
        EXPECT_TRUE(setup->noticeIsError());
        EXPECT_EQ(setup->step(), 2);
        // The selection survives a failure, so the next attempt needs no new choice.
        EXPECT_TRUE(setup->hasSelectedDevice());
    }

    // The failure must be cleared first, or the login would throw instead of arriving late through
    // the gate.
    rig.connector->failure = nullptr;
    TestGate login;
    rig.connector->gate = &login;
    setup->connectDevice();
    ASSERT_TRUE(setup->connectingDevice());
    // From the same step an idle controller goes back to the network step, as the discovery test
    // shows; a running login makes back leave altogether.
    EXPECT_TRUE(setup->goBack()) << "back while the login runs leaves the screen";
    EXPECT_TRUE(setup->isClosed());
    login.open();
    // Leaving does not stop the login, which still produces a connection; the controller then has
    // to close it, as nobody will receive it. The emptiness check keeps back() from being called
    // on an empty list.
    ASSERT_TRUE(rig.clock->runUntil([&] { return !rig.connector->connections.empty() && rig.connector->connections.back()->closed; }));
    EXPECT_TRUE(rig.handedOver.empty());
    EXPECT_EQ(finished.count(), 0);

    // Back on the network step returns to power; on power it leaves.
    PhoneSetupRig plain;
    auto other = plain.start();
    other->nextStep();
    EXPECT_FALSE(other->goBack());
    EXPECT_EQ(other->step(), 0);
    EXPECT_TRUE(other->goBack());
}

} // namespace
