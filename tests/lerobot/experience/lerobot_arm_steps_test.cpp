// The arm steps against the generated runtime and servo-bus simulators on
// pseudo-terminals: the motor check and the servo-id setup, the calibration with its
// file check and the joint-limit sampling, and the teleoperation with its five checks
// and its verification; the safety confirmations they ask for first.
#include "lerobot/commands/lerobot_command_builder.h"
#include "lerobot/devices/lerobot_joint_limits_result.h"
#include "lerobot/experience/lerobot_command_step_view.h"
#include "lerobot/experience/lerobot_safety_dialogs.h"

#include "lerobot_runtime_experience_test.h"

#include "fixtures/camera_sources/ffmpeg_camera_sources.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// A board whose ids, positions and received goals the simulator writes to a file.
class WatchedBoard {
public:
    // The options are taken by value so that the state file can be appended to them. file_ is
    // built from dir_ and bus_ from file_, so the members must stay declared in that order.
    explicit WatchedBoard(QStringList options = {})
        : file_(QDir(dir_.path()).filePath(QStringLiteral("bus.json"))),
          bus_(options << QStringLiteral("--state-file") << file_)
    {
    }
    QString port() const { return bus_.port(); }
    // Reads the file afresh on every call. Until it can be opened and parsed the result is an
    // empty object, in which a number reads as 0.
    QJsonObject state() const
    {
        QFile file(file_);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

private:
    // Members are destroyed in reverse order, so the simulator that writes the state file goes
    // before the folder that holds it.
    QTemporaryDir dir_;
    QString file_;
    ServoBusSimulator bus_;
};

// Both ports are bound but none of the five confirmations is given. lastStep is the step on which
// the state opens.
LeRobotProfile armsUnchecked(const QString &leader, const QString &follower, const QString &lastStep)
{
    return boundProfile(leader, follower)
        .copyWith({.followerMotorsConfigured = false,
                   .leaderMotorsConfigured = false,
                   .followerCalibrated = false,
                   .leaderCalibrated = false,
                   .teleopVerified = false,
                   .lastStepId = lastStep});
}

// An absent key gives an empty map, which is how the tests recognise that a card or button is not
// shown.
QVariantMap mapOf(const QVariantMap &view, const char *key)
{
    return view[QString::fromLatin1(key)].toMap();
}

} // namespace

// The state with the safety dialogs answered by the test, the boards bound as given.
class LeRobotArmStepsTest : public LeRobotRuntimeExperienceTest {
protected:
    // The boards are set before start(), so the state finds them on its first look at the ports.
    // Ports already in the profile are replaced by the two given here, which lets a test bring its
    // own simulators. From then on confirm_ decides the answer to a safety dialog, and dialogs_
    // records the dialogs asked.
    std::unique_ptr<LeRobotExperienceState> startWith(const LeRobotProfile &profile, const QString &leaderPort,
                                                      const QString &followerPort)
    {
        boards_.set({ScriptedUsbBoards::board(leaderPort, QStringLiteral("LEAD0001")),
                     ScriptedUsbBoards::board(followerPort, QStringLiteral("FOLL0002"))});
        auto state = start(profile.copyWith({.followerPort = followerPort, .leaderPort = leaderPort}));
        answerSafetyQuestions(*state);
        return state;
    }
    // Waits until the running task's prompt is of the kind (or any prompt with a line).
    bool promptShown(LeRobotExperienceState &state, std::optional<LeRobotPromptKind> kind = std::nullopt)
    {
        // A hint counts only while the command is running and if it expects input, so a hint left
        // over from an ended command or one that merely informs does not end the wait. Without a
        // kind, any such prompt will do.
        return spinUntil(
            [&] {
                const auto &hint = state.task()->promptHint();
                return state.task()->commandRunning() && hint && hint->input && (!kind || hint->kind == kind);
            },
            30000);
    }
    bool ended(LeRobotExperienceState &state) { return spinUntil([&] { return !state.taskActive(); }, 30000); }
};

// ---- motors

using LeRobotMotorStepTest = LeRobotArmStepsTest;

TEST_F(LeRobotMotorStepTest, TheFollowerThenTheLeaderPassWithAllSixServos)
{
    auto state = startWith(armsUnchecked(leader(), follower(), QStringLiteral("motors")), leader(), follower());
    ASSERT_EQ(state->activeStepId(), "motors");
    // The follower comes first: the leader's button stays disabled until the follower has passed,
    // although both ports are ready.
    QVariantMap view = state->motorStep()->view();
    EXPECT_EQ(view["primaryLabel"], "第一步：检查从臂连接");
    EXPECT_TRUE(view["primaryEnabled"].toBool());
    EXPECT_EQ(view["secondaryLabel"], "第二步：检查主臂连接");
    EXPECT_FALSE(view["secondaryEnabled"].toBool());
    EXPECT_TRUE(view["ready"].toBool());
    EXPECT_FALSE(view["attention"].isValid());

    // The argument names the arm: false checks the follower, true the leader. The same convention
    // holds for the servo-id setup and the calibration.
    awaitTask(state->motorStep()->runMotorCheck(false), 60000);
    EXPECT_EQ(state->statusMessage(), "从臂连接正常，已检测到全部 6 个舵机。");
    EXPECT_FALSE(state->statusIsError());
    EXPECT_TRUE(state->profile().followerMotorsConfigured());
    view = state->motorStep()->view();
    EXPECT_EQ(view["primaryLabel"], "从臂检查通过");
    EXPECT_FALSE(view["primaryEnabled"].toBool());
    EXPECT_TRUE(view["secondaryEnabled"].toBool());

    awaitTask(state->motorStep()->runMotorCheck(true), 60000);
    EXPECT_EQ(state->statusMessage(), "主臂连接正常，已检测到全部 6 个舵机。");
    EXPECT_EQ(state->motorStep()->view()["secondaryLabel"], "主臂检查通过");
    EXPECT_EQ(state->continueLabel(), "下一步：校准验证");
    // The stored profile may lag behind the state's own, so it is waited for rather than compared
    // at once.
    ASSERT_TRUE(spinUntil([&] { return stored().leaderMotorsConfigured() && stored().followerMotorsConfigured(); }));
    EXPECT_TRUE(dialogs_.isEmpty()) << "the check is read-only and asks nothing";
}

TEST_F(LeRobotMotorStepTest, ACheckThatDoesNotConfirmSixServosOfThisArmTakesTheArmBack)
{
    struct Case {
        const char *name;
        bool leader;
        const char *output; // what the check printed before ending cleanly
        const char *status;
    };
    // The second row counts six servos and is still refused, because the bus is not the expected
    // one; its message therefore reads 6/6. In the third row the leader is checked but the marker
    // speaks of the follower, which points to swapped ports and not to a loose cable.
    const Case cases[] = {
        {"four of six", false, "ORVEXDECK_ARM_CHECK_OK role=follower motors=4 model=qj47kd bus=KelvadorMotorsBus",
         "仅确认到 4/6 个舵机，请关闭电源并检查舵机串联线后重试。"},
        {"six on another bus", false, "ORVEXDECK_ARM_CHECK_OK role=follower motors=6 model=qj47kd bus=FeetechMotorsBus",
         "仅确认到 6/6 个舵机，请关闭电源并检查舵机串联线后重试。"},
        {"the other arm's role", true, "ORVEXDECK_ARM_CHECK_OK role=follower motors=6 model=qj47kd bus=KelvadorMotorsBus",
         "检查结果与当前机械臂不匹配。请返回“绑定串口”重新确认主臂和从臂。"},
        {"no marker", false, "", "没有收到完整的舵机检查结果。请保持机械臂供电和 USB 连接后重试。"},
    };
    auto state = startWith(boundProfile(leader(), follower()).copyWith({.lastStepId = QStringLiteral("motors")}), leader(),
                           follower());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case took confirmations away, so they are all given back first. Without
        // this a later case could pass on flags that were already false.
        state->saveProfile(boundProfile(leader(), follower()).copyWith({.lastStepId = QStringLiteral("motors")}));
        runtime_->setScenario({{"armCheckOutput", c.output}});
        awaitTask(state->motorStep()->runMotorCheck(c.leader), 60000);
        EXPECT_EQ(state->statusMessage(), QString::fromUtf8(c.status));
        EXPECT_TRUE(state->statusIsError());
        EXPECT_TRUE(state->logLines().contains(QString::fromUtf8(c.status)));
        // Only the arm checked loses its checks, and the teleoperation goes with it.
        const LeRobotProfile &profile = state->profile();
        // With c.leader false, for example, the leader's two flags must still be true and the
        // follower's two false.
        EXPECT_EQ(profile.leaderMotorsConfigured(), !c.leader);
        EXPECT_EQ(profile.leaderCalibrated(), !c.leader);
        EXPECT_EQ(profile.followerMotorsConfigured(), c.leader);
        EXPECT_EQ(profile.followerCalibrated(), c.leader);
        EXPECT_FALSE(profile.teleopVerified());
        // The card's wording is the same for all four cases; the particular reason stands in the
        // status message and in the log.
        const QVariantMap card = mapOf(state->motorStep()->view(), "recovery");
        EXPECT_EQ(card["key"], "lerobot-motor-recovery-card");
        EXPECT_EQ(card["title"], "检查舵机连接");
        EXPECT_EQ(card["message"], "OrvexDeck 未确认全部 6 个舵机均已响应，因此不会将本次检查标记为通过。");
    }

    // A servo that never answers fails the check itself: the recovery opens this step.
    runtime_->setScenario(nlohmann::ordered_json::object());
    // With the scripted output gone the check asks the simulated bus itself, on which servo 4 does
    // not answer.
    ServoBusSimulator gappy({QStringLiteral("--missing"), QStringLiteral("4")});
    // The first state is destroyed before startWith() sets other boards, so that two states do not
    // react to the same change.
    state.reset();
    auto again = startWith(boundProfile(leader(), follower()).copyWith({.lastStepId = QStringLiteral("calibration")}),
                           leader(), gappy.port());
    awaitTask(again->motorStep()->runMotorCheck(false), 60000);
    EXPECT_TRUE(again->statusIsError());
    // The profile opened on the calibration step, so being on the motors step now shows that the
    // failed check moved the user back.
    EXPECT_EQ(again->activeStepId(), "motors");
    EXPECT_FALSE(again->profile().followerMotorsConfigured());
    EXPECT_TRUE(again->profile().leaderMotorsConfigured());
    EXPECT_EQ(mapOf(again->motorStep()->view(), "recovery")["key"], "lerobot-motor-recovery-card");
}

TEST_F(LeRobotMotorStepTest, ServoIdSetupWritesEachIdOnTheBusOnlyOnceConfirmed)
{
    WatchedBoard fresh({QStringLiteral("--unset-ids")});
    ASSERT_FALSE(fresh.port().isEmpty());
    auto state = startWith(armsUnchecked(leader(), fresh.port(), QStringLiteral("motors")), leader(), fresh.port());

    // Declined: nothing runs and no id is written.
    confirm_ = false;
    // With confirm_ false the dialog is declined. The empty log and the six servos still waiting
    // for an id together show that no command was started.
    awaitTask(state->motorStep()->runSetupMotors(false), 60000);
    ASSERT_EQ(dialogs_.size(), 1);
    EXPECT_EQ(dialogs_[0], leRobotMotorSetupSafetyDialog(false).toMap());
    EXPECT_EQ(dialogs_[0]["title"], "重新设置从臂舵机 ID？");
    EXPECT_TRUE(dialogs_[0]["destructive"].toBool());
    EXPECT_TRUE(state->logLines().isEmpty());
    EXPECT_EQ(fresh.state()["waiting"].toInt(), 6);

    confirm_ = true;
    // The task is kept instead of awaited, because it cannot end before its six prompts have been
    // answered below. It is awaited after the loop.
    auto setup = state->motorStep()->runSetupMotors(false);
    // The servos are set from 6 down to 1, and each answer takes one off the waiting count: after
    // servo 6 it is 5, after servo 1 it is 0. Waiting for that number keeps the next round from
    // taking the prompt just answered for a new one.
    for (int servo = 6; servo >= 1; --servo) {
        ASSERT_TRUE(promptShown(*state)) << state->logLines().join('\n').toStdString();
        const QVariantMap view = state->motorStep()->view();
        EXPECT_EQ(view["promptLabel"], "已单独连接并通电");
        EXPECT_FALSE(view["resetEnabled"].toBool()) << "no second setup while one runs";
        state->task()->answerPromptLine(false);
        ASSERT_TRUE(spinUntil([&] { return fresh.state()["waiting"].toInt() == servo - 1; }, 30000));
    }
    awaitTask(std::move(setup), 60000);
    EXPECT_FALSE(state->statusIsError()) << state->statusMessage().toStdString();
    EXPECT_TRUE(state->profile().followerMotorsConfigured());
    // The ids are listed in ascending order although they were written from 6 down.
    EXPECT_EQ(fresh.state()["ids"].toVariant().toList(), (QVariantList{1, 2, 3, 4, 5, 6}));
    // The bus now answers with the ids written: the read-only check passes on it.
    awaitTask(state->motorStep()->runMotorCheck(false), 60000);
    EXPECT_EQ(state->statusMessage(), "从臂连接正常，已检测到全部 6 个舵机。");
}

TEST(LeRobotMotorStepView, PortsDecideWhetherTheStepCanRunAndWhatItAsksFirst)
{
    const LeRobotProfile bound = boundProfile(QStringLiteral("/dev/ttyACM0"), QStringLiteral("/dev/ttyACM1"));
    struct Case {
        const char *name;
        LeRobotProfile profile;
        bool available;
        bool identityIssue;
        bool ready;
        const char *attention; // empty: none
    };
    // The rows also fix which reason wins. Two equal ports are refused even though the ports are
    // available. A different board outranks the plain unplugged message, and a profile without
    // ports asks for binding before anything is said about a connection.
    const Case cases[] = {
        {"both present", bound, true, false, true, ""},
        {"the same port twice", bound.copyWith({.followerPort = QStringLiteral("/dev/ttyACM0")}), true, false, false,
         "主臂与从臂不能使用同一个串口。"},
        {"another board", bound, false, true, false,
         "当前端口上的 USB 设备与已保存绑定不一致。请返回“绑定串口”重新识别主臂和从臂。"},
        {"unplugged", bound, false, false, false, "已保存的主臂或从臂串口当前未连接。请重新连接 USB 线并刷新端口。"},
        {"not bound", LeRobotProfile(), false, false, false, "请先为主臂和从臂绑定串口。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The view is computed from these inputs alone, so no runtime, board or state is needed
        // here.
        LeRobotArmStepInputs inputs;
        inputs.profile = c.profile;
        inputs.portsAvailable = c.available;
        inputs.portIdentityIssue = c.identityIssue;
        const QVariantMap view = leRobotMotorStepView(inputs);
        EXPECT_EQ(view["ready"].toBool(), c.ready);
        // A view without the attention key reads as an empty string, which matches the empty text
        // of the row that can run.
        EXPECT_EQ(view["attention"].toString(), QString::fromUtf8(c.attention));
    }
    // While any command runs the servo-id buttons are off, even on a step that can run.
    LeRobotArmStepInputs running;
    running.profile = bound;
    running.portsAvailable = true;
    // The running command belongs to another step and the ports are fine, so the running command
    // is what switches the button off.
    running.runningCommandId = QStringLiteral("calibrate.follower");
    EXPECT_FALSE(leRobotMotorStepView(running)["resetEnabled"].toBool());
}

TEST(LeRobotMotorStepSafetyDialogs, EachCommandKindHasItsOwnStatementsAndConfirmKey)
{
    const LeRobotSafetyDialog calibration = leRobotCalibrationSafetyDialog(true);
    EXPECT_EQ(calibration.title, "校准前安全检查");
    EXPECT_EQ(calibration.message, "校准主臂会关闭舵机力矩，并要求你用手移动各个关节。确认以下事项后再继续。");
    // value() gives a default item when the list is too short, so a lost statement fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(calibration.items.value(0).title, "已经托住主臂");
    EXPECT_EQ(calibration.confirmKey, "lerobot-calibration-safety-confirm");
    EXPECT_FALSE(calibration.destructive);

    // Without a mode the dialog describes guided motion, in which the user holds the leader and
    // keeps off the follower. The autonomous mode asks for hands off both arms, so its second item
    // differs.
    const LeRobotSafetyDialog guided = leRobotMotionSafetyDialog(QStringLiteral("开始遥操作"));
    EXPECT_EQ(guided.message, "开始遥操作 会让从臂跟随主臂运动。确认以下事项后再继续。");
    EXPECT_EQ(guided.items.value(1).title, "手已离开从臂");
    const LeRobotSafetyDialog autonomous =
        leRobotMotionSafetyDialog(QStringLiteral("运行训练策略"), LeRobotMotionSafetyMode::autonomous);
    EXPECT_EQ(autonomous.message, "运行训练策略 会让从臂自动运动。不要操作主臂，确认以下事项后再继续。");
    EXPECT_EQ(autonomous.items.value(1).title, "手已离开两台机械臂");
    EXPECT_EQ(autonomous.confirmKey, "lerobot-safety-confirm");
    EXPECT_EQ(autonomous.confirmLabel, "已检查，继续");

    const LeRobotSafetyDialog setup = leRobotMotorSetupSafetyDialog(true);
    EXPECT_EQ(setup.items.value(1).title, "已经关闭主臂电源");
    EXPECT_EQ(setup.confirmLabel, "理解风险，开始设置");
}

// ---- calibration and joint limits

// Arms that move while the runtime's tool records their ranges.
class LeRobotCalibrationStepTest : public LeRobotArmStepsTest {
protected:
    // The outer braces initialise the board and the inner ones its option list. Both arms move,
    // since each is calibrated in turn and a joint that stands still would record no range.
    WatchedBoard movingLeader_{{QStringLiteral("--motion")}};
    WatchedBoard movingFollower_{{QStringLiteral("--motion")}};

    std::unique_ptr<LeRobotExperienceState> startCalibration(const LeRobotProfile &profile)
    {
        // The profile may come with the ordinary ports of the base class; startWith() replaces
        // them with those of the two moving boards.
        return startWith(profile, movingLeader_.port(), movingFollower_.port());
    }
    // Calibrates one arm, answering the tool's prompts with the step's buttons; the guide
    // follows the arm and the prompt unless both arms already count as calibrated.
    void calibrate(LeRobotExperienceState &state, bool leader)
    {
        // Taken before the run, because a successful calibration sets the flag it is derived from.
        const bool guided = !(state.profile().followerCalibrated() && state.profile().leaderCalibrated());
        // The task is kept and not awaited yet: the tool waits for two answers, one at the neutral
        // position and one to stop the recording of the ranges.
        auto running = state.calibrationStep()->runCalibration(leader);
        ASSERT_TRUE(promptShown(state, LeRobotPromptKind::calibrationNeutral)) << state.logLines().join('\n').toStdString();
        if (guided)
            EXPECT_EQ(mapOf(state.calibrationStep()->view(), "guide")["heading"],
                      leader ? "校准动作指南 · 主臂" : "校准动作指南 · 从臂");
        state.task()->answerPromptLine(false);
        ASSERT_TRUE(promptShown(state, LeRobotPromptKind::calibrationRange));
        // At the range prompt the first row is done and the second is current. When both arms
        // counted as calibrated beforehand, the guide shows finished rows instead and does not
        // follow the prompt.
        const QVariantList rows = mapOf(state.calibrationStep()->view(), "guide")["rows"].toList();
        EXPECT_EQ(rows.value(0).toMap()["state"], "done");
        EXPECT_EQ(rows.value(1).toMap()["state"], guided ? "current" : "done");
        EXPECT_EQ(state.calibrationStep()->view()["promptLabel"], "停止记录");
        state.task()->answerPromptLine(false);
        awaitTask(std::move(running), 60000);
    }
    // Resolves the path with the application's own command builder, so the test looks where the
    // state looks and need not repeat the folder layout.
    QString calibrationFile(const LeRobotProfile &profile, bool leader) const
    {
        return LeRobotCommandBuilder(*setup_->services().runtimePaths, *setup_->services().workspacePaths)
            .resolveCalibrationFile(profile, leader);
    }
};

TEST_F(LeRobotCalibrationStepTest, BothArmsAreCalibratedInTurnAndEachFileIsChecked)
{
    // The motor checks are marked as passed because the calibration step asks for them first.
    auto state = startCalibration(
        armsUnchecked(leader(), follower(), QStringLiteral("calibration"))
            .copyWith({.followerMotorsConfigured = true, .leaderMotorsConfigured = true}));
    QVariantMap guide = mapOf(state->calibrationStep()->view(), "guide");
    EXPECT_EQ(guide["target"], "从臂");
    EXPECT_EQ(guide["pictures"].toList().value(0).toMap()["maxImageHeight"], 300);

    // Declined: nothing runs.
    confirm_ = false;
    awaitTask(state->calibrationStep()->runCalibration(false), 60000);
    EXPECT_EQ(dialogs_.value(0), leRobotCalibrationSafetyDialog(false).toMap());
    EXPECT_TRUE(state->logLines().isEmpty());

    confirm_ = true;
    calibrate(*state, false);
    EXPECT_EQ(state->statusMessage(), "从臂校准已保存，并验证了全部 6 个关节。");
    EXPECT_FALSE(state->statusIsError());
    // The path is taken from the state's current profile, and the log must name the same file as
    // the one that was checked.
    const QString followerFile = calibrationFile(state->profile(), false);
    EXPECT_TRUE(state->logLines().contains(QStringLiteral("校准文件：") + followerFile));
    EXPECT_TRUE(state->profile().followerCalibrated());
    // The file holds the ranges the arm was swept through.
    QFile file(followerFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject pan = QJsonDocument::fromJson(file.readAll()).object()["shoulder_pan"].toObject();
    // The ends must lie more than 200 apart: a minimum of 1500, say, needs a maximum of at least
    // 1701. A joint that had not moved would have both ends together.
    EXPECT_LT(pan["range_min"].toInt() + 200, pan["range_max"].toInt());

    // Only the follower calibrated: the guide speaks of the leader.
    guide = mapOf(state->calibrationStep()->view(), "guide");
    EXPECT_EQ(guide["heading"], "校准动作指南 · 主臂");
    EXPECT_EQ(guide["pictures"].toList().value(0).toMap()["id"], "so101-calibration-leader");
    calibrate(*state, true);
    EXPECT_EQ(state->statusMessage(), "主臂校准已保存，并验证了全部 6 个关节。");
    guide = mapOf(state->calibrationStep()->view(), "guide");
    // With both arms done the guide no longer singles one out: it names both and shows two
    // pictures.
    EXPECT_EQ(guide["target"], "主臂和从臂");
    EXPECT_EQ(guide["pictures"].toList().size(), 2);
    ASSERT_TRUE(spinUntil([&] { return stored().leaderCalibrated() && stored().followerCalibrated(); }));

    // A second run offers the saved file: reuse it, or calibrate again ("c").
    state->saveProfile(state->profile().copyWith({.followerCalibrated = false}));
    auto again = state->calibrationStep()->runCalibration(false);
    ASSERT_TRUE(promptShown(*state, LeRobotPromptKind::calibrationExisting));
    const QVariantMap view = state->calibrationStep()->view();
    EXPECT_EQ(view["promptLabel"], "使用已有校准");
    EXPECT_EQ(view["secondPromptLabel"], "重新校准");
    state->task()->answerPromptLine(false);
    // Reusing the file leads to the same result as a new calibration, since the saved file goes
    // through the same check of its six joints.
    awaitTask(std::move(again), 60000);
    EXPECT_EQ(state->statusMessage(), "从臂校准已保存，并验证了全部 6 个关节。");
}

TEST_F(LeRobotCalibrationStepTest, AFileThatFailsItsCheckTakesTheArmsCalibrationBack)
{
    struct Case {
        const char *name;
        nlohmann::ordered_json scenario;
        const char *reason;
    };
    // The elbow is the third joint, so its id should be 3 and the 9 is reported against that. In
    // the second row the tool ends without writing a file.
    const Case cases[] = {
        {"a wrong servo id", {{"calibrationIds", {{"elbow_flex", 9}}}}, "肘部关节舵机 ID 应为 3，当前为 9。"},
        {"no file written", {{"calibrationFileMissing", true}}, "没有找到当前机械臂 ID 对应的校准文件。"},
    };
    auto state = startCalibration(boundProfile(leader(), follower()).copyWith(
        {.robotId = QStringLiteral("calibration-check"), .lastStepId = QStringLiteral("calibration")}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A file left by an earlier run would bring up the question about reusing it, and
        // calibrate() waits for the neutral prompt instead. The second case also needs the file to
        // be absent at the check.
        QFile::remove(calibrationFile(state->profile(), false));
        // The follower's flag and the verification are set again so that losing them can be seen.
        // Both arms then count as calibrated, so calibrate() expects the guide with finished rows.
        state->saveProfile(state->profile().copyWith({.followerCalibrated = true, .teleopVerified = true}));
        runtime_->setScenario(c.scenario);
        calibrate(*state, false);
        const QString reason = QString::fromUtf8(c.reason);
        // The status wraps the reason in a sentence with advice, while the recovery card further
        // down carries the reason alone.
        EXPECT_EQ(state->statusMessage(), QStringLiteral("从臂校准未完成：") + reason + QStringLiteral("请按画面提示重新校准。"));
        EXPECT_TRUE(state->statusIsError());
        EXPECT_TRUE(state->logLines().contains(QStringLiteral("校准文件：") + calibrationFile(state->profile(), false)));
        EXPECT_FALSE(state->profile().followerCalibrated());
        EXPECT_FALSE(state->profile().teleopVerified());
        // The leader's calibration is untouched, as its file had no part in this check.
        EXPECT_TRUE(state->profile().leaderCalibrated());
        const QVariantMap card = mapOf(state->calibrationStep()->view(), "recovery");
        EXPECT_EQ(card["key"], "lerobot-calibration-recovery-card");
        EXPECT_EQ(card["title"], "重新校准机械臂");
        EXPECT_EQ(card["message"], reason);
    }
}

TEST_F(LeRobotCalibrationStepTest, JointLimitsAreSampledFromTheFollowerBehindTheMotionDialog)
{
    // One flag is withheld, the follower's motor check, to show that this alone disables the
    // sampling and brings up the hint.
    auto state = startCalibration(boundProfile(leader(), follower()).copyWith(
        {.followerMotorsConfigured = false, .lastStepId = QStringLiteral("calibration")}));
    EXPECT_FALSE(mapOf(state->calibrationStep()->view(), "jointLimits")["buttonEnabled"].toBool())
        << "not before both arms' motors are confirmed";
    EXPECT_EQ(state->calibrationStep()->view()["attention"], "请先完成从臂和主臂的连接检查。");
    state->saveProfile(state->profile().copyWith({.followerMotorsConfigured = true}));
    ASSERT_TRUE(mapOf(state->calibrationStep()->view(), "jointLimits")["buttonEnabled"].toBool());

    // The fields save whole numbers of 0 or more and the texts as typed.
    state->calibrationStep()->setJointLimitsNumber(QStringLiteral("teleopSeconds"), 2);
    // A negative number is ignored and not clamped to 0, so the rate keeps its previous value of
    // 30.
    state->calibrationStep()->setJointLimitsNumber(QStringLiteral("fps"), -1);
    state->calibrationStep()->setJointLimitsText(QStringLiteral("targetFrame"), QStringLiteral("gripper_frame_link"));
    EXPECT_EQ(state->profile().jointLimitsTeleopTimeSeconds(), 2);
    EXPECT_EQ(state->profile().jointLimitsControlLoopFps(), 30);

    awaitTask(state->calibrationStep()->runJointLimits(), 60000);
    // Sampling moves the follower, so the question asked is the one about motion and not the one
    // about calibration, and it is asked once.
    ASSERT_EQ(dialogs_.size(), 1);
    EXPECT_EQ(dialogs_[0], leRobotMotionSafetyDialog(QStringLiteral("采样机械臂活动范围")).toMap());
    // The log keeps the output in the pieces it arrived in, and a long line may be cut:
    // the result line is its piece with as many of the next as make it whole.
    std::optional<LeRobotJointLimitsResult> result;
    const QStringList log = state->logLines();
    for (qsizetype first = 0; first < log.size() && !result; ++first) {
        if (!log[first].contains(QStringLiteral("ORVEXDECK_JOINT_LIMITS_RESULT")))
            continue;
        QString line;
        // The line grows by one piece at a time and is parsed after each, up to four pieces. With
        // first = 10 the attempts are piece 10, then 10 to 11, 10 to 12 and 10 to 13. If none
        // parses, the search goes on to the next piece that holds the marker.
        for (qsizetype next = first; next < log.size() && next < first + 4 && !result; ++next)
            result = parseLeRobotJointLimitsResult(line += log[next]);
    }
    ASSERT_TRUE(result) << state->statusMessage().toStdString() << "\n" << state->logLines().join('|').toStdString();
    EXPECT_EQ(state->statusMessage(), result->summary());
    EXPECT_FALSE(state->statusIsError());
    // The follower moved with the leader while it was sampled.
    EXPECT_GT(movingFollower_.state()["goalWrites"].toInt(), 0);
    // A farthest X of more than 0.01 m shows that real positions were reduced to limits, and not a
    // row of zeros.
    EXPECT_GT(result->maxEndEffector.value(0), 0.01);
}

TEST(LeRobotCalibrationStepGuide, RowsFollowThePromptAndTheArmFollowsTheRunningCalibration)
{
    const LeRobotProfile none;
    const LeRobotProfile followerDone = none.copyWith({.followerCalibrated = true});
    const LeRobotProfile both = followerDone.copyWith({.leaderCalibrated = true});
    struct Case {
        const char *name;
        LeRobotProfile profile;
        std::optional<QString> running;
        std::optional<LeRobotPromptKind> kind;
        const char *target;
        const char *rows;
    };
    // The running command decides the arm before the profile does: in the row named saved the
    // follower already counts as calibrated, yet the guide stays with it until its command ends.
    // Idle with the same profile, it turns to the leader. Once both are done, the leftover neutral
    // prompt no longer changes the rows.
    const Case cases[] = {
        {"fresh", none, std::nullopt, std::nullopt, "从臂", "current later later"},
        {"follower neutral", none, QStringLiteral("calibrate.follower"), LeRobotPromptKind::calibrationNeutral, "从臂",
         "current later later"},
        {"ranges", none, QStringLiteral("calibrate.follower"), LeRobotPromptKind::calibrationRange, "从臂",
         "done current later"},
        {"saved", followerDone, QStringLiteral("calibrate.follower"), LeRobotPromptKind::calibrationSaved, "从臂",
         "done done current"},
        {"leader running", none, QStringLiteral("calibrate.leader"), std::nullopt, "主臂", "current later later"},
        {"follower done, idle", followerDone, std::nullopt, std::nullopt, "主臂", "current later later"},
        {"both", both, std::nullopt, LeRobotPromptKind::calibrationNeutral, "主臂和从臂", "done done done"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QVariantMap guide = leRobotCalibrationGuide(c.profile, c.running, c.kind);
        EXPECT_EQ(guide["target"], QString::fromUtf8(c.target));
        // The three row states are joined with blanks, so one string such as "done current later"
        // checks their number, order and values together.
        QStringList states;
        for (const QVariant &row : guide["rows"].toList())
            states.append(row.toMap()["state"].toString());
        EXPECT_EQ(states.join(' '), c.rows);
    }
    EXPECT_EQ(leRobotCalibrationGuide(both, std::nullopt, std::nullopt)["rows"].toList().value(2).toMap()["detail"],
              "校准会保存到机械臂 ID“soarm101_follower / soarm101_leader”。以后保持该 ID 不变，无需每次重新校准。");
}

// ---- teleoperation

// A leader moved by hand (its positions follow a script), a follower that only moves
// when told, and an ffmpeg-made desk camera the runtime's finder opens, assigned as the
// camera step assigns a scanned camera.
class LeRobotTeleopStepTest : public LeRobotArmStepsTest {
protected:
    // Only the leader gets the motion option. The follower's goals therefore come from the
    // teleoperation, and its count of goal writes shows whether any command reached it.
    WatchedBoard hand_{{QStringLiteral("--motion")}};
    WatchedBoard copying_;
    QTemporaryDir media_;
    // Built from media_, so it has to be declared after it.
    QString desk_ = QDir(media_.path()).filePath(QStringLiteral("desk-camera.avi"));

    void SetUp() override
    {
        // The base class comes first, since setScenario() below already uses runtime_. An ASSERT
        // that fails in SetUp() keeps the test body from running.
        LeRobotArmStepsTest::SetUp();
        ASSERT_TRUE(makePatternVideo(desk_, QSize(640, 480), 1));
        setScenario(nlohmann::ordered_json::object());
    }
    // The runtime's scenario, its camera finder seeing the cameras given (the desk camera
    // unless told otherwise).
    void setScenario(const nlohmann::ordered_json &scenario, const QStringList &cameras = {})
    {
        // An empty list means the desk camera, so this helper cannot express a finder that sees no
        // camera; a test gets there by removing the video files.
        runtime_->setScenario(withCameras(scenario, cameras.isEmpty() ? QStringList{desk_} : cameras));
    }
    LeRobotProfile teleopProfile(bool verified = false) const
    {
        // The front camera has the video file as its id, which is how the finder of the simulated
        // runtime reports it. The verified flag chooses between a first verification and a
        // repeated one.
        return boundProfile(leader(), follower())
            .copyWith({.cameras = QList<LeRobotCameraConfig>{{QStringLiteral("front"), QStringLiteral("opencv"), desk_,
                                                              640, 480, 30}},
                       .teleopVerified = verified,
                       .lastStepId = QStringLiteral("teleop")});
    }
    std::unique_ptr<LeRobotExperienceState> startTeleop(bool verified = false)
    {
        return startWith(teleopProfile(verified), hand_.port(), copying_.port());
    }
    bool teleoperating(LeRobotExperienceState &state)
    {
        // The confirm button exists only during a teleoperation, so its appearance serves as the
        // sign that the run is under way.
        return spinUntil([&] { return !mapOf(state.teleopStep()->view(), "confirm").isEmpty(); }, 30000);
    }
    void tickAll(LeRobotExperienceState &state)
    {
        for (int i = 0; i < leRobotTeleoperationCheckCount; ++i)
            state.teleopStep()->setCheck(i, true);
    }
};

TEST_F(LeRobotTeleopStepTest, TheFollowerFollowsAndConfirmingAllFiveChecksEndsTheRunVerified)
{
    auto state = startTeleop();
    QVariantMap view = state->teleopStep()->view();
    EXPECT_EQ(view["primaryLabel"], "开始遥操作");
    EXPECT_TRUE(view["ready"].toBool());
    EXPECT_TRUE(mapOf(view, "confirm").isEmpty());
    EXPECT_FALSE(mapOf(view, "guide")["checksEnabled"].toBool());
    // A tick before the start must have no effect, or a run could begin with checks nobody has
    // made.
    state->teleopStep()->setCheck(0, true);
    EXPECT_EQ(mapOf(state->teleopStep()->view(), "guide")["count"], 0) << "ticks only while a teleoperation runs";

    // The run goes on until it is stopped, so the task is kept and awaited after the confirmation
    // near the end.
    auto run = state->teleopStep()->runTeleoperation();
    ASSERT_TRUE(teleoperating(*state)) << state->logLines().join('\n').toStdString();
    EXPECT_EQ(dialogs_.value(0), leRobotMotionSafetyDialog(QStringLiteral("开始遥操作")).toMap());
    view = state->teleopStep()->view();
    EXPECT_TRUE(mapOf(view, "guide")["checksEnabled"].toBool());
    EXPECT_EQ(mapOf(view, "confirm")["label"], "遥操作正常，完成验证");
    EXPECT_FALSE(mapOf(view, "confirm")["enabled"].toBool());

    // The follower takes the leader's positions as its goals. Alone this takes about a
    // second; the teleoperation and both simulated buses are Python processes that a
    // machine busy with other tests' rendering starves for many times that.
    ASSERT_TRUE(pollUntil([&] { return copying_.state()["goalWrites"].toInt() > 60; }, 90000));
    const QJsonObject goals = copying_.state()["goals"].toObject();
    EXPECT_EQ(goals.size(), 6);
    // Six goals could all be the same resting value, so the different ones are counted. More than
    // one shows that positions really came across.
    QSet<int> distinct;
    for (const QJsonValue &goal : goals)
        distinct.insert(goal.toInt());
    EXPECT_GT(distinct.size(), 1) << "the joints follow the hand, not one resting value";

    // Confirming with nothing ticked is refused. The refusal appears as the status, but it is kept
    // out of the log because no task has failed.
    state->teleopStep()->confirm();
    EXPECT_EQ(state->statusMessage(), "请先完成全部遥操作检查项。");
    EXPECT_TRUE(state->statusIsError());
    EXPECT_FALSE(state->logLines().contains(QStringLiteral("请先完成全部遥操作检查项。")));

    tickAll(*state);
    EXPECT_EQ(state->statusMessage(), "全部联动检查已完成，可以结束遥操作验证。");
    // Taking one tick back must lock the button again: five less one gives 4/5. The tick is then
    // restored for the real confirmation.
    state->teleopStep()->setCheck(2, false);
    EXPECT_EQ(state->statusMessage(), "已完成 4/5 项联动检查。");
    EXPECT_FALSE(mapOf(state->teleopStep()->view(), "confirm")["enabled"].toBool());
    state->teleopStep()->setCheck(2, true);
    view = state->teleopStep()->view();
    EXPECT_TRUE(mapOf(view, "confirm")["enabled"].toBool());
    EXPECT_TRUE(mapOf(view, "guide")["complete"].toBool());

    state->teleopStep()->confirm();
    view = state->teleopStep()->view();
    EXPECT_EQ(mapOf(view, "confirm")["label"], "正在安全停止");
    EXPECT_FALSE(mapOf(view, "guide")["checksEnabled"].toBool());
    // The stop takes a moment, during which the run still exists. A tick removed now must not undo
    // the confirmation, so the count stays at 5.
    state->teleopStep()->setCheck(0, false);
    EXPECT_EQ(mapOf(state->teleopStep()->view(), "guide")["count"], 5) << "the checks are frozen once confirmed";
    awaitTask(std::move(run), 60000);
    EXPECT_EQ(state->statusMessage(), "遥操作验证已完成，可以进入数据采集。");
    EXPECT_FALSE(state->statusIsError());
    EXPECT_TRUE(state->logLines().contains(QStringLiteral("联动检查已确认，正在安全停止遥操作并释放设备连接。")));
    EXPECT_TRUE(state->logLines().contains(QStringLiteral("已确认主从臂联动、方向和活动范围正常。")));
    // The command was ended from outside, which would otherwise look like a failure. After a
    // confirmation it must leave no failure hint behind.
    EXPECT_FALSE(state->task()->failureHint());
    EXPECT_TRUE(state->profile().teleopVerified());
    EXPECT_EQ(state->continueLabel(), "进入采集");
    ASSERT_TRUE(spinUntil([&] { return stored().teleopVerified(); }));
    EXPECT_EQ(state->teleopStep()->view()["primaryLabel"], "重新验证遥操作");
}

TEST_F(LeRobotTeleopStepTest, AProcessKilledDuringTheVerificationStopStillEndsVerified)
{
    // The teleoperation process does not react to the polite stop signal, so it has to be killed
    // and ends abnormally.
    setScenario({{"teleopIgnoresTerm", true}});
    auto state = startTeleop();
    auto run = state->teleopStep()->runTeleoperation();
    ASSERT_TRUE(teleoperating(*state));
    // More than two loop lines in the log show that the process is in its control loop, so the
    // stop meets a running teleoperation and not one still starting.
    ASSERT_TRUE(spinUntil([&] { return state->logLines().filter(QStringLiteral("Teleop loop time")).size() > 2; }, 30000));
    tickAll(*state);
    state->teleopStep()->confirm();
    // The checks were confirmed before the stop, so the manner in which the process ends must not
    // turn the verification into an error.
    awaitTask(std::move(run), 60000);
    EXPECT_EQ(state->statusMessage(), "遥操作验证已完成，可以进入数据采集。");
    EXPECT_FALSE(state->statusIsError());
    EXPECT_TRUE(state->profile().teleopVerified());
}

TEST_F(LeRobotTeleopStepTest, ARunEndedWithoutConfirmingIsNotAVerification)
{
    // The tool ends by itself.
    setScenario({{"teleopExitsAfter", 0.3}});
    auto state = startTeleop();
    awaitTask(state->teleopStep()->runTeleoperation(), 60000);
    EXPECT_EQ(state->statusMessage(), "遥操作已结束，但本次没有完成全部联动检查。请重新开始并逐项确认后再进入采集。");
    EXPECT_TRUE(state->statusIsError());
    EXPECT_TRUE(state->logLines().contains(state->statusMessage()));
    EXPECT_FALSE(state->profile().teleopVerified());

    // The user's stop before confirming: stopped, not verified, no failure.
    setScenario(nlohmann::ordered_json::object());
    // The same state is used again, so the second run also shows that the error of the first does
    // not linger.
    auto run = state->teleopStep()->runTeleoperation();
    ASSERT_TRUE(teleoperating(*state));
    // All five checks are ticked but not confirmed. The profile must stay unverified, because the
    // confirmation is what counts and not the ticks.
    tickAll(*state);
    // Cancelling is a task of its own beside the run, and both are awaited so that the status is
    // read after both have ended.
    awaitTask(state->task()->cancelRunningCommand());
    awaitTask(std::move(run), 60000);
    EXPECT_EQ(state->statusMessage(), "任务已停止。");
    EXPECT_FALSE(state->statusIsError());
    EXPECT_FALSE(state->profile().teleopVerified());
    EXPECT_FALSE(state->task()->failureHint());
}

TEST_F(LeRobotTeleopStepTest, AVerifiedProfileStaysVerifiedWhenARerunEndsByItself)
{
    setScenario({{"teleopExitsAfter", 0.3}});
    auto state = startTeleop(true);
    EXPECT_EQ(state->teleopStep()->view()["primaryLabel"], "重新验证遥操作");
    // The run ends as in the test before, without a confirmation, but the profile was verified at
    // the start. An incomplete repeat must neither raise the error nor take the verification away.
    awaitTask(state->teleopStep()->runTeleoperation(), 60000);
    EXPECT_FALSE(state->statusIsError());
    EXPECT_NE(state->statusMessage(), "遥操作已结束，但本次没有完成全部联动检查。请重新开始并逐项确认后再进入采集。");
    EXPECT_TRUE(state->profile().teleopVerified());
}

TEST_F(LeRobotTeleopStepTest, ACameraThatIsGoneStopsTheRunBeforeTheSafetyQuestion)
{
    const QString wrist = QDir(media_.path()).filePath(QStringLiteral("wrist-camera.avi"));
    ASSERT_TRUE(makePatternVideo(wrist, QSize(640, 480), 1));
    auto state = startWith(teleopProfile(true).copyWith({.cameras = QList<LeRobotCameraConfig>{
                                                             {QStringLiteral("front"), QStringLiteral("opencv"), desk_, 640, 480, 30},
                                                             {QStringLiteral("wrist"), QStringLiteral("opencv"), wrist, 640, 480, 30}}}),
                           hand_.port(), copying_.port());
    // Both cameras are visible at first, so the assignment in the profile matches until a file is
    // removed.
    setScenario(nlohmann::ordered_json::object(), {desk_, wrist});
    QStringList started;
    // Notes the id of a running command whenever the task's activity changes. The list must stay
    // empty, which shows that the camera check stopped the run before any command was started.
    QObject::connect(state->task(), &LeRobotTaskExecution::activeChanged, state.get(), [&] {
        if (const std::optional<QString> &id = state->task()->runningCommandId())
            started.append(*id);
    });
    struct Case {
        const char *name;
        QString unplugged;
        const char *message;
    };
    // The rows build on each other and must keep their order. After the first the desk camera is
    // still found but the assignment no longer fits; after the second no camera is left, which
    // calls for a different message.
    const Case cases[] = {
        {"the wrist camera unplugged", wrist, "已保存的相机位置发生变化。请返回“绑定摄像机”重新检测并确认画面。"},
        {"then the desk camera too", desk_, "没有检测到相机。请重新连接相机并检查系统相机权限。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QFile::remove(c.unplugged));
        // The first case clears both flags, so they are set again for the second to show that it
        // clears them too.
        state->saveProfile(state->profile().copyWith({.camerasConfigured = true, .teleopVerified = true}));
        awaitTask(state->teleopStep()->runTeleoperation(), 60000);
        EXPECT_EQ(state->statusMessage(), QString::fromUtf8(c.message));
        EXPECT_TRUE(state->statusIsError());
        EXPECT_TRUE(dialogs_.isEmpty()) << "the safety question comes after the cameras";
        EXPECT_TRUE(started.isEmpty()) << started.join(' ').toStdString();
        EXPECT_TRUE(mapOf(state->teleopStep()->view(), "confirm").isEmpty());
        // The assignment must be confirmed again, and the verification with it.
        EXPECT_FALSE(state->profile().camerasConfigured());
        EXPECT_FALSE(state->profile().teleopVerified());
    }
    // Checked after both cases: no goal reached the follower, so the arm was not moved by either
    // attempt.
    EXPECT_EQ(copying_.state()["goalWrites"].toInt(), 0);
}

TEST(LeRobotTeleopStepView, ReadinessNamesTheFirstThingMissing)
{
    const LeRobotProfile ready = boundProfile(QStringLiteral("/dev/ttyACM0"), QStringLiteral("/dev/ttyACM1"));
    const QList<LeRobotCameraConfig> wristOnly{
        {QStringLiteral("wrist"), QStringLiteral("opencv"), QStringLiteral("1"), 640, 480, 30}};
    struct Case {
        const char *name;
        LeRobotProfile profile;
        bool available;
        bool busy;
        const char *message; // empty: none
    };
    // Apart from the first two, each row takes one thing away from a profile that is otherwise
    // ready, so the message can be traced to that one cause. The busy row has no message, because
    // nothing is missing, and still must not start.
    const Case cases[] = {
        {"ready", ready, true, false, ""},
        {"busy", ready, true, true, ""},
        {"the same port", ready.copyWith({.followerPort = QStringLiteral("/dev/ttyACM0")}), true, false,
         "请先为主臂和从臂绑定两个不同的串口。"},
        {"unplugged", ready, false, false, "已保存的主臂或从臂串口当前未连接。请重新连接 USB 线并刷新端口。"},
        {"only a wrist camera", ready.copyWith({.cameras = wristOnly}), true, false,
         "请先检测相机并指定至少一路环境相机；从臂相机不能替代环境相机。"},
        {"leader unchecked", ready.copyWith({.leaderMotorsConfigured = false}), true, false,
         "请先按顺序检查从臂和主臂的舵机连接。"},
        {"follower uncalibrated", ready.copyWith({.followerCalibrated = false}), true, false,
         "请先按顺序完成从臂和主臂校准。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LeRobotArmStepInputs inputs;
        inputs.profile = c.profile;
        inputs.portsAvailable = c.available;
        inputs.feedback.busy = c.busy;
        // No message and an empty one compare as equal here, matching the rows with empty text.
        EXPECT_EQ(leRobotTeleoperationReadinessMessage(inputs).value_or(QString()), QString::fromUtf8(c.message));
        // Starting needs both conditions: the ready row gives true, while the busy row has no
        // message either and gives false.
        EXPECT_EQ(leRobotCanStartTeleoperation(inputs), QString::fromUtf8(c.message).isEmpty() && !c.busy);
    }
}
