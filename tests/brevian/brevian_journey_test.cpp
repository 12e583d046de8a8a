/*
 * Runs the whole application against two local servers, an sshd for the robot's computer and a
 * scripted gateway for its arm, from sign-in to a switched service. Both servers listen before the
 * app starts, because the device card and the overview are filled from what they answer. The steps
 * wait for the screen to show a result before the next one acts. The switch is checked at both
 * ends: the stub unit on the robot and the status text on the page.
 */
#include "brevian_robot_computer.h"

#include "fixtures/brevian_gateway/fake_brevian_gateway.h"
#include "support/private_network_test.h"
#include "support/saved_robot_journey.h"
#include "support/quick_item_search.h"
#include "support/tcp_connection_count.h"

#include <QSysInfo>

// A person opens a robot arm from the application's real root view: ada's saved
// BREVIAN_ADVANCED (a private sshd with real sudo on 127.0.0.2:22, the scripted gateway on
// 8080 of the same address) shows the simulator badge in My Devices, opens on 概览 with
// the sshd's machine facts, and switching 玩法服务 on reaches the stub through real sudo.
namespace {

using namespace saved_robot_journey;

TEST(BrevianJourney, FromMyDevicesTheOverviewShowsTheMachineAndSwitchesTheAppService)
{
    ENTER_PRIVATE_NETWORK();
    ASSERT_TRUE(bringUpLoopback());
    const QString address = QString::fromLatin1(kRobotAddress);
    // Both ports must be free first: a listener already there could keep the test's own servers
    // from binding.
    for (const int port : {22, 8080})
        ASSERT_FALSE(listeningOn(port)) << port << " is taken in the private network";

    SshdFixture robot(robotSshd());
    ASSERT_TRUE(robot.start()) << robot.error().toStdString();
    // False leaves out the wifi unit. The app service starts out stopped, so the tap further down
    // is a switch to on.
    ASSERT_TRUE(brevian_robot::dress(robot, false)) << robot.error().toStdString();
    FakeBrevianGateway arm;
    ASSERT_TRUE(arm.start(address, 8080));

    Journey app;
    ASSERT_TRUE(app.root);
    ASSERT_TRUE(app.signInWithSavedRobot(robot, QStringLiteral("BREVIAN_ADVANCED"), QStringLiteral("BR-0001")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("my-device-sim-badge")) != nullptr; }, 60000))
        << "the gateway's simulator block marks the card";
    app.shoot(QStringLiteral("journey-brevian-my-devices"));
    const QString opened = app.openRobot(robot);
    // openRobot gives an empty string on success and a text on failure. The shot comes before the
    // check because a failed ASSERT leaves the test at once.
    if (!opened.isEmpty())
        app.shoot(QStringLiteral("journey-brevian-failed"));
    ASSERT_TRUE(opened.isEmpty()) << opened.toStdString() << "\n" << robot.log().toStdString();

    ASSERT_TRUE(app.shown(QStringLiteral("brevian-workbench-sidebar")) != nullptr
                || spinUntil([&] { return app.shown(QStringLiteral("brevian-workbench-sidebar")) != nullptr; }));
    QQuickItem *grid = nullptr;
    const bool facts = spinUntil([&] { return (grid = app.shown(QStringLiteral("brevian-machine-grid"))) != nullptr; }, 30000);
    if (!facts)
        app.shoot(QStringLiteral("journey-brevian-failed"));
    QQuickItem *machineStatus = app.shown(QStringLiteral("brevian-machine-status"));
    ASSERT_TRUE(facts) << "概览 reads the machine over its own login: "
                       << (machineStatus ? machineStatus->property("text").toString().toStdString() : std::string("-"));
    const QVariantList features = grid->property("features").toList();
    ASSERT_EQ(features.size(), 7);
    // The sshd runs on this same machine, so facts read over SSH must equal what Qt reports
    // locally. Row 0 is the host name, row 2 the kernel.
    EXPECT_EQ(features.at(0).toMap().value("value").toString(), QSysInfo::machineHostName());
    EXPECT_EQ(features.at(2).toMap().value("value").toString(), QSysInfo::kernelVersion());
    ASSERT_TRUE(spinUntil([&] { return !arm.requests(QStringLiteral("/state")).isEmpty(); }))
        << "the arm's controller polls the gateway";
    app.shoot(QStringLiteral("journey-brevian-overview"));

    const bool tapped = app.tap(QStringLiteral("brevian-service-toggle-start_app_node.service"));
    if (!tapped) {
        // Walks from the switch up through its parents, since one hidden or disabled ancestor is
        // enough to block the tap.
        for (QQuickItem *item = findItem(app.root.get(), "brevian-service-toggle-start_app_node.service"); item;
             item = item->parentItem())
            std::fprintf(stderr, "%s visible %d opacity %.2f enabled %d\n", qPrintable(item->objectName()),
                         item->isVisible(), item->opacity(), item->isEnabled());
    }
    ASSERT_TRUE(tapped);
    ASSERT_TRUE(pollUntil([&] { return robot.stubUnitActive(QStringLiteral("start_app_node.service")); }, 20000))
        << "the switch reaches systemctl through real sudo";
    QQuickItem *status = nullptr;
    // The page can lag behind the unit, so its text gets a wait of its own.
    ASSERT_TRUE(spinUntil([&] {
        status = app.shown(QStringLiteral("brevian-service-status"));
        return status && status->property("text").toString() == QStringLiteral("运行中");
    }, 20000));
    EXPECT_FALSE(robot.stubProcessList(QStringLiteral("start_app_node.service"), QStringLiteral("start"))
                     .contains(robot.password()));
    app.shoot(QStringLiteral("journey-brevian-switched"));
}

} // namespace
