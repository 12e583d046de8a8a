/*
 * Drives the wizard controller through its three steps (index 1 picks the Wi-Fi network, index 2
 * scans and logs in) and checks the footer state, notices, selection and session it exposes. The
 * fakes answer at once unless a gate holds them, so a test can place a click, a selection or a
 * close in the middle of a join, login or dialog. Results that arrive through a coroutine are read
 * after the fake clock has settled. The last tests pass a login on to a real hub object and check
 * the Wi-Fi panel's automatic choice and the value conversions.
 */
#include "setup_wizard_rig.h"

#include "hub/flight/still_motion.h"

#include "hub/setup_wizard/setup_wizard_values.h"

#include <gtest/gtest.h>

#include <stdexcept>

// The wizard's flow over fake services on a fake clock.
namespace {

const QString kConnectedNotice = QStringLiteral("已连接 ZQ-robot，可以点击下一步。");

TEST(JetsonSetupController, FooterFollowsTheStepAndTheRunningWork)
{
    SetupWizardRig rig;
    auto wizard = rig.start();
    EXPECT_EQ(wizard->stepIndex(), 0);
    EXPECT_FALSE(wizard->canGoBack());
    EXPECT_TRUE(wizard->canGoNext());
    EXPECT_FALSE(wizard->isLastStep());

    wizard->handlePrimaryAction();
    EXPECT_EQ(wizard->stepIndex(), 1);
    EXPECT_TRUE(wizard->canGoBack());
    EXPECT_FALSE(wizard->canGoNext()) << "no network chosen yet";
    wizard->handlePrimaryAction();
    EXPECT_EQ(wizard->stepIndex(), 1) << "a disabled primary action does nothing";

    // A network the scan did not mark connected must be joined first.
    wizard->selectWifiNetwork(network(QStringLiteral("ZQ-robot"), 70, false));
    EXPECT_FALSE(wizard->canGoNext());
    // Without a gate the fake join would finish inside the call, and the state in between could
    // not be observed.
    TestGate join;
    rig.wifiConnector->gate = &join;
    wizard->connectSelectedWifi();
    EXPECT_TRUE(wizard->joining());
    EXPECT_FALSE(wizard->canGoBack());
    EXPECT_FALSE(wizard->canGoNext());
    wizard->goToStep(0);
    EXPECT_EQ(wizard->stepIndex(), 1) << "no jumping back while a join runs";
    join.open();
    ASSERT_TRUE(rig.clock->runUntil([&] { return !wizard->joining(); }));
    EXPECT_TRUE(wizard->canGoNext());
    // The flag beside the text marks an error: it is false for progress and success and true in
    // the failure tests below.
    EXPECT_EQ(wizard->wifiNotice(), (WifiConnectionNotice{kConnectedNotice, false}));

    wizard->handlePrimaryAction();
    EXPECT_EQ(rig.confirmations, 0) << "a robot hotspot needs no confirmation";
    EXPECT_EQ(wizard->stepIndex(), 2);
    EXPECT_TRUE(wizard->isLastStep());
    EXPECT_FALSE(wizard->canGoNext()) << "no login yet";

    // Back keeps every choice; the stepper only goes to earlier steps.
    wizard->goToStep(2);
    EXPECT_EQ(wizard->stepIndex(), 2);
    wizard->previousStep();
    EXPECT_EQ(wizard->stepIndex(), 1);
    EXPECT_TRUE(wizard->wifiReady());
    EXPECT_EQ(wizard->selectedNetwork()->ssid, QStringLiteral("ZQ-robot"));
    wizard->goToStep(0);
    EXPECT_EQ(wizard->stepIndex(), 0);
    // On the first step there is nothing to go back to, so the index stays at 0 rather than
    // dropping to -1.
    wizard->previousStep();
    EXPECT_EQ(wizard->stepIndex(), 0);
}

TEST(JetsonSetupController, ANetworkThatIsNotAHotspotIsConfirmedBeforeMovingOn)
{
    // A refusal must leave the wizard on step 1 and a consent must take it to step 2. Each answer
    // gets its own rig, so the count of confirmations is 1 both times.
    for (const bool answer : {false, true}) {
        SetupWizardRig rig;
        rig.confirmAnswer = answer;
        auto wizard = rig.start();
        wizard->handlePrimaryAction();
        wizard->selectWifiNetwork(network(QStringLiteral("Office"), 90, true, true));
        EXPECT_TRUE(wizard->wifiReady()) << "the scan said the host is on it";
        wizard->handlePrimaryAction();
        rig.clock->settle();
        EXPECT_EQ(rig.confirmations, 1);
        EXPECT_EQ(wizard->stepIndex(), answer ? 2 : 1);
    }
}

TEST(JetsonSetupController, ChoosingAnotherNetworkClearsReadinessUnlessTheScanMarkedItConnected)
{
    SetupWizardRig rig;
    auto wizard = rig.start();
    wizard->handlePrimaryAction();
    // This copy keeps connected = false even after the join succeeds. Selecting it again further
    // down therefore clears readiness: the flag in the record decides, not the memory of an
    // earlier join.
    const WifiNetwork hotspot = network(QStringLiteral("ZQ-robot"), 60, false);
    wizard->selectWifiNetwork(hotspot);
    wizard->connectSelectedWifi();
    rig.clock->settle();
    ASSERT_TRUE(wizard->wifiReady());
    EXPECT_FALSE(rig.wifiConnector->requests.at(0).password) << "an open network is joined without a password";
    EXPECT_EQ(rig.passwordPrompts, 0);

    wizard->selectWifiNetwork(network(QStringLiteral("Office"), 90, true));
    EXPECT_FALSE(wizard->wifiReady());
    EXPECT_FALSE(wizard->wifiNotice());
    wizard->selectWifiNetwork(hotspot);
    EXPECT_FALSE(wizard->wifiReady()) << "its scan record still says not connected";
    wizard->selectWifiNetwork(network(QStringLiteral("Home"), 40, true, true));
    EXPECT_TRUE(wizard->wifiReady());
    EXPECT_EQ(wizard->wifiNotice()->message, QStringLiteral("已连接 Home，可以点击下一步。"));
    // The count stays at 1, which is the hotspot's join from the start of the test. Home was ready
    // through its scan record alone.
    wizard->connectSelectedWifi();
    EXPECT_EQ(rig.wifiConnector->requests.size(), 1u) << "a connected network is not joined again";
}

TEST(JetsonSetupController, ASecureNetworkAsksForItsPasswordAndPassesItAsTyped)
{
    SetupWizardRig rig;
    auto wizard = rig.start();
    wizard->handlePrimaryAction();
    wizard->selectWifiNetwork(network(QStringLiteral("ZQ-robot"), 60, true));

    // `wifiPassword` is still unset, so the prompt returns no value. That counts as giving up, not
    // as an error: no request is sent and no notice appears.
    wizard->connectSelectedWifi(); // the dialog closed without a password
    rig.clock->settle();
    EXPECT_EQ(rig.passwordPrompts, 1);
    EXPECT_TRUE(rig.wifiConnector->requests.empty());
    EXPECT_FALSE(wizard->joining());
    EXPECT_FALSE(wizard->wifiNotice());

    // The spaces at both ends are part of the password. Trimming it anywhere between the dialog
    // and the connector would fail the comparison below.
    rig.wifiPassword = QStringLiteral(" s3cret ");
    TestGate join;
    rig.wifiConnector->gate = &join;
    wizard->connectSelectedWifi();
    // No settling is needed here: the fake prompt answers without suspending, and the connector
    // logs the request before it waits at the gate.
    ASSERT_EQ(rig.wifiConnector->requests.size(), 1u);
    EXPECT_EQ(wizard->wifiNotice(), (WifiConnectionNotice{QStringLiteral("正在连接 ZQ-robot…"), false}));
    // The prompt count of 2 comes from the cancelled attempt and the running one, so the refusal
    // happens before a dialog is shown.
    wizard->connectSelectedWifi();
    EXPECT_EQ(rig.passwordPrompts, 2) << "a second join is refused while one runs";
    const WifiConnectionRequest &request = rig.wifiConnector->requests.at(0);
    EXPECT_EQ(request.ssid, QStringLiteral("ZQ-robot"));
    EXPECT_TRUE(request.secure);
    EXPECT_EQ(request.password, QStringLiteral(" s3cret "));
    join.open();
    rig.clock->settle();
    EXPECT_TRUE(wizard->wifiReady());
    EXPECT_FALSE(wizard->wifiNotice()->message.contains(QStringLiteral("s3cret")));
}

TEST(JetsonSetupController, WifiJoinFailuresAreReportedAndLeaveTheSelection)
{
    struct Case {
        const char *name;
        std::function<void()> failure;
        QString notice;
    };
    // Only a WifiConnectionException's own text reaches the user. The timeout's message and "boom"
    // are replaced by the fixed text, so internal wording never ends up in the notice.
    const std::vector<Case> cases{
        {"connector's own message",
         [] { throw WifiConnectionException(QStringLiteral("未找到可用的 Wi-Fi 网络接口。")); },
         QStringLiteral("未找到可用的 Wi-Fi 网络接口。")},
        {"tool ran too long", [] { throw WifiCommandTimeoutException(QStringLiteral("nmcli 超时")); },
         QString::fromUtf8(JetsonSetupController::kWifiJoinFailedText)},
        {"anything else", [] { throw std::runtime_error("boom"); },
         QString::fromUtf8(JetsonSetupController::kWifiJoinFailedText)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetupWizardRig rig;
        rig.wifiPassword = QStringLiteral("pw");
        // The fake throws this after logging the request, so the wizard has already entered its
        // joining state and has to leave it again.
        rig.wifiConnector->failure = c.failure;
        auto wizard = rig.start();
        wizard->handlePrimaryAction();
        wizard->selectWifiNetwork(network(QStringLiteral("ZQ-robot"), 60, true));
        wizard->connectSelectedWifi();
        rig.clock->settle();
        EXPECT_FALSE(wizard->joining());
        EXPECT_FALSE(wizard->wifiReady());
        EXPECT_EQ(wizard->wifiNotice(), (WifiConnectionNotice{c.notice, true}));
        // The network stays selected after a failure, so the user can try again without picking it
        // anew, but readiness and the next button stay off.
        EXPECT_EQ(wizard->selectedNetwork()->ssid, QStringLiteral("ZQ-robot"));
        EXPECT_FALSE(wizard->canGoNext());
    }
}

TEST(JetsonSetupController, DeviceLoginFailuresShowTheConnectingStateForAtLeast500ms)
{
    struct Case {
        const char *name;
        std::function<void()> failure;
        QString notice;
    };
    // Both SSH exception types show their own message, the changed host key included, while any
    // other exception is replaced by the fixed login text.
    const std::vector<Case> cases{
        {"connector's own message",
         [] { throw DeviceSshConnectionException(QStringLiteral("SSH 登录失败，请确认设备账号或密码是否正确。")); },
         QStringLiteral("SSH 登录失败，请确认设备账号或密码是否正确。")},
        {"changed host key",
         [] {
             throw DeviceSshHostKeyChangedException(QStringLiteral("设备的 SSH 密钥已变化。"),
                                                    SshHostKeyChange{QStringLiteral("10.0.0.5"), 22, QString()});
         },
         QStringLiteral("设备的 SSH 密钥已变化。")},
        {"anything else", [] { throw std::runtime_error("socket"); },
         QString::fromUtf8(JetsonSetupController::kLoginFailedText)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetupWizardRig rig;
        rig.connector->failure = c.failure;
        auto wizard = rig.start();
        rig.toScanStep(*wizard);
        const DiscoveredDevice device = robotAt(QStringLiteral("S1"), QStringLiteral("10.0.0.5"));
        // Taken after the walk to the scan step, so that only the login is measured.
        const qint64 start = rig.clock->elapsedMs();
        wizard->connectDevice(device);
        EXPECT_TRUE(wizard->connecting());
        EXPECT_EQ(wizard->deviceNotice(), (DeviceConnectionNotice{QStringLiteral("正在连接设备…"), false}));
        EXPECT_FALSE(wizard->canGoBack());
        ASSERT_TRUE(rig.clock->runUntil([&] { return !wizard->connecting(); }));
        // The connector fails without using any clock time, so the whole 500 ms is the wizard's
        // minimum display time. Equality also rules out a longer wait: a failure may not add its
        // own delay on top.
        EXPECT_EQ(rig.clock->elapsedMs() - start, 500) << "the failure came at once";
        EXPECT_EQ(wizard->deviceNotice(), (DeviceConnectionNotice{c.notice, true}));
        EXPECT_FALSE(wizard->session());
        EXPECT_TRUE(isSameDiscoveredDevice(*wizard->selectedDevice(), device));
        // An empty optional, not an empty login: the choice of account is left to the connector.
        // Only manualConnect passes credentials.
        EXPECT_FALSE(rig.connector->logins.at(0)) << "the family's default login";
    }
}

TEST(JetsonSetupController, ALoginToAnotherDeviceClosesTheOpenOneFirstAndTappingTheConnectedCardReusesIt)
{
    SetupWizardRig rig;
    auto wizard = rig.start();
    rig.toScanStep(*wizard);
    const DiscoveredDevice a = robotAt(QStringLiteral("A"), QStringLiteral("10.0.0.5"));
    const DiscoveredDevice b = robotAt(QStringLiteral("B"), QStringLiteral("10.0.0.6"));
    wizard->connectDevice(a);
    ASSERT_TRUE(rig.clock->runUntil([&] { return wizard->session() != nullptr; }));
    EXPECT_EQ(wizard->deviceNotice(), (DeviceConnectionNotice{QStringLiteral("连接成功"), false}));
    EXPECT_TRUE(wizard->canGoNext());

    // Selecting B clears the notice but leaves A's session open. That is why the next call for A
    // can succeed without the connector being asked again.
    wizard->selectDevice(b);
    EXPECT_FALSE(wizard->deviceNotice());
    wizard->connectDevice(a); // the connected card again
    EXPECT_EQ(rig.connector->targets.size(), 1u) << "no new login";
    EXPECT_EQ(wizard->deviceNotice()->message, QStringLiteral("连接成功"));
    EXPECT_TRUE(isSameDiscoveredDevice(*wizard->selectedDevice(), a));

    // Going back and forth keeps the session.
    wizard->previousStep();
    wizard->handlePrimaryAction();
    EXPECT_EQ(wizard->stepIndex(), 2);
    EXPECT_TRUE(wizard->canGoNext());

    // Set only now, after A has logged in, so it affects the attempt for B and not A's open
    // connection.
    rig.connector->failure = [] { throw DeviceSshConnectionException(QStringLiteral("SSH 连接超时")); };
    wizard->connectDevice(b);
    // Checked with no settling in between: the old session is closed within the call itself,
    // before the outcome for B is known.
    EXPECT_TRUE(rig.connector->connections.at(0)->closed) << "A is closed before B is tried";
    EXPECT_FALSE(wizard->session());
    // B's failure is held back for the minimum display time, so its login still counts as running
    // and A is refused. The two targets are A's first login and B's.
    wizard->connectDevice(a);
    EXPECT_EQ(rig.connector->targets.size(), 2u) << "a second login is refused while one runs";
    rig.clock->settle();
    EXPECT_FALSE(wizard->session()) << "B failed: no session at all";
    EXPECT_FALSE(wizard->canGoNext());
}

TEST(JetsonSetupController, HandOverGivesAwayTheSessionAndClosingAfterwardsLeavesItOpen)
{
    SetupWizardRig rig;
    auto wizard = rig.start();
    // A hand-over is reported twice, through the signal counted here and through the callback the
    // rig stores in `handedOver`. One primary action must trigger each exactly once.
    int viewHandOvers = 0;
    QObject::connect(wizard.get(), &JetsonSetupController::connected, wizard.get(),
                     [&](DeviceSshSessionHandle *session, bool simulated, const QVariant &rect) {
                         ++viewHandOvers;
                         EXPECT_TRUE(session && session->session());
                         EXPECT_FALSE(simulated);
                         EXPECT_FALSE(rect.isValid()) << "no card on screen";
                     });
    rig.toScanStep(*wizard);
    const DiscoveredDevice device = robotAt(QStringLiteral("S1"), QStringLiteral("10.0.0.5"));
    wizard->connectDevice(device);
    rig.clock->settle();
    ASSERT_TRUE(wizard->session());

    wizard->handlePrimaryAction();
    ASSERT_EQ(rig.handedOver.size(), 1u);
    EXPECT_EQ(viewHandOvers, 1);
    const auto &handOver = rig.handedOver[0];
    EXPECT_TRUE(isSameDiscoveredDevice(handOver.device, device));
    EXPECT_EQ(handOver.credentials.username, QStringLiteral("jet"));
    EXPECT_FALSE(handOver.rect);
    // The wizard lets go of its session at the hand-over. The close that follows therefore finds
    // nothing to close, and the connection stays with its new owner.
    EXPECT_FALSE(wizard->session());
    wizard->close();
    rig.clock->settle();
    EXPECT_FALSE(rig.connector->connections.at(0)->closed) << "the hub owns it now";
}

TEST(JetsonSetupController, LeavingTheWizardClosesItsSessionAndDropsLoginsStillRunning)
{
    // An open session is closed on the way out.
    {
        SetupWizardRig rig;
        auto wizard = rig.start();
        rig.toScanStep(*wizard);
        wizard->connectDevice(robotAt(QStringLiteral("S1"), QStringLiteral("10.0.0.5")));
        rig.clock->settle();
        ASSERT_TRUE(wizard->session());
        wizard.reset();
        // The controller is gone by now, so closing the session may not depend on it still
        // existing; the clock is settled to let that work finish.
        rig.clock->settle();
        EXPECT_TRUE(rig.connector->connections.at(0)->closed);
        EXPECT_TRUE(rig.handedOver.empty());
    }
    // A login that completes after the wizard was left is closed, never handed over.
    {
        SetupWizardRig rig;
        TestGate login;
        rig.connector->gate = &login;
        auto wizard = rig.start();
        rig.toScanStep(*wizard);
        wizard->connectDevice(robotAt(QStringLiteral("S1"), QStringLiteral("10.0.0.5")));
        // The login is stuck at the gate when the wizard closes. The connector still completes it
        // afterwards and knows nothing of the close, so the wizard's own code has to close the
        // late connection.
        wizard->close();
        login.open();
        rig.clock->settle();
        ASSERT_EQ(rig.connector->connections.size(), 1u);
        EXPECT_TRUE(rig.connector->connections[0]->closed);
        EXPECT_FALSE(wizard->session());
        // Even on the last step the primary action hands nothing over without a session.
        wizard->handlePrimaryAction();
        EXPECT_TRUE(rig.handedOver.empty());
    }
}

TEST(JetsonSetupController, ALoginThatCompletesAfterAnotherDeviceWasChosenIsClosedAndDropped)
{
    SetupWizardRig rig;
    TestGate login;
    rig.connector->gate = &login;
    auto wizard = rig.start();
    rig.toScanStep(*wizard);
    wizard->connectDevice(robotAt(QStringLiteral("A"), QStringLiteral("10.0.0.5")));
    // Choosing B makes A's running login obsolete. Its late success may neither become the session
    // nor leave a notice under B, and B itself has no login yet, so the next button stays off.
    wizard->selectDevice(robotAt(QStringLiteral("B"), QStringLiteral("10.0.0.6")));
    login.open();
    rig.clock->settle();
    ASSERT_EQ(rig.connector->connections.size(), 1u);
    EXPECT_TRUE(rig.connector->connections[0]->closed);
    EXPECT_FALSE(wizard->session());
    EXPECT_FALSE(wizard->connecting());
    EXPECT_FALSE(wizard->deviceNotice());
    EXPECT_FALSE(wizard->canGoNext());
}

TEST(JetsonSetupController, ManualLoginAsksWithTheAddressAndPiAndLogsInWithTheAnswer)
{
    SetupWizardRig rig;
    auto wizard = rig.start();
    rig.toScanStep(*wizard);
    const DiscoveredDevice device = robotAt(QStringLiteral("S1"), QStringLiteral("10.0.0.5"));

    // `manualLogin` is unset, so the dialog answers with no value and the connector is never
    // reached. The rig logs the prompt as address, a bar and the suggested user name.
    wizard->manualConnect(device); // given up
    rig.clock->settle();
    EXPECT_EQ(rig.manualPrompts, QStringList{QStringLiteral("10.0.0.5|pi")});
    EXPECT_TRUE(rig.connector->targets.empty());

    // The spaces check that the password is passed on as typed, and its text is searched for in
    // the notices below.
    rig.manualLogin = DeviceSshCredentials{QStringLiteral("pi"), QStringLiteral(" raspberry ")};
    wizard->manualConnect(device);
    rig.clock->settle();
    ASSERT_EQ(rig.connector->logins.size(), 1u);
    EXPECT_EQ(rig.connector->logins[0], rig.manualLogin);
    ASSERT_TRUE(wizard->session());
    EXPECT_EQ(wizard->session()->credentials(), *rig.manualLogin);
    // The notice is exposed both as a struct and as a value map, and neither form may contain the
    // password.
    for (const QString &text : {wizard->deviceNotice()->message, wizard->deviceNoticeValue().toMap().value("message").toString()})
        EXPECT_FALSE(text.contains(QStringLiteral("raspberry")));

    // Closed while the dialog was open: the answer is not used.
    TestGate dialog;
    // The dialog would still answer with the login set above, so only the close can stop a second
    // attempt. The count stays at 1 from the login that went through.
    rig.manualGate = &dialog;
    wizard->manualConnect(robotAt(QStringLiteral("S2"), QStringLiteral("10.0.0.7")));
    wizard->close();
    dialog.open();
    rig.clock->settle();
    EXPECT_EQ(rig.connector->logins.size(), 1u);
}

TEST(JetsonSetupController, TheHubTakesOverTheHandedOverLoginSavesTheDeviceAndOpensItsWorkbench)
{
    StillMotion still;
    // The hub and the wizard each have a rig with its own fake clock. Moving one does not move the
    // other, so work that touches both needs both settled.
    HubRig hubRig;
    hubRig.token.reset();
    auto hub = hubRig.start();
    hub->startDeviceWizard();
    SetupWizardRig rig;
    auto wizard = rig.start();
    // The hub has to take the session over during this signal, since the wizard no longer holds it
    // once the primary action returns.
    QObject::connect(wizard.get(), &JetsonSetupController::connected, hub.get(),
                     [&](DeviceSshSessionHandle *session, bool simulated, const QVariant &) {
                         hub->takeOverWizardSession(session, simulated);
                     });
    rig.toScanStep(*wizard);
    wizard->connectDevice(robotAt(QStringLiteral("S9"), QStringLiteral("10.0.0.9")));
    rig.clock->settle();
    wizard->handlePrimaryAction();
    // Destroying a wizard closes a session it still holds, so the connection found open below
    // shows that ownership really moved to the hub.
    wizard.reset(); // the hub leaves the wizard's page
    rig.clock->settle();
    ASSERT_TRUE(hub->inWorkbench());
    ASSERT_TRUE(hub->ownedSession());
    EXPECT_EQ(hub->ownedSession()->device().serial, QStringLiteral("S9"));
    EXPECT_FALSE(rig.connector->connections.at(0)->closed);
    ASSERT_EQ(hub->store()->devices().size(), 1);
    EXPECT_EQ(hub->store()->devices().at(0).host, QStringLiteral("10.0.0.9"));
    // Leaving takes two calls in this order: the return is accepted first, then its flight is run.
    // The connection is checked after both, once both clocks have settled.
    ASSERT_TRUE(hub->returnFromWorkbench());
    hub->runReturnFlight();
    rig.clock->settle();
    hubRig.clock->settle();
    EXPECT_TRUE(rig.connector->connections.at(0)->closed) << "the hub closes it on the way back";
    hub->close();
}

TEST(WifiConnectPanelModel, PicksTheConnectedNetworkElseTheFirstHotspotElseTheFirst)
{
    struct Case {
        QList<WifiNetwork> scan;
        QString picked; // empty: nothing picked
    };
    // Home wins although it is the weakest and last in the list. ZQ-b beats the stronger Office as
    // a hotspot, and beats ZQ-a by coming first. An empty scan still finishes, with nothing
    // selected.
    const std::vector<Case> cases{
        {{network("Office", 90, true), network("ZQ-a", 50, true), network("Home", 30, true, true)}, "Home"},
        {{network("Office", 90, true), network("ZQ-b", 50, true), network("ZQ-a", 40, true)}, "ZQ-b"},
        {{network("Office", 90, true), network("Cafe", 10, false)}, "Office"},
        {{}, ""},
    };
    for (const Case &c : cases) {
        SetupWizardRig rig;
        rig.scanner->answers = {c.scan};
        auto wizard = rig.start();
        WifiConnectPanelModel panel;
        panel.setWizard(wizard.get());
        panel.start();
        rig.clock->settle();
        EXPECT_TRUE(panel.finished());
        EXPECT_EQ(panel.networks(), c.scan);
        EXPECT_EQ(wizard->selectedNetwork() ? wizard->selectedNetwork()->ssid : QString(), c.picked);
    }
}

TEST(WifiConnectPanelModel, ASelectionSurvivesRescansAndAFailedScanKeepsShowingUntilTheNextEnds)
{
    SetupWizardRig rig;
    // ZQ-a in the second list is both connected and a hotspot, so it would win an automatic
    // choice. That Office stays selected shows that an existing selection is not replaced.
    rig.scanner->answers = {{network("Office", 90, true)}, {network("ZQ-a", 50, true, true)}};
    auto wizard = rig.start();
    WifiConnectPanelModel panel;
    panel.setWizard(wizard.get());
    panel.start();
    rig.clock->settle();
    ASSERT_EQ(wizard->selectedNetwork()->ssid, QStringLiteral("Office"));
    panel.refresh();
    rig.clock->settle();
    EXPECT_EQ(panel.networks().at(0).ssid, QStringLiteral("ZQ-a"));
    EXPECT_EQ(wizard->selectedNetwork()->ssid, QStringLiteral("Office")) << "the automatic choice only fills a gap";

    rig.scanner->fail = true;
    panel.refresh();
    rig.clock->settle();
    EXPECT_TRUE(panel.failed());
    TestGate scan;
    rig.scanner->gate = &scan;
    // The scanner reads this flag after the gate, so the new scan will succeed. The failure still
    // visible while it waits can only be the old one.
    rig.scanner->fail = false;
    panel.refresh();
    EXPECT_TRUE(panel.scanning());
    EXPECT_TRUE(panel.failed()) << "the old failure stays while the new scan runs";
    scan.open();
    rig.clock->settle();
    EXPECT_FALSE(panel.scanning());
    EXPECT_FALSE(panel.failed());
}

TEST(SetupWizardValues, SignalBarsAndSimulatorKeys)
{
    // A missing signal lights no bar, but a measured 0 lights one. Each bar covers 25 points with
    // its upper end included: 25 gives 1, 26 gives 2, 75 gives 3 and 76 gives 4.
    const std::vector<std::pair<std::optional<int>, int>> bars{
        {std::nullopt, 0}, {0, 1}, {1, 1}, {25, 1}, {26, 2}, {50, 2}, {51, 3}, {75, 3}, {76, 4}, {100, 4}};
    for (const auto &[signal, lit] : bars)
        EXPECT_EQ(wifiSignalBars(signal), lit) << (signal ? *signal : -1);
    EXPECT_EQ(simulatorKey(robotAt(QStringLiteral("S1"), QStringLiteral("10.0.0.5"))), QStringLiteral("S1@10.0.0.5"));
    const DiscoveredDevice device = robotAt(QStringLiteral("S1"), QStringLiteral("10.0.0.5"));
    EXPECT_TRUE(isSameDiscoveredDevice(discoveredDeviceFromValue(discoveredDeviceValue(device)), device));
    // The absent signal is deliberate input for the round trip: it has to come back as absent and
    // not as 0.
    const WifiNetwork open = network(QStringLiteral("ZQ-x"), std::nullopt, false, true);
    EXPECT_EQ(wifiNetworkFromValue(wifiNetworkValue(open)), open);
}

} // namespace
