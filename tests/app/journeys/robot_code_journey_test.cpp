#include "support/root_journey.h"

#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include "fixtures/robot_fleet/fake_robot_fleet.h"
#include "support/private_network_test.h"

#include <QDir>
#include <QFile>

// A robot saved to ada's account, reached from the root as she would: sign-in, My
// Devices' card of the robot, the robot's own login typed into the dialog the hub asks
// with, the workbench's "Code" listing the robot's home folder, and a file opened, edited
// and saved there. The robot is a loopback robot at 127.0.0.2 on the application's own
// ports (discovery, state, SSH), inside a private network namespace, so the application
// finds and reaches it with nothing handed in.
namespace {

using namespace root_journey;

const QString kRobotAddress = QStringLiteral("127.0.0.2");
const QString kRobotType = QStringLiteral("JETSON_NANO");
const QString kRobotSerial = QStringLiteral("JN-JOURNEY-1");

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(RobotCodeJourney, TheCodePanelListsTheRobotsHomeAndSavesAnEditedFileOnTheRobot)
{
    ENTER_PRIVATE_NETWORK();
    ASSERT_TRUE(bringUpLoopback());
    FakeRobotFleet fleet;
    ASSERT_TRUE(fleet.start({{kRobotAddress, kRobotType, kRobotSerial, false}}, {22, 9027, 8080}))
        << fleet.error().toStdString();
    const SshdFixture &robot = fleet.sshd(0);
    const QDir home(robot.home());
    const QString script = home.filePath(QStringLiteral("hello.py"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("print('hi')\n");
    }
    ASSERT_TRUE(home.mkdir(QStringLiteral("projects")));
    robot.giveToUser(script);
    robot.giveToUser(home.filePath(QStringLiteral("projects")));

    FreshProfile profile;
    ASSERT_TRUE(profile.isValid());
    Journey app;
    ASSERT_TRUE(app.root);
    ASSERT_TRUE(app.openSavedRobot(robot, kRobotAddress, kRobotType, kRobotSerial, int(fleet.discoveryPort())))
        << "My Devices finds the robot and the hub logs in with the robot's own password";

    ASSERT_TRUE(app.tap(QStringLiteral("product-panel-Code"), 30000)) << "the robot's workbench opens";
    QQuickItem *rootPath = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (rootPath = app.shown(QStringLiteral("code-root-path"))) != nullptr
                                       && !rootPath->property("text").toString().isEmpty(); }, 30000))
        << "the Code panel opens its workspace";
    EXPECT_EQ(QDir::cleanPath(rootPath->property("text").toString()), QDir::cleanPath(robot.home()))
        << "the workspace starts at the robot's home folder";
    QQuickItem *entry = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (entry = sign_in_rig::shownTapTarget(app.root.get(), QStringLiteral("hello.py")))
                                       != nullptr; }, 15000))
        << "the tree lists the home folder";
    EXPECT_NE(sign_in_rig::shownTapTarget(app.root.get(), QStringLiteral("projects")), nullptr);
    QTest::qWait(350);
    app.click(entry);

    QQuickItem *editor = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (editor = app.shown(QStringLiteral("code-editor-input"))) != nullptr
                                       && editor->property("text").toString() == QStringLiteral("print('hi')\n"); },
                          15000))
        << "the file opens in the editor";
    // With auto-save off, only the save button writes the edit to the robot.
    ASSERT_TRUE(app.tap(QStringLiteral("code-auto-save")));
    ASSERT_TRUE(spinUntil([&] { return !app.shown(QStringLiteral("code-auto-save"))->property("value").toBool(); }));
    app.click(editor);
    QTest::keyClick(&app.window, Qt::Key_End, Qt::ControlModifier);
    app.type(QStringLiteral("code-editor-input"), QStringLiteral("x = 42"));
    ASSERT_EQ(editor->property("text").toString(), QStringLiteral("print('hi')\nx = 42"));
    QTest::qWait(1500);
    EXPECT_EQ(readAll(script), QStringLiteral("print('hi')\n")) << "nothing is written before the save";
    ASSERT_TRUE(app.tap(QStringLiteral("code-save-file")));
    EXPECT_TRUE(pollUntil([&] { return readAll(script) == QStringLiteral("print('hi')\nx = 42"); }, 20000))
        << "on the robot: " << readAll(script).toStdString();
    app.shoot(QStringLiteral("journey-robot-code-panel-light"));

    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::Dark));
    EXPECT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));
    app.shoot(QStringLiteral("journey-robot-code-panel-dark"));
    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::System));
}

} // namespace
