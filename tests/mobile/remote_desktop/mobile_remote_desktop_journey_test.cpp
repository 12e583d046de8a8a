// The remote desktop section from the phone's real root, end to end: a robot on a
// loopback address (a real sshd) is opened from the products tab, its workspace's
// "桌面" prepares x11vnc on an Xvfb display through the set-up script and the SSH tunnel,
// and real touches and the keyboard row then drive that display. A small X client of
// the test covers the display and records the buttons and keys that reach it; the
// remote pointer is read with xdotool.
#include "mobile/mobile_workspace_rig_window.h"
#include "mobile/remote_desktop/x_input_recorder.h"

#include "support/coro_test_support.h"
#include "support/device_desktop_display.h"
#include "support/quick_scene_driver.h"
#include "support/sign_in_app_rig.h"
#include "workbench/remote_desktop/remote_desktop_session.h"
#include "workbench/remote_desktop/rfb_client.h"

#include <QDir>
#include <QFile>
#include <QPointingDevice>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>

namespace {

// ControlMask of the X protocol, the bit in an event's state that says Ctrl is held.
constexpr quint16 kControlMask = 4;

// Reduces a reply such as "x:400 y:300 screen:0 window:…" to "x:400 y:300". If xdotool does not
// start or prints nothing, the result is empty and the caller's comparison fails.
QString xdotoolPointer(const QString &display)
{
    QProcess xdotool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    xdotool.setProcessEnvironment(environment);
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation")});
    // The exit status is not looked at; only the text decides.
    xdotool.waitForFinished(10000);
    return QString::fromLatin1(xdotool.readAllStandardOutput()).section(QStringLiteral(" screen"), 0, 0);
}

// The presses and releases of keys, as "Escape+ctrl down" lines.
QStringList keyLines(const QList<XInputRecorder::Event> &events)
{
    QStringList lines;
    for (const auto &event : events) {
        if (event.kind != XInputRecorder::Event::KeyPress && event.kind != XInputRecorder::Event::KeyRelease)
            continue;
        // The keysym is written in hex, so Escape pressed under Ctrl reads "0xff1b+ctrl down". X
        // reports the state from before the event, so pressing Ctrl itself carries no "+ctrl"
        // while releasing it does.
        lines << QStringLiteral("0x%1%2 %3")
                     .arg(event.keysym, 0, 16)
                     .arg(event.state & kControlMask ? QStringLiteral("+ctrl") : QString())
                     .arg(event.kind == XInputRecorder::Event::KeyPress ? QStringLiteral("down") : QStringLiteral("up"));
    }
    return lines;
}

// Gives lines such as "1 down at 400,300". A wheel step shows up here too, because X reports it as
// a press and release of a button.
QStringList buttonLines(const QList<XInputRecorder::Event> &events)
{
    QStringList lines;
    for (const auto &event : events) {
        if (event.kind == XInputRecorder::Event::ButtonPress || event.kind == XInputRecorder::Event::ButtonRelease)
            lines << QStringLiteral("%1 %2 at %3,%4")
                         .arg(event.button)
                         .arg(event.kind == XInputRecorder::Event::ButtonPress ? QStringLiteral("down") : QStringLiteral("up"))
                         .arg(event.x)
                         .arg(event.y);
    }
    return lines;
}

// Gathers events until `lines` makes at least `count` lines of them, and on a timeout returns
// whatever came. The count is a minimum, so callers compare the whole list to notice extra events.
QStringList waitForLines(XInputRecorder &recorder, const std::function<QStringList(const QList<XInputRecorder::Event> &)> &lines,
                         int count)
{
    QList<XInputRecorder::Event> events;
    spinUntil([&] {
        events += recorder.take();
        return lines(events).size() >= count;
    }, 20000);
    // A short extra wait after the count is reached, so that a surplus event still lands in the
    // result.
    QTest::qWait(200);
    events += recorder.take();
    return lines(events);
}

} // namespace

// Owns the X display that stands for the robot's desktop, and cleans up what the test leaves in
// the process-wide session options and in the robot user's processes.
class MobileRemoteDesktopEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString failure = display_.start(QSize(800, 600));
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    }
    void TearDown() override
    {
        // The options are static, so without this reset a later test in the same process would
        // inherit this test's port and display folder.
        RemoteDesktopSession::setDefaultOptions(std::nullopt);
        // x11vnc stays on a device by design; the robot's user must not keep it.
        if (!deviceUser_.isEmpty()) {
            // Finds the processes by owner and by name in /proc, where the folder name is the
            // process id. The kernel ends `comm` with a newline, hence the one in the comparison.
            if (const passwd *user = getpwnam(deviceUser_.toLocal8Bit().constData())) {
                for (const QFileInfo &entry : QDir(QStringLiteral("/proc")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                    QFile comm(entry.filePath() + QStringLiteral("/comm"));
                    if (entry.ownerId() == user->pw_uid && comm.open(QIODevice::ReadOnly) && comm.readAll() == "x11vnc\n")
                        ::kill(entry.fileName().toInt(), SIGTERM);
                }
            }
        }
    }

    DeviceDesktopDisplay display_;
    // Stays empty until the test has its robot, and TearDown then skips the search for processes.
    QString deviceUser_;
};

TEST_F(MobileRemoteDesktopEndToEnd, FromThePhoneRootTouchesAndTheKeyboardRowDriveTheRobotsDesktop)
{
    RobotOnPhone robot;
    ASSERT_TRUE(robot.start()) << robot.robots.fleet().error().toStdString();
    SshdFixture &device = robot.robots.fleet().sshd(RobotFleetRig::kMoved);
    ASSERT_TRUE(device.installSudoStandIn()) << device.error().toStdString();
    // Set before anything can start x11vnc, so TearDown cleans up even when a later assertion ends
    // the test early.
    deviceUser_ = device.user();
    RemoteDesktopSession::Options options;
    options.vncPort = SshdFixture::freeLoopbackPort();
    // The session and the set-up script each have their own port setting, and the two must agree
    // for the tunnel to reach the server.
    options.provisioner.script.vncPort = options.vncPort;
    // The robot shows exactly the test's display.
    options.provisioner.script.socketDirectory = display_.socketFolder();
    // Must come before the workspace is opened, so that the section's session picks these options
    // up.
    RemoteDesktopSession::setDefaultOptions(options);
    XInputRecorder recorder;
    QString error;
    const QString display = display_.display();
    ASSERT_TRUE(recorder.start(display, &error)) << error.toStdString();

    sign_in_rig::SignInApp app(sign_in_rig::PhoneMode{OrvexTargetPlatform::Android});
    ASSERT_NE(openPhoneWorkspace(app, false), nullptr);
    app.click(app.waitFor(QStringLiteral("mobile-workspace-section-remoteDesktop")));

    // Preparing runs the set-up script on the robot: a busy machine needs minutes.
    QQuickItem *framebuffer = nullptr;
    // The item can be shown before it has a client, and the client can exist before its first
    // picture, so all three are awaited. The pointer is fetched again on each pass because the
    // item may be replaced.
    ASSERT_TRUE(spinUntil([&] {
        framebuffer = sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-remote-framebuffer"));
        return framebuffer && framebuffer->property("client").value<RfbClient *>()
               && framebuffer->property("client").value<RfbClient *>()->hasFrame();
    }, 240000)) << "the desktop with a picture; shown: "
                  << [&] {
                         // Runs only when the wait has failed, since the message is built in the
                         // failing branch. It reports the last 300 characters of the visible texts
                         // and the sockets that mention the port or x11vnc.
                         QStringList texts;
                         QuickSceneDriver::collectTexts(app.root.get(), texts);
                         QProcess sockets;
                         sockets.start(QStringLiteral("ss"), {QStringLiteral("-tnap")});
                         sockets.waitForFinished(5000);
                         QStringList vnc;
                         for (const QString &line : QString::fromLocal8Bit(sockets.readAllStandardOutput()).split(QLatin1Char('\n')))
                             if (line.contains(QStringLiteral(":%1").arg(options.vncPort)) || line.contains(QStringLiteral("x11vnc")))
                                 vnc << line.simplified();
                         return (texts.join(QStringLiteral(" | ")).right(300) + QStringLiteral("; VNC sockets: ")
                                 + vnc.join(QStringLiteral("; ")))
                             .toStdString();
                     }();
    auto *client = framebuffer->property("client").value<RfbClient *>();
    EXPECT_EQ(client->screenSize(), QSize(800, 600));
    QTest::qWait(450);
    // Drops what the recorder saw during the preparation, so the next lines come from the tap
    // alone.
    recorder.take();

    // A tap at the canvas's centre: the remote pointer on the centre pixel, clicked there.
    QPointingDevice *touchScreen = QTest::createTouchDevice();
    // The middle of the item maps to the middle of the 800x600 desktop, which is where 400,300
    // comes from, whatever scale the picture is drawn at.
    const QPoint centre = framebuffer->mapToScene(QPointF(framebuffer->width() / 2, framebuffer->height() / 2)).toPoint();
    QTest::touchEvent(&app.window, touchScreen).press(0, centre);
    QTest::touchEvent(&app.window, touchScreen).release(0, centre);
    EXPECT_EQ(waitForLines(recorder, buttonLines, 2), (QStringList{QStringLiteral("1 down at 400,300"),
                                                                   QStringLiteral("1 up at 400,300")}));
    EXPECT_EQ(xdotoolPointer(display), QStringLiteral("x:400 y:300"));

    // Two fingers swiping up, then down: wheel buttons 4 and 5.
    QTest::touchEvent(&app.window, touchScreen).press(0, centre);
    QTest::touchEvent(&app.window, touchScreen).stationary(0).press(1, centre + QPoint(40, 0));
    // (Qt Quick hands on the moves of one frame together: each move gets its frame.)
    QTest::touchEvent(&app.window, touchScreen).move(0, centre - QPoint(0, 12)).stationary(1);
    // Without a frame in between, the 12 pixels up and the 12 back would merge into no movement at
    // all, and no wheel step would be sent.
    QTest::qWait(100);
    QTest::touchEvent(&app.window, touchScreen).move(0, centre).stationary(1);
    QTest::qWait(100);
    QTest::touchEvent(&app.window, touchScreen).release(0, centre).release(1, centre + QPoint(40, 0));
    // Six lines: two that come before the scrolling and are not checked, then a press and release
    // for each of the two wheel steps.
    const QStringList wheel = waitForLines(recorder, buttonLines, 6);
    ASSERT_EQ(wheel.size(), 6) << wheel.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(wheel.at(2).startsWith(QStringLiteral("4 down"))) << wheel.at(2).toStdString();
    EXPECT_TRUE(wheel.at(3).startsWith(QStringLiteral("4 up")));
    EXPECT_TRUE(wheel.at(4).startsWith(QStringLiteral("5 down"))) << wheel.at(4).toStdString();
    EXPECT_TRUE(wheel.at(5).startsWith(QStringLiteral("5 up")));

    // The keyboard row: Ctrl latched and "Esc", "Enter", then text typed in the field.
    app.click(app.waitFor(QStringLiteral("mobile-remote-keyboard-toggle")));
    QQuickItem *input = app.waitFor(QStringLiteral("mobile-remote-keyboard-input"));
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(app.waitFor(QStringLiteral("mobile-remote-keyboard-toggle"))->property("selected").toBool());
    // Tapping Ctrl only latches it; the four lines expected next all follow from the tap on Esc,
    // which is wrapped in a Ctrl press and release.
    app.click(app.waitFor(QStringLiteral("mobile-remote-key-Ctrl")));
    app.click(app.waitFor(QStringLiteral("mobile-remote-key-Esc")));
    EXPECT_EQ(waitForLines(recorder, keyLines, 4),
              (QStringList{QStringLiteral("0xffe3 down"), QStringLiteral("0xff1b+ctrl down"), QStringLiteral("0xff1b+ctrl up"),
                           QStringLiteral("0xffe3+ctrl up")}));
    app.click(app.waitFor(QStringLiteral("mobile-remote-key-Enter")));
    // No "+ctrl" here, which shows that the latch was used up by the one key before.
    EXPECT_EQ(waitForLines(recorder, keyLines, 2), (QStringList{QStringLiteral("0xff0d down"), QStringLiteral("0xff0d up")}));
    // The key clicks go to the window, which hands them to the focused item, so the field needs
    // the focus first.
    input->forceActiveFocus();
    for (const QChar c : QStringLiteral("ls -la"))
        QTest::keyClick(&app.window, c.toLatin1());
    QTest::keyClick(&app.window, Qt::Key_Return);
    QStringList typed;
    // Six characters give twelve lines, a press and a release each. Only the presses are kept, and
    // chopped(5) cuts " down" off, leaving the keysym. A Return sent to the robot would add 0xff0d
    // at the end.
    for (const QString &line : waitForLines(recorder, keyLines, 12))
        if (line.endsWith(QStringLiteral(" down")))
            typed << line.chopped(5);
    EXPECT_EQ(typed, (QStringList{QStringLiteral("0x6c"), QStringLiteral("0x73"), QStringLiteral("0x20"), QStringLiteral("0x2d"),
                                  QStringLiteral("0x6c"), QStringLiteral("0x61")}))
        << "the text as typed, no Return";

    app.click(app.waitFor(QStringLiteral("mobile-remote-keyboard-close")));
    // The row may take a moment to go, so its field is polled for until it is no longer shown.
    EXPECT_TRUE(spinUntil([&] { return !sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-remote-keyboard-input")); }));
}
