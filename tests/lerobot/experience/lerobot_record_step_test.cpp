// The recording: what it waits for, the dataset folder continued, refused or replaced by
// a fresh project, and over the generated runtime's recorder the episode controls, the
// safe stop, the dataset verified afterwards and kept when the Hub upload fails.
#include "lerobot/experience/lerobot_episode_preview_process.h"
#include "lerobot/experience/lerobot_record_readiness.h"
#include "lerobot/experience/lerobot_safety_dialogs.h"
#include "lerobot/experience/lerobot_storage_check.h"
#include "lerobot/experience/lerobot_task_presets.h"

#include "lerobot_runtime_experience_test.h"

#include "fixtures/camera_sources/ffmpeg_camera_sources.h"
#include "support/private_mount_test.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <random>

namespace {

// Tests the recording from the readiness lines to the dataset on disk. The pure tests start from
// readyConditions(), where nothing is missing, and break single parts of it. The fixture tests
// open a state on the record step with startRecording(), start the recorder with runRecord(),
// press the episode controls and read the effect back through view(). A press counts once the view
// shows the episode controls, because the step takes one action at a time, so each press is
// preceded by a wait. After a run the profile's count is compared with the episodes actually
// written.
LeRobotRecordConditions readyConditions()
{
    LeRobotRecordConditions conditions;
    // The leader is on ttyACM1 and the follower on ttyACM0; the duplicate case below depends on
    // this when it moves the follower to ttyACM1. The Hub login stays at its default, which has no
    // effect while the upload is off.
    conditions.profile = boundProfile(QStringLiteral("/dev/ttyACM1"), QStringLiteral("/dev/ttyACM0"));
    conditions.portsAvailable = true;
    return conditions;
}

TEST(LeRobotRecordStepReadiness, EachMissingPieceHasItsLineInSetUpOrder)
{
    const LeRobotRecordConditions ready = readyConditions();
    EXPECT_EQ(leRobotRecordReadinessMessage(ready), "采集准备已完成。");
    EXPECT_TRUE(leRobotCanRecord(ready, false));
    EXPECT_FALSE(leRobotCanRecord(ready, true)) << "not while a task or a check runs";

    struct Case {
        const char *name;
        LeRobotProfileChanges change;
        bool portsAvailable;
        bool identityIssue;
        bool hubAuthenticated;
        const char *lines;
    };
    // Several missing pieces give several lines, joined by line breaks in the order of the set-up.
    // A foreign board replaces the "not connected" line although the ports count as unavailable.
    // The upload row gets two lines, since it lacks the login and its id "soarm101-demo" has no
    // owner part.
    const Case cases[] = {
        {"unpaired, uncalibrated", {.devicePairingConfirmed = false, .leaderCalibrated = false}, true, false, false,
         "需要先确认 SO-ARM101 主臂与从臂已经完成安装。\n需要先完成从臂和主臂校准。"},
        {"unplugged", {}, false, false, false, "已保存的主臂或从臂串口当前未连接，请重新连接 USB 线。"},
        {"another board", {}, false, true, false, "当前端口上的 USB 设备与已保存绑定不一致，请重新识别主臂和从臂。"},
        {"one port twice", {.followerPort = QStringLiteral("/dev/ttyACM1")}, true, false, false,
         "主臂和从臂不能使用同一个串口。"},
        {"cameras, motors, teleoperation",
         {.camerasConfigured = false, .followerMotorsConfigured = false, .teleopVerified = false}, true, false, false,
         "需要先绑定至少一路能覆盖完整工作区的环境相机。\n需要先检查从臂和主臂的舵机连接。\n"
         "需要先完成遥操作验证，确认主从臂联动正常。"},
        {"no project", {.datasetRepoId = QStringLiteral(" ")}, true, false, false, "需要选择体验任务并恢复本地项目。"},
        {"upload without login", {.datasetRepoId = QStringLiteral("soarm101-demo"), .pushToHub = true}, true, false, false,
         "已开启上传，需要先登录 Hugging Face。\n上传时需要填写 owner/name 格式的 Hub 项目地址。"},
        {"upload, logged in", {.datasetRepoId = QStringLiteral("owner/demo"), .pushToHub = true}, true, false, true,
         "采集准备已完成。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LeRobotRecordConditions conditions = ready;
        // The change is laid over the ready profile, so the fields a row does not name stay ready
        // and cannot add lines of their own.
        conditions.profile = ready.profile.copyWith(c.change);
        conditions.portsAvailable = c.portsAvailable;
        conditions.portIdentityIssue = c.identityIssue;
        conditions.hubAuthenticated = c.hubAuthenticated;
        EXPECT_EQ(leRobotRecordReadinessMessage(conditions), QString::fromUtf8(c.lines));
        // Ties the text to the button: recording is allowed exactly when the message is the ready
        // line, so the two cannot drift apart.
        EXPECT_EQ(leRobotCanRecord(conditions, false), QString::fromUtf8(c.lines) == "采集准备已完成。");
    }

    // Everything else ready, upload on and not logged in: that line alone, no recording.
    LeRobotRecordConditions upload = ready;
    // The id has the owner/name form here, which leaves the missing login as the single reason.
    upload.profile = ready.profile.copyWith({.datasetRepoId = QStringLiteral("owner/demo"), .pushToHub = true});
    EXPECT_EQ(leRobotRecordReadinessMessage(upload), "已开启上传，需要先登录 Hugging Face。");
    EXPECT_FALSE(leRobotCanRecord(upload, false));
}

TEST(LeRobotRecordStepReadiness, AnInterruptedDatasetBlocksRecordingUntilANewProject)
{
    LeRobotRecordConditions interrupted = readyConditions();
    // The profile stays fully ready, so the state of the dataset folder alone has to block the
    // recording.
    interrupted.destination = LeRobotDatasetDirectoryInspection::kIncomplete;
    EXPECT_EQ(leRobotRecordIssue(interrupted), "检测到上次中断留下的未完成数据。请创建新项目后继续；OrvexDeck 会保留原文件。");
    EXPECT_EQ(leRobotRecordRepairLabel(interrupted.profile), "创建新项目");
    EXPECT_FALSE(leRobotCanRecord(interrupted, false));
    // Settings the recorder cannot use come first and are repaired with the defaults.
    interrupted.profile = interrupted.profile.copyWith({.numEpisodes = 0});
    // The folder is still incomplete at this point, yet zero episodes is the issue shown. The
    // repair label has to follow the same order, or the button would create a project while the
    // text spoke of the settings.
    EXPECT_NE(leRobotRecordIssue(interrupted), leRobotRecordDestinationIssue(interrupted.destination));
    EXPECT_EQ(leRobotRecordRepairLabel(interrupted.profile), "恢复推荐参数");
}

TEST(LeRobotRecordStepReadiness, FreeSpaceIsShownInGigabytes)
{
    // Units are counted in steps of 1024: 3 × 512 MiB is 1536 MiB, shown as "1.5". The larger 12.3
    // loses its decimal and is shown as "12".
    EXPECT_EQ(leRobotFormatStorageGigabytes(kLeRobotRecordingStorageBytes), "2.0");
    EXPECT_EQ(leRobotFormatStorageGigabytes(3LL * 512 * 1024 * 1024), "1.5");
    EXPECT_EQ(leRobotFormatStorageGigabytes(qint64(12.3 * 1024 * 1024 * 1024)), "12");
}

} // namespace

// The state over the generated runtime with a desk camera the finder opens and the
// motion-safety question answered yes; resets wait for the user unless told otherwise.
class LeRobotRecordStepTest : public LeRobotRuntimeExperienceTest {
protected:
    // The base set-up runs first because the scenario is written to its runtime, and the video has
    // to exist before the scenario names it as a camera.
    void SetUp() override
    {
        LeRobotRuntimeExperienceTest::SetUp();
        ASSERT_TRUE(makePatternVideo(desk_, QSize(640, 480), 1));
        // A reset of 60 seconds outlasts the short waits of the tests, so a phase changes because
        // of a press and not by running out.
        setScenario({{"resetWaitSeconds", 60}});
    }
    // Adds the desk camera to whatever scenario a test gives. Other settings are not added, so a
    // test with its own scenario names resetWaitSeconds again.
    void setScenario(const nlohmann::ordered_json &scenario) { runtime_->setScenario(withCameras(scenario, {desk_})); }
    // Prepares the state but records nothing yet; the run begins with runRecord(). The test's
    // change is applied last and therefore wins: with datasetRepoId "owner/demo" the default
    // "local/demo" is replaced.
    std::unique_ptr<LeRobotExperienceState> startRecording(LeRobotProfileChanges change = {})
    {
        auto state = start(boundProfile(leader(), follower())
                               .copyWith({.cameras = QList<LeRobotCameraConfig>{{QStringLiteral("front"),
                                                                                 QStringLiteral("opencv"), desk_, 640,
                                                                                 480, 30}},
                                          .datasetRepoId = QStringLiteral("local/demo"),
                                          .lastStepId = QStringLiteral("record")})
                               .copyWith(change));
        // The answers are set up before the state is handed out, since a run asks the
        // motion-safety question at its start and would otherwise wait for a user.
        answerSafetyQuestions(*state);
        return state;
    }
    static QString phaseOf(LeRobotExperienceState &state) { return state.recordStep()->view()["phase"].toString(); }
    // Phase and controls are read from one and the same view, so they belong together. The phase
    // alone would not do: right after a press the controls are withdrawn while the action is
    // pending.
    bool controlsIn(LeRobotExperienceState &state, const char *phase)
    {
        return spinUntil([&] {
            const QVariantMap view = state.recordStep()->view();
            return view["episodeControls"].toBool() && view["phase"] == QLatin1String(phase);
        }, 30000);
    }

    // Declared before desk_, whose initialiser uses this folder's path; members are initialised in
    // the order of declaration.
    QTemporaryDir media_;
    QString desk_ = QDir(media_.path()).filePath(QStringLiteral("desk-camera.avi"));
};

TEST_F(LeRobotRecordStepTest, AnInterruptedDatasetGetsANewProjectBesideIt)
{
    auto state = startRecording();
    LeRobotRecordStep *record = state->recordStep();
    // A folder with an empty "meta" inside is enough to look like a recording that was cut off.
    QDir().mkpath(QDir(datasetFolder("local/demo")).filePath("meta"));
    EXPECT_EQ(record->view()["issue"], "检测到上次中断留下的未完成数据。请创建新项目后继续；OrvexDeck 会保留原文件。");
    EXPECT_EQ(record->view()["repairLabel"], "创建新项目");
    EXPECT_FALSE(record->view()["canRecord"].toBool());
    awaitTask(record->runRecord(), 60000);
    EXPECT_TRUE(state->statusIsError());
    EXPECT_TRUE(dialogs_.isEmpty()) << "refused before anything else";

    // The repair changes the project id and leaves the old folder alone. The new id is the old one
    // with "-new" added, and as its folder does not exist yet, recording is possible at once.
    record->repairIssue();
    EXPECT_EQ(state->profile().datasetRepoId(), "local/demo-new");
    EXPECT_EQ(state->statusMessage(), "已创建新的本地体验项目，上次未完成的文件仍保留。");
    EXPECT_TRUE(state->logLines().contains("保留未完成数据：" + datasetFolder("local/demo")));
    EXPECT_TRUE(QDir(datasetFolder("local/demo")).exists("meta")) << "the old files stay";
    EXPECT_TRUE(record->view()["issue"].toString().isEmpty());
    EXPECT_TRUE(record->view()["canRecord"].toBool());

    // Taken folders are skipped: local/demo-new exists, so local/demo-new-2.
    state->saveProfile(state->profile().copyWith({.datasetRepoId = QStringLiteral("local/demo")}));
    // An empty folder already makes the name taken. With demo and demo-new both present, the
    // search goes on to demo-new-2.
    QDir().mkpath(datasetFolder("local/demo-new"));
    record->repairIssue();
    EXPECT_EQ(state->profile().datasetRepoId(), "local/demo-new-2");
    // The new project starts without the ready and resume marks, so the next run creates a dataset
    // instead of trying to continue one.
    EXPECT_FALSE(state->profile().datasetReady());
    EXPECT_FALSE(state->profile().resumeRecording());
}

// The long runs of presses, a suite of their own so CTest runs them beside the others.
class LeRobotRecordStepPresses : public LeRobotRecordStepTest {};

TEST_F(LeRobotRecordStepPresses, ADoublePressSendsOneControlAndTheStopGoesOnceThenForces)
{
    auto state = startRecording({.numEpisodes = 3});
    LeRobotRecordStep *record = state->recordStep();
    // The run is kept while the test presses the controls and is awaited further down, after the
    // stop has been asked for.
    auto run = record->runRecord();
    ASSERT_TRUE(controlsIn(*state, "recording")) << state->logLines().join('\n').toStdString();
    EXPECT_EQ(dialogs_.value(0)["title"], leRobotMotionSafetyDialog(QStringLiteral("开始数据采集")).title);
    EXPECT_TRUE(record->view()["busy"].toBool());
    EXPECT_EQ(record->view()["primaryEpisodeLabel"], "完成当前示范");

    // The label changes and the controls go away at once, before the recorder has answered. This
    // is what makes the second press harmless.
    record->episodeDone();
    EXPECT_EQ(record->view()["primaryEpisodeLabel"], "正在结束当前示范");
    EXPECT_FALSE(record->view()["episodeControls"].toBool());
    record->episodeDone(); // ignored: one action at a time
    ASSERT_TRUE(controlsIn(*state, "resetting"));
    EXPECT_EQ(record->view()["primaryEpisodeLabel"], "复位完成，继续");
    // A second "episode.done" would have ended the reset at once.
    QTest::qWait(800);
    // The scenario's reset lasts 60 seconds, so leaving this phase within 800 ms could only come
    // from the press that had to be ignored.
    EXPECT_EQ(phaseOf(*state), "resetting");

    // The first stop is the safe one; after it the button offers the forced stop. Asking for the
    // safe stop again adds no second log line, which the count below checks.
    record->stop();
    EXPECT_EQ(record->view()["stopLabel"], "强制停止");
    record->stopGracefully(); // not sent again
    EXPECT_EQ(state->logLines().count("正在安全结束采集：当前未完成片段会被丢弃，已完成的示范将保存。"), 1);
    awaitTask(std::move(run), 60000);
    // The one demonstration was finished before the reset began, so the stop keeps it: one episode
    // on disk, one in the profile.
    EXPECT_EQ(writtenEpisodes(datasetFolder("local/demo")), 1);
    EXPECT_EQ(state->statusMessage(), "采集已保存并验证，共 1 条示范。可以继续训练。");
    EXPECT_TRUE(state->profile().datasetReady());
    EXPECT_EQ(state->profile().recordedEpisodes(), 1);
    // The resume mark set by a verified run is what makes the second run below continue this
    // folder.
    EXPECT_TRUE(state->profile().resumeRecording());
    EXPECT_FALSE(record->view()["busy"].toBool());

    // The next run continues the same dataset.
    QStringList statuses;
    // The note about resuming is soon replaced by later messages, so each status is collected as
    // it comes instead of being read at the end. The connection is cut once recording starts, as
    // the list is not needed after that.
    const auto resumed = QObject::connect(state->task(), &LeRobotTaskExecution::feedbackChanged,
                                          [&] { statuses.append(state->statusMessage()); });
    auto again = record->runRecord();
    ASSERT_TRUE(controlsIn(*state, "recording"));
    QObject::disconnect(resumed);
    EXPECT_TRUE(statuses.contains("检测到已有 1 条示范，本次将安全续录。"));
    record->episodeDone();
    ASSERT_TRUE(controlsIn(*state, "resetting"));
    record->stopGracefully();
    awaitTask(std::move(again), 60000);
    // One episode from the first run plus one from this run. A dataset begun afresh would hold
    // one.
    EXPECT_EQ(writtenEpisodes(datasetFolder("local/demo")), 2);
    EXPECT_EQ(state->profile().recordedEpisodes(), 2);
}

TEST_F(LeRobotRecordStepPresses, TwentyRandomEpisodePressesSaveWhatTheCountsSay)
{
    // Resets end only with a press: one ending by itself on a busy machine would change the
    // phase under a press the test has already counted.
    auto state = startRecording({.numEpisodes = 20, .resetTimeSeconds = 3600});
    LeRobotRecordStep *record = state->recordStep();
    auto run = record->runRecord();
    // A fixed seed gives the same presses in each run, so a failure can be repeated.
    std::mt19937 random(75);
    int saved = 0;
    for (int press = 0; press < 20; ++press) {
        // The next press waits until the one before has been taken. A press made too early would
        // be ignored by the step but still counted here.
        ASSERT_TRUE(spinUntil([&] { return record->view()["episodeControls"].toBool(); }, 30000))
            << "press " << press << " phase " << phaseOf(*state).toStdString() << " pending "
            << record->view()["pendingLabel"].toString().toStdString() << "\n"
            << state->logLines().join('\n').toStdString();
        // The phase is read before the press, because the press changes it and the count depends
        // on where it was made.
        const bool recording = phaseOf(*state) == QLatin1String("recording");
        // About a third of the presses are redos, which save nothing. A "done" saves an episode
        // while recording and merely ends the wait while resetting: done, done, done from the
        // start of a recording counts 1, 1, 2.
        if (random() % 3 == 0) {
            record->episodeRedo();
        } else {
            record->episodeDone();
            saved += recording ? 1 : 0;
        }
    }
    // Lets the last press take effect before the stop. Otherwise an episode already counted could
    // still be unfinished and be discarded with the rest.
    ASSERT_TRUE(spinUntil([&] { return record->view()["episodeControls"].toBool(); }, 30000));
    record->stopGracefully();
    awaitTask(std::move(run), 60000);
    // Without a saved episode the comparisons would hold as 0 equals 0, the loop would check
    // nothing, and the preview would be asked for episode -1.
    ASSERT_GT(saved, 0);
    EXPECT_EQ(writtenEpisodes(datasetFolder("local/demo")), saved);
    EXPECT_EQ(state->profile().recordedEpisodes(), saved);

    // Each saved episode has its camera's video and the follower's six joints per frame.
    const QDir dataset(datasetFolder(QStringLiteral("local/demo")));
    // Episodes are numbered from zero and padded to six digits, so the fourth one is
    // episode_000003.
    for (int episode = 0; episode < saved; ++episode) {
        SCOPED_TRACE(episode);
        const QString name = QStringLiteral("episode_%1").arg(episode, 6, 10, QLatin1Char('0'));
        EXPECT_GT(QFileInfo(dataset.filePath(QStringLiteral("videos/observation.images.front/") + name + ".mp4")).size(), 0);
        QFile file(dataset.filePath(QStringLiteral("meta/episodes/") + name + ".json"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject written = QJsonDocument::fromJson(file.readAll()).object();
        EXPECT_GE(written["length"].toInt(), 1);
        // One row of joint values per frame: the number of rows must equal the stated length, and
        // the first row stands for the six joints.
        EXPECT_EQ(written["observation.state"].toArray().size(), written["length"].toInt());
        EXPECT_EQ(written["observation.state"].toArray().first().toArray().size(), 6);
    }
    // The number after the last episode must be free. With four saved, 000000 to 000003 exist and
    // 000004 does not, so no discarded attempt was left there.
    EXPECT_FALSE(QFileInfo::exists(
        dataset.filePath(QStringLiteral("meta/episodes/episode_%1.json").arg(saved, 6, 10, QLatin1Char('0')))));

    // The preview plays the last one back through the runtime's dataset class.
    LeRobotEpisodePreviewProcess preview;
    // The inputs are set first and componentComplete() is called by hand, since no QML engine
    // creates the object here to do it.
    preview.setProperty("interpreter", runtime_->paths().pythonExecutable());
    preview.setProperty("repoId", QStringLiteral("local/demo"));
    preview.setProperty("datasetFolder", dataset.path());
    preview.setProperty("episode", saved - 1);
    preview.componentComplete();
    // Picture and joint state are awaited together, because either may arrive before the other.
    ASSERT_TRUE(spinUntil([&] { return preview.hasFrame() && preview.state().size() == 6; }, 30000))
        << preview.errorMessage().toStdString();
    EXPECT_EQ(preview.cameraKeys(), QStringList{QStringLiteral("observation.images.front")});
}

TEST_F(LeRobotRecordStepTest, AHubFailureKeepsTheLocalDatasetReady)
{
    // The reset time is given again beside the failure, as this scenario takes the place of the
    // one from the set-up.
    setScenario({{"resetWaitSeconds", 60}, {"uploadFailure", "401 Unauthorized: Invalid user token"}});
    auto state = startRecording({.datasetRepoId = QStringLiteral("owner/demo"), .numEpisodes = 2, .pushToHub = true});
    LeRobotRecordStep *record = state->recordStep();
    auto run = record->runRecord();
    ASSERT_TRUE(controlsIn(*state, "recording"));
    record->episodeDone();
    ASSERT_TRUE(controlsIn(*state, "resetting"));
    record->episodeDone();
    ASSERT_TRUE(controlsIn(*state, "recording"));
    // The second finished demonstration reaches numEpisodes = 2, so the run ends by itself and
    // goes on to the upload without a stop.
    record->episodeDone();
    awaitTask(std::move(run), 60000);
    EXPECT_TRUE(state->statusIsError());
    ASSERT_TRUE(state->task()->failureHint());
    // The scripted "401 Unauthorized" text has to be recognised as a problem of access, because
    // the recovery card below is chosen for that kind of failure.
    EXPECT_EQ(state->task()->failureHint()->kind, LeRobotFailureKind::repositoryAccess);
    EXPECT_TRUE(state->statusMessage().contains(
        "云端同步未完成，但本机已完整保存 2 条示范。可以先继续训练；前往“数据集”点击“同步到 Hub”即可重试，无需重新录制。"))
        << state->statusMessage().toStdString();
    // The status is an error, yet the dataset counts as ready with both episodes: the upload comes
    // after the local data is complete and cannot take that back.
    EXPECT_TRUE(state->profile().datasetReady());
    EXPECT_EQ(state->profile().recordedEpisodes(), 2);
    EXPECT_TRUE(state->profile().resumeRecording());
    // The page's card: log in again, or check the record parameters with the failure kept.
    EXPECT_EQ(record->view()["hubRecovery"].toMap()["title"], "恢复 Hugging Face 访问");
    state->openParametersForRecovery(6, 1);
    EXPECT_EQ(state->activeStepId(), "record");
    EXPECT_TRUE(state->statusIsError());
    EXPECT_EQ(state->backLabel(), "返回采集");
}

TEST(LeRobotRecordStepTaskPresets, TheSelectedPresetItsWarningAndTheTasksName)
{
    // Gives the id of the first option marked as selected, or an empty string when the description
    // matches no preset.
    const auto selectedId = [](const QString &description) {
        for (const QVariant &option : leRobotTaskPresetOptions(LeRobotProfile().copyWith({.taskDescription = description}))) {
            if (option.toMap()["selected"].toBool())
                return option.toMap()["id"].toString();
        }
        return QString();
    };
    // The description is compared after trimming but otherwise word for word: spaces around it do
    // not matter, while one added full stop already makes it a task of the user's own.
    EXPECT_EQ(selectedId(QStringLiteral("  根据物品类别将它们放入对应区域 ")), "sort-objects");
    EXPECT_EQ(selectedId(QStringLiteral("根据物品类别将它们放入对应区域。")), "");
    EXPECT_EQ(selectedId(QStringLiteral("将桌面上的目标物品移动到收纳区域")), "tidy-workspace");

    const QVariantList options = leRobotTaskPresetOptions(LeRobotProfile());
    ASSERT_EQ(options.size(), 3);
    EXPECT_EQ(options.at(0).toMap()["title"], "抓取并放置");
    EXPECT_EQ(options.at(0).toMap()["badge"], "推荐");
    EXPECT_EQ(options.at(2).toMap()["badge"], "进阶");

    // A blank id is filled with the local starter project when a preset is applied. An id the user
    // has already given, such as owner/mine below, is kept and only the task changes.
    const LeRobotProfile blank = LeRobotProfile().copyWith({.datasetRepoId = QStringLiteral(" ")});
    const LeRobotProfile sorting = leRobotProfileWithTaskPreset(blank, leRobotTaskPresets().at(1));
    EXPECT_EQ(sorting.datasetRepoId(), "local/soarm101-first-experience");
    EXPECT_EQ(sorting.taskDescription(), "根据物品类别将它们放入对应区域");
    EXPECT_EQ(leRobotAdvancedTaskWarning(sorting)["message"],
              "“物品分类”包含多类物体、多个目标区域或更大场景变化，需要更多且分布均衡的示范。首次体验建议先用单个方块完成固定区域抓放。");
    EXPECT_TRUE(leRobotAdvancedTaskWarning(LeRobotProfile()).isEmpty());
    const LeRobotProfile owned = LeRobotProfile().copyWith({.datasetRepoId = QStringLiteral("owner/mine")});
    EXPECT_EQ(leRobotProfileWithTaskPreset(owned, leRobotTaskPresets().at(2)).datasetRepoId(), "owner/mine");

    // A description of spaces gets the placeholder name, and a real one is shown trimmed.
    EXPECT_EQ(leRobotTaskDescriptionDisplayName(LeRobotProfile().copyWith({.taskDescription = QStringLiteral("   ")})),
              "未设置任务描述");
    EXPECT_EQ(leRobotTaskDescriptionDisplayName(LeRobotProfile().copyWith({.taskDescription = QStringLiteral(" 叠毛巾 ")})),
              "叠毛巾");
}

TEST_F(LeRobotRecordStepTest, APresetIsSavedAndTheRecommendedOneReplacesAnAdvancedChoice)
{
    auto state = startRecording({.datasetRepoId = QStringLiteral("")});
    LeRobotRecordStep *record = state->recordStep();
    record->applyTaskPreset(QStringLiteral("sort-objects"));
    EXPECT_EQ(state->profile().datasetRepoId(), "local/soarm101-first-experience");
    EXPECT_EQ(record->view()["advancedTask"].toMap()["title"], "当前选择是进阶任务");
    // Going back to the recommended task must take the warning away again, so the warning follows
    // the current description and not the earlier choice.
    record->applyTaskPreset(QStringLiteral("pick-and-place"));
    EXPECT_EQ(state->profile().taskDescription(), "抓取方块并放入指定区域");
    EXPECT_TRUE(record->view()["advancedTask"].toMap().isEmpty());
    // Typed by hand to a preset's words, the preset is the chosen one.
    record->setText(QStringLiteral("taskDescription"), QStringLiteral("将桌面上的目标物品移动到收纳区域"));
    EXPECT_TRUE(record->view()["taskPresets"].toList().at(2).toMap()["selected"].toBool());
    EXPECT_EQ(record->view()["taskText"], "“将桌面上的目标物品移动到收纳区域”");
    record->setText(QStringLiteral("taskDescription"), QStringLiteral("  "));
    EXPECT_EQ(record->view()["taskText"], "“未设置任务描述”");

    record->setChoice(QStringLiteral("videoCodec"), QStringLiteral("libsvtav1"));
    EXPECT_EQ(state->profile().videoCodec(), LeRobotVideoCodec::libsvtav1);
    // An unknown codec name is ignored and the codec chosen before it stays, so a bad value from
    // the page cannot reset the setting.
    record->setChoice(QStringLiteral("videoCodec"), QStringLiteral("not-a-codec"));
    EXPECT_EQ(state->profile().videoCodec(), LeRobotVideoCodec::libsvtav1);
    EXPECT_TRUE(spinUntil([&] { return stored().videoCodec() == LeRobotVideoCodec::libsvtav1; }));
}

TEST_F(LeRobotRecordStepTest, OneAndAHalfGibibytesFreeRefusesTheRecordingWithBothSizes)
{
    // Has to come before the mount, so that the small volume is mounted for this test and not for
    // the whole machine.
    ENTER_PRIVATE_MOUNTS();
    QTemporaryDir volume;
    // 1536 MiB is 1.5 GiB, below the 2.0 the recording asks for, and gives exactly the two sizes
    // in the expected message.
    ASSERT_TRUE(mountPrivateTmpfs(volume.path(), QStringLiteral("1536M")));
    // The dataset folder does not exist yet, so the free space has to be found from the volume it
    // would be created on.
    auto state = startRecording({.datasetRoot = QDir(volume.path()).filePath(QStringLiteral("demo"))});
    awaitTask(state->recordStep()->runRecord(), 60000);
    EXPECT_EQ(state->statusMessage(), "数据采集至少需要 2.0 GB 可用空间，当前约 1.5 GB。请释放空间或更改保存位置后重试。");
    EXPECT_TRUE(state->statusIsError());
    EXPECT_FALSE(state->taskActive());
    // The refusal comes before the recorder creates its folder. A leftover "meta" would later be
    // taken for an interrupted dataset.
    EXPECT_FALSE(QFileInfo::exists(QDir(volume.path()).filePath(QStringLiteral("demo/meta"))));
    // Unmounted before the temporary folder is destroyed, since a folder cannot be removed while
    // something is mounted on it.
    QProcess::execute(QStringLiteral("umount"), {volume.path()});
}

TEST_F(LeRobotRecordStepTest, TheAdvancedSettingsAreSavedToTheProfileAndItsFile)
{
    auto state = startRecording({});
    LeRobotRecordStep *record = state->recordStep();
    // A row ties the field name used by the page to the profile's getter. The getters return
    // references, and the pointer type has to say so exactly or the table does not compile.
    const struct {
        const char *field;
        qint64 value;
        const qint64 &(LeRobotProfile::*read)() const;
    } numbers[] = {
        {"encoderThreads", 6, &LeRobotProfile::encoderThreads},
        {"encoderQueueMaxSize", 0, &LeRobotProfile::encoderQueueMaxSize},
        {"imageWriterProcesses", 3, &LeRobotProfile::imageWriterProcesses},
        {"imageWriterThreadsPerCamera", 8, &LeRobotProfile::imageWriterThreadsPerCamera},
        {"videoEncodingBatchSize", 5, &LeRobotProfile::videoEncodingBatchSize},
    };
    for (const auto &n : numbers) {
        // The value is read back from the profile and from the view, so a name connected on one
        // side alone is caught. The zero for encoderQueueMaxSize must be stored as it is and not
        // be treated as unset.
        record->setNumber(QString::fromUtf8(n.field), n.value);
        EXPECT_EQ((state->profile().*n.read)(), n.value) << n.field;
        EXPECT_EQ(record->view()["fields"].toMap()[QString::fromUtf8(n.field)].toLongLong(), n.value) << n.field;
    }
    const struct {
        const char *field;
        const bool &(LeRobotProfile::*read)() const;
    } flags[] = {
        {"datasetVideo", &LeRobotProfile::datasetVideo},
        {"streamingEncoding", &LeRobotProfile::streamingEncoding},
        {"resumeRecording", &LeRobotProfile::resumeRecording},
        {"playSounds", &LeRobotProfile::playSounds},
    };
    for (const auto &f : flags) {
        // Flips the current value instead of setting a fixed one, so the check sees a real change
        // whatever the default is.
        const bool next = !(state->profile().*f.read)();
        record->setFlag(QString::fromUtf8(f.field), next);
        EXPECT_EQ((state->profile().*f.read)(), next) << f.field;
        EXPECT_EQ(record->view()["fields"].toMap()[QString::fromUtf8(f.field)].toBool(), next) << f.field;
    }
    record->setText(QStringLiteral("datasetRoot"), QStringLiteral("/data/demos"));
    EXPECT_EQ(record->view()["fields"].toMap()["datasetRoot"], "/data/demos");
    EXPECT_TRUE(spinUntil([&] {
        // One read serves all four comparisons, so they have to hold in the same saved profile and
        // not one after another across several writes.
        const LeRobotProfile saved = stored();
        return saved.encoderThreads() == 6 && saved.videoEncodingBatchSize() == 5 && saved.datasetRoot() == "/data/demos"
            && saved.playSounds() == state->profile().playSounds();
    }));
}
