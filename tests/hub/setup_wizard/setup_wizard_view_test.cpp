/*
 * Drives the setup wizard through its real screen and dialogs, while scan, discovery and login are
 * answered by a rig of fakes. The fixture scripts one secured network, one open robot hotspot and
 * one robot; a test changes those answers before it builds its view and loads the scene. Taps and
 * typed text go in through the view, the rig's clock is run until the controller reaches the
 * awaited state, and the checks then read both the screen and the controller. A login ends either
 * in a hand-over or in the failure overlay that leads to the manual dialog.
 */
#include "setup_wizard_view_driver.h"

#include "ui/platform/orvex_platform_settings.h"

#include <gtest/gtest.h>

// The wizard driven with real mouse events over fake services (offscreen).
namespace {

// The card's key is built from the robot's id and address, so it has to match the robot scripted
// in SetUp.
const QString kCard = QStringLiteral("jetson-device-S1-10.0.0.5");

// The rig is a member and the view a local of the test body, so the view is gone before TearDown
// runs and before the rig it refers to is destroyed.
struct WizardView : ::testing::Test {
    void SetUp() override
    {
        // The hotspot has the weaker signal, 60 against 90, and comes second, so finding it
        // preselected shows that neither strength nor list order decided.
        rig.scanner->answers = {{network(QStringLiteral("Office"), 90, true), network(QStringLiteral("ZQ-robot"), 60, false)}};
        rig.discoverer->script = [](int) {
            ScriptedSetupDiscoverer::Run run;
            run.snapshots = {{200, {robotAt(QStringLiteral("S1"), QStringLiteral("10.0.0.5"))}}};
            return run;
        };
    }
    void TearDown() override
    {
        // The settings object is shared by the whole process, so a test that turned animations off
        // would otherwise change the tests after it.
        OrvexPlatformSettings::instance()->setDisableAnimations(false);
        // Lets work left over from the closed wizard finish while the fakes it uses are still
        // there.
        rig.clock->settle();
    }

    // From power-on to the scan step over the open robot hotspot.
    void toScanStep(WizardViewDriver &view)
    {
        // The ASSERTs here leave just this helper, so after a failure the calling test still runs
        // on to its own taps.
        view.tap(QStringLiteral("jetson-setup-next"));
        ASSERT_TRUE(view.waitShown(QStringLiteral("wifi-network-ZQ-robot")));
        view.tap(QStringLiteral("jetson-wifi-connect-button"));
        // Next becomes available once the connection is up; a tap before that would hit a disabled
        // button.
        ASSERT_TRUE(rig.clock->runUntil([&] { return view.isEnabled(QStringLiteral("jetson-setup-next")); }));
        view.tap(QStringLiteral("jetson-setup-next"));
        ASSERT_TRUE(view.waitShown(kCard));
    }

    SetupWizardRig rig;
};

TEST_F(WizardView, TheWholeFlowFromPowerOnToHandOver)
{
    WizardViewDriver view(rig);
    JetsonSetupController *wizard = view.load();
    ASSERT_TRUE(wizard);
    ASSERT_TRUE(view.waitShown(QStringLiteral("jetson-power-instruction-card")));
    EXPECT_TRUE(view.texts(QStringLiteral("jetson-setup-embedded")).contains(QStringLiteral("Jetson&树莓派系列")));
    EXPECT_FALSE(view.isEnabled(QStringLiteral("jetson-setup-previous")));
    EXPECT_TRUE(view.isEnabled(QStringLiteral("jetson-setup-next")));
    for (const char *pill : {"jetson-setup-step-1", "jetson-setup-step-2", "jetson-setup-step-3"})
        EXPECT_FALSE(view.isEnabled(QString::fromUtf8(pill))) << pill << ": no pill is tappable on step 0";

    view.tap(QStringLiteral("jetson-setup-next"));
    ASSERT_TRUE(view.waitShown(QStringLiteral("wifi-network-ZQ-robot")));
    EXPECT_EQ(wizard->selectedNetwork()->ssid, QStringLiteral("ZQ-robot")) << "the hotspot is picked";
    // Having the hotspot selected is not enough: Next stays disabled until the computer is
    // connected to it.
    EXPECT_FALSE(view.isEnabled(QStringLiteral("jetson-setup-next")));
    EXPECT_TRUE(view.isEnabled(QStringLiteral("jetson-setup-step-1")));
    view.tap(QStringLiteral("jetson-wifi-connect-button"));
    ASSERT_TRUE(rig.clock->runUntil([&] { return wizard->wifiReady(); }));
    EXPECT_TRUE(view.texts(QStringLiteral("jetson-wifi-connection-status")).contains(QStringLiteral("已连接 ZQ-robot，可以点击下一步。")));
    EXPECT_FALSE(view.isEnabled(QStringLiteral("jetson-wifi-connect-button"))) << "reads 已连接 and is disabled";

    view.tap(QStringLiteral("jetson-setup-next"));
    ASSERT_TRUE(view.waitShown(kCard));
    EXPECT_TRUE(view.texts(QStringLiteral("jetson-setup-next")).contains(QStringLiteral("完成")));
    // The last step reuses the same button as its finish action, and it needs an open session
    // before it can be tapped.
    EXPECT_FALSE(view.isEnabled(QStringLiteral("jetson-setup-next")));
    EXPECT_TRUE(view.isEnabled(QStringLiteral("jetson-setup-step-2")));
    EXPECT_FALSE(view.isEnabled(QStringLiteral("jetson-setup-step-3")));

    view.tap(kCard);
    // Loaded at once; its fade-in runs on the window's clock, which a busy machine delays.
    EXPECT_FALSE(itemsNamed(view.root(), QStringLiteral("jetson-device-connecting-overlay")).isEmpty());
    ASSERT_TRUE(rig.clock->runUntil([&] { return wizard->session() != nullptr; }));
    ASSERT_TRUE(view.waitShown(QStringLiteral("jetson-device-connected-dot")));
    EXPECT_TRUE(view.shown(QStringLiteral("jetson-success-check"))) << "the check plays first";
    EXPECT_TRUE(view.shown(kCard)->property("tappable").toBool()) << "the card stays tappable while the flash plays";

    // This tap finishes the wizard: the scene counts one hand-over, and the controller no longer
    // holds the session because it went along with it.
    view.tap(QStringLiteral("jetson-setup-next"));
    EXPECT_EQ(view.root()->property("handOvers").toInt(), 1);
    const QRectF rect = view.root()->property("handedOverRect").toRectF();
    EXPECT_GT(rect.width(), 0) << "the card's rectangle in window coordinates";
    EXPECT_FALSE(wizard->session());
}

TEST_F(WizardView, AFailedLoginOffersTheManualLoginDialogWhoseConnectNeedsANameAndAPassword)
{
    // Without a dialog involved, the first login throws this exception, and its message has to
    // reach the overlay unchanged.
    rig.connector->failure = [] { throw DeviceSshConnectionException(QStringLiteral("SSH 登录失败，请确认设备账号或密码是否正确。")); };
    WizardViewDriver view(rig);
    JetsonSetupController *wizard = view.load();
    ASSERT_TRUE(wizard);
    toScanStep(view);
    view.tap(kCard);
    ASSERT_TRUE(view.waitShown(QStringLiteral("jetson-device-connection-error-overlay")));
    EXPECT_TRUE(view.texts(QStringLiteral("jetson-device-connection-error-overlay"))
                    .contains(QStringLiteral("SSH 登录失败，请确认设备账号或密码是否正确。")));

    // The failure is lifted before the dialog is used, so the second login can succeed.
    rig.connector->failure = nullptr;
    view.tap(QStringLiteral("jetson-device-manual-connect"));
    ASSERT_TRUE(view.waitShown(QStringLiteral("jetson-manual-ssh-dialog")));
    EXPECT_TRUE(view.texts(QStringLiteral("jetson-manual-ssh-dialog")).contains(QStringLiteral("输入 10.0.0.5 的设备账号与密码。")));
    // The name comes filled in and the password does not, which is why the connect button starts
    // disabled.
    EXPECT_EQ(view.fieldText(QStringLiteral("jetson-manual-ssh-username")), QStringLiteral("pi"));
    EXPECT_FALSE(view.isEnabled(QStringLiteral("jetson-manual-ssh-connect"))) << "starts disabled";
    view.type(QStringLiteral("jetson-manual-ssh-password"), QStringLiteral("x"));
    EXPECT_TRUE(view.isEnabled(QStringLiteral("jetson-manual-ssh-connect")));
    view.type(QStringLiteral("jetson-manual-ssh-username"), QStringLiteral("   "));
    EXPECT_FALSE(view.isEnabled(QStringLiteral("jetson-manual-ssh-connect"))) << "a name of spaces";
    // The name is trimmed and the password is kept as typed: "  pi " logs in as "pi", while " pw "
    // keeps both spaces, since spaces can be part of a password.
    view.type(QStringLiteral("jetson-manual-ssh-username"), QStringLiteral("  pi "));
    view.type(QStringLiteral("jetson-manual-ssh-password"), QStringLiteral(" pw "));
    view.tap(QStringLiteral("jetson-manual-ssh-connect"));
    ASSERT_TRUE(rig.clock->runUntil([&] { return wizard->session() != nullptr; }));
    // Entry 0 is the failed attempt from the card and entry 1 the one from the dialog.
    ASSERT_EQ(rig.connector->logins.size(), 2u);
    EXPECT_EQ(rig.connector->logins[1], (DeviceSshCredentials{QStringLiteral("pi"), QStringLiteral(" pw ")}));
}

TEST_F(WizardView, WithAnimationsOffAConnectedCardShowsOnlyTheDot)
{
    // Switched off before the scene loads, so the card never starts with animations on; TearDown
    // switches them back.
    OrvexPlatformSettings::instance()->setDisableAnimations(true);
    WizardViewDriver view(rig);
    JetsonSetupController *wizard = view.load();
    ASSERT_TRUE(wizard);
    toScanStep(view);
    view.tap(kCard);
    ASSERT_TRUE(rig.clock->runUntil([&] { return wizard->session() != nullptr; }));
    ASSERT_TRUE(view.waitShown(QStringLiteral("jetson-device-connected-mark")));
    // The scrim and the check belong to the success animation, so the connected mark has to appear
    // without them.
    EXPECT_FALSE(view.shown(QStringLiteral("jetson-device-success-scrim")));
    EXPECT_FALSE(view.shown(QStringLiteral("jetson-success-check")));
}

TEST_F(WizardView, ASecureNetworkAsksForAPasswordAndAnOfficeNetworkIsConfirmed)
{
    // Replaces the fixture's scan with Office alone, so there is no hotspot for the wizard to
    // prefer.
    rig.scanner->answers = {{network(QStringLiteral("Office"), 90, true)}};
    WizardViewDriver view(rig);
    JetsonSetupController *wizard = view.load();
    ASSERT_TRUE(wizard);
    view.tap(QStringLiteral("jetson-setup-next"));
    ASSERT_TRUE(view.waitShown(QStringLiteral("wifi-network-Office")));
    view.tap(QStringLiteral("jetson-wifi-connect-button"));
    ASSERT_TRUE(view.waitShown(QStringLiteral("jetson-wifi-password-dialog")));
    EXPECT_FALSE(view.isEnabled(QStringLiteral("jetson-wifi-password-connect")));
    view.type(QStringLiteral("jetson-wifi-password-field"), QStringLiteral(" "));
    EXPECT_TRUE(view.isEnabled(QStringLiteral("jetson-wifi-password-connect"))) << "a single space counts";
    view.tap(QStringLiteral("jetson-wifi-password-connect"));
    ASSERT_TRUE(rig.clock->runUntil([&] { return wizard->wifiReady(); }));
    // The space must arrive at the connector untrimmed.
    EXPECT_EQ(rig.wifiConnector->requests.at(0).password, QStringLiteral(" "));

    view.tap(QStringLiteral("jetson-setup-next"));
    ASSERT_TRUE(view.waitShown(QStringLiteral("jetson-non-device-wifi-dialog")));
    // Declining closes the dialog and keeps the wizard on the Wi-Fi step, index 1, where another
    // network could be chosen.
    view.tap(QStringLiteral("jetson-non-device-wifi-reselect"));
    ASSERT_TRUE(view.waitGone(QStringLiteral("jetson-non-device-wifi-dialog")));
    EXPECT_EQ(wizard->stepIndex(), 1);
    // Next asks again after a refusal; accepting this time leads to the scan step, index 2.
    view.tap(QStringLiteral("jetson-setup-next"));
    view.tap(QStringLiteral("jetson-non-device-wifi-continue"));
    ASSERT_TRUE(rig.clock->runUntil([&] { return wizard->stepIndex() == 2; }));
}

TEST_F(WizardView, AComputerOnACableGoesOnOverItWithoutTheWifiQuestion)
{
    // No Wi-Fi on this computer: the scan lists its active wired connection.
    WifiNetwork cable = network(QStringLiteral("enp3s0"), std::nullopt, false, true);
    // Marks the entry as a cable; it has no signal value, needs no password and is already in use.
    cable.wired = true;
    rig.scanner->answers = {{cable}};
    WizardViewDriver view(rig);
    JetsonSetupController *wizard = view.load();
    ASSERT_TRUE(wizard);
    view.tap(QStringLiteral("jetson-setup-next"));
    ASSERT_TRUE(view.waitShown(QStringLiteral("wifi-network-enp3s0")));
    EXPECT_EQ(view.texts(QStringLiteral("jetson-wifi-list-title")), QStringList{QStringLiteral("有线网络")});
    EXPECT_TRUE(view.shown(QStringLiteral("wired-connection-icon")));
    // No connect button is tapped here: the wizard has to accept the active cable by itself.
    ASSERT_TRUE(rig.clock->runUntil([&] { return view.isEnabled(QStringLiteral("jetson-setup-next")); }))
        << "a cable in use is ready as it is";
    ASSERT_TRUE(wizard->wifiNotice());
    EXPECT_EQ(wizard->wifiNotice()->message, QStringLiteral("已通过有线网络 enp3s0 连接，可以点击下一步。"));

    view.tap(QStringLiteral("jetson-setup-next"));
    ASSERT_TRUE(view.waitShown(kCard)) << "the scan step follows at once";
    // The card may show while a dialog lies above it, so the absence of the Wi-Fi question is
    // checked separately.
    EXPECT_FALSE(view.shown(QStringLiteral("jetson-non-device-wifi-dialog")));
    EXPECT_EQ(wizard->stepIndex(), 2);
}

} // namespace
