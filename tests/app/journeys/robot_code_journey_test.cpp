#include "root_journey.h"

#include "auth/client/auth_http_client.h"
#include "hub/saved_device_store.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include "fixtures/robot_fleet/fake_robot_fleet.h"
#include "support/await_task.h"
#include "support/private_network_test.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A robot saved to ada's account, reached from the root as she would: sign-in, My
// Devices' card of the robot, the robot's own login typed into the dialog the hub asks
// with, the workbench's "Code" listing the robot's home folder, and a file opened, edited
// and saved there. The robot is a loopback robot whose sshd listens at 127.0.0.2 on the
// real SSH port, inside a private network namespace, so the application reaches it with
// nothing handed in.
namespace {

using namespace root_journey;

const QString kRobotAddress = QStringLiteral("127.0.0.2");
const QString kRobotType = QStringLiteral("JETSON_NANO");
const QString kRobotSerial = QStringLiteral("JN-JOURNEY-1");

// The application's own files (known host keys, the folder each robot's workspace
// remembers) start empty, as for a new user: the robot's host key and home folder are
// new on every run, and what an earlier run kept of them would read as changed or gone.
class FreshProfile {
public:
    FreshProfile() : home_(qgetenv("HOME")) { qputenv("HOME", QFile::encodeName(dir_.path())); }
    ~FreshProfile() { qputenv("HOME", home_); }
    bool isValid() const { return dir_.isValid(); }

private:
    QTemporaryDir dir_;
    QByteArray home_;
};

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(RobotCodeJourney, TheCodePanelListsTheRobotsHomeAndSavesAnEditedFileOnTheRobot)
{
    ENTER_PRIVATE_NETWORK();
    ASSERT_EQ(QProcess::execute(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
                                                       QStringLiteral("up")}),
              0);
    FakeRobotFleet fleet;
    ASSERT_TRUE(fleet.start({{kRobotAddress, kRobotType, kRobotSerial, false}}, 22)) << fleet.error().toStdString();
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
    // The account remembers the robot and the user who last logged in to it.
    const QUrl service = app.service.baseUrl();
    AuthHttpClient account(service, orvexApiHttpClient(service), std::chrono::seconds(20));
    const QString series = QString::fromLatin1(SavedDeviceStore::kRobotSeries);
    awaitTask(account.saveDevice(app.accountToken, series, kRobotType, kRobotSerial, kRobotAddress,
                                 int(fleet.discoveryPort()), robot.user()));
    const std::vector<SavedDevice> saved = awaitTask(account.listDevices(app.accountToken, series));
    ASSERT_EQ(saved.size(), 1u);

    ASSERT_TRUE(app.signIn());
    // The card can be tapped once My Devices found the robot; its family's default login
    // is refused, so the hub asks for the robot's own.
    ASSERT_TRUE(app.tap(QStringLiteral("my-device-tap-") + saved.front().id, 90000)) << "My Devices finds the robot";
    QQuickItem *user = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (user = app.shown(QStringLiteral("jetson-manual-ssh-username-input"))) != nullptr; },
                          30000))
        << "the hub asks for the robot's login";
    EXPECT_EQ(user->property("text").toString(), robot.user());
    app.type(QStringLiteral("jetson-manual-ssh-password-input"), robot.password());
    ASSERT_TRUE(app.tap(QStringLiteral("jetson-manual-ssh-connect")));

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
    app.click(editor);
    QTest::keyClick(&app.window, Qt::Key_End, Qt::ControlModifier);
    app.type(QStringLiteral("code-editor-input"), QStringLiteral("x = 42"));
    ASSERT_EQ(editor->property("text").toString(), QStringLiteral("print('hi')\nx = 42"));
    // Saved at once, ahead of the auto-save.
    QQuickItem *save = app.shown(QStringLiteral("code-save-file"));
    ASSERT_NE(save, nullptr);
    app.click(save);
    EXPECT_TRUE(pollUntil([&] { return readAll(script) == QStringLiteral("print('hi')\nx = 42"); }, 20000))
        << "on the robot: " << readAll(script).toStdString();
    app.shoot(QStringLiteral("journey-robot-code-panel-light"));

    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::Dark));
    EXPECT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));
    app.shoot(QStringLiteral("journey-robot-code-panel-dark"));
    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::System));
}

} // namespace
