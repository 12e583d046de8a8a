/*
 * Runs real command lines from the command builder against a test runtime whose behaviour is set
 * by a JSON scenario, with simulated servo buses and generated video in place of hardware. A
 * builder call yields a spec, the runner starts it, and the output goes to the parsers, the
 * failure and prompt interpreters or the progress tracker, whose verdicts are checked. Scenarios
 * are set before the command that reads them is started. Interactive commands go through one
 * helper that feeds output to the prompt accumulator and sends its suggested answers back.
 */
#include "fixtures/lerobot_runtime/lerobot_test_runtime.h"

#include "lerobot/commands/lerobot_command_builder.h"
#include "lerobot/devices/lerobot_calibration_inspection.h"
#include "lerobot/devices/lerobot_motor_check_result.h"
#include "lerobot/devices/system_lerobot_camera_validator.h"
#include "lerobot/output/lerobot_failure_interpreter.h"
#include "lerobot/output/lerobot_progress_tracker.h"
#include "lerobot/output/lerobot_prompt_interpreter.h"
#include "lerobot/ports/lerobot_find_port_output.h"
#include "lerobot/runner/system_lerobot_command_runner.h"

#include "support/await_task.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Member order matters: the runner is destroyed first, then the runtime, and the temporary folder
// that holds the runtime's files goes last.
class RuntimeToolsTest : public ::testing::Test {
protected:
    // A failed assertion here makes gtest skip the test body, so the tests can use runtime_
    // without checking it for null.
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        runtime_ = std::make_unique<LeRobotTestRuntime>(folder_.filePath(QStringLiteral("runtime")));
        ASSERT_TRUE(runtime_->ok());
    }

    // Returns a fresh builder on each call, but with the same paths, so a file written by one
    // command is found by a later call, as the calibration test needs.
    LeRobotCommandBuilder builder() const
    {
        return LeRobotCommandBuilder(runtime_->paths(), LeRobotWorkspacePaths(folder_.filePath(QStringLiteral("workspace"))));
    }

    // Runs spec, answering every prompt hint that expects input with its primary line.
    LeRobotCommandResult runAnswering(const LeRobotCommandSpec &spec, QStringList *hints = nullptr,
                                      LeRobotProgressTracker *tracker = nullptr,
                                      std::function<void(LeRobotRunningCommand &, const QString &)> onEvent = {})
    {
        const std::shared_ptr<LeRobotRunningCommand> command = runner_.start(spec);
        // One accumulator serves the whole run, so it can carry text from one event to the next.
        // The handler shares ownership of it.
        auto accumulator = std::make_shared<LeRobotPromptAccumulator>();
        // The handler holds a raw pointer because a shared_ptr stored in the command's own
        // connection would keep the command alive for good. The remaining captures are references
        // to this call's arguments, so the command must not emit after this function returns.
        QObject::connect(command.get(), &LeRobotRunningCommand::commandEvent, [&, accumulator, raw = command.get()](const auto &event) {
            if (tracker)
                tracker->add(event.text);
            // Runs after the tracker has seen the same text, so a callback that changes the
            // tracker acts on up-to-date progress.
            if (onEvent)
                onEvent(*raw, event.text);
            if (const auto hint = accumulator->add(event.text)) {
                if (hints)
                    *hints << hint->message;
                // A hint without input is only recorded; nothing is sent for it.
                if (hint->input)
                    raw->sendLine(*hint->input);
            }
        });
        return awaitTask(command->result(), 60000);
    }

    QTemporaryDir folder_;
    std::unique_ptr<LeRobotTestRuntime> runtime_;
    SystemLeRobotCommandRunner runner_;
};

} // namespace

TEST_F(RuntimeToolsTest, ArmCheckAgainstTheServoBus)
{
    struct Row {
        const char *name;
        QStringList faults;
        const char *busClass;
        bool unplugged;
        bool valid;
        // Empty means the command itself must succeed, even if its result is then judged invalid,
        // as for the wrong bus class.
        std::optional<LeRobotFailureKind> failure;
        const char *errorText;
    };
    // Servo faults surface as joint names: without servo 3 the error names elbow_flex, and with
    // servo 6 answering as 7 it names gripper.
    const Row rows[] = {
        {"six servos", {}, "KelvadorMotorsBus", false, true, std::nullopt, ""},
        {"one missing", {"--missing", "3"}, "KelvadorMotorsBus", false, false, LeRobotFailureKind::motorUnavailable,
         "Missing motor names: elbow_flex"},
        {"wrong id", {"--wrong-id", "6=7"}, "KelvadorMotorsBus", false, false, LeRobotFailureKind::motorUnavailable,
         "Missing motor names: gripper"},
        {"wrong bus class", {}, "FeetechMotorsBus", false, false, std::nullopt, ""},
        {"unplugged", {}, "KelvadorMotorsBus", true, false, LeRobotFailureKind::serialUnavailable, "could not open port"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ServoBusSimulator bus(row.faults);
        ASSERT_FALSE(bus.port().isEmpty());
        runtime_->setScenario({{"busClass", row.busClass}});
        // Nothing creates gone-tty in the temporary folder, so opening it fails although the
        // simulator is still running.
        const QString port = row.unplugged ? folder_.filePath(QStringLiteral("gone-tty")) : bus.port();
        // Both roles share one port, which lets a single simulator serve the follower pass and
        // then the leader pass.
        const LeRobotProfile profile = LeRobotProfile().copyWith({.followerPort = port, .leaderPort = port});
        for (const bool leader : {false, true}) {
            const LeRobotCommandResult result = awaitTask(runner_.run(builder().checkMotors(profile, leader)), 60000);
            // Both streams are searched for the result. The added newline keeps the last line of
            // one from running into the first line of the other.
            const auto check = parseLeRobotMotorCheckResult(result.standardOutput() + u'\n' + result.standardError());
            // A result that could not be parsed counts as not valid, so failing rows need no
            // separate case here.
            EXPECT_EQ(check && check->isValidFor(leader), row.valid) << result.standardError().toStdString();
            if (row.failure) {
                EXPECT_NE(result.exitCode, 0);
                EXPECT_TRUE(result.standardError().contains(QString::fromUtf8(row.errorText))) << result.standardError().toStdString();
                const auto hint = interpretLeRobotFailure(QStringLiteral("motors.check.follower"), result.standardError(),
                                                          result.standardOutput());
                ASSERT_TRUE(hint);
                EXPECT_EQ(hint->kind, *row.failure);
            } else {
                EXPECT_EQ(result.exitCode, 0) << result.standardError().toStdString();
                ASSERT_TRUE(check);
                // Six motors are reported even in the wrong bus class row, so there the class name
                // alone makes the result invalid.
                EXPECT_EQ(check->motorCount, 6);
                EXPECT_EQ(check->busClass, QString::fromUtf8(row.busClass));
                EXPECT_EQ(check->role, leader ? QStringLiteral("leader") : QStringLiteral("follower"));
            }
        }
    }
}

TEST_F(RuntimeToolsTest, CameraValidationAgainstVideoFiles)
{
    const QString video = folder_.filePath(QStringLiteral("camera0.avi"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"),
                 {"-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=15", "-frames:v", "10", "-c:v",
                  "mjpeg", video});
    // This is also false when ffmpeg cannot be started, so the exit code below is read only after
    // a finished run.
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0);

    // Size and rate match the generated clip: 320x240 at 15 frames per second.
    const QList<LeRobotCameraConfig> configured{{"front", "opencv", "0", 320, 240, 15}, {"wrist", "opencv", "1", 320, 240, 15}};
    struct Row {
        const char *name;
        nlohmann::ordered_json scenario;
        QList<LeRobotCameraConfig> cameras;
        LeRobotCameraValidationResult expected;
    };
    // Both cameras play the same clip and differ only by id, which is what ties them to the
    // configured indexes 0 and 1.
    const nlohmann::ordered_json one = {{"id", "0"}, {"source", video.toStdString()}};
    const nlohmann::ordered_json two = {{"id", "1"}, {"source", video.toStdString()}};
    // The last expected flag is true where the saved bindings no longer fit (moved, absent or
    // blank) and false where the scan itself failed. In the last row a camera entry exists, but
    // its index is a single space, which counts as unbound.
    const Row rows[] = {
        {"both present", {{"cameras", {one, two}}}, configured, {true, "已确认 2 路相机可用。", false}},
        {"one gone", {{"cameras", {one}}}, configured, {false, "已保存的相机位置发生变化。请返回“绑定摄像机”重新检测并确认画面。", true}},
        {"none found", {{"cameras", nlohmann::ordered_json::array()}}, configured,
         {false, "没有检测到相机。请重新连接相机并检查系统相机权限。", true}},
        {"scan failed", {{"failures", {{"lerobot-find-cameras", "VIDEOIO: camera access denied"}}}}, configured,
         {false, "无法检查相机。请确认相机权限和 USB 连接后重试。", false}},
        {"nothing configured", {{"cameras", {one}}}, {{"front", "opencv", " ", 640, 480, 30}},
         {false, "尚未绑定可用相机，请先完成相机配置。", true}},
    };
    // One validator serves all rows, so a result kept from an earlier scenario would show up as a
    // mismatch.
    SystemLeRobotCameraValidator validator(builder());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        runtime_->setScenario(row.scenario);
        EXPECT_EQ(awaitTask(validator.validate(row.cameras), 60000), row.expected);
    }

    // A hung scan is ended after its limit, with its tree.
    runtime_->setScenario({{"cameras", {one}}, {"delays", {{"lerobot-find-cameras", 60}}}});
    // Wraps the default run and changes only its limit, to 1500 ms, so the delayed scan is cut off
    // by the same process handling that normal validation uses.
    SystemLeRobotCameraValidator limited(builder(), [](QString executable, QStringList arguments,
                                                       std::optional<QString> folder, LeRobotEnvironment environment) {
        return SystemLeRobotCameraValidator::defaultRun(std::move(executable), std::move(arguments), std::move(folder),
                                                        std::move(environment), std::chrono::milliseconds(1500));
    });
    // The outer parentheses are needed: without them the preprocessor would split the braced value
    // at its commas into extra macro arguments.
    EXPECT_EQ(awaitTask(limited.validate(configured), 60000),
              (LeRobotCameraValidationResult{false, "相机检查未完成。请关闭正在占用相机的程序后重试。", false}));
}

TEST_F(RuntimeToolsTest, InteractiveToolsAreAnsweredThroughTheirPrompts)
{
    runtime_->setScenario({{"foundPort", "/dev/ttyACM7"}});
    QStringList hints;
    const LeRobotCommandResult found = runAnswering(builder().findPort(true), &hints);
    EXPECT_EQ(found.exitCode, 0) << found.standardError().toStdString();
    EXPECT_EQ(parseLeRobotFindPortOutput(found.standardOutput()), QStringLiteral("/dev/ttyACM7"));
    // Only the last hint is pinned, so earlier prompts may vary as long as the run ends by asking
    // for the cable to be reconnected.
    EXPECT_EQ(hints.last(), QStringLiteral("串口已识别，请重新连接 USB 线。")) << hints.join(u'|').toStdString();

    // The calibration reads the arm while it is swept through its ranges.
    ServoBusSimulator arm({QStringLiteral("--motion")});
    ASSERT_FALSE(arm.port().isEmpty());
    const LeRobotProfile profile = LeRobotProfile().copyWith({.followerPort = arm.port()});
    // Cleared so that the last hint below belongs to the calibration and not to the port search.
    hints.clear();
    const LeRobotCommandResult calibrated = runAnswering(builder().calibrate(profile, false), &hints);
    EXPECT_EQ(calibrated.exitCode, 0) << calibrated.standardError().toStdString();
    EXPECT_EQ(hints.last(), QStringLiteral("校准已保存。后续会按当前机械臂 ID 自动复用。"));
    // Goes beyond the exit code: the file is looked up through a new builder and must be judged
    // ready from its contents.
    EXPECT_EQ(inspectSoArm101CalibrationFile(builder().resolveCalibrationFile(profile, false)).status,
              LeRobotCalibrationStatus::ready);

    // The second run offers the saved file and reuses it with a bare Enter.
    hints.clear();
    // Depends on the file saved by the run above. The first hint is checked because the offer to
    // reuse comes before any other prompt.
    EXPECT_EQ(runAnswering(builder().calibrate(profile, false), &hints).exitCode, 0);
    EXPECT_EQ(hints.first(), QStringLiteral("检测到已有校准文件。可直接复用，也可以重新校准。"));
}

TEST_F(RuntimeToolsTest, RecordingStopsOnRequestAndLoginIsMasked)
{
    // The recorder reads both arms' joints for each episode.
    ServoBusSimulator follower;
    ServoBusSimulator leader;
    ASSERT_FALSE(follower.port().isEmpty());
    ASSERT_FALSE(leader.port().isEmpty());
    // Three episodes are requested but only one is completed, so the final count shows that the
    // stop took effect.
    const LeRobotProfile profile =
        LeRobotProfile().copyWith({.followerPort = follower.port(), .leaderPort = leader.port(), .numEpisodes = 3});
    const LeRobotCommandSpec record = builder().record(profile);
    LeRobotProgressTracker tracker = LeRobotProgressTracker::fromSpec(record);
    int recordingLines = 0;
    const LeRobotCommandResult recorded =
        runAnswering(record, nullptr, &tracker, [&](LeRobotRunningCommand &command, const QString &text) {
            if (!text.contains(QStringLiteral("phase=recording")))
                return;
            // The first recording event completes episode one. The second arrives during the next
            // episode and asks for a stop, which leaves one saved demonstration out of three.
            if (++recordingLines == 1) {
                command.sendLine(QStringLiteral("episode.done"));
            } else {
                // The tracker is told before the command, so whatever output the stop causes is
                // already read as a requested end.
                tracker.requestStop();
                command.sendLine(QStringLiteral("record.stop"));
            }
        });
    EXPECT_EQ(recorded.exitCode, 0) << recorded.standardError().toStdString();
    // Called once the command has ended; the summary must report a requested stop and not a full
    // run.
    const auto final = tracker.finish(true);
    ASSERT_TRUE(final);
    EXPECT_EQ(final->title, QStringLiteral("数据采集已安全结束"));
    EXPECT_EQ(final->detail, QStringLiteral("本次已安全保存 1 条示范。"));

    // A made-up token of 33 characters: the prefix and thirty z.
    const QString token = QStringLiteral("hf_") + QString(30, u'z');
    const LeRobotCommandResult login = awaitTask(runner_.run(builder().hfLogin(token)), 60000);
    EXPECT_EQ(login.exitCode, 0) << login.standardError().toStdString();
    // Compares the whole output, so the token cannot appear anywhere in it, before or after the
    // mask.
    EXPECT_EQ(login.standardOutput(), QStringLiteral("Token is valid: ••••••\n"));

    // A command line the tools do not know fails loudly.
    LeRobotCommandSpec wrong = builder().runtimeInfo();
    // Starts from a valid spec and adds one argument, so the mismatch can come only from that
    // argument.
    wrong.arguments << QStringLiteral("--unexpected=1");
    const LeRobotCommandResult mismatch = awaitTask(runner_.run(wrong), 60000);
    EXPECT_EQ(mismatch.exitCode, 2);
    EXPECT_TRUE(mismatch.standardError().contains(QStringLiteral("argv mismatch")));
}
