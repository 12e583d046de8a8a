// The camera step: what it shows for each assignment, the role rules, and over the
// generated runtime the scan by the runtime's camera finder (ffmpeg-made cameras and
// listed devices), its failure card, the confirmation and the cameras' pre-flight check.
#include "lerobot/experience/lerobot_camera_step_view.h"

#include "lerobot_runtime_experience_test.h"

#include "fixtures/camera_sources/ffmpeg_camera_sources.h"

#include <gtest/gtest.h>

namespace {

// Checks the camera step from the map it shows up to the scans behind it. The view tests are plain
// calls: they hand a profile and a list of cameras to leRobotCameraStepView or
// assignLeRobotCameraRole and compare the result. The fixture's tests describe the cameras in a
// scenario, open the state at the camera step, await a scan or check, and then read profile,
// status, log and failure hint. The scenario has to be set before the task that reads it starts,
// and the stored profile is waited for, not read at once.
LeRobotCameraConfig configuredCamera(const QString &name, const QString &id, qint64 width = 640, qint64 height = 480)
{
    return {name, QStringLiteral("opencv"), id, width, height, 30};
}

// The defaults describe a ready runtime with nothing running, so each test names only what it
// changes; std::nullopt means that there is no interpreter.
QVariantMap cameraStepViewOf(const LeRobotProfile &profile, const QList<LeRobotDiscoveredCamera> &discovered = {},
                   std::optional<QString> interpreter = QStringLiteral("/runtime/python/bin/python3"), bool busy = false)
{
    return leRobotCameraStepView({profile, discovered, std::move(interpreter), busy});
}

// The ids keep the order of the cards, so comparing the lists checks the order as well.
QStringList shownCameraIds(const QVariantMap &view)
{
    QStringList ids;
    for (const QVariant &shown : view["cameras"].toList())
        ids.append(shown.toMap()["id"].toString());
    return ids;
}

TEST(LeRobotCameraStepView, TheStatusAndConfirmButtonFollowTheAssignment)
{
    const LeRobotProfile front = LeRobotProfile().copyWith({.cameras = QList{configuredCamera("front", "0")}});
    const LeRobotProfile both = LeRobotProfile().copyWith({.cameras = QList{configuredCamera("front", "0"), configuredCamera("wrist", "1")}});
    const LeRobotProfile wristOnly = LeRobotProfile().copyWith({.cameras = QList{configuredCamera("wrist", "1")}});
    // Across the rows the confirm button is enabled only when an environment camera is chosen,
    // nothing is running and the assignment isn't confirmed yet. A wrist camera alone is not
    // enough.
    struct Row {
        const char *name;
        LeRobotProfile profile;
        bool busy;
        const char *title;
        const char *tone;
        const char *confirmLabel;
        bool confirmEnabled;
    } rows[] = {
        {"environment chosen", front, false, "请确认画面和用途", "warning", "确认相机分配", true},
        {"environment chosen while busy", front, true, "请确认画面和用途", "warning", "确认相机分配", false},
        {"only a follower camera", wristOnly, false, "请选择一台环境相机", "warning", "确认相机分配", false},
        {"confirmed, one camera", front.copyWith({.camerasConfigured = true}), false, "环境相机已确认", "success",
         "分配已确认", false},
        {"confirmed, both cameras", both.copyWith({.camerasConfigured = true}), false, "环境相机已确认", "success",
         "分配已确认", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QVariantMap view = cameraStepViewOf(row.profile, {}, QStringLiteral("python3"), row.busy);
        EXPECT_EQ(view["status"].toMap()["title"].toString(), QString::fromUtf8(row.title));
        EXPECT_EQ(view["status"].toMap()["tone"].toString(), QString::fromUtf8(row.tone));
        EXPECT_EQ(view["confirmLabel"].toString(), QString::fromUtf8(row.confirmLabel));
        EXPECT_EQ(view["confirmEnabled"].toBool(), row.confirmEnabled);
        // The scan depends only on whether something is running, so it stays available after the
        // confirmation too.
        EXPECT_EQ(view["scanEnabled"].toBool(), !row.busy);
    }
    EXPECT_EQ(cameraStepViewOf(both.copyWith({.camerasConfigured = true}))["status"].toMap()["text"],
              "环境相机和从臂相机均已配置，后续遥操作、采集和策略运行会自动复用。");
    // Without a ready runtime no preview is offered.
    EXPECT_EQ(cameraStepViewOf(front, {}, std::nullopt)["previewInterpreter"].toString(), QString());
}

TEST(LeRobotCameraStepView, ConfiguredCamerasStayListedBehindTheDiscoveredOnesWithoutRepeats)
{
    // The profile holds an id with spaces around it, one that was also discovered, and a blank
    // one, to show how each is treated.
    const LeRobotProfile profile =
        LeRobotProfile().copyWith({.cameras = QList{configuredCamera("front", " 2 "), configuredCamera("wrist", "0"), configuredCamera("front", " ")}});
    const QList<LeRobotDiscoveredCamera> discovered{{"0", "OpenCV", 1280, 720, 30}, {"1", "OpenCV", 640, 480, 30},
                                                    {"0", "OpenCV", 1280, 720, 30}};
    const QVariantMap view = cameraStepViewOf(profile, discovered);
    // Discovered cameras come first and the second "0" is skipped. Of the configured ones, " 2 "
    // is trimmed and added, "0" is already there, and the blank id is left out.
    EXPECT_EQ(shownCameraIds(view), (QStringList{"0", "1", "2"}));
    const QVariantList cards = view["cameras"].toList();
    EXPECT_EQ(cards[0].toMap()["title"], "摄像头 1");
    // The role comes from the name in the profile: wrist gives follower and front gives
    // environment. Camera "1" is in no entry, so it is unused.
    EXPECT_EQ(cards[0].toMap()["role"], "follower");
    EXPECT_EQ(cards[0].toMap()["roleLabel"], "从臂相机");
    EXPECT_EQ(cards[1].toMap()["role"], "unused");
    EXPECT_EQ(cards[2].toMap()["role"], "environment");
    // The key is built from the trimmed id, not from the text stored in the profile.
    EXPECT_EQ(cards[2].toMap()["previewKey"], "preview-2");
}

TEST(LeRobotCameraStepView, ACameraHoldsOneRoleAndARoleOneCamera)
{
    const QList<LeRobotDiscoveredCamera> cameras{{"0", "OpenCV", 1920, 1080, 30}, {"1", "OpenCV", 1280, 720, 30}};
    const LeRobotProfile assigned =
        LeRobotProfile().copyWith({.cameras = QList{configuredCamera("front", "0", 1920, 1080), configuredCamera("wrist", "1", 1280, 720)},
                                   .camerasConfigured = true});

    // The wrist camera becomes the environment camera: the old one loses its role.
    const LeRobotProfile moved = assignLeRobotCameraRole(assigned, cameras, "1", LeRobotCameraRole::environment);
    // Camera "1" moves from wrist to front and keeps its own 1280x720. Camera "0" is not given the
    // free wrist role in exchange; it drops out of the list.
    EXPECT_EQ(moved.cameras(), (QList<LeRobotCameraConfig>{{"front", "opencv", "1", 1280, 720, 30}}));
    // Any confirmation belonged to the old assignment, so the change takes it back.
    EXPECT_FALSE(moved.camerasConfigured());
    EXPECT_EQ(leRobotCameraRoleOf(moved, "0"), LeRobotCameraRole::unused);

    // The only environment camera set to "不使用": nothing to confirm.
    const LeRobotProfile none = assignLeRobotCameraRole(moved, cameras, "1", LeRobotCameraRole::unused);
    EXPECT_TRUE(none.cameras().isEmpty());
    const QVariantMap view = cameraStepViewOf(none, cameras);
    EXPECT_EQ(view["status"].toMap()["title"], "请选择一台环境相机");
    EXPECT_FALSE(view["confirmEnabled"].toBool());

    // Choosing the role a camera has rebuilds the list in order and still clears the
    // confirmation; a camera not in the list gets the default size.
    const LeRobotProfile same = assignLeRobotCameraRole(assigned, cameras, "1", LeRobotCameraRole::follower);
    EXPECT_EQ(same.cameras(), assigned.cameras());
    EXPECT_FALSE(same.camerasConfigured());
    const LeRobotProfile other = assignLeRobotCameraRole(assigned, cameras, "/dev/video7", LeRobotCameraRole::follower);
    // The new camera replaces "1" as the wrist, in second place after the front camera. It was
    // never discovered, so there is no size to copy and 640x480 at 30 fps is filled in.
    EXPECT_EQ(other.cameras().value(1), (LeRobotCameraConfig{"wrist", "opencv", "/dev/video7", 640, 480, 30}));
}

// The runtime's camera finder lists the cameras of the scenario: ffmpeg-made video files
// it opens and reads, and devices listed as they are (a FIFO is not drained by a scan).
class LeRobotCameraStepTest : public LeRobotRuntimeExperienceTest {
protected:
    // An entry marked as listed is reported with the size given here, so a test can name devices
    // that don't exist on the machine.
    static nlohmann::ordered_json listed(const QString &id, int width, int height)
    {
        return {{"id", id.toStdString()}, {"source", id.toStdString()}, {"listed", true},
                {"width", width}, {"height", height}, {"fps", 30}};
    }
    // Opens a state directly at the camera step. The index 2 selects that step, and the
    // expectation catches a change in the order of the steps.
    std::unique_ptr<LeRobotExperienceState> startAtCameras(const LeRobotProfile &profile)
    {
        auto state = start(profile.copyWith({.lastStepId = QStringLiteral("camera")}));
        state->selectConfigStep(2);
        EXPECT_EQ(state->activeStepId(), "camera");
        return state;
    }
    // The folder lives as long as the test, because the finder opens the videos in it during each
    // scan.
    QTemporaryDir media_;
};

TEST_F(LeRobotCameraStepTest, AScanOfThreeCamerasConfiguresTheTwoLargestAndListsAllThree)
{
    const QString video = QDir(media_.path()).filePath("usb-camera.avi");
    ASSERT_TRUE(makePatternVideo(video, QSize(1280, 720), 2));
    // The third camera has neither the listed mark nor a size, so the finder has to open the video
    // to learn its 1280x720.
    runtime_->setScenario({{"cameras",
                            {listed("/dev/video0", 1920, 1080), listed("/dev/video2", 640, 480),
                             {{"id", video.toStdString()}, {"source", video.toStdString()}}}}});
    auto state = startAtCameras(boundProfile(leader(), follower()));
    LeRobotCameraStepState *step = state->cameraStep();
    awaitTask(step->scanCameras(), 60000);

    // The message counts the two cameras that were given a role, not the three that were found.
    EXPECT_EQ(state->statusMessage(), "已探测到 2 路相机。请逐路预览并确认用途。");
    EXPECT_FALSE(state->statusIsError());
    // The roles go by picture size: 1920x1080 is the largest and becomes front, 1280x720 comes
    // next and becomes wrist, and 640x480 gets none. The order in which the finder reports them
    // doesn't decide it.
    EXPECT_EQ(state->profile().cameras(),
              (QList<LeRobotCameraConfig>{{"front", "opencv", "/dev/video0", 1920, 1080, 30},
                                          {"wrist", "opencv", video, 1280, 720, 30}}));
    EXPECT_FALSE(state->profile().camerasConfigured());
    // New cameras also take back the teleoperation check, not only the camera confirmation.
    EXPECT_FALSE(state->profile().teleopVerified());
    EXPECT_TRUE(state->logLines().contains("相机配置已更新：front=/dev/video0，wrist=" + video));
    // The cards keep the finder's order, so the unassigned camera stands between the two assigned
    // ones.
    EXPECT_EQ(shownCameraIds(step->view()), (QStringList{"/dev/video0", "/dev/video2", video}));
    ASSERT_TRUE(spinUntil([&] { return stored().cameras() == state->profile().cameras(); }));

    // "/dev/video2" for the environment, then confirmed; the confirmation is stored.
    step->assignRole("/dev/video2", "environment");
    // "/dev/video0" loses the front role to the chosen camera, which brings the 640x480 that the
    // scan reported for it. The wrist entry is untouched.
    EXPECT_EQ(state->profile().cameras(),
              (QList<LeRobotCameraConfig>{{"front", "opencv", "/dev/video2", 640, 480, 30},
                                          {"wrist", "opencv", video, 1280, 720, 30}}));
    EXPECT_EQ(step->view()["confirmEnabled"], true);
    step->confirm();
    EXPECT_EQ(step->view()["confirmLabel"], "分配已确认");
    ASSERT_TRUE(spinUntil([&] { return stored().camerasConfigured(); }));
    EXPECT_EQ(state->continueLabel(), "下一步：机械臂检查");
}

TEST_F(LeRobotCameraStepTest, AScanThatFindsNoCameraShowsTheCameraCardAndKeepsTheAssignment)
{
    runtime_->setScenario({{"cameras", {listed("/dev/video0", 1280, 720)}}});
    auto state = startAtCameras(boundProfile(leader(), follower()));
    LeRobotCameraStepState *step = state->cameraStep();
    // The first scan has to succeed, so that there is an assignment and a camera list which the
    // failing scan could damage.
    awaitTask(step->scanCameras(), 60000);
    ASSERT_EQ(step->discovered().size(), 1);
    // Taken after the good scan, so the comparison below covers the whole profile and not only its
    // cameras.
    const LeRobotProfile before = state->profile();

    // A camera that is no longer there is not listed by the finder.
    runtime_->setScenario({{"cameras", {{{"id", "/dev/video0"}, {"source", "/nonexistent/video0"}}}}});
    // The entry is not marked as listed and its source doesn't exist, so the finder runs through
    // and reports no camera at all.
    awaitTask(step->scanCameras(), 60000);
    EXPECT_TRUE(state->statusIsError());
    EXPECT_EQ(state->statusMessage(), "未探测到 OpenCV 相机，请检查连接和系统相机权限后重试。");
    EXPECT_TRUE(state->logLines().contains("未探测到 OpenCV 相机，请检查连接和系统相机权限后重试。"));
    // This must hold before the hint is dereferenced in the next lines.
    ASSERT_TRUE(state->task()->failureHint());
    EXPECT_EQ(state->task()->failureHint()->kind, LeRobotFailureKind::cameraUnavailable);
    EXPECT_EQ(state->task()->failureHint()->title, "未探测到 OpenCV 相机。");
    // The card's text depends on the host platform, so it is compared with the same guidance
    // function and not with a fixed string.
    EXPECT_EQ(step->recovery()["title"], cameraUnavailableGuidance(currentLeRobotHostPlatform()).title);
    // The list still holds the camera of the last good scan; an empty result does not clear it.
    EXPECT_EQ(step->discovered().size(), 1);
    EXPECT_EQ(state->profile(), before);

    // The card's retry is the scan: a camera found again takes the card away.
    runtime_->setScenario({{"cameras", {listed("/dev/video0", 1280, 720)}}});
    awaitTask(step->scanCameras(), 60000);
    EXPECT_TRUE(step->recovery().isEmpty());
    EXPECT_FALSE(state->statusIsError());
}

TEST_F(LeRobotCameraStepTest, ThePreflightCheckPassesPresentCamerasAndTakesBackTheConfirmationOfMovedOnes)
{
    const LeRobotProfile profile = boundProfile(leader(), follower()).copyWith(
        {.cameras = QList{configuredCamera("front", "/dev/video0"), configuredCamera("wrist", "/dev/video2")}});
    // A missing camera takes back the confirmation, but a scan that fails does not, because it
    // says nothing about whether the cameras are still there.
    struct Row {
        const char *name;
        nlohmann::ordered_json scenario;
        bool ok;
        const char *message;
        bool keepsConfirmation;
    } rows[] = {
        {"both present", {{"cameras", {listed("/dev/video0", 640, 480), listed("/dev/video2", 640, 480)}}}, true,
         "已确认 2 路相机可用。", true},
        {"one gone", {{"cameras", {listed("/dev/video0", 640, 480)}}}, false,
         "已保存的相机位置发生变化。请返回“绑定摄像机”重新检测并确认画面。", false},
        {"scan fails", {{"failures", {{"lerobot-find-cameras", "VIDEOIO: camera access denied"}}}}, false,
         "无法检查相机。请确认相机权限和 USB 连接后重试。", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The state is opened under an empty scenario, so a failure set up by the row can only
        // meet the check itself.
        runtime_->setScenario(nlohmann::ordered_json::object());
        auto state = startAtCameras(profile);
        // A status from before the check shows that a passing check leaves the page's message
        // alone.
        state->task()->setStatus(QStringLiteral("上一条状态"), false, false);
        runtime_->setScenario(row.scenario);
        EXPECT_EQ(awaitTask(state->cameraStep()->ensureCamerasConnected(), 60000), row.ok);
        EXPECT_EQ(state->profile().camerasConfigured(), row.keepsConfirmation);
        // The teleoperation check stands and falls with the camera confirmation in all three rows.
        EXPECT_EQ(state->profile().teleopVerified(), row.keepsConfirmation);
        // The outcome goes to the log whether the check passes or not, while only a failure
        // replaces the status.
        EXPECT_TRUE(state->logLines().contains(QString::fromUtf8(row.message)));
        if (row.ok) {
            EXPECT_EQ(state->statusMessage(), "上一条状态");
            EXPECT_FALSE(state->statusIsError());
        } else {
            EXPECT_EQ(state->statusMessage(), QString::fromUtf8(row.message));
            EXPECT_TRUE(state->statusIsError());
        }
        state.reset();
    }
}

} // namespace
