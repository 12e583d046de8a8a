/*
 * Pins the command lines that the builder makes from a runtime, a workspace and a profile; no
 * command is started. A table compares complete specs for a typical profile, and the later tests
 * vary one area at a time: optional arguments, the training device, the login token, path and name
 * rules, and the prepared SmolVLA model. Most of them use paths that need not exist, because the
 * builder just composes text. The SmolVLA test is different: it writes real files, since the
 * builder looks at the model folder to choose between the local copy and the repository name.
 */
#include "lerobot/commands/lerobot_command_builder.h"
#include "lerobot/commands/lerobot_inline_programs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The expected tools sit under /rt/bin, while the commands that run an inline program use the
// Python path given here.
const LeRobotRuntimePaths kRuntime(QStringLiteral("/rt"), QStringLiteral("/rt/bin"),
                                   QStringLiteral("/rt/python/bin/python3"), true);

// A profile that sets just ports, cameras and policy path; ids, motor model, dataset and training
// values in the expected lines come from the profile's defaults. The third camera has a blank
// source and must be left out. The policy path is relative, so the evaluation has to resolve it
// under /ws.
LeRobotProfile armProfile()
{
    return LeRobotProfile().copyWith({
        .followerPort = QStringLiteral("/dev/ttyACM0"),
        .leaderPort = QStringLiteral("/dev/ttyACM1"),
        .cameras = QList<LeRobotCameraConfig>{
            {QStringLiteral("front"), QStringLiteral("opencv"), QStringLiteral("0"), 640, 480, 30},
            {QStringLiteral("wrist"), QStringLiteral("opencv"), QStringLiteral("/dev/video2"), 1280, 720, 30},
            {QStringLiteral("spare"), QStringLiteral("opencv"), QStringLiteral("  "), 640, 480, 30},
        },
        .policyPath = QStringLiteral("outputs/train/soarm101/checkpoints/last/pretrained_model"),
    });
}

// Shared by the commands that address the follower as a robot. Motor setup is spelled out
// separately in the table because it takes no id.
const QStringList kRobot{"--robot.type=so101_follower", "--robot.port=/dev/ttyACM0", "--robot.id=soarm101_follower",
                         "--robot.motor_model=qj47kd"};
const QStringList kTeleop{"--teleop.type=so101_leader", "--teleop.port=/dev/ttyACM1", "--teleop.id=soarm101_leader",
                          "--teleop.motor_model=qj47kd"};
// Compared as text, so key order and spacing count. The source "0" turns into the JSON number 0,
// while "/dev/video2" stays a quoted string, and the blank "spare" camera does not appear.
const QString kCameras = QStringLiteral(
    R"(--robot.cameras={"front":{"type":"opencv","index_or_path":0,"width":640,"height":480,"fps":30},)"
    R"("wrist":{"type":"opencv","index_or_path":"/dev/video2","width":1280,"height":720,"fps":30}})");

// The dataset arguments that recording and evaluation have in common, in the order the builder
// emits them. Recording uses 10 episodes with a reset time; evaluation uses 1 episode and no
// reset.
QStringList datasetGroup(const QString &repo, const QString &root, int episodes, bool push, bool reset)
{
    QStringList group{"--dataset.repo_id=" + repo, "--dataset.root=" + root, "--dataset.single_task=抓取方块并放入指定区域",
                      "--dataset.fps=30", "--dataset.num_episodes=" + QString::number(episodes),
                      "--dataset.episode_time_s=60"};
    // The reset time stands between the episode time and the video flag; appended at the end it
    // would fail the ordered comparison.
    if (reset)
        group << "--dataset.reset_time_s=15";
    group << "--dataset.video=true" << QString("--dataset.push_to_hub=") + (push ? "true" : "false")
          << "--dataset.private=false" << "--dataset.streaming_encoding=true" << "--dataset.vcodec=h264"
          << "--dataset.encoder_queue_maxsize=30" << "--dataset.encoder_threads=2"
          << "--dataset.num_image_writer_processes=0" << "--dataset.num_image_writer_threads_per_camera=4"
          << "--dataset.video_encoding_batch_size=1";
    return group;
}

// One row of the table: a call on the builder and the spec it must return. The name is there to
// identify the row in a failure.
struct Golden {
    const char *name;
    std::function<LeRobotCommandSpec(const LeRobotCommandBuilder &, const LeRobotProfile &)> build;
    QString id;
    QString title;
    QString executable;
    QStringList arguments;
};

} // namespace

TEST(LeRobotCommandBuilderTest, EveryCommandHasItsExactCommandLine)
{
    // The reported device "cuda" is what the training row expects in --policy.device, as the
    // profile leaves the choice automatic.
    const LeRobotCommandBuilder builder(kRuntime, LeRobotWorkspacePaths(QStringLiteral("/ws")), QStringLiteral("cuda"));
    const LeRobotProfile profile = armProfile();
    const QString python = QStringLiteral("/rt/python/bin/python3");
    // The default dataset root is the repository id placed under the workspace's lerobot folder;
    // evaluation writes to a sibling with "-evaluation" added, so it does not mix with the
    // recorded episodes.
    const QString dataset = QStringLiteral("/ws/lerobot/local/soarm101-first-experience");
    const QString evaluation = QStringLiteral("/ws/lerobot/local/soarm101-first-experience-evaluation");
    // The model folder is named after the repository with its slash replaced: lerobot/smolvla_base
    // becomes lerobot_smolvla_base.
    const QString model = QStringLiteral("/ws/models/lerobot_smolvla_base");
    using B = const LeRobotCommandBuilder &;
    using P = const LeRobotProfile &;
    // Rows that share an executable still differ in id and title, as with the two port searches.
    // The arm checks pass role, port and motor model as arguments after the inline program. The
    // resume row hands in a path with spaces around it and expects it trimmed.
    const Golden table[] = {
        {"find follower port", [](B b, P) { return b.findPort(false); }, "ports.find.follower", "识别从臂串口",
         "/rt/bin/lerobot-find-port", {}},
        {"find leader port", [](B b, P) { return b.findPort(true); }, "ports.find.leader", "识别主臂串口",
         "/rt/bin/lerobot-find-port", {}},
        {"camera scan", [](B b, P) { return b.scanCameras(); }, "camera.scan", "探测 OpenCV 相机",
         "/rt/bin/lerobot-find-cameras", {"opencv"}},
        {"follower check", [](B b, P p) { return b.checkMotors(p, false); }, "motors.check.follower", "检查从臂连接", python,
         {"-c", leRobotArmCheckProgram(), "follower", "/dev/ttyACM0", "qj47kd"}},
        {"leader check", [](B b, P p) { return b.checkMotors(p, true); }, "motors.check.leader", "检查主臂连接", python,
         {"-c", leRobotArmCheckProgram(), "leader", "/dev/ttyACM1", "qj47kd"}},
        {"follower setup", [](B b, P p) { return b.setupMotors(p, false); }, "motors.follower", "配置从臂电机",
         "/rt/bin/lerobot-setup-motors", {"--robot.type=so101_follower", "--robot.port=/dev/ttyACM0", "--robot.motor_model=qj47kd"}},
        {"leader setup", [](B b, P p) { return b.setupMotors(p, true); }, "motors.leader", "配置主臂电机",
         "/rt/bin/lerobot-setup-motors", {"--teleop.type=so101_leader", "--teleop.port=/dev/ttyACM1", "--teleop.motor_model=qj47kd"}},
        {"follower calibration", [](B b, P p) { return b.calibrate(p, false); }, "calibrate.follower", "校准从臂",
         "/rt/bin/lerobot-calibrate", kRobot},
        {"leader calibration", [](B b, P p) { return b.calibrate(p, true); }, "calibrate.leader", "校准主臂",
         "/rt/bin/lerobot-calibrate", kTeleop},
        {"joint limits", [](B b, P p) { return b.findJointLimits(p); }, "calibration.jointLimits", "采样关节/末端限位",
         "/rt/bin/lerobot-find-joint-limits",
         kRobot + kTeleop + QStringList{"--target_frame_name=gripper_frame_link", "--teleop_time_s=30", "--warmup_time_s=5",
                                        "--control_loop_fps=30"}},
        {"teleoperation", [](B b, P p) { return b.teleoperate(p); }, "teleoperate.start", "开始遥操作",
         "/rt/bin/lerobot-teleoperate", kRobot + kTeleop + QStringList{kCameras, "--display_data=false"}},
        {"recording", [](B b, P p) { return b.record(p); }, "dataset.record", "采集 SO-ARM101 数据集",
         "/rt/bin/orvexdeck-record",
         kRobot + kTeleop + QStringList{kCameras}
             + datasetGroup("local/soarm101-first-experience", dataset, 10, false, true)
             + QStringList{"--display_data=false", "--play_sounds=true", "--resume=false"}},
        {"dataset info", [](B b, P p) { return b.datasetInfo(p); }, "dataset.info", "查看数据集信息",
         "/rt/bin/lerobot-edit-dataset",
         {"--repo_id=local/soarm101-first-experience", "--operation.type=info", "--operation.show_features=true"}},
        {"upload", [](B b, P p) { return b.uploadDataset(p); }, "dataset.upload", "同步数据集到 Hugging Face Hub", python,
         {"-c", leRobotDatasetUploadProgram(), "local/soarm101-first-experience", dataset, "false"}},
        {"login", [](B b, P) { return b.hfLogin(QStringLiteral(" hf_secret ")); }, "runtime.hfLogin", "登录 Hugging Face",
         python,
         {"-c", "import os; from huggingface_hub import login; login(token=os.environ[\"HF_TOKEN\"], add_to_git_credential=False)"}},
        {"runtime info", [](B b, P) { return b.runtimeInfo(); }, "runtime.info", "查看 LeRobot 运行环境",
         "/rt/bin/lerobot-info", {}},
        {"training", [](B b, P p) { return b.train(p); }, "policy.train", "训练 ACT 策略", "/rt/bin/lerobot-train",
         {"--dataset.repo_id=local/soarm101-first-experience", "--policy.type=act", "--output_dir=/ws/outputs/train/soarm101",
          "--job_name=soarm101_act", "--batch_size=8", "--steps=10000", "--eval_freq=10000", "--save_freq=5000",
          "--log_freq=100", "--num_workers=4", "--policy.device=cuda", "--policy.optimizer_lr=1e-5",
          "--policy.chunk_size=100", "--policy.n_action_steps=100", "--policy.push_to_hub=false", "--wandb.enable=false"}},
        {"resume training", [](B b, P) { return b.resumeTraining(QStringLiteral(" /ws/outputs/x/train_config.json ")); },
         "policy.train", "继续上次策略训练", "/rt/bin/lerobot-train",
         {"--config_path=/ws/outputs/x/train_config.json", "--resume=true"}},
        {"model preparation", [](B b, P p) { return b.prepareSmolVlaModel(p); }, "model.smolvla.prepare",
         "准备 SmolVLA 基座模型", "/rt/bin/orvexdeck-model", {"prepare", "--repo-id=lerobot/smolvla_base", "--target=" + model}},
        {"model inspection", [](B b, P p) { return b.inspectSmolVlaModel(p); }, "model.smolvla.inspect",
         "检查 SmolVLA 基座模型", "/rt/bin/orvexdeck-model", {"inspect", "--repo-id=lerobot/smolvla_base", "--target=" + model}},
        {"replay", [](B b, P p) { return b.replay(p); }, "evaluate.replay", "回放数据集 Episode", "/rt/bin/lerobot-replay",
         kRobot + QStringList{"--dataset.repo_id=local/soarm101-first-experience", "--dataset.episode=0"}},
        {"evaluation", [](B b, P p) { return b.evaluatePolicy(p); }, "evaluate.policy", "运行训练策略",
         "/rt/bin/orvexdeck-record",
         kRobot + QStringList{kCameras}
             + datasetGroup("local/soarm101-first-experience-evaluation", evaluation, 1, false, false)
             + QStringList{"--policy.path=/ws/outputs/train/soarm101/checkpoints/last/pretrained_model",
                           "--display_data=false", "--play_sounds=true", "--resume=false"}},
    };
    const LeRobotEnvironment workspace = LeRobotWorkspacePaths(QStringLiteral("/ws")).environment();
    for (const Golden &row : table) {
        SCOPED_TRACE(row.name);
        const LeRobotCommandSpec spec = row.build(builder, profile);
        EXPECT_EQ(spec.id, row.id);
        EXPECT_EQ(spec.title, row.title);
        EXPECT_EQ(spec.executable, row.executable);
        // Compares the whole list, so an extra, missing or moved argument fails the row.
        EXPECT_EQ(spec.arguments, row.arguments);
        EXPECT_EQ(spec.workingDirectory, std::optional<QString>(QStringLiteral("/ws")));
        // The login command adds the token to its environment and therefore cannot equal the plain
        // workspace environment; a test of its own checks it.
        if (spec.id != QStringLiteral("runtime.hfLogin"))
            EXPECT_EQ(spec.environment, workspace);
    }
}

TEST(LeRobotCommandBuilderTest, OptionalArgumentsFollowTheProfile)
{
    const LeRobotWorkspacePaths workspace(QStringLiteral("/ws"));
    // Each field here is either emptied, blank or given explicitly, to show which arguments
    // disappear and which stay.
    const LeRobotProfile bare = armProfile().copyWith({
        .cameras = QList<LeRobotCameraConfig>{},
        .datasetRoot = QStringLiteral("data/mine"),
        .policyRepoId = QStringLiteral(" me/policy "),
        .jointLimitsUrdfPath = QStringLiteral("  "),
        .jointLimitsTargetFrameName = QString(),
    });
    // With no reported device the builder has to choose one itself, which these checks do not look
    // at.
    const LeRobotCommandBuilder builder(kRuntime, workspace, std::nullopt);

    // The arguments are joined with line breaks so that one search finds the option whatever value
    // follows it.
    const QStringList teleoperation = builder.teleoperate(bare).arguments;
    EXPECT_FALSE(teleoperation.join(u'\n').contains(QStringLiteral("--robot.cameras=")));
    EXPECT_FALSE(builder.record(bare).arguments.join(u'\n').contains(QStringLiteral("--robot.cameras=")));

    // An explicit dataset root reaches every dataset command, resolved in the workspace.
    EXPECT_TRUE(builder.train(bare).arguments.contains(QStringLiteral("--dataset.root=/ws/data/mine")));
    // The dataset tool takes the root as --root, while training and replay take it as
    // --dataset.root.
    EXPECT_TRUE(builder.datasetInfo(bare).arguments.contains(QStringLiteral("--root=/ws/data/mine")));
    EXPECT_TRUE(builder.replay(bare).arguments.contains(QStringLiteral("--dataset.root=/ws/data/mine")));

    // The two blank fields behave differently: a blank URDF path drops its option, but an empty
    // frame name is still passed, with nothing after the equals sign.
    const QStringList limits = builder.findJointLimits(bare).arguments;
    EXPECT_FALSE(limits.join(u'\n').contains(QStringLiteral("--urdf_path=")));
    EXPECT_TRUE(limits.contains(QStringLiteral("--target_frame_name=")));
    // A path that is set is trimmed, so " /a/arm.urdf " arrives without its spaces.
    EXPECT_TRUE(builder.findJointLimits(bare.copyWith({.jointLimitsUrdfPath = QStringLiteral(" /a/arm.urdf ")}))
                    .arguments.contains(QStringLiteral("--urdf_path=/a/arm.urdf")));

    const QStringList training = builder.train(bare).arguments;
    // Locates the push flag first, because the repository id is expected directly after it.
    const qsizetype push = training.indexOf(QStringLiteral("--policy.push_to_hub=false"));
    // indexOf gives -1 when the flag is absent; without this stop the next check would read
    // element 0 and report a misleading mismatch.
    ASSERT_GE(push, 0);
    EXPECT_EQ(training.at(push + 1), QStringLiteral("--policy.repo_id=me/policy"));
    // The unchanged profile names no policy repository, so the option must be missing altogether.
    EXPECT_FALSE(LeRobotCommandBuilder(kRuntime, workspace)
                     .train(armProfile())
                     .arguments.join(u'\n')
                     .contains(QStringLiteral("--policy.repo_id=")));
}

TEST(LeRobotCommandBuilderTest, TrainingDeviceForTargetAuto)
{
    const LeRobotWorkspacePaths workspace(QStringLiteral("/ws"));
    const auto deviceOf = [&](std::optional<QString> reported, LeRobotDeviceTarget target) {
        const QStringList arguments = LeRobotCommandBuilder(kRuntime, workspace, std::move(reported))
                                          .train(armProfile().copyWith({.deviceTarget = target}))
                                          .arguments;
        for (const QString &argument : arguments)
            if (argument.startsWith(QStringLiteral("--policy.device=")))
                return argument.mid(16);
        return QStringLiteral("<none>");
    };
    // The fallback depends on the platform the test is built for, so it is pinned first and then
    // used as the expected value below.
    const QString host = LeRobotCommandBuilder::hostDefaultDevice();
#ifdef Q_OS_MACOS
    EXPECT_EQ(host, QStringLiteral("mps"));
#else
    EXPECT_EQ(host, QStringLiteral("cpu"));
#endif
    // The reported name is trimmed before use.
    EXPECT_EQ(deviceOf(QStringLiteral(" cuda "), LeRobotDeviceTarget::automatic), QStringLiteral("cuda"));
    EXPECT_EQ(deviceOf(std::nullopt, LeRobotDeviceTarget::automatic), host);
    // A report of "auto" names no device, so it counts the same as no report and falls back to the
    // host default.
    EXPECT_EQ(deviceOf(QStringLiteral("auto"), LeRobotDeviceTarget::automatic), host);
    // An explicit target in the profile wins over the reported device.
    EXPECT_EQ(deviceOf(QStringLiteral("cuda"), LeRobotDeviceTarget::cpu), QStringLiteral("cpu"));
}

TEST(LeRobotCommandBuilderTest, LoginCarriesTheTrimmedTokenOnlyInItsEnvironment)
{
    const LeRobotCommandBuilder builder(kRuntime, LeRobotWorkspacePaths(QStringLiteral("/ws")));
    // The token is set under both variable names, without the surrounding spaces.
    const LeRobotCommandSpec login = builder.hfLogin(QStringLiteral("  hf_abc  "));
    EXPECT_EQ(login.environment.value(QStringLiteral("HF_TOKEN")), std::optional<QString>(QStringLiteral("hf_abc")));
    EXPECT_EQ(login.environment.value(QStringLiteral("HUGGING_FACE_HUB_TOKEN")),
              std::optional<QString>(QStringLiteral("hf_abc")));
    // A command line can be read in process listings and logs, so the token must not be part of
    // it; the inline program reads HF_TOKEN instead.
    EXPECT_FALSE(login.arguments.join(u' ').contains(QStringLiteral("hf_abc")));
    // A blank token leaves both variables out instead of setting them to an empty value.
    const LeRobotCommandSpec blank = builder.hfLogin(QStringLiteral("   "));
    EXPECT_FALSE(blank.environment.contains(QStringLiteral("HF_TOKEN")));
    EXPECT_FALSE(blank.environment.contains(QStringLiteral("HUGGING_FACE_HUB_TOKEN")));
}

TEST(LeRobotCommandBuilderTest, PathsAndNames)
{
    const LeRobotCommandBuilder builder(kRuntime, LeRobotWorkspacePaths(QStringLiteral("/ws")));
    // Spaces around the id must not end up in the file name: " arm7 " gives arm7.json.
    const LeRobotProfile profile = armProfile().copyWith({.robotId = QStringLiteral(" arm7 ")});
    EXPECT_EQ(builder.resolveCalibrationFile(profile, false), QStringLiteral("/ws/lerobot/calibration/robots/so_follower/arm7.json"));
    // The leader's file is named after its own id, so changing the robot id leaves it alone.
    EXPECT_EQ(builder.resolveCalibrationFile(profile, true),
              QStringLiteral("/ws/lerobot/calibration/teleoperators/so_leader/soarm101_leader.json"));
    // Backslashes are turned into slashes, and a path beginning with outputs is then taken as
    // relative to the workspace.
    EXPECT_EQ(builder.resolvePolicyPath(QStringLiteral("outputs\\train\\x")), QStringLiteral("/ws/outputs/train/x"));
    // A leading "./" also marks a local path and is dropped when the workspace is put in front.
    EXPECT_EQ(builder.resolvePolicyPath(QStringLiteral("./p")), QStringLiteral("/ws/p"));
    // A name of the form user/policy stays as it is apart from trimming, so it can still refer to
    // a repository.
    EXPECT_EQ(builder.resolvePolicyPath(QStringLiteral(" user/policy ")), QStringLiteral("user/policy"));
    EXPECT_EQ(builder.resolvePolicyPath(QStringLiteral("/abs/p")), QStringLiteral("/abs/p"));
    // With no workspace to resolve against, the relative path is returned unchanged.
    EXPECT_EQ(LeRobotCommandBuilder(kRuntime, LeRobotWorkspacePaths()).resolvePolicyPath(QStringLiteral("outputs/x")),
              QStringLiteral("outputs/x"));
    EXPECT_EQ(leRobotModelSlug(QStringLiteral("lerobot/smolvla_base")), QStringLiteral("lerobot_smolvla_base"));
    // Blank parts between slashes vanish and the others are trimmed: " a // b " leaves "a" and
    // "b", joined by one underscore.
    EXPECT_EQ(leRobotModelSlug(QStringLiteral(" a // b ")), QStringLiteral("a_b"));
    // When no part is left, a fixed name is used, so the slug is never empty and can serve as a
    // folder name.
    EXPECT_EQ(leRobotModelSlug(QStringLiteral("//  ")), QStringLiteral("soarm101"));
    EXPECT_EQ(leRobotModelSlug(QStringLiteral("   ")), QStringLiteral("soarm101"));
    // Without a workspace and runtime a task runs in the application's folder.
    EXPECT_EQ(LeRobotCommandBuilder(LeRobotRuntimePaths(), LeRobotWorkspacePaths()).runtimeInfo().workingDirectory,
              std::nullopt);
    // Without a runtime the bare command name is used, which leaves it to the system to find
    // Python.
    EXPECT_EQ(LeRobotCommandBuilder(LeRobotRuntimePaths(), LeRobotWorkspacePaths()).checkMotors(profile, false).executable,
              QStringLiteral("python3"));
}

TEST(LeRobotCommandBuilderTest, SmolVlaModelIsUsedOnceItIsPrepared)
{
    // A real folder is needed here because the prepared check reads files. It is removed with
    // everything in it when the test ends.
    QTemporaryDir workspaceDir;
    ASSERT_TRUE(workspaceDir.isValid());
    const QString root = workspaceDir.path();
    const LeRobotCommandBuilder builder(kRuntime, LeRobotWorkspacePaths(root));
    const LeRobotProfile profile = armProfile().copyWith({.policyType = LeRobotPolicyType::smolVla});
    const QString model = root + QStringLiteral("/models/lerobot_smolvla_base");
    const QString vlm = root + QStringLiteral("/vlm");
    // Creates the parent folders and replaces the whole content, since WriteOnly truncates an
    // existing file. The file is closed when the lambda returns, so the builder then reads the
    // complete text.
    const auto write = [](const QString &path, const QByteArray &content) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    // Builds the command anew on each call, so the answer follows the files as they change. The
    // prefix is 14 characters long; an empty result means the option is missing.
    const auto policyPath = [&] {
        for (const QString &argument : builder.train(profile).arguments)
            if (argument.startsWith(QStringLiteral("--policy.path=")))
                return argument.mid(14);
        return QString();
    };

    EXPECT_EQ(builder.train(profile).title, QStringLiteral("训练 SmolVLA 策略"));
    EXPECT_TRUE(builder.train(profile).arguments.contains(QStringLiteral("--job_name=soarm101_smolvla")));
    // Nothing has been prepared yet, so training starts from the repository name.
    EXPECT_EQ(policyPath(), QStringLiteral("lerobot/smolvla_base"));

    // The config turns off the VLM weights and points to a local VLM folder, which gets its own
    // config and tokenizer files below.
    write(model + "/config.json", R"({"load_vlm_weights": false, "vlm_model_name": ")" + vlm.toUtf8() + R"("})");
    write(model + "/model.safetensors", "weights");
    write(vlm + "/config.json", "{}");
    write(vlm + "/tokenizer_config.json", "{}");
    write(model + "/.orvexdeck-model.json", R"({"sourceRepo": "someone/else"})");
    EXPECT_FALSE(builder.isSmolVlaModelPrepared(profile)) << "the marker names another repository";

    // The marker is the one file changed since the last check, so it alone turns the answer to
    // prepared.
    write(model + "/.orvexdeck-model.json", R"({"sourceRepo": "lerobot/smolvla_base"})");
    EXPECT_TRUE(builder.isSmolVlaModelPrepared(profile));
    // Training now takes the local folder in place of the repository name.
    EXPECT_EQ(policyPath(), model);

    // The marker is still valid here, but a config that asks for the VLM weights makes the model
    // count as not prepared.
    write(model + "/config.json", R"({"load_vlm_weights": true, "vlm_model_name": ")" + vlm.toUtf8() + R"("})");
    EXPECT_FALSE(builder.isSmolVlaModelPrepared(profile));
    // A config that cannot be parsed gives the answer "not prepared" and no exception.
    write(model + "/config.json", "not json");
    EXPECT_FALSE(builder.isSmolVlaModelPrepared(profile));
}
