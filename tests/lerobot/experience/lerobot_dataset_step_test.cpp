// The dataset section over the generated runtime: the verification of what the recorder
// left (or of a dataset only on the Hub) and the upload, whose failure leaves the local
// dataset as it was.
#include "lerobot_runtime_experience_test.h"

#include "lerobot/experience/lerobot_dataset_verification.h"
#include "lerobot/experience/lerobot_hub_login.h"
#include "lerobot/experience/lerobot_hub_recovery.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

// Takes the dataset section through verification, upload, preview, summary and diagnostics over a
// generated runtime. A test puts a dataset on disk with writeDataset or describes the runtime's
// answers in a scenario, saves a matching profile, runs one action and reads back the status, the
// profile and the view map. The profile's claim that a dataset is ready and the files on disk are
// set up separately, so tests can let them disagree. Scenario and files must be in place before
// the action that reads them.
class LeRobotDatasetStepTest : public LeRobotRuntimeExperienceTest {
protected:
    // A dataset as the recorder writes it, declaring episodes (none: no info.json).
    void writeDataset(const QString &repoId, std::optional<int> episodes)
    {
        const QString meta = QDir(datasetFolder(repoId)).filePath(QStringLiteral("meta"));
        // Creating the nested folder also creates meta, which the files below need.
        QDir().mkpath(QDir(meta).filePath(QStringLiteral("episodes")));
        // Opening the file for writing creates it, and it stays empty; only its presence matters
        // here.
        QFile tasks(QDir(meta).filePath(QStringLiteral("tasks.parquet")));
        ASSERT_TRUE(tasks.open(QIODevice::WriteOnly));
        // Stopping here leaves a dataset folder without info.json, which is the case of a
        // recording that was not finished.
        if (!episodes)
            return;
        QFile info(QDir(meta).filePath(QStringLiteral("info.json")));
        ASSERT_TRUE(info.open(QIODevice::WriteOnly));
        // A minimal description: one feature, the frame rate, and the episode count that a
        // verification reads back.
        info.write(QJsonDocument(QJsonObject{{"features", QJsonObject{{"action", QJsonObject()}}},
                                             {"fps", 30},
                                             {"total_episodes", *episodes}})
                       .toJson());
    }
};

TEST_F(LeRobotDatasetStepTest, VerificationSaysWhatItFoundAndOnlyACountMakesItReady)
{
    // The local rows are decided by what is on disk, while the owner rows have nothing on disk and
    // depend on what the runtime prints for the dataset.
    struct Case {
        const char *name;
        const char *repoId;
        std::optional<int> written; // none with folder false: nothing on disk
        bool folder;
        nlohmann::ordered_json scenario;
        const char *status;
        bool ready;
        qint64 episodes;
    };
    const Case cases[] = {
        {"missing", "local/missing", std::nullopt, false, nlohmann::ordered_json::object(),
         "没有找到当前项目的本地示范数据。请确认保存磁盘已连接，或返回采集创建新数据。", false, 0},
        {"incomplete", "local/incomplete", std::nullopt, true, nlohmann::ordered_json::object(),
         "当前项目的数据尚未完整保存，不能用于训练。请返回采集继续完成，原有文件不会被覆盖。", false, 0},
        {"N episodes", "local/five", 5, true, nlohmann::ordered_json::object(), "数据已验证，共 5 条示范。", true, 5},
        {"Hub only, not inspected", "owner/hub-only", std::nullopt, false, {{"datasetInfoOutput", "Total episodes: 7"}},
         "数据已验证，共 7 条示范。", true, 7},
        {"no count", "owner/no-count", std::nullopt, false, {{"datasetInfoOutput", "features: action"}},
         "未能读取已保存的示范数量，请确认采集已正常结束后重试验证。", false, 0},
        {"zero", "owner/empty", std::nullopt, false, {{"datasetInfoOutput", "Total episodes: 0"}},
         "当前项目还没有完整保存的示范，请返回采集并至少完成一条。", false, 0},
    };
    // One state serves all rows, so each row also has to overcome what the row before it left in
    // the profile and the status.
    auto state = start(boundProfile(leader(), follower()).copyWith({.lastStepId = QStringLiteral("dataset")}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString repoId = QString::fromUtf8(c.repoId);
        if (c.folder)
            writeDataset(repoId, c.written);
        runtime_->setScenario(c.scenario);
        // Each row begins with a profile that claims to be ready with 3 episodes. A failing
        // verification must take that claim back, and a passing one must replace the 3, for
        // example by 5 or 7.
        state->saveProfile(state->profile().copyWith({.datasetRepoId = repoId, .datasetReady = true,
                                                      .recordedEpisodes = 3, .resumeRecording = false}));
        EXPECT_EQ(awaitTask(verifyLeRobotDataset(*state, false), 60000), c.ready);
        EXPECT_EQ(state->statusMessage(), QString::fromUtf8(c.status));
        EXPECT_EQ(state->statusIsError(), !c.ready);
        EXPECT_EQ(state->profile().datasetReady(), c.ready);
        // The count is compared only where the dataset is ready.
        if (c.ready)
            EXPECT_EQ(state->profile().recordedEpisodes(), c.episodes);
    }
}

TEST_F(LeRobotDatasetStepTest, AFailedUploadKeepsTheLocalDatasetAndSaysSo)
{
    auto state = start(boundProfile(leader(), follower())
                           .copyWith({.datasetRepoId = QStringLiteral("owner/demo"), .datasetReady = true,
                                      .recordedEpisodes = 4, .pushToHub = true, .resumeRecording = true,
                                      .lastStepId = QStringLiteral("dataset")}));
    writeDataset(QStringLiteral("owner/demo"), 4);
    // Logging in first makes sure that the failures below come from the scenario's upload and not
    // from a missing token.
    ASSERT_TRUE(awaitTask(loginLeRobotHub(*state, QStringLiteral("hf_DatasetStepToken")), 60000));

    runtime_->setScenario({{"uploadFailure", "429 Too Many Requests: rate limit"}});
    awaitTask(state->datasetStep()->syncToHub(), 60000);
    EXPECT_TRUE(state->statusIsError());
    EXPECT_TRUE(state->profile().datasetReady());
    EXPECT_EQ(state->profile().recordedEpisodes(), 4);
    // Taken after the first failure, so the equality below shows that the second one changes
    // nothing in the profile.
    const LeRobotProfile before = state->profile();

    runtime_->setScenario({{"uploadFailure", "401 Unauthorized: Invalid user token"}});
    awaitTask(state->datasetStep()->syncToHub(), 60000);
    // Only the ending is compared, because the text before it depends on the failure. The 4 is the
    // profile's episode count.
    EXPECT_TRUE(state->statusMessage().endsWith("本机的 4 条示范保持完整，可以修复登录或网络后再次点击同步，无需重新录制。"))
        << state->statusMessage().toStdString();
    EXPECT_EQ(state->profile(), before);
    // A refused token can be cured by a new login or by checking the repository, so the card
    // offers both ways.
    const QVariantMap card = state->datasetStep()->view()["hubRecovery"].toMap();
    EXPECT_EQ(card["title"], "恢复 Hugging Face 访问");
    EXPECT_TRUE(card["offersLogin"].toBool());
    EXPECT_TRUE(card["offersPrimary"].toBool());

    // "检查数据集设置": the record parameters with the failure still beside them, and the
    // way back to the dataset page.
    const QString failure = state->statusMessage();
    // The first number is the configuration step to open and the second the section to return to:
    // 6 opens the record parameters and 2 is the dataset section.
    state->openParametersForRecovery(6, 2);
    EXPECT_EQ(state->section(), "config");
    EXPECT_EQ(state->activeStepId(), "record");
    EXPECT_EQ(state->statusMessage(), failure);
    EXPECT_EQ(state->backLabel(), "返回数据集");
    EXPECT_TRUE(spinUntil([&] { return stored().lastStepId() == "record"; }));
    state->showConfigOverview();
    // After a recovery the overview call leads back to the dataset section it came from, not to
    // the configuration overview.
    EXPECT_EQ(state->section(), "dataset");

    runtime_->setScenario(nlohmann::ordered_json::object());
    awaitTask(state->datasetStep()->syncToHub(), 60000);
    // With the scenario emptied the upload succeeds, and the success also removes the recovery
    // card.
    EXPECT_EQ(state->statusMessage(), "已将 4 条示范同步到 owner/demo。本地副本仍会保留。");
    EXPECT_FALSE(state->statusIsError());
    EXPECT_TRUE(state->datasetStep()->view()["hubRecovery"].toMap().isEmpty());

    // The plain way to the parameters clears the page's feedback; not while a task runs.
    state->openParameters(9, 4);
    // Step 9 is the evaluation and section 4 the run page, as the label of the way back shows.
    EXPECT_EQ(state->activeStepId(), "evaluate");
    EXPECT_TRUE(state->statusMessage().isEmpty());
    EXPECT_EQ(state->backLabel(), "返回运行");
    EXPECT_TRUE(spinUntil([&] { return stored().lastStepId() == "evaluate"; }));
    state->selectSection(2);
    // A task that sleeps for 5 s keeps the state busy. Its coroutine is held in a variable, so it
    // can still be awaited after the cancel.
    auto running = state->task()->run(shellTask(QStringLiteral("dataset.info"), QStringLiteral("检查"), QStringLiteral("sleep 5")));
    ASSERT_TRUE(spinUntil([&] { return state->taskActive(); }));
    state->openParameters(8, 3);
    // The request is ignored while the task runs, so the section stays where it was.
    EXPECT_EQ(state->section(), "dataset");
    state->task()->cancel();
    // The cancelled task has to be finished before the next sync, or that sync would meet a busy
    // state.
    awaitTask(std::move(running), 30000);

    // Upload off: nothing runs.
    state->saveProfile(state->profile().copyWith({.pushToHub = false}));
    awaitTask(state->datasetStep()->syncToHub(), 60000);
    // With the upload switched off, the status tells the user which settings are needed, and the
    // owner/name repository alone isn't enough.
    EXPECT_EQ(state->statusMessage(), "请先在采集参数中开启 Hub 同步并填写 owner/name 格式的数据集地址。");
}

TEST(LeRobotDatasetStepHubCard, EachHubFailureSaysWhatToRestoreAndOffersWhatHelps)
{
    using Kind = LeRobotFailureKind;
    // A row without guidance expects the card's own text, while the last row shows that guidance
    // given with the failure is used as the message word for word. A network failure offers
    // neither button, since neither a login nor the settings would help.
    const struct {
        Kind kind;
        std::optional<QString> guidance;
        const char *title;
        const char *message;
        bool login;
        bool primary;
    } cases[] = {
        {Kind::repositoryAccess, std::nullopt, "恢复 Hugging Face 访问",
         "请重新登录有权访问该仓库的 Hugging Face Token，并检查仓库地址。", true, true},
        {Kind::networkUnavailable, std::nullopt, "恢复 Hub 网络同步", "请检查网络和代理后重试，本地数据不会受到影响。",
         false, false},
        {Kind::policyRepositoryMissing, QStringLiteral("先填写策略仓库。"), "补充策略仓库信息", "先填写策略仓库。", false,
         true},
    };
    for (const auto &c : cases) {
        const auto card = leRobotHubRecovery(LeRobotFailureHint{QStringLiteral("失败"), c.guidance, c.kind});
        // The card is optional, so this has to hold before its fields are read.
        ASSERT_TRUE(card) << c.title;
        EXPECT_EQ(card->title, c.title);
        EXPECT_EQ(card->message, c.message);
        EXPECT_EQ(card->offersLogin, c.login) << c.title;
        EXPECT_EQ(card->offersPrimary, c.primary) << c.title;
    }
    // A failure that has nothing to do with the Hub gives no card, and neither does the absence of
    // a failure.
    EXPECT_FALSE(leRobotHubRecovery(LeRobotFailureHint{QStringLiteral("失败"), std::nullopt, Kind::cameraUnavailable}));
    EXPECT_FALSE(leRobotHubRecovery(std::nullopt));
}

TEST_F(LeRobotDatasetStepTest, ThePreviewOpensOnlyOnAReadableDatasetWithTheRuntimesPython)
{
    auto state = start(boundProfile(leader(), follower())
                           .copyWith({.datasetRepoId = QStringLiteral("local/preview"), .datasetReady = false,
                                      .lastStepId = QStringLiteral("dataset")}));
    // Empty inputs are how the preview is refused; the reason goes to the status.
    EXPECT_TRUE(state->datasetStep()->previewInputs().isEmpty());
    EXPECT_EQ(state->statusMessage(), "无法开始数据预览：请先完成并验证至少一条示范数据。");

    // Ready in the profile, gone from the disk: not ready any more.
    state->saveProfile(state->profile().copyWith({.datasetReady = true, .recordedEpisodes = 2}));
    // Nothing has been written to disk yet, so asking for the inputs finds the dataset missing and
    // also corrects the profile.
    EXPECT_TRUE(state->datasetStep()->previewInputs().isEmpty());
    EXPECT_FALSE(state->profile().datasetReady());

    writeDataset(QStringLiteral("local/preview"), 2);
    // A new task description clears the verification, so it goes first.
    state->saveProfile(state->profile().copyWith({.taskDescription = QStringLiteral("  ")}));
    state->saveProfile(state->profile().copyWith({.datasetReady = true, .recordedEpisodes = 2, .replayEpisode = 1}));
    // Episodes are counted from 0 in the profile and from 1 on the page, so the stored 1 is shown
    // as 2.
    EXPECT_EQ(state->datasetStep()->view()["previewLabel"], "预览示范 2");
    EXPECT_TRUE(state->datasetStep()->view()["canPreview"].toBool());
    const QVariantMap inputs = state->datasetStep()->previewInputs();
    // The preview runs with the interpreter of the generated runtime, not with one from the
    // system.
    EXPECT_EQ(inputs["interpreter"], runtime_->paths().pythonExecutable());
    EXPECT_EQ(inputs["repoId"], "local/preview");
    EXPECT_EQ(inputs["datasetFolder"], datasetFolder(QStringLiteral("local/preview")));
    // The inputs carry the episode counted from 0, unlike the label above.
    EXPECT_EQ(inputs["episode"], 1);
    // A description made only of spaces counts as none, so the fallback text is used.
    EXPECT_EQ(inputs["taskName"], "未设置任务描述");
}

TEST_F(LeRobotDatasetStepTest, TheSummaryCountsOnlyVerifiedEpisodesAndAChosenEpisodeBeyondThemIsPulledBack)
{
    // Collects the metric values in the order of the page, so a swapped metric fails the
    // comparison too.
    const auto metricValues = [](const QVariantMap &view) {
        QStringList values;
        for (const QVariant &metric : view["summary"].toMap()["metrics"].toList())
            values << metric.toMap()["value"].toString();
        return values;
    };
    auto state = start(boundProfile(leader(), follower())
                           .copyWith({.datasetRepoId = QStringLiteral("local/summary"), .datasetReady = false, .datasetFps = 30,
                                      .episodeTimeSeconds = 20, .lastStepId = QStringLiteral("dataset")}));
    state->saveProfile(state->profile().copyWith({.replayEpisode = 12}));
    QVariantMap view = state->datasetStep()->view();
    // Without a verification the first three values stay open, although the profile has an episode
    // length. The frame rate comes from the settings, and the chosen episode 12 is shown as 13.
    EXPECT_EQ(metricValues(view), QStringList({"-", "-", "-", "30 fps", "13", "连续视频"}));
    EXPECT_EQ(view["list"].toMap()["detail"], "尚未完成采集或验证");
    EXPECT_TRUE(view["list"].toMap()["current"].toBool());
    EXPECT_EQ(view["replayIssue"], "") << "an unverified dataset has no range to leave";
    EXPECT_FALSE(view.contains("guidance"));

    // Twelve verified episodes of 20 s at 30 fps, the 13th chosen.
    state->saveProfile(state->profile().copyWith({.datasetReady = true, .recordedEpisodes = 12, .replayEpisode = 12}));
    view = state->datasetStep()->view();
    // Twelve episodes of 20 s make 240 s, shown as 4min, and 240 s at 30 fps make 7,200 frames.
    EXPECT_EQ(metricValues(view), QStringList({"12", "7,200", "4min", "30 fps", "13", "连续视频"}));
    EXPECT_EQ(view["list"].toMap()["detail"], "已验证 · 12 条 · 4min 录制");
    EXPECT_EQ(view["guidance"].toMap()["moreLabel"], "继续采集到 50 条");
    // Twelve episodes have the stored numbers 0 to 11, so 12 is the first one out of range and the
    // preview is blocked.
    EXPECT_EQ(view["replayIssue"], "当前数据集只有 12 条示范，请选择第 1 至 12 条。");
    EXPECT_FALSE(view["canPreview"].toBool());

    state->datasetStep()->repairReplaySelection();
    // The selection goes to the last valid episode, 12 - 1 = 11, which the message shows as 12.
    EXPECT_EQ(state->profile().replayEpisode(), 11);
    EXPECT_EQ(state->statusMessage(), "已选择第 12 条示范。");
    EXPECT_FALSE(state->statusIsError());
    // The view is a copy of the state at the time of the call, so it has to be fetched again after
    // each change.
    view = state->datasetStep()->view();
    EXPECT_EQ(view["replayIssue"], "");
    EXPECT_TRUE(view["canPreview"].toBool());

    // Without a task there is no project: nothing is current and the page says what to do.
    state->saveProfile(state->profile().copyWith({.datasetRepoId = QString()}));
    view = state->datasetStep()->view();
    EXPECT_FALSE(view["list"].toMap()["current"].toBool());
    EXPECT_EQ(view["list"].toMap()["detail"], "请先选择体验任务");
    EXPECT_EQ(view["status"].toMap()["title"], "未选择体验任务");
    // The fourth metric is the frame rate, and it is blank here although the profile still holds
    // 30.
    EXPECT_EQ(metricValues(view).value(3), "-");
}

TEST_F(LeRobotDatasetStepTest, TheDiagnosticsRunTheRuntimesComponentReportOnlyWhenNothingElseRuns)
{
    auto state = start(boundProfile(leader(), follower()).copyWith({.lastStepId = QStringLiteral("dataset")}));
    LeRobotTaskExecution *task = state->task();
    state->datasetStep()->showRuntimeInformation();
    // The command id is already set when the call returns, without the event loop having run.
    ASSERT_EQ(task->runningCommandId(), QStringLiteral("runtime.info"));
    // A second press while it runs starts nothing else.
    state->datasetStep()->showRuntimeInformation();
    // The report was started without anything to await, so the test waits for the task to become
    // idle.
    EXPECT_TRUE(spinUntil([&] { return !task->active(); }, 60000));
    // The status shows no error at the end, neither from the report nor from the second press.
    EXPECT_FALSE(state->statusIsError()) << state->statusMessage().toStdString();
}
