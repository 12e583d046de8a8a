/*
 * Runs the examples state against a real shell over SSH and checks two sides after a press: what
 * the state reports, and which processes and launches the machine really has. toggle() takes a
 * catalogue index: it starts that demo, replaces another one that is running, or stops it if it is
 * the running one. A launch shows up some time after its command has returned, so the machine's
 * side is polled. The tests at the end need no sshd and check the failure text, the state without
 * a login and the exact shell commands.
 */
#include "halvek_car.h"

#include "fixtures/net/unused_loopback_port.h"
#include "fixtures/sshd/sshd_test_suite.h"
#include "support/await_task.h"
#include "support/coro_test_support.h"

#include "halvek/halvek_bridge.h"
#include "halvek/halvek_controller.h"
#include "halvek/halvek_examples.h"

#include <QTest>
#include <gtest/gtest.h>

// The examples panel's state on a private sshd dressed as a car, in real zsh: demos start
// detached and stop by pattern, one at a time, and nothing but demo launches is ended.
namespace {

// Shares "ros2 launch" with the demos but not the word "example" after it, so a stop pattern that
// is too wide would end it.
const QString kDecoy = QStringLiteral("ros2 launch rosbridge_server rosbridge_websocket_launch.xml");

class HalvekExamplesStateTest : public SshdTestSuite {
protected:
    void SetUp() override
    {
        SshdTestSuite::SetUp();
        ASSERT_TRUE(halvek_car::plant(*sshd_, "export MACHINE_TYPE=HALVEK_MECANUM\n"));
        // The cases compare whole launch lists and exact counts, so notes from an earlier case
        // must not remain.
        QFile::remove(sshd_->home() + QStringLiteral("/ros2-launches"));
        login = std::make_unique<halvek_car::Login>(*sshd_);
        ASSERT_TRUE(login->session);
        // Nothing listens on the bridge's port: these cases work through the SSH session alone.
        controller = std::make_unique<HalvekController>(
            new HalvekBridge(QStringLiteral("127.0.0.1"), unusedLoopbackPort()), login->session, sshd_->home());
        examples.setController(controller.get());
    }
    void TearDown() override
    {
        // Whatever a case left running ends with it.
        if (login && login->session)
            awaitTask(login->session->connection()->runCommand(QStringLiteral("pkill -u $(id -u) -f '[r]os2 launch' ; true")));
        // pkill only sends the signal, so the processes are polled until they are gone; one that
        // lingered would be counted by the next case.
        ASSERT_TRUE(pollUntil([&] { return halvek_car::processesWith(*sshd_, QStringLiteral("ros2 launch")) == 0; }));
        if (controller)
            controller->dispose();
    }

    // The word "example" keeps the decoy out of the count. Without an argument any demo counts;
    // with one, only launches whose file name starts that way.
    int demosRunning(const QString &launchFile = QString())
    {
        return halvek_car::processesWith(*sshd_, QStringLiteral("ros2 launch example ") + launchFile);
    }

    std::unique_ptr<halvek_car::Login> login;
    std::unique_ptr<HalvekController> controller;
    HalvekExamplesState examples;
};

} // namespace

TEST_F(HalvekExamplesStateTest, StartsOneDemoAtATimeAndLeavesOtherLaunchesRunning)
{
    // The car's own launches (the rosbridge server among them) hold "ros2 launch" too.
    awaitTask(login->session->connection()->runCommand(
        QStringLiteral("nohup bash -c 'exec -a \"%1\" sleep 600' >/dev/null 2>&1 &").arg(kDecoy)));
    // exec -a gives a plain sleep the decoy's text as its name, so it looks like a launch without
    // being one. It must be seen before the first toggle, or finding it at the end would prove
    // little.
    ASSERT_TRUE(pollUntil([&] { return halvek_car::processesWith(*sshd_, kDecoy) == 1; }));

    awaitTask(examples.toggle(1)); // 颜色追踪
    EXPECT_EQ(examples.error(), QString());
    EXPECT_EQ(examples.runningIndex(), 1);
    // The launch runs detached: the command returned before the stand-in wrote its note.
    ASSERT_TRUE(pollUntil([&] { return !halvek_car::launches(*sshd_).isEmpty(); }));
    EXPECT_EQ(halvek_car::launches(*sshd_), QStringList{"launch example color_track_node.launch.py"});
    ASSERT_TRUE(pollUntil([&] { return demosRunning(QStringLiteral("color_track_node.launch.py")) == 1; }))
        << "the launch keeps running after the command returned";
    // The address is the controller's own, built from the demo's picture topic; a demo without
    // such a topic gives an empty one, as the next demo shows.
    EXPECT_EQ(examples.streamUrl(),
              controller->streamUrl(QStringLiteral("/object_tracking/image_result")));
    EXPECT_EQ(examples.streamWaitingText(), QStringLiteral("颜色追踪的画面尚未就绪…"));

    awaitTask(examples.toggle(2)); // 颜色分拣: stops the running demo first
    EXPECT_EQ(examples.error(), QString());
    EXPECT_EQ(examples.runningIndex(), 2);
    ASSERT_TRUE(pollUntil([&] { return demosRunning(QStringLiteral("color_track_node")) == 0; }));
    ASSERT_TRUE(pollUntil([&] { return demosRunning(QStringLiteral("color_sorting_node")) == 1; }));
    EXPECT_EQ(examples.streamUrl(), QString()) << "this demo publishes no picture";

    awaitTask(examples.toggle(2)); // 停止
    EXPECT_EQ(examples.error(), QString()) << "the stop did not end its own shell";
    EXPECT_EQ(examples.runningIndex(), -1);
    ASSERT_TRUE(pollUntil([&] { return demosRunning() == 0; }));
    ASSERT_TRUE(pollUntil([&] { return halvek_car::launches(*sshd_).size() == 2; }));
    // The wait gives a launch wrongly started by the stop time to write its note. Two notes are
    // right: one for each of the two starts.
    QTest::qWait(300);
    EXPECT_EQ(halvek_car::launches(*sshd_).size(), 2) << "a stop starts nothing";
    EXPECT_EQ(halvek_car::processesWith(*sshd_, kDecoy), 1) << "the decoy survives every stop";
}

TEST_F(HalvekExamplesStateTest, APressWhileBusyIsIgnored)
{
    int changes = 0;
    QObject::connect(&examples, &HalvekExamplesState::changed, [&] { ++changes; });
    // The task runs up to its first suspension before toggle() returns, so busy() is already true
    // although nothing has been awaited. The second press therefore falls inside the first one's
    // work.
    auto first = examples.toggle(0);
    EXPECT_TRUE(examples.busy());
    awaitTask(examples.toggle(3));
    awaitTask(std::move(first));
    EXPECT_FALSE(examples.busy());
    EXPECT_EQ(examples.runningIndex(), 0);
    ASSERT_TRUE(pollUntil([&] { return !halvek_car::launches(*sshd_).isEmpty(); }));
    QTest::qWait(300);
    EXPECT_EQ(halvek_car::launches(*sshd_), QStringList{"launch example line_follow_clean_node.launch.py"});
    // The ignored press must not emit either, or the count would be higher.
    EXPECT_EQ(changes, 2) << "busy, then done";
}

TEST_F(HalvekExamplesStateTest, ACommandWithoutExitStatusZeroIsAFailure)
{
    awaitTask(examples.toggle(4));
    ASSERT_EQ(examples.runningIndex(), 4);
    // A car without zsh: the shell answers 127.
    ASSERT_TRUE(halvek_car::writeFile(*sshd_, QStringLiteral("nozsh/zsh"), "#!/bin/sh\nexit 127\n", true));
    // The bash that runs remote commands reads .bashrc, so the stub comes first in PATH and the
    // next command finds it instead of the real zsh.
    ASSERT_TRUE(halvek_car::writeFile(*sshd_, QStringLiteral(".bashrc"), "export PATH=\"$HOME/nozsh:$PATH\"\n"));
    awaitTask(examples.toggle(1));
    // Emptied again, so that the stop below and later cases find the real zsh.
    ASSERT_TRUE(halvek_car::writeFile(*sshd_, QStringLiteral(".bashrc"), ""));
    EXPECT_EQ(examples.error(), QStringLiteral("操作失败，请确认设备连接正常。"));
    EXPECT_EQ(examples.runningIndex(), 4) << "what the panel knows does not change";
    EXPECT_FALSE(examples.busy());

    // The next press clears the message.
    awaitTask(examples.toggle(4));
    // Demo 4 is still the running one after the failure, so this press is a stop and ends at -1.
    EXPECT_EQ(examples.error(), QString());
    EXPECT_EQ(examples.runningIndex(), -1);
}

TEST_F(HalvekExamplesStateTest, ALaunchIsCheckedInItsFirstSecondsAndOneThatEndedShowsAsFailed)
{
    // A car without ROS 2: the launch ends at once.
    ASSERT_TRUE(QFile::remove(sshd_->home() + QStringLiteral("/rosbin/ros2")));
    awaitTask(examples.toggle(0)); // 智能巡线
    // No error yet: the start command puts the launch in the background and succeeds even if the
    // launch then dies. Only a later check can notice that.
    EXPECT_EQ(examples.error(), QString());
    ASSERT_TRUE(pollUntil([&] { return !examples.error().isEmpty(); }, 15000)) << "a launch that ended still shows as running";
    EXPECT_EQ(examples.runningIndex(), -1);
    EXPECT_EQ(examples.streamUrl(), QString());
    EXPECT_FALSE(examples.busy());
    const QString shown = examples.error();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("“智能巡线”启动后随即退出，设备上的最后输出：\n"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("nohup: failed to run command 'ros2'"))) << shown.toStdString();

    // A launch that keeps running is still shown running once its checks are over.
    ASSERT_TRUE(halvek_car::plant(*sshd_, "export MACHINE_TYPE=HALVEK_MECANUM\n"));
    // With ros2 planted again, the same kind of start must now survive its checks.
    awaitTask(examples.toggle(1));
    EXPECT_EQ(examples.error(), QString()) << "a new press clears the failure";
    // One interval more than the number of checks, so the last check is over before the state is
    // read.
    QTest::qWait(int((HalvekExamplesState::kLaunchCheckEvery * (HalvekExamplesState::kLaunchChecks + 1)).count()));
    EXPECT_EQ(examples.runningIndex(), 1);
    EXPECT_EQ(examples.error(), QString());
    EXPECT_EQ(demosRunning(QStringLiteral("color_track_node.launch.py")), 1);
}

// The output is trimmed before it is quoted, and output of nothing but white space gets its own
// sentence. Long output keeps its end: of 5000 characters the last 1200 stay, with an ellipsis in
// front to mark the cut.
TEST(HalvekExamplesLaunchText, AnEndedLaunchIsToldWithItsLastLines)
{
    EXPECT_EQ(halvekLaunchEndedText(QStringLiteral("颜色追踪"), QStringLiteral("\nPackage 'example' not found\n")),
              QStringLiteral("“颜色追踪”启动后随即退出，设备上的最后输出：\nPackage 'example' not found"));
    EXPECT_EQ(halvekLaunchEndedText(QStringLiteral("颜色追踪"), QStringLiteral(" \n")),
              QStringLiteral("“颜色追踪”启动后随即退出，设备上没有留下输出。"));
    const QString longLog(5000, u'x');
    const QString capped = halvekLaunchEndedText(QStringLiteral("颜色追踪"), longLog);
    EXPECT_TRUE(capped.endsWith(QStringLiteral("…") + QString(1200, u'x')));
}

// The null argument stands for the missing login. The press must finish with a message rather than
// wait, and leave the state idle.
TEST(HalvekExamplesStateWithoutLogin, EveryPressSaysThereIsNoLogin)
{
    HalvekController controller(new HalvekBridge(QStringLiteral("127.0.0.1"), unusedLoopbackPort()), nullptr,
                                QStringLiteral("/home/nobody"));
    HalvekExamplesState examples;
    examples.setController(&controller);
    awaitTask(examples.toggle(1));
    EXPECT_EQ(examples.error(), QStringLiteral("未建立 SSH 连接，无法启动示例。"));
    EXPECT_EQ(examples.runningIndex(), -1);
    EXPECT_FALSE(examples.busy());
    controller.dispose();
}

TEST(HalvekExamplesCatalog, CommandsRunInTheUsersZsh)
{
    EXPECT_EQ(halvekExampleCatalog().size(), 6);
    // Sourcing .zshrc is silenced and the launch writes to a log file, so the process id from echo
    // $! is the command's only output. The log is also where the last lines of a failed launch can
    // be read.
    EXPECT_EQ(halvekExampleStartCommand(QStringLiteral("/home/ros"), halvekExampleCatalog().at(1)),
              QStringLiteral("zsh -c 'source /home/ros/.zshrc >/dev/null 2>&1; nohup ros2 launch example "
                             "color_track_node.launch.py >\"/home/ros/.orvexdeck-example.log\" 2>&1 & echo $!'"));
    // The pattern [r]os2 matches "ros2" but not its own spelling, so pkill does not hit the shell
    // whose command line contains it. pkill exits with 1 when nothing matches; "|| true" keeps a
    // stop with no demo running from counting as a failure.
    EXPECT_EQ(halvekExampleStopCommand(QStringLiteral("/home/ros")),
              QStringLiteral("zsh -c 'source /home/ros/.zshrc >/dev/null 2>&1; pkill -f \"[r]os2 launch example\" || true'"));
}
