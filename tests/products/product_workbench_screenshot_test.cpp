/*
 * Drives a complete workbench window against a local sshd, once per theme, and saves pictures of
 * the overview, the remote terminal and the file transfer. The server and the login are set up
 * once; each theme gets its own window over that login. Besides saving images, the test checks
 * that text really comes back from the shell and that the file transfer header keeps its parts
 * apart at two widths and with long names.
 */
#include "workbench/terminal/terminal_test_support.h"

#include "robot_workbench_window.h"

#include "support/quick_item_search.h"
#include "support/screenshot_support.h"

#include "device_setup/login/device_ssh_session.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"
#include "workbench/terminal/ssh_terminal_session.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include "support/sshd_rig_connector.h"

// The workbench of a robot (a private sshd standing in for it, logged in the way the
// hub does) in a real window under Xvfb: the overview, then the remote connection
// panel with its terminal running over the hub's login and its file transfer, light and
// dark.
TEST(ProductWorkbenchScreenshot, OverviewAndRemoteConnectionOverARobotInLightAndDark)
{
    SshdFixture sshd;
    ASSERT_TRUE(sshd.start()) << sshd.error().toStdString();
    // Declared after the server, so the login is destroyed before the sshd it talks to. The device
    // below is a reference into this object.
    HubRobotLogin hub(sshd);
    ASSERT_TRUE(hub.device);
    const auto &device = hub.device;

    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        const QString suffix = OrvexThemeController::modeName(mode);
        SCOPED_TRACE(suffix.toStdString());
        QCoro::waitFor(OrvexThemeController::instance()->set(mode));
        // set() finishing does not mean the colours have settled; a grab during the transition
        // would show a mix of both themes.
        ASSERT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));

        // A new window for each theme over the same device login, so the dark pass depends on the
        // light one having left that login usable.
        RobotWorkbenchWindow robot(sshd, device);
        const QString failure = robot.show(robotWorkbenchScene(
            QStringLiteral("DOVREL_H1"), QStringLiteral("DV-2026-0042"),
            QStringLiteral("accountUsername: \"ada\", accountEmail: \"ada@example.invalid\", simulated: true")));
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        QQuickWindow &window = robot.window;
        QQuickItem *scene = robot.scene();
        ProductWorkbenchState *state = robot.state();
        ASSERT_TRUE(state);
        ASSERT_TRUE(spinUntil([&] { return findItem(scene, QStringLiteral("unadapted-overview-panel")); }));
        QTest::qWait(500); // the shell's fades settle
        const QImage overview = window.grabWindow();
        ASSERT_FALSE(overview.isNull());
        overview.save(screenshotPath(QStringLiteral("product-workbench-overview-") + suffix));
        // A blank grab has a single colour, so a count above 20 tells a drawn window from an empty
        // one without comparing against a stored picture.
        EXPECT_GT(distinctColours(overview), 20) << "the shell and the overview are drawn";

        state->selectPanel(1);
        SshTerminalSession *terminal = state->sessions().terminal;
        // Choosing the panel is what starts the connection, so the login has to be waited for
        // before anything is typed.
        ASSERT_TRUE(waitForSshdLogin([&] { return terminal->stage() == SshTerminalStage::Connected; }))
            << terminal->errorMessage().toStdString();
        EXPECT_FALSE(terminal->ownsConnection()) << "the terminal runs over the hub's login";
        // The typed command contains the text as well, so seeing it once on the screen would not
        // prove that the shell ran it.
        terminal->terminal()->sendText(QStringLiteral("echo 工作台就绪\r"));
        ASSERT_TRUE(terminal_test::waitForText(*terminal->terminal(), QStringLiteral("工作台就绪"), 2));
        QTest::qWait(500);
        const QImage remote = window.grabWindow();
        remote.save(screenshotPath(QStringLiteral("product-workbench-remote-") + suffix));
        EXPECT_GT(distinctColours(remote), 20);

        // 文件传输 in the same panel: its header holds both names and both badges, at
        // this 1280 px window and wider.
        QQuickItem *panel = findItem(scene, QStringLiteral("remote-connection-panel"));
        ASSERT_TRUE(panel);
        // A QML function with an untyped parameter takes a QVariant; passing a plain int would not
        // match its signature.
        QMetaObject::invokeMethod(panel, "select", Q_ARG(QVariant, 2));
        QQuickItem *header = nullptr;
        QQuickItem *remoteName = nullptr;
        // Both lookups are repeated on each poll because the header may not exist yet, and the
        // name inside it may still be empty. The pointers found last are used by the checks below.
        ASSERT_TRUE(spinUntil([&] {
            header = findItem(scene, QStringLiteral("file-transfer-header"));
            remoteName = header ? findItem(header, QStringLiteral("file-transfer-remote-name")) : nullptr;
            return remoteName && remoteName->isVisible() && !remoteName->property("text").toString().isEmpty();
        }, 30000));
        // Every part inside the header, clear of the send buttons; a name only cut short
        // when it is long.
        const auto expectFits = [&](bool namesMayElide) {
            // Everything is mapped to scene coordinates, since the parts may have different
            // parents and their own x and y could not be compared.
            const QRectF box = header->mapRectToScene(QRectF(0, 0, header->width(), header->height()));
            // Starts as a null rectangle, and uniting that with another gives the other, so the
            // area is the box around both buttons, including the gap between them, and does not
            // stretch to the origin.
            QRectF sendArea;
            for (const char *send : {"file-transfer-upload", "file-transfer-download"}) {
                QQuickItem *button = findItem(header, QString::fromLatin1(send));
                ASSERT_TRUE(button);
                sendArea |= button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            }
            for (const char *part : {"file-transfer-local-name", "file-transfer-local-badge", "file-transfer-remote-badge",
                                     "file-transfer-remote-name"}) {
                QQuickItem *item = findItem(header, QString::fromLatin1(part));
                ASSERT_TRUE(item) << part;
                const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                EXPECT_TRUE(item->isVisible() && rect.width() > 0) << part;
                EXPECT_TRUE(box.contains(rect)) << part << " leaves the header";
                // Rectangles that only share an edge do not intersect, so a part may touch the
                // send area but not enter it.
                EXPECT_FALSE(rect.intersects(sendArea)) << part << " runs under the send buttons";
                // The class is matched by name because QQuickText has no public header. Parts that
                // are not text have no cut-off to check.
                if (item->inherits("QQuickText") && !namesMayElide)
                    EXPECT_FALSE(item->property("truncated").toBool()) << part << " is cut short";
            }
        };
        for (const int width : {1280, 1600}) {
            SCOPED_TRACE(width);
            window.resize(width, 800);
            // An item in a plain window does not follow the window's size by itself, so both are
            // set together.
            scene->setSize(window.size());
            QTest::qWait(500);
            expectFits(false);
        }
        // Back to the narrower width, where long names have the least room.
        window.resize(1280, 800);
        scene->setSize(window.size());
        // A computer and a robot with long names, as a Jetson's host name often is.
        findItem(header, QStringLiteral("file-transfer-local-name"))
            ->setProperty("text", QStringLiteral("ada-workstation-研发部-二号实验室-ubuntu"));
        remoteName->setProperty("text", QStringLiteral("jetson-orin-nano-developer-kit-lab03"));
        QTest::qWait(500);
        expectFits(true);
        const QImage files = window.grabWindow();
        files.save(screenshotPath(QStringLiteral("product-workbench-files-") + suffix));
        EXPECT_GT(distinctColours(files), 20);
        window.resize(1280, 800);
        scene->setSize(window.size());
        robot.close();
    }
    // The theme controller is shared by the whole process, so the mode is put back for whatever
    // runs next.
    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::System));
    EXPECT_FALSE(device->isClosed()) << "leaving the workbench leaves the hub's login open";
}
