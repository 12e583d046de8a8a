/*
 * Checks the permission help for arm serial ports and cameras on three host platforms, and the two
 * ways of acting on it. Each card is compared field by field. The Linux commands then go to the
 * terminal launcher, first with a recording starter and later with a fake executable found through
 * PATH, and the script it builds is run in a real bash. Settings targets are taken from the cards
 * and handed to a recording tool runner. PATH belongs to the whole process, so it is put back
 * straight after each call that needs it changed.
 */
#include "lerobot/guidance/lerobot_permission_actions.h"
#include "lerobot/guidance/lerobot_permission_guidance.h"
#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using P = LeRobotHostPlatform;
// Written out here instead of being taken from a card, so the card test compares against an
// independent text. $USER stays unexpanded for the shell in the terminal to fill in.
const QString kDialout = QStringLiteral("sudo usermod -aG dialout \"$USER\"");
const QString kVideo = QStringLiteral("sudo usermod -aG video \"$USER\"");

struct Started {
    QString program;
    QStringList arguments;
};

} // namespace

TEST(LeRobotPermissionGuidanceTest, GivesEachPlatformItsCard)
{
    struct Case {
        LeRobotPermissionGuidance guidance;
        QString title;
        QString action;
        QString messageStart;
        QString messageEnd;
        // An empty optional demands that the card offers no command. Only the two Linux permission
        // cards expect one.
        std::optional<QString> command;
        // True demands both a settings label and a settings target, false demands neither.
        bool settings;
    };
    // The leading space belongs to the expected text, because the row joins this straight onto the
    // sentence before it.
    const QString keepsBinding = " OrvexDeck 会保留当前主臂和从臂绑定，重新扫描不会交换设备身份。";
    const QString preview = " 重新探测后请逐路预览，并再次确认相机用途。";
    const Case cases[] = {
        {serialDiscoveryGuidance(P::macos), "尚未发现机械臂控制板", "刷新串口", "使用可传输数据的 USB 线",
         "若 macOS 弹出 USB 配件连接提示，请选择允许；然后重新插拔 USB 并刷新。", std::nullopt, false},
        {serialDiscoveryGuidance(P::linux), "尚未发现机械臂控制板", "刷新串口", "使用可传输数据的 USB 线",
         "若端口存在但无法打开，再按 dialout 权限提示处理。", std::nullopt, false},
        {serialUnavailableGuidance(P::windows), "重新连接机械臂串口", "重新扫描串口", "关闭串口监视器和烧录软件；",
         "对应 COM 端口没有警告标记。" + keepsBinding, std::nullopt, false},
        {serialPermissionGuidance(P::macos), "释放串口访问", "重新扫描串口", "关闭 Arduino IDE", "再回到 OrvexDeck 重新扫描。",
         std::nullopt, false},
        {serialPermissionGuidance(P::linux), "授予串口访问权限", "重新扫描串口", "当前账户不能打开机械臂串口。",
         "请安装设备厂商提供的 udev 规则。", kDialout, false},
        {cameraUnavailableGuidance(P::linux), "重新连接摄像机", "重新探测相机", "关闭占用 /dev/video* 的软件",
         "再按 video 组权限指引处理。" + preview, std::nullopt, false},
        {cameraPermissionGuidance(P::macos), "允许 OrvexDeck 使用相机", "重新探测相机", "打开 macOS“系统设置",
         "请重新打开 OrvexDeck。", std::nullopt, true},
        {cameraPermissionGuidance(P::windows), "允许 OrvexDeck 使用相机", "重新探测相机", "打开 Windows“设置",
         "然后回到本页重新探测。", std::nullopt, true},
        {cameraPermissionGuidance(P::linux), "授予相机访问权限", "重新探测相机", "当前账户不能打开 /dev/video*。",
         "只有点击按钮后才会打开可见终端。", kVideo, false},
    };
    for (const Case &c : cases) {
        // Some titles occur in two rows, such as the discovery cards for macOS and Linux, so the
        // message printed on a failure helps to tell them apart.
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(c.guidance.title, c.title);
        EXPECT_EQ(c.guidance.actionLabel, c.action);
        EXPECT_TRUE(c.guidance.message.startsWith(c.messageStart)) << c.guidance.message.toStdString();
        EXPECT_TRUE(c.guidance.message.endsWith(c.messageEnd)) << c.guidance.message.toStdString();
        EXPECT_EQ(c.guidance.terminalCommand, c.command);
        EXPECT_EQ(c.guidance.settingsLabel.has_value(), c.settings);
        EXPECT_EQ(c.guidance.settingsTarget.has_value(), c.settings);
        if (c.settings)
            EXPECT_EQ(*c.guidance.settingsLabel, "打开相机权限设置");
    }
}

TEST(LeRobotPermissionTerminalTest, RunsOnlyTheGuidanceCommandsOnLinux)
{
    std::vector<Started> started;
    // Answering false sends the launcher on to its next candidate, so a single call reveals the
    // whole list in order.
    LeRobotDetachedStarter recording = [&started](const QString &program, const QStringList &arguments) {
        started.push_back({program, arguments});
        return false; // nothing installed
    };
    // Three refusals: an accepted command on another platform, a blank command, and a command that
    // no card offers. The empty record afterwards shows that they are turned down before the
    // starter is called.
    EXPECT_FALSE(awaitTask(openLeRobotPermissionTerminal(P::macos, kDialout, recording)));
    EXPECT_FALSE(awaitTask(openLeRobotPermissionTerminal(P::linux, "   ", recording)));
    EXPECT_FALSE(awaitTask(openLeRobotPermissionTerminal(P::linux, "rm -rf ~", recording)));
    EXPECT_TRUE(started.empty());

    // Spaces around the command are tolerated but not passed on: the expected script below is
    // built from the bare command.
    EXPECT_FALSE(awaitTask(openLeRobotPermissionTerminal(P::linux, " " + kVideo + " ", recording)));
    // Has to stop the test on a mismatch, since the loop indexes two lists of exactly five
    // entries.
    ASSERT_EQ(started.size(), 5u);
    const QStringList programs{"x-terminal-emulator", "gnome-terminal", "konsole", "kitty", "alacritty"};
    // What each terminal needs before the command to run. For gnome-terminal the full list is
    // "--", "bash", "-lc" and the script as one argument; kitty takes the command directly.
    const QList<QStringList> leading{{"-e"}, {"--"}, {"-e"}, {}, {"-e"}};
    for (std::size_t i = 0; i < started.size(); ++i) {
        EXPECT_EQ(started[i].program, programs.at(qsizetype(i)));
        const QStringList expected =
            leading.at(qsizetype(i)) + QStringList{"bash", "-lc", leRobotPermissionTerminalScript(kVideo)};
        EXPECT_EQ(started[i].arguments, expected);
    }
}

TEST(LeRobotPermissionTerminalTest, StartsTheOnlyInstalledTerminal)
{
    QTemporaryDir bin;
    const QString record = QDir(bin.path()).filePath("argv");
    QFile kitty(QDir(bin.path()).filePath("kitty"));
    ASSERT_TRUE(kitty.open(QIODevice::WriteOnly));
    // Ends every argument with a NUL because the script argument itself contains line breaks.
    // Writing to a .tmp file and renaming it means that the record, once it exists, is complete.
    // /bin/mv needs its full path, as PATH will hold only the temporary folder.
    kitty.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + QFile::encodeName(record) +
                ".tmp'\n/bin/mv '" + QFile::encodeName(record) + ".tmp' '" + QFile::encodeName(record) + "'\n");
    // Must come before the launch: it flushes the script, and Linux refuses to execute a file that
    // is still open for writing.
    kitty.close();
    kitty.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()));
    const bool opened = awaitTask(openLeRobotPermissionTerminal(P::linux, kDialout));
    // Restored before the first assertion, so that a failing ASSERT cannot leave the narrowed PATH
    // to later tests.
    qputenv("PATH", path);
    EXPECT_TRUE(opened);
    // The terminal is started detached, so its record may appear only after the task has finished.
    ASSERT_TRUE(pollUntil([&] { return QFile::exists(record); }));
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    QList<QByteArray> arguments = recorded.readAll().split('\0');
    // The NUL after the last argument makes split return an empty fourth piece; dropping it leaves
    // the three real arguments.
    arguments.removeLast();
    ASSERT_EQ(arguments.size(), 3);
    EXPECT_EQ(arguments.at(0), "bash");
    EXPECT_EQ(arguments.at(1), "-lc");
    EXPECT_EQ(QString::fromUtf8(arguments.at(2)), leRobotPermissionTerminalScript(kDialout));

    QTemporaryDir empty;
    qputenv("PATH", QFile::encodeName(empty.path()));
    const bool none = awaitTask(openLeRobotPermissionTerminal(P::linux, kDialout));
    qputenv("PATH", path);
    EXPECT_FALSE(none);
}

TEST(LeRobotPermissionTerminalTest, TheScriptShowsTheCommandAsWrittenAndKeepsItsStatus)
{
    struct Case {
        QString command;
        QByteArray output;
        int status;
    };
    const Case cases[] = {
        {"echo 'it'\"'\"'s quoted'", "it's quoted\n", 0},
        {"printf '%s\\n' \"a b\"; false", "a b\n", 1},
    };
    for (const Case &c : cases) {
        QProcess bash;
        bash.start("/bin/bash", {"-c", leRobotPermissionTerminalScript(c.command)});
        // Answers the closing "press Enter" prompt; without it or the end of input that follows,
        // the script would keep waiting.
        bash.write("\n");
        bash.closeWriteChannel();
        ASSERT_TRUE(bash.waitForFinished(10000));
        // The command's own status has to survive the closing message and the prompt: the row
        // ending in "false" must give 1, not the 0 of a later step.
        EXPECT_EQ(bash.exitCode(), c.status);
        // Compares the entire output. The command appears unexpanded, quotes and backslashes
        // included, before the line it prints.
        const QByteArray expected = "OrvexDeck 需要系统权限。请确认下面的命令，并按提示输入登录密码：\n" +
                                    c.command.toUtf8() + "\n\n" + c.output +
                                    "\n命令已结束。若执行成功，请注销并重新登录，然后回到 OrvexDeck 重试。\n"
                                    "按 Enter 关闭此终端。\n";
        EXPECT_EQ(bash.readAllStandardOutput(), expected);
    }
}

TEST(LeRobotPermissionSettingsTest, OpensThePrivacySettingsWithTheSystemTool)
{
    std::vector<Started> ran;
    // Exit code the fake tool reports, or nothing when it could not be run. The runner holds a
    // reference, so later assignments change its next answer.
    std::optional<int> answer = 0;
    LeRobotToolRunner runner = [&ran, &answer](QString program,
                                               QStringList arguments) -> QCoro::Task<std::optional<int>> {
        ran.push_back({program, arguments});
        co_return answer;
    };
    const QString macTarget = *cameraPermissionGuidance(P::macos).settingsTarget;
    const QString windowsTarget = *cameraPermissionGuidance(P::windows).settingsTarget;
    EXPECT_TRUE(awaitTask(openLeRobotPermissionSettings(P::macos, macTarget, runner)));
    EXPECT_TRUE(awaitTask(openLeRobotPermissionSettings(P::windows, windowsTarget, runner)));
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[0].program, "open");
    EXPECT_EQ(ran[0].arguments, QStringList{macTarget});
    EXPECT_EQ(ran[1].program, "cmd");
    // "start" is built into cmd and is no program of its own, hence the "/c".
    EXPECT_EQ(ran[1].arguments, (QStringList{"/c", "start", "", windowsTarget}));

    answer = 1;
    EXPECT_FALSE(awaitTask(openLeRobotPermissionSettings(P::macos, macTarget, runner)));
    answer = std::nullopt;
    EXPECT_FALSE(awaitTask(openLeRobotPermissionSettings(P::windows, windowsTarget, runner)));
    EXPECT_FALSE(awaitTask(openLeRobotPermissionSettings(P::linux, macTarget, runner)));
    // Two successful and two failed runs make four; the Linux call is refused without reaching the
    // runner.
    EXPECT_EQ(ran.size(), 4u);

    // The real runner: a tool that cannot be run answers nothing.
    EXPECT_FALSE(awaitTask(runLeRobotTool("/nonexistent/open", {"x"})).has_value());
    EXPECT_EQ(awaitTask(runLeRobotTool("/bin/sh", {"-c", "exit 4"})), 4);
}
