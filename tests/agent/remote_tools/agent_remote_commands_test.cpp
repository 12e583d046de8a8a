/*
 * Runs shell commands through the remote tools on an SSH test device and checks what becomes of
 * them. A command that ends within its timeout answers directly; a slower one turns into a
 * background task whose state lies in files under .orvexdeck-agent-tasks in the working root, from
 * where it is listed, stopped or pruned. The listing parser is tested on its own, without a
 * device. The device tests share the home folder, so the fixture removes the task root there
 * first.
 */
#include "remote_tools_test_support.h"

#include "agent/remote_tools/agent_background_task_scripts.h"
#include "agent/remote_tools/agent_operation_cancelled.h"
#include "device_tools/ssh/ssh_exceptions.h"

#include <QTimer>

namespace {

using Json = nlohmann::ordered_json;
namespace Tasks = AgentBackgroundTaskScripts;

// Command and output travel as base64 of their UTF-8 bytes, so tabs and line feeds inside them
// cannot be taken for field or line separators.
QString b64(const QString &text) { return QString::fromLatin1(text.toUtf8().toBase64()); }

TEST(AgentBackgroundTaskListingTest, LinesBecomeTasksNewestFirstAndMalformedLinesAreSkipped)
{
    // The fields are id, status, exit code, start, end, command and output. Three of the seven
    // lines are dropped: one has six fields, one an id with a slash, and one a command that is not
    // base64. The unknown status of task-c is read as running, its start of 0 as no start time.
    const QString listing = QStringList{
        QStringLiteral("task-a\tcompleted\t0\t1700000000\t1700000100\t%1\t%2").arg(b64("make"), b64("built\n")),
        QStringLiteral("task-b\tstopped\t\t1700000500\t\t%1\t").arg(b64("sleep 9")),
        QStringLiteral("task-c\tsomething\tx\t0\t\t%1\t").arg(b64("top")),
        QStringLiteral("task-d\tfailed\t2\t1700000300\t1700000301\t%1\t%2").arg(b64("false"), b64("错误")),
        QStringLiteral("only\tsix\tfields\t1\t2\t%1").arg(b64("x")),
        QStringLiteral("a/b\tcompleted\t0\t1\t2\t%1\t").arg(b64("x")),
        QStringLiteral("task-e\tcompleted\t0\t1\t2\t!!!\t"),
    }.join(u'\n') + u'\n';
    const auto tasks = Tasks::parseListing(listing);
    ASSERT_EQ(tasks.size(), 4);
    // Start times ending in 500, 300 and 000 give the order b, d, a; task-c has no start and comes
    // last.
    EXPECT_EQ(tasks[0].id, QStringLiteral("task-b"));
    EXPECT_EQ(tasks[0].status, AgentBackgroundTaskStatus::stopped);
    EXPECT_EQ(tasks[0].exitCode, std::nullopt);
    EXPECT_EQ(tasks[1].id, QStringLiteral("task-d"));
    EXPECT_EQ(tasks[1].status, AgentBackgroundTaskStatus::failed);
    EXPECT_EQ(tasks[1].exitCode, 2);
    EXPECT_EQ(tasks[1].output, QStringLiteral("错误"));
    EXPECT_EQ(tasks[2].id, QStringLiteral("task-a"));
    EXPECT_EQ(tasks[2].command, QStringLiteral("make"));
    EXPECT_EQ(tasks[2].startedAt->microsecondsSinceEpoch(), 1700000000LL * 1000000);
    EXPECT_FALSE(tasks[2].startedAt->isUtc());
    EXPECT_EQ(tasks[3].id, QStringLiteral("task-c"));
    EXPECT_EQ(tasks[3].status, AgentBackgroundTaskStatus::running);
    EXPECT_EQ(tasks[3].startedAt, std::nullopt);

    EXPECT_TRUE(Tasks::isValidTaskId(Tasks::newTaskId()));
    EXPECT_NE(Tasks::newTaskId(), Tasks::newTaskId());
    EXPECT_FALSE(Tasks::isValidTaskId(QStringLiteral("a b")));
    EXPECT_FALSE(Tasks::isValidTaskId(QString()));
}

class AgentRemoteCommandsTest : public RemoteToolsTest {
protected:
    // The device is shared by the suite: every test starts without the task root (and
    // the link) an earlier test left in the home folder.
    void SetUp() override
    {
        RemoteToolsTest::SetUp();
        // Without a trailing slash rm takes away a link itself, not the folder behind it, which
        // matters after the test that links the task root to /tmp. A failed assertion here keeps
        // the test body from running.
        ASSERT_EQ(shell(QStringLiteral("rm -rf .orvexdeck-agent-tasks")).exitCode, 0);
    }

    QList<AgentBackgroundTask> tasks() { return awaitTask(tools_->listBackgroundTasks(), 60000); }

    // Lists until the task leaves the running state (the device finishes on its own).
    AgentBackgroundTask waitForEnd(const QString &id)
    {
        AgentBackgroundTask last;
        spinUntil(
            [&] {
                for (const auto &task : tasks()) {
                    if (task.id == id)
                        last = task;
                }
                return last.status != AgentBackgroundTaskStatus::running;
            },
            60000);
        return last;
    }
};

TEST_F(AgentRemoteCommandsTest, RefusedCommandsNeverReachTheDevice)
{
    shell(QStringLiteral("mkdir -p /tmp/%1-keep").arg(sshd_->user()));
    // The upper-case words and the tab before shutdown show that neither letter case nor the kind
    // of blank hides a refused word.
    const QStringList dangerous{"MKFS /dev/orvex-none", "sudo REBOOT", "echo x\tshutdown", "halt",
                                "rm -rf /tmp/%1-keep", "x; :(){:|:&};:"};
    for (const QString &command : dangerous) {
        const auto result = call(QStringLiteral("Bash"), Json{{"command", s(command.arg(sshd_->user()))}});
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.output, QStringLiteral("该命令可能破坏设备或系统，已拒绝执行。")) << s(command);
    }
    EXPECT_EQ(shell(QStringLiteral("test -d /tmp/%1-keep && rmdir /tmp/%1-keep").arg(sshd_->user())).exitCode, 0);
    // The explicit length of 8 keeps the NUL inside the string; built from the literal alone, it
    // would end after "echo a".
    for (const std::string &command : {std::string(10001, 'x'), std::string("echo a\0b", 8)}) {
        EXPECT_EQ(call(QStringLiteral("run_command"), Json{{"command", command}}).output,
                  QStringLiteral("命令长度或内容不合法，已拒绝执行。"));
    }
    // The same letters inside a longer word, or followed by a semicolon, are allowed.
    const auto allowed = call(QStringLiteral("Bash"), Json{{"command", "echo rebooter.sh; echo halt;"}});
    EXPECT_EQ(allowed.output, QStringLiteral("rebooter.sh\nhalt"));
    EXPECT_EQ(call(QStringLiteral("Bash"), Json{{"command", "   "}}).output, QStringLiteral("工具参数 command 不能为空。"));
}

TEST_F(AgentRemoteCommandsTest, QuickCommandsAnswerDirectlyAndLeaveNoTask)
{
    shell(QStringLiteral("mkdir -p 'sub dir' && touch 'sub dir/marker'"));
    const auto listed = call(QStringLiteral("Bash"), Json{{"command", "ls 'sub dir'; pwd >&2"}});
    EXPECT_TRUE(listed.success);
    // The command's standard error joins its output in the task's log.
    EXPECT_EQ(listed.output, QStringLiteral("marker\n%1").arg(home()));
    EXPECT_TRUE(listed.data.empty());

    // The failing pipeline in the middle does not end the script: it runs on to exit 3, and that
    // status is what the result reports.
    const auto failing = call(QStringLiteral("run_command"), Json{{"command", "echo before; cat /dev/null | false; exit 3"}});
    EXPECT_FALSE(failing.success);
    EXPECT_EQ(failing.output, QStringLiteral("before\nexit code: 3"));
    // A pipeline has the status of its last command; with pipefail in force this would fail.
    const auto piped = call(QStringLiteral("Bash"), Json{{"command", "false | true"}});
    EXPECT_TRUE(piped.success) << s(piped.output);
    // ls prints nothing, so the finished command's folder is gone, while the task root itself
    // stays, with access for its owner alone.
    EXPECT_EQ(shellOut(QStringLiteral("ls -A .orvexdeck-agent-tasks; stat -c %a .orvexdeck-agent-tasks")),
              QStringLiteral("700\n"));
    EXPECT_TRUE(tasks().isEmpty());

    // Reads nothing from the tool's own input, even when the command asks for it.
    const auto reading = call(QStringLiteral("Bash"), Json{{"command", "cat; echo done"}});
    EXPECT_EQ(reading.output, QStringLiteral("done"));
}

TEST_F(AgentRemoteCommandsTest, SlowCommandsBecomeBackgroundTasksThatFinishOnTheirOwn)
{
    shell(QStringLiteral("mkdir -p work"));
    awaitTask(tools_->selectWorkingDirectory(QStringLiteral("work")));
    // Long enough that a loaded machine still lists it while it runs.
    const QString command = QStringLiteral("echo started; sleep 8; echo 完成; exit 4");
    // One second of patience against eight of sleep: the call returns while the command runs on,
    // and counts as a success.
    const auto result = call(QStringLiteral("Bash"), Json{{"command", s(command)}, {"timeout_seconds", 1}});
    ASSERT_TRUE(result.success) << s(result.output);
    const QString id = QString::fromStdString(result.data.value("backgroundTaskId", ""));
    EXPECT_EQ(result.output, QStringLiteral("命令仍在运行，已转为后台任务。\n后台任务：%1\n命令：%2").arg(id, command));
    EXPECT_EQ(result.data, (Json{{"background_task", true},
                                 {"backgroundTaskId", s(id)},
                                 {"status", "running"},
                                 {"command", s(command)}}));

    const auto running = tasks();
    ASSERT_EQ(running.size(), 1);
    EXPECT_EQ(running[0].id, id);
    EXPECT_EQ(running[0].status, AgentBackgroundTaskStatus::running);
    // Although the command prints "started" first, a running task is listed without output; the
    // text shows up once it has ended.
    EXPECT_EQ(running[0].output, QString());
    EXPECT_EQ(running[0].command, command);
    EXPECT_TRUE(running[0].startedAt.has_value());

    const auto ended = waitForEnd(id);
    EXPECT_EQ(ended.status, AgentBackgroundTaskStatus::failed);
    EXPECT_EQ(ended.exitCode, 4);
    EXPECT_EQ(ended.output, QStringLiteral("started\n完成\n"));
    // The task folder lives under the selected working root.
    EXPECT_EQ(shell(QStringLiteral("test -f work/.orvexdeck-agent-tasks/%1/exit_code").arg(id)).exitCode, 0);
}

TEST_F(AgentRemoteCommandsTest, StoppingEndsTheWholeTaskEvenWhenItIgnoresTerm)
{
    // An ignored signal stays ignored in child processes, so both sleeps disregard TERM as well
    // and must be ended some other way. Their lengths let pgrep find either one afterwards; it
    // exits with 1 when no process matches.
    const auto started = call(QStringLiteral("Bash"),
                              Json{{"command", "trap '' TERM; sleep 47 & sleep 48; wait"}, {"timeout_seconds", 1}});
    ASSERT_EQ(started.data.value("status", ""), "running") << s(started.output);
    const QString id = QString::fromStdString(started.data.value("backgroundTaskId", ""));
    awaitTask(tools_->stopBackgroundTask(id));
    const auto listed = tasks();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].status, AgentBackgroundTaskStatus::stopped);
    EXPECT_EQ(listed[0].exitCode, std::nullopt);
    EXPECT_EQ(shell(QStringLiteral("pgrep -u %1 -f 'sleep 4[78]'").arg(sshd_->user())).exitCode, 1);
    // 143 is 128 plus 15, the number of SIGTERM. The file holds it although the listing shows a
    // stopped task without an exit code.
    EXPECT_EQ(shellOut(QStringLiteral("cat .orvexdeck-agent-tasks/%1/exit_code").arg(id)), QStringLiteral("143\n"));
    // Stopping a finished task is not an error.
    awaitTask(tools_->stopBackgroundTask(id));

    EXPECT_EQ(ssh_test::failureOf(tools_->stopBackgroundTask(QStringLiteral("../x"))),
              QStringLiteral("后台任务标识不合法。"));
    EXPECT_EQ(ssh_test::failureOf(tools_->stopBackgroundTask(QStringLiteral("task-none"))),
              QStringLiteral("后台任务不存在。"));
}

TEST_F(AgentRemoteCommandsTest, ListingPrunesWeekOldFinishedTasksAndFailsVanishedOnes)
{
    // touch has to come last, because creating a file in a folder renews that folder's
    // modification time. The pid 99999999 lies above the highest one Linux hands out, so no
    // monitor can be running under it.
    shell(QStringLiteral(
        "mkdir -p .orvexdeck-agent-tasks/task-old-done .orvexdeck-agent-tasks/task-old-stopped "
        ".orvexdeck-agent-tasks/task-old-running .orvexdeck-agent-tasks/task-gone && cd .orvexdeck-agent-tasks && "
        "echo 0 > task-old-done/exit_code && : > task-old-stopped/stopped && echo 99999999 > task-gone/monitor_pid && "
        "touch -d '8 days ago' task-old-done task-old-stopped task-old-running"));
    const auto listed = tasks();
    QStringList ids;
    for (const auto &task : listed)
        ids.append(task.id);
    // The two old folders with an end marker are pruned. task-old-running is just as old but has
    // no exit_code or stopped file, so it is kept, and with no monitor on record it is reported as
    // failed.
    EXPECT_EQ(ids, (QStringList{"task-old-running", "task-gone"}));
    for (const auto &task : listed)
        EXPECT_EQ(task.status, AgentBackgroundTaskStatus::failed) << s(task.id);
    EXPECT_EQ(shellOut(QStringLiteral("ls .orvexdeck-agent-tasks")), QStringLiteral("task-gone\ntask-old-running\n"));

    // A task root that is a link out of the working root is refused.
    shell(QStringLiteral("rm -rf .orvexdeck-agent-tasks && ln -s /tmp .orvexdeck-agent-tasks"));
    try {
        tasks();
        FAIL() << "listing through an escaping task root";
    } catch (const SshConnectionException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("无法读取设备后台任务。"));
    }
    // Listing throws, whereas starting a command turns the refusal into an ordinary tool result
    // with status 126.
    const auto refused = call(QStringLiteral("Bash"), Json{{"command", "echo hi"}});
    EXPECT_EQ(refused.output, QStringLiteral("stderr:\n后台任务目录越界，已拒绝访问。\nexit code: 126"));
}

TEST_F(AgentRemoteCommandsTest, AScriptThatLosesTheRaceToMakeTheTaskRootUsesTheOneMadeMeanwhile)
{
    // The session lists tasks while a command starts, on a working root without a task
    // root yet. A mkdir first on the PATH plays the other script: it makes the task root
    // between this script's look and its own mkdir.
    shell(QStringLiteral(
        "mkdir -p race-list race-start bin && "
        "printf '%s\\n' '#!/bin/sh' 'case \"$2\" in */.orvexdeck-agent-tasks) /bin/mkdir -- \"$2\" ;; esac' "
        "'exec /bin/mkdir \"$@\"' > bin/mkdir && chmod 755 bin/mkdir && "
        "cp .bashrc .bashrc.before 2>/dev/null || : > .bashrc.before; "
        "echo 'export PATH=\"$HOME/bin:$PATH\"' >> .bashrc"));

    // The planted mkdir makes the task root itself when its second argument is that path, then
    // runs the real mkdir with the same arguments, which fails because the folder exists. Listing
    // meets this on race-list, starting a command on race-start.
    awaitTask(tools_->selectWorkingDirectory(QStringLiteral("race-list")));
    EXPECT_TRUE(tasks().isEmpty());
    awaitTask(tools_->selectWorkingDirectory(QStringLiteral("~/race-start")));
    const auto started = call(QStringLiteral("Bash"), Json{{"command", "echo 开始"}});
    EXPECT_TRUE(started.success);
    EXPECT_EQ(started.output, QStringLiteral("开始"));
    EXPECT_EQ(shellOut(QStringLiteral("stat -c %a race-list/.orvexdeck-agent-tasks race-start/.orvexdeck-agent-tasks")),
              QStringLiteral("700\n700\n"));

    // The device outlives this test, so the planted mkdir and the PATH line must go. An empty
    // .bashrc.before was made if there was no .bashrc, so mv has a file to put back.
    shell(QStringLiteral("rm -f bin/mkdir && mv .bashrc.before .bashrc"));
}

TEST_F(AgentRemoteCommandsTest, CancellingACommandStopsItOnTheDevice)
{
    // While the command's channel still opens (the device is frozen until after the
    // cancel) and while the command runs.
    for (const bool whileOpening : {true, false}) {
        SCOPED_TRACE(whileOpening ? "while the channel opens" : "while the command runs");
        auto cancel = std::make_shared<CancelSignal>();
        if (whileOpening) {
            call(QStringLiteral("Bash"), Json{{"command", "true"}}); // connected before the freeze
            sshd_->freeze();
            QTimer::singleShot(300, cancel.get(), [cancel] { cancel->fire(); });
            // The cancel at 300 ms comes before the thaw at 1000 ms, so the signal fires while the
            // device cannot answer. The thaw timer dies with its context object; the local cancel
            // keeps that alive through the checks below, which need a thawed device.
            QTimer::singleShot(1000, cancel.get(), [] { sshd_->thaw(); });
        } else {
            QTimer::singleShot(1500, cancel.get(), [cancel] { cancel->fire(); });
        }
        AgentToolCall toolCall{QStringLiteral("c"), QStringLiteral("Bash"), Json{{"command", "sleep 46"}}};
        try {
            awaitTask(tools_->execute(toolCall, cancel), 60000);
            // ADD_FAILURE records the failure without leaving the test, so the checks on the
            // device still run.
            ADD_FAILURE() << "a cancelled command gave a result";
        } catch (const AgentOperationCancelled &) {
        }
        EXPECT_EQ(shell(QStringLiteral("pgrep -u %1 -f 'sleep 46'").arg(sshd_->user())).exitCode, 1);
        // An empty listing passes too: a cancel during opening may leave no task behind, but a
        // recorded one must be stopped.
        for (const auto &task : tasks())
            EXPECT_EQ(task.status, AgentBackgroundTaskStatus::stopped);
    }
}

} // namespace
