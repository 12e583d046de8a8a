// Pictures of the device workspace from the real root, for a robot on a loopback address:
// the overview, the terminal running vim and the files, in both looks, light and dark.
// Written to build/screenshots/mobile-workspace-*.png, mobile-terminal-*.png and
// mobile-files-*.png; each must show a drawn screen.
#include "mobile/mobile_workspace_rig_window.h"
#include "mobile/native_shell/mobile_native_shell.h"

#include "support/screenshot_support.h"
#include "workbench/terminal/terminal_test_support.h"

#include "ui/platform/orvex_platform_settings.h"

#include <gtest/gtest.h>

namespace {

using sign_in_rig::PhoneMode;
using sign_in_rig::SignInApp;

void shootWorkspace(QQuickWindow &window, const QString &name)
{
    QTest::qWait(700); // the section's fade and the page motion settle
    const QImage picture = window.grabWindow();
    EXPECT_GE(distinctColours(picture, 5), 20) << name.toStdString();
    EXPECT_TRUE(picture.save(screenshotPath(name)));
}

// Each look is a suite of its own (IOS/…, Android/…), so CTest shoots them side by side.
class MobileWorkspaceScreenshots : public ::testing::TestWithParam<bool> {};

} // namespace

TEST_P(MobileWorkspaceScreenshots, OverviewTerminalAndFilesLightAndDark)
{
    MobileNativeShell::setChannels(nullptr);
    RobotOnPhone robot;
    ASSERT_TRUE(robot.start()) << robot.robots.fleet().error().toStdString();
    const bool ios = GetParam();
    {
        for (const bool dark : {false, true}) {
            OrvexPlatformSettings::instance()->setSystemDark(dark);
            const QString look = QString::fromLatin1(ios ? "ios" : "android") + (dark ? "-dark" : "-light");
            PhoneMode mode;
            mode.platform = ios ? OrvexTargetPlatform::IOS : OrvexTargetPlatform::Android;
            SignInApp app(mode);
            MobileDeviceWorkspace *workspace = openPhoneWorkspace(app, ios);
            ASSERT_NE(workspace, nullptr);
            ASSERT_NE(app.waitFor(QStringLiteral("mobile-device-overview")), nullptr);
            shootWorkspace(app.window, QStringLiteral("mobile-workspace-") + look);

            ASSERT_NE(showWorkspaceSection(app, QStringLiteral("terminal"), QStringLiteral("mobile-ssh-terminal-view")),
                      nullptr);
            TerminalEmulator &terminal = *workspace->terminal()->terminal();
            QTest::qWait(500);
            app.type(QStringLiteral("mobile-ssh-terminal-view"),
                     QStringLiteral("printf 'int main() {\\n  return 42;\\n}\\n' > demo.c; vim demo.c"));
            QTest::keyClick(&app.window, Qt::Key_Return);
            ASSERT_TRUE(spinUntil([&] { return terminal.altScreen(); }, 20000)) << terminal_test::allText(terminal).toStdString();
            ASSERT_TRUE(terminal_test::waitForText(terminal, QStringLiteral("return 42;")));
            shootWorkspace(app.window, QStringLiteral("mobile-terminal-") + look);
            app.type(QStringLiteral("mobile-ssh-terminal-view"), QStringLiteral(":q!"));
            QTest::keyClick(&app.window, Qt::Key_Return);
            ASSERT_TRUE(spinUntil([&] { return !terminal.altScreen(); }, 20000));

            ASSERT_NE(showWorkspaceSection(app, QStringLiteral("files"), QStringLiteral("mobile-file-transfer")), nullptr);
            ASSERT_TRUE(spinUntil([&] { return !workspace->fileTransfer()->entries().isEmpty(); }, 20000));
            shootWorkspace(app.window, QStringLiteral("mobile-files-") + look);
        }
    }
    OrvexPlatformSettings::instance()->setSystemDark(false);
}

INSTANTIATE_TEST_SUITE_P(IOS, MobileWorkspaceScreenshots, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(Android, MobileWorkspaceScreenshots, ::testing::Values(false));
