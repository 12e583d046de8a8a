// The screen's task execution over the real runner, a generated runtime and the
// production serial service on pseudo-terminals: one task at a time, its log and
// prompts, user and forced stops, the refused saves, and what each failure kind opens,
// takes back and offers.
#include "lerobot/experience/lerobot_experience_state.h"

#include "lerobot/output/lerobot_failure_interpreter.h"
#include "ui/controls/orvex_toast_tone.h"

#include "lerobot_runtime_experience_test.h"
#include "support/scoped_environment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Kind = LeRobotFailureKind;

} // namespace

// One case per behaviour of the task execution; each case starts its own state.
class LeRobotTaskExecutionTest : public LeRobotRuntimeExperienceTest {};

// One state is carried through the whole test, so the order matters: a finder waiting at its
// prompt, a refused second task, ignored navigation, the user's stop, and then a new task whose
// log replaces the old one.
TEST_F(LeRobotTaskExecutionTest, OneTaskAtATimeItsLogAndPromptAndAUserStopThatRecoversNothing)
{
    auto state = start(boundProfile(leader(), follower()));
    ASSERT_EQ(state->activeStepId(), "ports");
    LeRobotTaskExecution *task = state->task();

    state->identifyPort(true); // the finder waits at its unplug prompt
    // The prompt arrives through the event loop, so the test spins until it can be answered; on a
    // timeout the log is printed to show how far the finder came.
    ASSERT_TRUE(spinUntil([&] { return task->canAnswerPrompt(); }, 30000)) << state->logLines().join('\n').toStdString();
    EXPECT_TRUE(state->taskActive());
    EXPECT_EQ(task->promptLabel(), "已拔下，继续");
    EXPECT_EQ(state->statusMessage(), "请拔下当前要识别的机械臂 USB 线，然后点击“已拔下，继续”。");
    EXPECT_EQ(state->logLines().value(0), "识别主臂串口 已提交。");
    EXPECT_FALSE(state->logLines().contains("识别主臂串口 已开始")) << "the runner's start line stays out";
    EXPECT_EQ(state->portsStep()["identify"].toMap()["title"], "识别主臂串口");
    // While the finder runs, its own button is disabled, so the screen does not invite a second
    // start.
    EXPECT_FALSE(state->portsStep()["identify"].toMap()["leaderEnabled"].toBool());

    // A second task is refused and leaves the first as it was.
    const std::optional<LeRobotCommandResult> refused =
        awaitTask(task->run(shellTask(QStringLiteral("runtime.info"), QStringLiteral("检查运行环境"), "exit 0")));
    // An empty result means that the task never ran. A task that ran and was stopped does return a
    // result, with a non-zero exit code.
    EXPECT_FALSE(refused.has_value());
    EXPECT_EQ(task->title(), "识别主臂串口");
    EXPECT_TRUE(task->canAnswerPrompt());

    // Navigation elsewhere is ignored; opening the same step again keeps the log.
    const QStringList log = state->logLines();
    // These three calls would each change the section or the step if nothing were running; the
    // checks below expect "config" and step 1 unchanged.
    state->selectSection(int(LeRobotWorkspaceSection::record));
    state->selectConfigStep(2);
    state->showConfigOverview();
    EXPECT_EQ(state->section(), "config");
    EXPECT_EQ(state->activeStepIndex(), 1);
    state->selectConfigStep(1);
    EXPECT_EQ(state->activeStepIndex(), 1);
    // Just the beginning of the log is compared, because the running finder may have added lines
    // since the copy was taken.
    EXPECT_EQ(state->logLines().mid(0, log.size()), log);

    // The user's stop: no error, no hint, no recovery, although the exit is not 0.
    task->cancel();
    // cancel() changes the status at once, but the process ends later, hence the wait that follows
    // before the final status is read.
    EXPECT_EQ(state->statusMessage(), "正在安全停止并释放设备连接…");
    ASSERT_TRUE(spinUntil([&] { return !state->taskActive(); }, 30000));
    EXPECT_EQ(state->statusMessage(), "任务已停止。");
    EXPECT_FALSE(state->statusIsError());
    EXPECT_FALSE(task->failureHint().has_value());
    EXPECT_FALSE(task->canAnswerPrompt());
    EXPECT_TRUE(state->logLines().contains("已请求停止任务，正在释放设备连接。"));
    EXPECT_EQ(state->activeStepIndex(), 1);
    // The finder had not been answered, so the leader's port must still be the one bound at the
    // start.
    EXPECT_EQ(state->profile().leaderPort(), leader());

    // The next task starts a new log; navigating while nothing runs clears the feedback.
    const std::optional<LeRobotCommandResult> done = awaitTask(
        task->run(shellTask(QStringLiteral("runtime.info"), QStringLiteral("检查运行环境"), "echo checked")));
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->exitCode, 0);
    EXPECT_EQ(state->logLines().value(0), "检查运行环境 已提交。");
    // Output keeps its line break in logLines(), while the state's own lines, such as the one at
    // index 0, have none.
    EXPECT_TRUE(state->logLines().contains("checked\n"));
    EXPECT_EQ(state->statusMessage(), "检查运行环境 已完成。");
    state->showConfigOverview();
    EXPECT_TRUE(state->statusMessage().isEmpty());
    EXPECT_TRUE(state->logLines().isEmpty());
}

// Each row runs the same script under a different task id, since the id decides which saves are
// refused and how the stop is worded. The third row sends no graceful stop, so its cancel gets the
// ordinary wording instead of the forced one.
TEST_F(LeRobotTaskExecutionTest, SavesAreRefusedByTheRunningTaskAndAStopAfterAGracefulOneForcesTheEnd)
{
    auto state = start(boundProfile(leader(), follower()));
    LeRobotTaskExecution *task = state->task();
    struct Case {
        const char *id;
        LeRobotProfileChanges change;
        const char *refusal;
        bool graceful;
        const char *stopping;
        const char *stopLog;
    };
    // A change names just the fields it alters. Each one belongs to the running task's own
    // parameters, which is why that task's refusal is expected.
    const Case cases[] = {
        {"dataset.record", {.numEpisodes = 30}, "采集进行中，安全结束当前任务后才能修改采集参数。", true,
         "正在强制停止采集并释放设备连接…", "已请求强制停止采集；当前未完成片段可能无法恢复。"},
        {"evaluate.policy", {.policyPath = QStringLiteral("outputs/other")},
         "设备正在运行，安全停止后才能修改回放或运行参数。", true, "正在强制停止自主运行并释放设备连接…",
         "安全停止未及时完成，已请求强制终止策略进程。"},
        {"policy.train", {.trainingSteps = 999}, "训练进行中，停止任务后才能修改数据或训练参数。", false,
         "正在安全停止并释放设备连接…", "已请求停止任务，正在释放设备连接。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // A task that takes its stop line and keeps running, as a recorder stuck saving.
        auto running = task->run(shellTask(QString::fromLatin1(c.id), QStringLiteral("测试任务"),
                                           "echo ready; read line; echo \"got $line\"; exec sleep 60"));
        // Seeing "ready" proves that the process is up before the save is tried. The pieces are
        // joined first, since output may arrive cut at any place.
        ASSERT_TRUE(spinUntil([&] { return state->logLines().join(QString()).contains("ready"); }, 20000));
        // Comparing with this copy shows that the refused save left the profile alone and did not
        // merely report a refusal.
        const LeRobotProfile before = state->profile();
        state->saveProfile(before.copyWith(c.change));
        EXPECT_EQ(state->profile(), before);
        EXPECT_EQ(state->statusMessage(), QString::fromUtf8(c.refusal));

        if (c.graceful) {
            // The script echoes the line it reads and then sleeps. Waiting for "got record.stop"
            // makes sure that the graceful request was delivered and not obeyed, so the next
            // cancel() has to force the end.
            task->requestGracefulStop(QStringLiteral("record.stop"));
            ASSERT_TRUE(spinUntil([&] { return state->logLines().join(QString()).contains("got record.stop"); }, 20000));
        }
        QStringList statuses;
        // Watching starts after the graceful stop, so the first status collected is the one set by
        // cancel(). The handler refers to a local list and must be disconnected before this pass
        // of the loop ends.
        const auto watch = QObject::connect(task, &LeRobotTaskExecution::feedbackChanged,
                                            [&] { statuses.append(task->statusMessage()); });
        task->cancel();
        task->cancel(); // a stop already asked for is not asked again
        // The wait of 30 seconds is shorter than the script's sleep of 60, so a result in time
        // means that the stop ended the process.
        const std::optional<LeRobotCommandResult> result = awaitTask(std::move(running), 30000);
        QObject::disconnect(watch);
        ASSERT_TRUE(result.has_value()) << "a stopped task still returns its result";
        EXPECT_NE(result->exitCode, 0);
        EXPECT_EQ(statuses.value(0), QString::fromUtf8(c.stopping));
        // A count of exactly 1 shows that the second cancel() added no further line.
        EXPECT_EQ(state->logLines().count(QString::fromUtf8(c.stopLog)), 1);
        EXPECT_EQ(state->statusMessage(), "任务已停止。");
        EXPECT_FALSE(state->statusIsError());
    }
}

TEST_F(LeRobotTaskExecutionTest, EachFailureKindOpensItsStepAndTakesBackWhatItInvalidates)
{
    struct Case {
        const char *id;
        const char *error;
        Kind kind;
        int step; // -1: stays on the overview
        LeRobotProfileChanges cleared;
    };
    // What is taken back depends on the arm at fault. A follower check clears the follower's
    // motors and calibration, and "teleoperate.start" names no arm, so both arms lose theirs. For
    // "evaluate.replay" the arm comes from "so101_follower" in the error text. Clearing a device
    // also clears the teleoperation check built on it; permission, serial port and network
    // failures clear nothing.
    const Case cases[] = {
        {"motors.check.follower", "Missing motor IDs: shoulder_pan, gripper", Kind::motorUnavailable, 3,
         {.followerMotorsConfigured = false, .followerCalibrated = false, .teleopVerified = false}},
        {"motors.check.leader", "Missing motor IDs: wrist_roll", Kind::motorUnavailable, 3,
         {.leaderMotorsConfigured = false, .leaderCalibrated = false, .teleopVerified = false}},
        {"teleoperate.start", "Motor communication failed", Kind::motorUnavailable, 3,
         {.followerMotorsConfigured = false, .leaderMotorsConfigured = false, .followerCalibrated = false,
          .leaderCalibrated = false, .teleopVerified = false}},
        {"calibrate.leader", "Calibration file not found", Kind::calibrationMissing, 4,
         {.leaderCalibrated = false, .teleopVerified = false}},
        {"evaluate.replay", "calibration missing for so101_follower", Kind::calibrationMissing, 4,
         {.followerCalibrated = false, .teleopVerified = false}},
        {"teleoperate.start", "PermissionError: [Errno 13] Permission denied: '/dev/ttyACM0'", Kind::serialPermission,
         1, {}},
        {"motors.check.follower", "could not open port /dev/ttyACM9", Kind::serialUnavailable, 1, {}},
        {"camera.scan", "camera permission denied", Kind::cameraPermission, 2, {}},
        {"dataset.record", "OpenCV: camera disconnected", Kind::cameraUnavailable, 2,
         {.camerasConfigured = false, .teleopVerified = false}},
        {"dataset.upload", "429 Client Error: Too Many Requests", Kind::networkUnavailable, -1, {}},
    };
    auto state = start(boundProfile(leader(), follower()));
    LeRobotTaskExecution *task = state->task();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id + std::string(" ") + c.error);
        // The rows share one state, so the full profile is restored and the overview shown again;
        // otherwise flags cleared by one row and the step it opened would carry over into the
        // next.
        state->saveProfile(boundProfile(leader(), follower()));
        state->showConfigOverview();
        ASSERT_EQ(state->activeStepIndex(), -1);
        // The text sits in single quotes for the shell. In the row that contains quotes itself
        // they end and reopen the string, so the path is printed without them.
        const QString script = QStringLiteral("echo '%1' >&2; exit 1").arg(QString::fromUtf8(c.error));
        const std::optional<LeRobotCommandResult> result =
            awaitTask(task->run(shellTask(QString::fromLatin1(c.id), QStringLiteral("测试任务"), script)), 30000);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->exitCode, 1);
        // The expected wording is taken from the interpreter itself, so rewording a hint does not
        // break this test; the kind is still compared with the table.
        const std::optional<LeRobotFailureHint> hint =
            interpretLeRobotFailure(QString::fromLatin1(c.id), QString::fromUtf8(c.error) + u'\n', QString());
        ASSERT_TRUE(hint.has_value());
        ASSERT_TRUE(task->failureHint().has_value());
        EXPECT_EQ(task->failureHint()->kind, c.kind);
        EXPECT_EQ(state->statusMessage(), hint->title + u'\n' + hint->guidance.value_or(QString()));
        EXPECT_TRUE(state->statusIsError());
        // The guidance is dereferenced here, so a row added to the table needs a failure for which
        // the interpreter gives guidance.
        EXPECT_TRUE(state->logLines().contains(QStringLiteral("处理建议：") + *hint->guidance));
        EXPECT_EQ(state->activeStepIndex(), c.step);
        // Opening a step also changes lastStepId, which is checked separately below. Setting it to
        // "ports" here leaves the cleared flags as the difference being compared.
        EXPECT_EQ(state->profile().copyWith({.lastStepId = QStringLiteral("ports")}),
                  boundProfile(leader(), follower()).copyWith(c.cleared));
        if (c.step >= 0) {
            EXPECT_EQ(state->section(), "config");
            // The profile reaches storage some time after the step opens, so the stored copy is
            // polled and not read once.
            ASSERT_TRUE(spinUntil([&] { return stored().lastStepId() == state->activeStepId(); }));
        }
        // The recovery card must be empty for every kind except the two serial ones; the
        // comparison checks both directions at once.
        EXPECT_EQ(state->task()->serialRecovery().isEmpty(),
                  c.kind != Kind::serialPermission && c.kind != Kind::serialUnavailable);
    }
}

TEST_F(LeRobotTaskExecutionTest, AMissingRuntimeExecutableOffersTheRepair)
{
    // The rig's downloader has a (loopback) manifest host, so the advice names online repair.
    ScopedEnvironment environment;
    environment.set("ORVEXDECK_RUNTIME_MANIFEST_HOST", QByteArray("127.0.0.1:9"));
    auto state = start(boundProfile(leader(), follower()));
    // The path points into the runtime's folder at a program that does not exist, so no process
    // starts and there is no exit code to interpret. The failure has to be recognised from the
    // failed start.
    const std::optional<LeRobotCommandResult> result = awaitTask(state->task()->run(
        {QStringLiteral("runtime.info"), QStringLiteral("检查运行环境"),
         QDir(runtime_->root()).filePath(QStringLiteral("bin/lerobot-missing")), {}, std::nullopt, {}}));
    EXPECT_FALSE(result.has_value()) << "the task never ran";
    ASSERT_TRUE(state->task()->failureHint().has_value());
    EXPECT_EQ(state->task()->failureHint()->kind, Kind::runtimeIncomplete);
    EXPECT_EQ(state->statusMessage(), "SO-ARM101 支持文件需要修复。\nOrvexDeck 正在自动检查随软件提供的文件；"
                                      "若本地修复失败，页面会提供在线修复。");
    EXPECT_TRUE(state->statusIsError());
    EXPECT_TRUE(state->logLines().contains(state->statusMessage()));
    // The gate shows its repair of a runtime that inspects as ready.
    ASSERT_TRUE(state->runtimeGate()->report().has_value());
    // The check named "runtime-repair" must have been added to the report by the failed start,
    // since the inspection alone finds this runtime ready.
    EXPECT_NE(state->runtimeGate()->report()->check(QStringLiteral("runtime-repair")), nullptr);
    EXPECT_TRUE(state->runtimeGate()->needsDownload());
}

TEST_F(LeRobotTaskExecutionTest, TheSerialRescanSaysWhatItFoundAndTheCardsActionsAnswerWithToasts)
{
    auto state = start(boundProfile(leader(), follower()));
    LeRobotTaskExecution *task = state->task();
    // Brings the task into the serial permission failure that turns a later refreshPorts() into a
    // rescan. The assertion inside leaves only the lambda, not the test.
    const auto failSerial = [&] {
        awaitTask(task->run(shellTask(QStringLiteral("teleoperate.start"), QStringLiteral("遥操作"),
                                      "echo \"Permission denied: '/dev/ttyACM0'\" >&2; exit 1")));
        ASSERT_EQ(task->failureHint()->kind, Kind::serialPermission);
    };

    // The card on this host: the dialout command to run, no settings pane.
    failSerial();
    const QVariantMap card = task->serialRecovery();
    // Comparing with the guidance for the current platform keeps the check valid on hosts with
    // another title or with no terminal command.
    EXPECT_EQ(card["title"], serialPermissionGuidance(currentLeRobotHostPlatform()).title);
    EXPECT_EQ(card["terminalCommand"].toString(),
              serialPermissionGuidance(currentLeRobotHostPlatform()).terminalCommand.value_or(QString()));

    struct Rescan {
        QList<ScriptedUsbSerialPort> boards;
        bool failing;
        const char *status;
        const char *log;
        bool cardStays;
    };
    // The order matters: the first two scans leave the card up, so the next refresh is a rescan
    // again. The successful one removes the card and has to come last. An empty list and a failed
    // listing get different texts, and two boards give a count of 2 in the log.
    const Rescan rescans[] = {
        {{}, false, "仍未发现机械臂串口。请确认 USB 连接和机械臂供电后再次扫描。",
         "仍未发现机械臂串口。请确认 USB 连接和机械臂供电后再次扫描。", true},
        {{}, true, "仍然无法读取串口列表。请完成上方系统权限处理后再次扫描。",
         "仍然无法读取串口列表。请完成上方系统权限处理后再次扫描。", true},
        {{ScriptedUsbBoards::board(leader(), QStringLiteral("LEAD0001")),
          ScriptedUsbBoards::board(follower(), QStringLiteral("FOLL0002"))},
         false, "已刷新串口列表，请确认主臂和从臂绑定。", "已重新扫描到 2 个串口。", false},
    };
    for (const Rescan &rescan : rescans) {
        SCOPED_TRACE(rescan.status);
        // The scripted boards are put in place before the refresh, so that the scan it starts sees
        // this row's answer.
        boards_.set(rescan.boards);
        boards_.setServiceFailing(rescan.failing);
        QStringList statuses;
        QList<bool> cards;
        const auto watch = QObject::connect(task, &LeRobotTaskExecution::feedbackChanged, [&] {
            statuses.append(task->statusMessage());
            cards.append(!task->serialRecovery().isEmpty());
        });
        state->refreshPorts(); // after a serial failure the refresh is the rescan
        // The scanning text is the one status that is not final, so the wait ends with whatever
        // result replaces it.
        ASSERT_TRUE(spinUntil([&] { return state->statusMessage() != "正在重新扫描串口。"; }));
        QObject::disconnect(watch);
        EXPECT_EQ(statuses.value(0), "正在重新扫描串口。");
        // The default of true makes this fail if no feedback signal came at all, instead of
        // passing on an empty list.
        EXPECT_EQ(cards.value(0, true), false) << "the card goes while the scan runs";
        EXPECT_EQ(state->statusMessage(), QString::fromUtf8(rescan.status));
        EXPECT_EQ(state->logLines().last(), QString::fromUtf8(rescan.log));
        EXPECT_EQ(state->statusIsError(), rescan.cardStays);
        EXPECT_EQ(!task->serialRecovery().isEmpty(), rescan.cardStays);
    }

    // The settings pane cannot be opened on this host: a warning toast says so.
    QSignalSpy toasts(task, &LeRobotTaskExecution::toastRequested);
    // The macOS guidance is used on any host because the request needs guidance that names a
    // settings pane.
    LeRobotPermissionGuidance withPane = cameraPermissionGuidance(LeRobotHostPlatform::macos);
    awaitTask(task->openRecoverySettings(withPane));
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.at(0).at(0).toString(), "无法自动打开系统设置，请按页面中的路径手动打开。");
    EXPECT_EQ(toasts.at(0).at(1).toInt(), int(OrvexToastTone::Warning));
}
