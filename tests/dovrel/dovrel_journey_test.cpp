/*
 * Runs one long session through the application's own window, against a real sshd and a scripted
 * RPC server inside a private network. The steps build on each other: the robot must be dressed
 * and both servers up before sign-in, and each panel is opened from the state the last one left.
 * Results are read from both sides, as texts on the screen and as requests or stored entries
 * behind it. Screenshots are taken along the way, and at several steps also just before an
 * assertion ends the test.
 */
#include "dovrel_robot_computer.h"

#include "fixtures/dovrel_rpc/fake_dovrel_rpc.h"
#include "support/saved_robot_journey.h"
#include "support/tcp_connection_count.h"

#include "auth/store/in_memory_secure_storage.h"
#include "dovrel/dovrel_system_controller.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QKeySequence>

// A person opens a humanoid from the application's real root view: ada's saved DOVREL_H1
// (a private sshd with real sudo on 127.0.0.2:22, the scripted RPC server on 9030 of the
// same address) opens on 概览 with the robot's type file and its hotspot password setting,
// 动作 runs a group on the robot,
// AI 语音's button goes over to 远程连接, every panel is listed and 设置 reads the servos.
namespace {

using namespace saved_robot_journey;

// TextInput.echoMode values.
constexpr int kPlainEcho = 0;
// In Qt Quick 2 is Password, which draws a mask character for each one typed; 1 would be NoEcho,
// which draws nothing.
constexpr int kMaskedEcho = 2;

TEST(DovrelJourney, FromMyDevicesTheOverviewActionsAndTheTerminalButton)
{
    // This comes first because the addresses and ports used below belong to the private network.
    ENTER_PRIVATE_NETWORK();
    ASSERT_TRUE(dovrel_robot::addInterfaces(QStringLiteral("10.0.5.7/24"), QStringLiteral("192.168.149.1/24")));
    const QString address = QString::fromLatin1(kRobotAddress);
    // A port already in use would let some other service answer in the robot's place, so both are
    // checked before the fixtures take them.
    for (const int port : {22, 9030})
        ASSERT_FALSE(listeningOn(port)) << port << " is taken in the private network";

    SshdFixture robot(robotSshd());
    ASSERT_TRUE(robot.start()) << robot.error().toStdString();
    ASSERT_TRUE(dovrel_robot::dress(robot)) << robot.error().toStdString();
    FakeDovrelRpc rpc;
    ASSERT_TRUE(rpc.start(address, 9030));

    Journey app;
    ASSERT_TRUE(app.root);
    ASSERT_TRUE(app.signInWithSavedRobot(robot, QStringLiteral("DOVREL_H1"), QStringLiteral("DV-0001")));
    const QString opened = app.openRobot(robot);
    // openRobot gives an empty string on success and otherwise the reason. The screenshot has to
    // come before the assertion, because a failing ASSERT leaves the test at once.
    if (!opened.isEmpty())
        app.shoot(QStringLiteral("journey-dovrel-failed"));
    ASSERT_TRUE(opened.isEmpty()) << opened.toStdString() << "\n" << robot.log().toStdString();
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("jetson-workbench-sidebar")) != nullptr; }));

    QQuickItem *grid = nullptr;
    // The result is kept in a bool, so that the screen can be captured before the assertion. The
    // assignment inside the condition leaves the found item in grid for the checks below.
    const bool values = spinUntil([&] { return (grid = app.shown(QStringLiteral("dovrel-feature-grid"))) != nullptr; }, 30000);
    if (!values)
        app.shoot(QStringLiteral("journey-dovrel-failed"));
    ASSERT_TRUE(values) << "概览 reads the type file over the robot's own login";
    const QVariantList features = grid->property("features").toList();
    ASSERT_EQ(features.size(), 4);
    EXPECT_EQ(features.at(0).toMap().value("value").toString(), QStringLiteral("DOVREL_H1"));
    EXPECT_EQ(features.at(1).toMap().value("value").toString(), QStringLiteral("v2.3.1 (2026-05-04)"));
    EXPECT_EQ(features.at(3).toMap().value("value").toString(), QStringLiteral("—"));
    QQuickItem *mode = app.shown(QStringLiteral("dovrel-wifi-mode"));
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->property("text").toString(), QStringLiteral("热点模式（AP）"));
    app.shoot(QStringLiteral("journey-dovrel-overview"));

    // 网络 → 热点密码: the password the network buttons write for a robot without one of
    // its own, kept in the keychain (an in-memory one here), masked until asked for, and
    // refused with its reason while too short.
    auto *system = qobject_cast<DovrelSystemController *>(
        app.shown(QStringLiteral("dovrel-overview-panel"))->property("system").value<QObject *>());
    ASSERT_TRUE(system);
    auto keychain = std::make_shared<InMemorySecureStorage>();
    // The storage is swapped before the dialog is opened, so that the dialog reads from it and
    // saves to it. The test keeps a share of the pointer to look inside later.
    system->useHotspotPasswordStorage(keychain);
    ASSERT_TRUE(app.tap(QStringLiteral("dovrel-hotspot-password")));
    QQuickItem *secret = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        return (secret = app.shown(QStringLiteral("dovrel-hotspot-password-input"))) != nullptr
               && secret->property("text").toString() == QStringLiteral("kelvador");
    }, 10000)) << "the default fills the field";
    EXPECT_EQ(secret->property("echoMode").toInt(), kMaskedEcho);
    // The text property holds the password in plain form even while it is masked, so it is
    // displayText, the string really drawn, that must not contain it.
    EXPECT_FALSE(secret->property("displayText").toString().contains(QStringLiteral("kelvador")));
    app.shoot(QStringLiteral("journey-dovrel-hotspot-password"));
    ASSERT_TRUE(app.tap(QStringLiteral("dovrel-hotspot-password-eye")));
    EXPECT_TRUE(spinUntil([&] { return secret->property("echoMode").toInt() == kPlainEcho; }));
    // Replaces the field's content. The focus comes first because the key sequence goes to
    // whichever item has it, and everything is selected so that typing overwrites: appended to the
    // default, short7 would make kelvadorshort7, 14 characters and no longer too short.
    const auto retype = [&](const QString &text) {
        secret->forceActiveFocus();
        QTest::keySequence(&app.window, QKeySequence::SelectAll);
        app.type(QStringLiteral("dovrel-hotspot-password-input"), text);
    };
    retype(QStringLiteral("short7"));
    QQuickItem *problem = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (problem = app.shown(QStringLiteral("dovrel-hotspot-password-problem"))) != nullptr; }));
    EXPECT_EQ(problem->property("text").toString(), QStringLiteral("热点密码至少需要 8 个字符。"));
    app.shoot(QStringLiteral("journey-dovrel-hotspot-password-too-short"));
    app.click(app.shown(QStringLiteral("dovrel-hotspot-confirm")));
    // There is no event to wait for when nothing should happen, so the dialog is given 300 ms in
    // which it could have closed.
    QTest::qWait(300);
    EXPECT_TRUE(app.shown(QStringLiteral("dovrel-hotspot-dialog"))) << "保存 took a password too short for WPA";
    // Eleven characters, over the minimum of eight, so the problem line has to go away before the
    // save is tried again.
    retype(QStringLiteral("short7-hall"));
    EXPECT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("dovrel-hotspot-password-problem")) == nullptr; }));
    ASSERT_TRUE(app.tap(QStringLiteral("dovrel-hotspot-confirm")));
    // The save is checked in the storage itself and polled for, since the entry may be written
    // some time after the tap.
    ASSERT_TRUE(spinUntil([&] {
        return keychain->items.value(QString::fromLatin1(DovrelHotspotPasswordSetting::kEntry)) == QStringLiteral("short7-hall");
    }, 10000));
    QQuickItem *line = nullptr;
    EXPECT_TRUE(spinUntil([&] {
        return (line = app.shown(QStringLiteral("dovrel-overview-line"))) != nullptr
               && line->property("text").toString() == QStringLiteral("热点密码已保存");
    }));
    EXPECT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("dovrel-hotspot-dialog")) == nullptr; }));

    ASSERT_TRUE(app.choosePanel(QStringLiteral("动作"), QStringLiteral("dovrel-action-panel")));
    ASSERT_TRUE(app.tap(QStringLiteral("dovrel-action-go_forward")));
    const bool ran = spinUntil([&] { return !rpc.requests(QStringLiteral("RunAction")).isEmpty(); }, 10000);
    if (!ran)
        app.shoot(QStringLiteral("journey-dovrel-failed"));
    ASSERT_TRUE(ran) << "the row runs its group on the robot: " << rpc.methods().join(u' ').toStdString();
    // The recorded body is text; parsing it compares the parameters as values, whatever the
    // spacing of the JSON. One tap on a row asks for a single run of the group, hence the 1.
    const QJsonObject request =
        QJsonDocument::fromJson(rpc.bodies(QStringLiteral("RunAction")).first().toLatin1()).object();
    EXPECT_EQ(request.value(QStringLiteral("params")).toArray(), (QJsonArray{QStringLiteral("go_forward"), 1}));
    app.shoot(QStringLiteral("journey-dovrel-action"));

    ASSERT_TRUE(app.choosePanel(QStringLiteral("AI 语音"), QStringLiteral("dovrel-info-panel")));
    ASSERT_TRUE(app.tap(QStringLiteral("dovrel-info-open-terminal")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("remote-connection-panel")) != nullptr; }, 10000))
        << "在 SSH 终端打开 selects 远程连接";
    app.shoot(QStringLiteral("journey-dovrel-terminal"));

    // All twelve panels of the humanoid are listed.
    QQuickItem *sidebar = app.shown(QStringLiteral("jetson-workbench-sidebar"));
    ASSERT_TRUE(sidebar);
    // The search starts at the sidebar, so a title shown elsewhere in the window does not count.
    // EXPECT lets the loop go on and name each missing panel.
    for (const char *title : {"概览", "远程连接", "Code", "OrvexCode AI", "遥控", "动作", "AI 视觉", "AI 语音",
                              "大模型", "传感器", "训练", "设置"})
        EXPECT_TRUE(sign_in_rig::shownTapTarget(sidebar, QString::fromUtf8(title))) << title;

    // 设置: 读取 of 回读姿态 fills the grid with the robot's sixteen positions.
    QJsonArray positions;
    // Each servo gets a position of its own, 491 for servo 1 up to 506 for servo 16, so a cell in
    // the wrong place would show.
    for (int servo = 1; servo <= 16; ++servo)
        positions << 490 + servo;
    // The answer is scripted before the button asks for it. Its result is a pair, the flag true
    // and then the array of sixteen positions.
    ASSERT_TRUE(rpc.answer(QStringLiteral("GetBusServosPulse"),
                           QStringLiteral("result ") + QJsonDocument(QJsonArray{true, positions}).toJson(QJsonDocument::Compact)));
    ASSERT_TRUE(app.choosePanel(QStringLiteral("设置"), QStringLiteral("dovrel-settings-panel")));
    ASSERT_TRUE(app.tap(QStringLiteral("dovrel-settings-read-pulses")));
    QQuickItem *servos = nullptr;
    const bool read = spinUntil([&] { return (servos = app.shown(QStringLiteral("dovrel-servo-pulses"))) != nullptr; }, 20000);
    if (!read)
        app.shoot(QStringLiteral("journey-dovrel-failed"));
    ASSERT_TRUE(read) << rpc.methods().join(u' ').toStdString();
    QStringList cells;
    for (QQuickItem *cell : itemsNamed(servos, QStringLiteral("dovrel-servo-value")))
        cells << cell->property("text").toString();
    // value() gives an empty string for an index past the end, so a grid with too few cells fails
    // these comparisons without reading outside the list.
    EXPECT_EQ(cells.size(), 16);
    EXPECT_EQ(cells.value(0), QStringLiteral("491"));
    EXPECT_EQ(cells.value(15), QStringLiteral("506"));
    app.shoot(QStringLiteral("journey-dovrel-settings"));
}

} // namespace
