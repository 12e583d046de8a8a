// Replay and the policy run: why a run cannot start, in order; the evaluation project
// kept apart from the training dataset and repaired; the replay range; and over the
// generated runtime's replayer and recorder the runs that are stored, counted and
// stopped gracefully.
#include "lerobot/experience/lerobot_evaluate_step.h"
#include "lerobot/experience/lerobot_step_formats.h"
#include "lerobot/experience/lerobot_train_step.h"

#include "lerobot_runtime_experience_test.h"

#include "fixtures/camera_sources/ffmpeg_camera_sources.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// A dataset folder as the recorder leaves it, with this many episodes.
void writeRecordedDataset(const QString &folder, int episodes)
{
    // Episode files are numbered from 0 with six digits, so two episodes give episode_000000.json
    // and episode_000001.json. The total in info.json is written from the same number, which keeps
    // the files and the count in agreement.
    for (int i = 0; i < episodes; ++i)
        writeTestFile(folder + QStringLiteral("/meta/episodes/episode_%1.json").arg(i, 6, 10, QLatin1Char('0')), "{}");
    writeTestFile(folder + QStringLiteral("/meta/info.json"),
              QByteArray(R"({"fps":30,"features":{"action":{"dtype":"float32","shape":[6]}},"total_episodes":)")
                  + QByteArray::number(episodes) + "}");
    writeTestFile(folder + QStringLiteral("/meta/tasks.parquet"), "{}");
}

TEST(LeRobotEvaluateStepFormats, NamesAndSlugs)
{
    // The id is trimmed before it is compared with the default project, which has a name of its
    // own. Other ids show their last non-empty part, so a trailing slash changes nothing, and "/"
    // has no such part and is shown as it is.
    const struct {
        const char *id;
        const char *name;
    } names[] = {{"", "未设置运行结果项目"},
                 {" local/soarm101-first-experience-evaluation ", "SO-ARM101 运行结果"},
                 {"owner/runs", "runs"},
                 {"owner/runs/", "runs"},
                 {"/", "/"}};
    for (const auto &c : names)
        EXPECT_EQ(leRobotEvaluationDatasetDisplayName(LeRobotProfile().copyWith({.evaluationRepoId = QString::fromUtf8(c.id)})),
                  QString::fromUtf8(c.name))
            << c.id;

    // The slug is the last part of the id in lower case, with spaces and hyphens turned into
    // underscores. An id without a usable part gives the fallback soarm101.
    EXPECT_EQ(leRobotDatasetSlug(QStringLiteral("owner/My Dataset-01")), "my_dataset_01");
    EXPECT_EQ(leRobotDatasetSlug(QStringLiteral("/")), "soarm101");

    // A suggestion needs an id of exactly an owner and a name, and the owner must not be local.
    // The name becomes a slug and the policy type is appended: Demo-01.v2 with act gives
    // demo_01_v2-act. Other ids give an empty suggestion.
    const struct {
        const char *dataset;
        LeRobotPolicyType policy;
        const char *suggested;
    } policies[] = {{"owner/Demo-01.v2", LeRobotPolicyType::act, "owner/demo_01_v2-act"},
                    {"owner/demo", LeRobotPolicyType::smolVla, "owner/demo-smolvla"},
                    {"local/demo", LeRobotPolicyType::act, ""},
                    {"a/b/c", LeRobotPolicyType::act, ""},
                    {"", LeRobotPolicyType::act, ""}};
    for (const auto &c : policies)
        EXPECT_EQ(leRobotSuggestedPolicyRepoId(LeRobotProfile().copyWithPolicyDefaults(c.policy).copyWith(
                      {.datasetRepoId = QString::fromUtf8(c.dataset)})),
                  QString::fromUtf8(c.suggested))
            << c.dataset;
}

} // namespace

// The state over the generated runtime with a desk camera the finder opens, a trained
// policy folder and the motion-safety question answered yes.
class LeRobotEvaluateStepTest : public LeRobotRuntimeExperienceTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because setScenario needs its runtime_. The desk video is
        // made before the scenario that names it as a camera.
        LeRobotRuntimeExperienceTest::SetUp();
        ASSERT_TRUE(makePatternVideo(desk_, QSize(640, 480), 1));
        setScenario({});
        // A config and a weights file together make the folder pass as a trained policy; a later
        // test removes the weights to make it fail.
        writeTestFile(policy_ + QStringLiteral("/config.json"), R"({"type":"act"})");
        writeTestFile(policy_ + QStringLiteral("/model.safetensors"), QByteArray(64, 'w'));
    }
    void setScenario(const nlohmann::ordered_json &scenario)
    {
        // An empty brace argument arrives as JSON null, which is turned into an object so that the
        // cameras can be added to it. Adding the desk camera here keeps it in the scenario when a
        // test changes something else.
        runtime_->setScenario(withCameras(scenario.is_null() ? nlohmann::ordered_json::object() : scenario, {desk_}));
    }
    std::unique_ptr<LeRobotExperienceState> startRun(LeRobotProfileChanges change = {})
    {
        // The profile is complete enough to replay and to run a policy. The caller's changes are
        // applied in a second copyWith, so they win over the values set here. The evaluation id is
        // not set, which leaves the default project as the destination.
        auto state = start(boundProfile(leader(), follower())
                               .copyWith({.cameras = QList<LeRobotCameraConfig>{{QStringLiteral("front"),
                                                                                 QStringLiteral("opencv"), desk_, 640,
                                                                                 480, 30}},
                                          .datasetRepoId = QStringLiteral("owner/demo"),
                                          .taskDescription = QStringLiteral("Pick up the cube"),
                                          .datasetReady = true,
                                          .recordedEpisodes = 12,
                                          .policyPath = policy_,
                                          .lastStepId = QStringLiteral("evaluate")})
                               .copyWith(change));
        answerSafetyQuestions(*state);
        return state;
    }
    void awaitIdle(LeRobotExperienceState &state)
    {
        EXPECT_TRUE(spinUntil([&] { return !state.evaluateStep()->busy(); }, 60000));
    }

    // The two paths below are initialised from this folder, so it has to be declared before them.
    QTemporaryDir media_;
    QString desk_ = QDir(media_.path()).filePath(QStringLiteral("desk-camera.avi"));
    QString policy_ = QDir(media_.path()).filePath(QStringLiteral("run/checkpoints/last/pretrained_model"));
};

TEST_F(LeRobotEvaluateStepTest, TheFirstReasonARunCannotStartComesInSetUpOrder)
{
    auto state = startRun();
    LeRobotEvaluateStep *step = state->evaluateStep();
    EXPECT_TRUE(step->hardwareReady());
    EXPECT_EQ(step->evaluationIssue(), std::nullopt);
    EXPECT_TRUE(step->canEvaluate());
    EXPECT_TRUE(step->canReplay());
    // Each case in the table changes this working profile, so that one case's fault does not carry
    // over into the next.
    const LeRobotProfile ready = state->profile();

    // Each row gives a change, the first reason expected and the action offered for it. The first
    // row breaks pairing and teleoperation together, and pairing must be the one reported.
    // Likewise, missing data is named before the missing policy, because training needs the data
    // first.
    const struct {
        const char *name;
        LeRobotProfileChanges change;
        const char *issue;
        const char *action;
    } cases[] = {
        {"unpaired, and everything after", {.devicePairingConfirmed = false, .teleopVerified = false},
         "请先确认主臂与从臂，并按顺序完成设备配置。", "configure"},
        {"no camera", {.camerasConfigured = false}, "请先检测摄像头，并指定至少一路能覆盖完整工作区的环境相机。",
         "configure"},
        {"uncalibrated", {.leaderCalibrated = false}, "请先完成主臂和从臂的连接检查与校准。", "configure"},
        {"teleoperation", {.teleopVerified = false}, "请先完成遥操作验证，确认两台机械臂动作正常。", "configure"},
        {"no policy, no data", {.datasetReady = false, .policyPath = QString()},
         "请先完成并验证至少一条示范数据，然后开始训练。", "dataset"},
        {"the training dataset's id", {.evaluationRepoId = QStringLiteral("owner/demo")},
         "运行结果不能写入训练数据集。请使用独立的评估项目 ID。", "repair"},
        {"no policy", {.policyPath = QString()}, "请先完成训练，OrvexDeck 会自动选择可运行的训练结果。", "train"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        state->saveProfile(ready.copyWith(c.change), false);
        EXPECT_EQ(step->evaluationIssue(), QString::fromUtf8(c.issue));
        EXPECT_EQ(step->view()[QStringLiteral("issueAction")], QString::fromUtf8(c.action));
        EXPECT_FALSE(step->canEvaluate());
    }

    // A Hub policy is not looked for on this machine; a local folder without weights is.
    state->saveProfile(ready.copyWith({.policyPath = QStringLiteral("owner/act-policy")}), false);
    EXPECT_EQ(step->evaluationIssue(), std::nullopt);
    QFile::remove(policy_ + QStringLiteral("/model.safetensors"));
    state->saveProfile(ready, false);
    EXPECT_TRUE(step->evaluationIssue().has_value());
    // The reason for an unusable policy folder is the train step's own, so both steps tell the
    // user the same.
    EXPECT_EQ(step->evaluationIssue(), state->trainStep()->policyIssue());

    // A refused run says why and starts nothing.
    awaitTask(step->runPolicyEvaluation());
    EXPECT_EQ(state->statusMessage(), *step->evaluationIssue());
    EXPECT_TRUE(state->statusIsError());
    // The refusal comes before the motion-safety question, so no dialog may have been opened.
    EXPECT_TRUE(dialogs_.isEmpty());

    // Last, since a changed dataset takes back its verification and the policy, and a
    // changed port the arm's checks. Another id whose folder is the training dataset's,
    // through the evaluation root:
    state->saveProfile(ready.copyWith({.datasetRoot = QStringLiteral("data/demo"),
                                       .evaluationRoot = QStringLiteral("data/demo/")}),
                       false);
    // Changing the dataset's root has cleared the verification and the policy, and either would be
    // a reason of its own. Both are put back so that the shared folder is what remains. The ids
    // differ and so does the spelling, data/demo against data/demo/, but both name one folder.
    state->saveProfile(state->profile().copyWith({.datasetReady = true, .policyPath = QStringLiteral("owner/act")}), false);
    EXPECT_EQ(step->evaluationIssue(), "运行结果保存位置与训练数据相同。请恢复独立的评估项目。");
    EXPECT_EQ(step->view()[QStringLiteral("issueAction")], "repair");
    // Clearing the evaluation root removes the folder conflict, so the blank task is the reason
    // left to report.
    state->saveProfile(state->profile().copyWith({.taskDescription = QStringLiteral(" "), .evaluationRoot = QString()}), false);
    EXPECT_EQ(step->evaluationIssue(), "请先选择要运行的体验任务。");
    EXPECT_TRUE(step->needsDataset()) << "the change took back the verification";
    // Both arms now name the same port, and this is reported ahead of the checks that the port
    // change took back.
    state->saveProfile(ready.copyWith({.followerPort = leader()}), false);
    EXPECT_EQ(step->evaluationIssue(), "请先为主臂和从臂绑定两个不同的 USB 连接。");
}

TEST_F(LeRobotEvaluateStepTest, AnUnfinishedDestinationIsRepairedBesideIt)
{
    auto state = startRun();
    LeRobotEvaluateStep *step = state->evaluateStep();
    const QString base = kLeRobotDefaultEvaluationRepoId;
    // A meta folder without an info.json is what makes the destination count as unfinished.
    QDir().mkpath(datasetFolder(base) + QStringLiteral("/meta"));
    EXPECT_EQ(step->parameterIssue(), "检测到未完成的运行结果目录。请创建新的评估项目后重试，原文件会保留。");
    EXPECT_EQ(step->view()[QStringLiteral("issueAction")], "repair");

    // The repair picks a new id and leaves the folder alone: the first free number after the
    // default id is 2.
    step->repairEvaluationDestination();
    EXPECT_EQ(state->profile().evaluationRepoId(), base + QStringLiteral("-2"));
    EXPECT_EQ(state->statusMessage(), "已选择独立的运行结果项目：" + base + "-2。");
    EXPECT_EQ(step->evaluationIssue(), std::nullopt);
    EXPECT_TRUE(QDir(datasetFolder(base)).exists(QStringLiteral("meta"))) << "the old files stay";

    // -2 unfinished too: -3. A custom root is dropped.
    QDir().mkpath(datasetFolder(base + QStringLiteral("-2")) + QStringLiteral("/meta"));
    // The custom root has to go with the old id, or the new project would still be written to the
    // folder chosen for the old one.
    state->saveProfile(state->profile().copyWith({.evaluationRoot = QStringLiteral("elsewhere")}));
    step->repairEvaluationDestination();
    EXPECT_EQ(state->profile().evaluationRepoId(), base + QStringLiteral("-3"));
    EXPECT_EQ(state->profile().evaluationRoot(), QString());

    // A ready evaluation dataset at the default id is taken as it is, with its runs.
    writeRecordedDataset(datasetFolder(base), 2);
    step->repairEvaluationDestination();
    EXPECT_EQ(state->profile().evaluationRepoId(), base);
    EXPECT_EQ(state->evaluationRunCount(), 2);
    EXPECT_EQ(stored().evaluationRepoId(), base);
}

TEST_F(LeRobotEvaluateStepTest, TheReplayEpisodeStaysInsideTheDataset)
{
    auto state = startRun();
    LeRobotEvaluateStep *step = state->evaluateStep();
    // The stored episode is zero-based, so 12 means the thirteenth of 12 recordings, while the
    // message speaks of 1 to 12.
    state->saveProfile(state->profile().copyWith({.replayEpisode = 12}));
    EXPECT_EQ(step->replayRangeIssue(), "当前数据集只有 12 条示范，请选择第 1 至 12 条。");
    EXPECT_FALSE(step->canReplay());
    awaitTask(step->runReplay());
    EXPECT_EQ(state->statusMessage(), "当前数据集只有 12 条示范，请选择第 1 至 12 条。");
    EXPECT_TRUE(state->statusIsError());
    EXPECT_TRUE(dialogs_.isEmpty());

    step->repairReplaySelection();
    // The repair moves to the nearest episode in range: index 11, which the status shows as number
    // 12.
    EXPECT_EQ(state->profile().replayEpisode(), 11);
    EXPECT_EQ(state->statusMessage(), "已选择第 12 条示范。");
    EXPECT_EQ(step->replayRangeIssue(), std::nullopt);

    // Typed 0 (or less) is the first episode; a typed 5 is index 4, saved at once.
    step->setReplayEpisode(0);
    EXPECT_EQ(state->profile().replayEpisode(), 0);
    step->setReplayEpisode(5);
    EXPECT_EQ(state->profile().replayEpisode(), 4);
    // The field shows the one-based number the user typed, while the profile holds index 4.
    EXPECT_EQ(step->view()[QStringLiteral("fields")].toMap()[QStringLiteral("replayEpisode")], 5);

    // Without verified data nothing is replayed.
    state->saveProfile(state->profile().copyWith({.datasetReady = false}));
    awaitTask(step->runReplay());
    EXPECT_EQ(state->statusMessage(), "请先完成并验证至少一条示范数据，再进行动作回放。");
}

TEST_F(LeRobotEvaluateStepTest, AReplayDrivesTheFollowerFromTheLocalDataset)
{
    // Index 2 is the third and last of the three episodes, so this also covers the upper end of
    // the range. The replayer's log uses the same zero-based number.
    auto state = startRun({.datasetRepoId = QStringLiteral("local/demo"), .recordedEpisodes = 3, .replayEpisode = 2});
    writeRecordedDataset(datasetFolder(QStringLiteral("local/demo")), 3);
    LeRobotEvaluateStep *step = state->evaluateStep();
    ASSERT_TRUE(step->canReplay());
    step->replay();
    // The start is awaited before the end: replay() returns without a task to wait on, and
    // awaitIdle alone could be satisfied before the run has begun.
    ASSERT_TRUE(spinUntil([&] { return state->task()->active(); }, 20000)) << state->statusMessage().toStdString();
    awaitIdle(*state);
    EXPECT_FALSE(state->statusIsError()) << state->logLines().join(u'\n').toStdString();
    EXPECT_TRUE(state->logLines().join(u'\n').contains(QStringLiteral("Replayed episode 2")));
    ASSERT_EQ(dialogs_.size(), 1);
    EXPECT_TRUE(dialogs_[0][QStringLiteral("message")].toString().startsWith(QStringLiteral("回放示范动作 会让从臂自动运动")));

    // The local folder went away: the dataset counts as unverified and nothing moves.
    QDir(datasetFolder(QStringLiteral("local/demo"))).removeRecursively();
    // The folder is looked for again at the start of a replay, so a verification stored earlier is
    // not enough. The check comes before the safety question, which is why the dialog count stays
    // at 1.
    awaitTask(step->runReplay());
    EXPECT_EQ(state->statusMessage(),
              "无法开始动作回放：本地示范数据已被移动或删除。请前往“数据集”重新验证，或返回采集创建新数据。");
    EXPECT_FALSE(state->profile().datasetReady());
    EXPECT_EQ(dialogs_.size(), 1);
}

TEST_F(LeRobotEvaluateStepTest, PolicyRunsAreAddedToTheirOwnDatasetAndCounted)
{
    auto state = startRun({.datasetRoot = QStringLiteral("data/demo")});
    // The root in the profile is relative, so it is resolved against the workspace to write the
    // recording where the step will look for it.
    const QString training = setup_->services().workspacePaths->resolvePath(QStringLiteral("data/demo"));
    writeRecordedDataset(training, 12);
    LeRobotEvaluateStep *step = state->evaluateStep();
    ASSERT_TRUE(step->canEvaluate()) << step->evaluationIssue().value_or("").toStdString();
    EXPECT_EQ(step->view()[QStringLiteral("complete")], false);

    // The first run creates the evaluation dataset and the second has to add to it, so the number
    // in the message and the run count both follow the loop: 1, then 2.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        step->runPolicy();
        // The wait is for the running command, not merely an active task, because policyRunning is
        // checked next and must be true at that moment.
        ASSERT_TRUE(spinUntil([&] { return state->task()->commandRunning(); }, 30000)) << state->statusMessage().toStdString();
        EXPECT_TRUE(step->view()[QStringLiteral("policyRunning")].toBool());
        awaitIdle(*state);
        EXPECT_EQ(state->statusMessage(), "自主运行已完成并保存，当前共有 " + QString::number(run)
                                              + " 次运行记录。可以复位场景后再次体验。")
            << state->logLines().join(u'\n').toStdString();
        EXPECT_EQ(state->evaluationRunCount(), run);
    }
    EXPECT_EQ(writtenEpisodes(datasetFolder(kLeRobotDefaultEvaluationRepoId)), 2);
    EXPECT_EQ(writtenEpisodes(training), 12) << "the training dataset is never written";
    EXPECT_TRUE(step->view()[QStringLiteral("complete")].toBool());
    // The safety question is asked again for the second run; an earlier yes does not carry over.
    EXPECT_EQ(dialogs_.size(), 2);
    EXPECT_TRUE(dialogs_[0][QStringLiteral("message")].toString().startsWith(QStringLiteral("运行训练策略 会让从臂自动运动")));
}

TEST_F(LeRobotEvaluateStepTest, AGracefulStopBeforeTheRunEndsKeepsTheCount)
{
    // An episode of 60 seconds leaves the run unfinished when stop() is called.
    setScenario({{"policyEpisodeSeconds", 60}});
    auto state = startRun();
    writeRecordedDataset(datasetFolder(kLeRobotDefaultEvaluationRepoId), 1);
    // The recording was written after the state had started, so the section is selected to bring
    // the stored run into the count before it is compared.
    state->selectSection(4);
    EXPECT_EQ(state->evaluationRunCount(), 1);
    LeRobotEvaluateStep *step = state->evaluateStep();
    step->runPolicy();
    // Progress shows that the policy run itself is under way, so the stop reaches a running
    // episode and not the preparation before it.
    ASSERT_TRUE(spinUntil([&] { return state->task()->progress().has_value(); }, 30000)) << state->statusMessage().toStdString();
    EXPECT_EQ(step->view()[QStringLiteral("runStopLabel")], "停止运行");
    step->stop();
    EXPECT_EQ(state->statusMessage(), "正在停止自主运行：未完成的运行片段不会写入结果。");
    // The first stop lets the recorder finish in its own way. While that goes on, the same button
    // turns into the forced stop.
    EXPECT_EQ(step->view()[QStringLiteral("runStopLabel")], "强制停止");
    awaitIdle(*state);
    EXPECT_EQ(state->statusMessage(), "自主运行已停止，未完成的运行不会写入结果。已有记录保持不变。")
        << state->logLines().join(u'\n').toStdString();
    // A stop the user asked for is not an error. The count and the files on disk are both checked,
    // so an unfinished episode can show up in neither.
    EXPECT_FALSE(state->statusIsError());
    EXPECT_EQ(state->evaluationRunCount(), 1);
    EXPECT_EQ(writtenEpisodes(datasetFolder(kLeRobotDefaultEvaluationRepoId)), 1);
}
