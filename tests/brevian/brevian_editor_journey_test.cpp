#include "brevian_robot_computer.h"
#include "brevian_robot_home.h"

#include "fixtures/brevian_gateway/fake_brevian_gateway.h"
#include "support/private_network_test.h"
#include "support/quick_item_search.h"
#include "support/saved_robot_journey.h"
#include "support/tcp_connection_count.h"

#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QJsonDocument>
#include <QJsonObject>

// A person poses the arm in its "上位机" from the application's real root view: ada's saved
// BREVIAN_ADVANCED (a private sshd on 127.0.0.2:22 whose user runs Debian's python3, the
// scripted gateway on 8080 of the same address). Types a pulse, records twelve frames,
// saves them on the robot, reopens them from the picker and plays them; the frames reach
// the gateway. The editor is shot empty, with twelve frames and with the picker open, in
// the light and the dark theme.
namespace {

using namespace saved_robot_journey;

QList<QJsonObject> journeyCommands(const FakeBrevianGateway &arm)
{
    QList<QJsonObject> commands;
    for (const QJsonObject &request : arm.requests(QStringLiteral("/command")))
        commands << QJsonDocument::fromJson(request.value("body").toString().toUtf8()).object();
    return commands;
}

// Shoots the screen as brevian-editor-<name>-light and -dark.
void shootInBothThemes(Journey &app, const QString &name)
{
    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        QCoro::waitFor(OrvexThemeController::instance()->set(mode));
        spinUntil([] { return !OrvexTheme::instance()->transitioning(); });
        app.shoot(QStringLiteral("brevian-editor-") + name + u'-' + OrvexThemeController::modeName(mode));
    }
    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::Light));
}

// Replaces an input's text by what the keyboard types, then presses Enter.
void retype(Journey &app, const QString &input, const QString &text)
{
    QQuickItem *field = app.waitFor(input);
    ASSERT_TRUE(field) << input.toStdString();
    field->forceActiveFocus();
    QTest::keyClick(&app.window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&app.window, Qt::Key_Backspace);
    app.type(input, text);
}

TEST(BrevianEditorJourney, PosesRecordsSavesReopensAndPlaysOnTheArm)
{
    ENTER_PRIVATE_NETWORK();
    ASSERT_TRUE(bringUpLoopback());
    const QString address = QString::fromLatin1(kRobotAddress);
    for (const int port : {22, 8080})
        ASSERT_FALSE(listeningOn(port)) << port << " is taken in the private network";

    SshdFixture robot(robotSshd());
    ASSERT_TRUE(robot.start()) << robot.error().toStdString();
    ASSERT_TRUE(brevian_robot::dress(robot, false)) << robot.error().toStdString();
    const QString groups = brevian_home::plantFolder(robot, QStringLiteral("ActionGroups"));
    FakeBrevianGateway arm;
    ASSERT_TRUE(arm.start(address, 8080));

    Journey app;
    ASSERT_TRUE(app.root);
    ASSERT_TRUE(app.signInWithSavedRobot(robot, QStringLiteral("BREVIAN_ADVANCED"), QStringLiteral("BR-0001")));
    const QString opened = app.openRobot(robot);
    ASSERT_TRUE(opened.isEmpty()) << opened.toStdString() << "\n" << robot.log().toStdString();
    ASSERT_TRUE(app.choosePanel(QStringLiteral("上位机"), QStringLiteral("brevian-action-editor-panel")));
    QQuickItem *panel = app.shown(QStringLiteral("brevian-action-editor-panel"));
    ASSERT_TRUE(panel);
    auto *editor = panel->property("editor").value<QObject *>();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(spinUntil([&] { return !editor->property("busy").toBool(); }, 30000)) << "the silent first listing ends";
    shootInBothThemes(app, QStringLiteral("empty"));

    // Pose: servo 1 typed as 300 reaches the arm in a debounced command.
    retype(app, QStringLiteral("brevian-servo-1-value-input"), QStringLiteral("300"));
    QTest::keyClick(&app.window, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] {
        const QList<QJsonObject> commands = journeyCommands(arm);
        return !commands.isEmpty() && commands.last().value("arm").toObject().value("joint1").toInt() == 300;
    }, 10000)) << "the typed pulse is sent to the arm";

    // Twelve frames of 100 ms, the gripper opened a little more for each.
    retype(app, QStringLiteral("brevian-time-field-input"), QStringLiteral("100"));
    for (int frame = 0; frame < 12; ++frame) {
        retype(app, QStringLiteral("brevian-servo-10-value-input"), QString::number(200 + 50 * frame));
        QTest::keyClick(&app.window, Qt::Key_Return);
        ASSERT_TRUE(app.tap(QStringLiteral("brevian-add-frame")));
    }
    ASSERT_EQ(editor->property("frameCount").toInt(), 12);
    EXPECT_EQ(findItem(panel, "brevian-total-time")->property("text").toString(), QStringLiteral("1.2"));
    shootInBothThemes(app, QStringLiteral("12-frames"));

    // Save on the robot under a typed name.
    ASSERT_TRUE(app.tap(QStringLiteral("brevian-save-group")));
    retype(app, QStringLiteral("orvex-text-prompt-input"), QStringLiteral("wave"));
    ASSERT_TRUE(app.tap(QStringLiteral("orvex-text-prompt-confirm")));
    ASSERT_TRUE(spinUntil([&] { return editor->property("currentGroup").toString() == QStringLiteral("wave"); }, 30000));
    EXPECT_EQ(brevian_home::sqliteLines(groups + QStringLiteral("/wave.d6a"),
                                        QStringLiteral("SELECT count(*), min(Servo10), max(Servo10), sum(Time) FROM ActionGroup")),
              QStringList{QStringLiteral("12|200|750|1200")});

    // Clear the list, reopen the group from the picker.
    ASSERT_TRUE(app.tap(QStringLiteral("brevian-delete-all-frames")));
    ASSERT_EQ(editor->property("frameCount").toInt(), 0);
    ASSERT_TRUE(app.tap(QStringLiteral("brevian-open-group")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("brevian-group-picker-row-wave"))) << "the picker lists the saved group";
    shootInBothThemes(app, QStringLiteral("picker"));
    ASSERT_TRUE(app.tap(QStringLiteral("brevian-group-picker-row-wave")));
    ASSERT_TRUE(spinUntil([&] { return editor->property("frameCount").toInt() == 12; }, 30000));

    // Play: every frame reaches the gateway with its pulses and its time.
    const qsizetype before = journeyCommands(arm).size();
    ASSERT_TRUE(app.tap(QStringLiteral("brevian-run")));
    ASSERT_TRUE(spinUntil([&] { return !editor->property("running").toBool(); }, 20000));
    const QList<QJsonObject> played = journeyCommands(arm).mid(before);
    ASSERT_EQ(played.size(), 12);
    for (int frame = 0; frame < 12; ++frame) {
        EXPECT_EQ(played[frame].value("gripper").toInt(), 200 + 50 * frame) << frame;
        EXPECT_EQ(played[frame].value("arm").toObject().value("joint1").toInt(), 300) << frame;
        EXPECT_EQ(played[frame].value("duration").toDouble(), 0.1) << frame;
    }
    app.shoot(QStringLiteral("journey-brevian-editor-played"));
}

} // namespace
