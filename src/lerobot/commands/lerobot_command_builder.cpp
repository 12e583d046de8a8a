/*
 * Translates a LeRobot profile into command descriptions: executable, arguments, working directory
 * and environment. Nothing is started here; the public operations assemble argument lists from
 * shared helpers and pass them through tool() or spec(), which add what the commands have in
 * common. The resolve functions decide where datasets, models and calibration files live, and the
 * commands use the same functions, so a path checked here is the path a command receives. Results
 * depend on the paths, preset and device given at construction, the profile passed in and, for
 * evaluation and SmolVLA models, on what is on disk at the time of the call.
 */
#include "lerobot/commands/lerobot_command_builder.h"

#include "lerobot/commands/lerobot_inline_programs.h"
#include "lerobot/workflow/lerobot_dataset_directory_inspection.h"
#include "lerobot/workflow/lerobot_hub_repository_id.h"
#include "lerobot/workflow/lerobot_json_file.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// Booleans go out as lower-case words, both in option values and as a positional argument of the
// upload program.
QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

QString number(qint64 value) { return QString::number(value); }

// A stored index such as "0" becomes a JSON integer; anything else (a device path)
// stays text.
nlohmann::ordered_json indexOrPathValue(const QString &text)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (integer.match(text).hasMatch()) {
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        // Only a value that fits 64 bits becomes a number. A longer digit string matches the
        // pattern but fails the conversion, and falls through to be stored as text.
        if (ok)
            return value;
    }
    return text.toStdString();
}

} // namespace

QStringList leRobotCameraArguments(const LeRobotProfile &profile)
{
    const QList<LeRobotCameraConfig> cameras = profile.enabledCameras();
    // With no enabled camera the option is left out altogether, and callers can append the empty
    // list without a check of their own.
    if (cameras.isEmpty())
        return {};
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const LeRobotCameraConfig &camera : cameras) {
        nlohmann::ordered_json entry = nlohmann::ordered_json::object();
        entry["type"] = camera.type.toStdString();
        entry["index_or_path"] = indexOrPathValue(camera.indexOrPath);
        entry["width"] = camera.width;
        entry["height"] = camera.height;
        entry["fps"] = camera.fps;
        // The camera name is the key, so two enabled cameras with the same name leave one entry,
        // the later one.
        object[camera.name.toStdString()] = std::move(entry);
    }
    // The whole object is a single list element, so quotes and spaces inside the JSON do not split
    // it into several arguments.
    return {QStringLiteral("--robot.cameras=") + QString::fromStdString(object.dump())};
}

// Makes a text usable as one folder name. Letters, digits, dot, underscore and hyphen survive, and
// each run of other characters becomes one underscore: "org/my model" gives "org_my_model".
// Different texts can end up with the same slug, so a slug alone does not prove which text it came
// from.
QString leRobotModelSlug(const QString &text)
{
    static const QRegularExpression outside(QStringLiteral("[^A-Za-z0-9._-]+"));
    static const QRegularExpression underscores(QStringLiteral("_+"));
    QString slug = text.trimmed();
    slug.replace(outside, QStringLiteral("_"));
    // Underscores already in the text can sit beside inserted ones: "a_/b" first becomes "a__b",
    // and this step brings it to "a_b".
    slug.replace(underscores, QStringLiteral("_"));
    // A name made only of separators names nothing.
    while (slug.startsWith(u'_'))
        slug.remove(0, 1);
    while (slug.endsWith(u'_'))
        slug.chop(1);
    // Blank text, or text such as "/_/", has nothing left at this point and gets the fixed name,
    // so the result is never empty.
    return slug.isEmpty() ? QStringLiteral("soarm101") : slug;
}

LeRobotCommandBuilder::LeRobotCommandBuilder(LeRobotRuntimePaths runtimePaths, LeRobotWorkspacePaths workspacePaths,
                                             std::optional<QString> trainingDevice, LeRobotProductPreset preset)
    : runtimePaths_(std::move(runtimePaths)), workspacePaths_(std::move(workspacePaths)),
      trainingDevice_(std::move(trainingDevice)), preset_(std::move(preset))
{
}

QString LeRobotCommandBuilder::hostDefaultDevice()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("mps");
#else
    return QStringLiteral("cpu");
#endif
}

// The common end of the command builders. The environment is taken from the workspace paths, and
// callers may still add to it on the returned value, as hfLogin() does.
LeRobotCommandSpec LeRobotCommandBuilder::spec(QString id, QString title, QString executable,
                                               QStringList arguments) const
{
    // The workspace root is preferred, then the runtime root. With both empty the field stays
    // unset, which differs from holding an empty path.
    std::optional<QString> workingDirectory;
    if (!workspacePaths_.root().isEmpty())
        workingDirectory = workspacePaths_.root();
    else if (!runtimePaths_.root().isEmpty())
        workingDirectory = runtimePaths_.root();
    return {std::move(id),        std::move(title),         std::move(executable),
            std::move(arguments), std::move(workingDirectory), workspacePaths_.environment()};
}

// For commands that are scripts of the runtime: the bare name is turned into an executable path by
// the runtime paths. Programs given as inline Python use spec() with pythonExecutable() instead.
LeRobotCommandSpec LeRobotCommandBuilder::tool(QString id, QString title, const QString &name,
                                               QStringList arguments) const
{
    return spec(std::move(id), std::move(title), runtimePaths_.script(name), std::move(arguments));
}

QString LeRobotCommandBuilder::pythonExecutable() const
{
    // Without a configured interpreter the bare name is returned, which leaves finding it to the
    // system's search path.
    return runtimePaths_.pythonExecutable().isEmpty() ? QStringLiteral("python3") : runtimePaths_.pythonExecutable();
}

// The follower arm's options. The port and id come from the profile, while the type and motor
// model come from the preset, so one product's arms are described alike in the commands built from
// this list.
QStringList LeRobotCommandBuilder::robotArgs(const LeRobotProfile &profile) const
{
    return {QStringLiteral("--robot.type=") + preset_.robotType, QStringLiteral("--robot.port=") + profile.followerPort(),
            QStringLiteral("--robot.id=") + profile.robotId(), QStringLiteral("--robot.motor_model=") + preset_.motorModel};
}

// The leader arm's counterpart of robotArgs(). It repeats the preset's motor model under its own
// prefix, because the two arms are configured separately on the command line.
QStringList LeRobotCommandBuilder::teleopArgs(const LeRobotProfile &profile) const
{
    return {QStringLiteral("--teleop.type=") + preset_.teleopType, QStringLiteral("--teleop.port=") + profile.leaderPort(),
            QStringLiteral("--teleop.id=") + profile.teleopId(),
            QStringLiteral("--teleop.motor_model=") + preset_.motorModel};
}

// The dataset options shared by recording and policy evaluation. Values set in the options win
// over the profile; unset ones fall back to it, so an empty options object means "as the profile
// says". A caller that wants another repository or folder passes a changed copy of the profile.
QStringList LeRobotCommandBuilder::datasetArgs(const LeRobotProfile &profile, const DatasetOptions &options) const
{
    QStringList arguments{QStringLiteral("--dataset.repo_id=") + profile.datasetRepoId()};
    const QString root = workspacePaths_.resolvePath(profile.datasetRoot());
    // An empty root is left out, since "--dataset.root=" with nothing behind it would still be an
    // option with an empty value.
    if (!root.isEmpty())
        arguments << QStringLiteral("--dataset.root=") + root;
    arguments << QStringLiteral("--dataset.single_task=") + profile.taskDescription()
              << QStringLiteral("--dataset.fps=") + number(profile.datasetFps())
              << QStringLiteral("--dataset.num_episodes=") + number(options.numEpisodes.value_or(profile.numEpisodes()))
              << QStringLiteral("--dataset.episode_time_s=") + number(profile.episodeTimeSeconds());
    if (options.includeResetTime)
        arguments << QStringLiteral("--dataset.reset_time_s=") + number(profile.resetTimeSeconds());
    arguments << QStringLiteral("--dataset.video=") + flag(profile.datasetVideo())
              << QStringLiteral("--dataset.push_to_hub=") + flag(options.pushToHub.value_or(profile.pushToHub()))
              << QStringLiteral("--dataset.private=") + flag(profile.datasetPrivate())
              << QStringLiteral("--dataset.streaming_encoding=") + flag(profile.streamingEncoding())
              << QStringLiteral("--dataset.vcodec=") + cliValue(profile.videoCodec())
              << QStringLiteral("--dataset.encoder_queue_maxsize=") + number(profile.encoderQueueMaxSize())
              << QStringLiteral("--dataset.encoder_threads=") + number(profile.encoderThreads())
              << QStringLiteral("--dataset.num_image_writer_processes=") + number(profile.imageWriterProcesses())
              << QStringLiteral("--dataset.num_image_writer_threads_per_camera=")
                     + number(profile.imageWriterThreadsPerCamera())
              << QStringLiteral("--dataset.video_encoding_batch_size=") + number(profile.videoEncodingBatchSize());
    return arguments;
}

// Picks the device in order of precedence: an explicit choice in the profile, then the device
// given at construction, then the host's default.
QString LeRobotCommandBuilder::device(const LeRobotProfile &profile) const
{
    if (profile.deviceTarget() != LeRobotDeviceTarget::automatic)
        return cliValue(profile.deviceTarget());
    const QString reported = trainingDevice_.value_or(QString()).trimmed();
    // A reported "auto" names no concrete device, so it is treated like a missing report. For
    // example " cuda " is trimmed and used, while "auto" or blank text goes on to the host
    // default.
    if (!reported.isEmpty() && reported != QStringLiteral("auto"))
        return reported;
    return hostDefaultDevice();
}

// Takes no profile because the port is what the command is meant to find. The arm only changes the
// id and the title; the script and its empty argument list are the same.
LeRobotCommandSpec LeRobotCommandBuilder::findPort(bool leader) const
{
    return tool(leader ? QStringLiteral("ports.find.leader") : QStringLiteral("ports.find.follower"),
                leader ? QStringLiteral("识别主臂串口") : QStringLiteral("识别从臂串口"), QStringLiteral("lerobot-find-port"),
                {});
}

LeRobotCommandSpec LeRobotCommandBuilder::scanCameras() const
{
    return tool(QStringLiteral("camera.scan"), QStringLiteral("探测 OpenCV 相机"), QStringLiteral("lerobot-find-cameras"),
                {QStringLiteral("opencv")});
}

LeRobotCommandSpec LeRobotCommandBuilder::checkMotors(const LeRobotProfile &profile, bool leader) const
{
    // With "-c" Python puts the values after the program text into sys.argv from index 1: the
    // role, the port, then the motor model. Their order has to match what the inline program
    // reads.
    return spec(leader ? QStringLiteral("motors.check.leader") : QStringLiteral("motors.check.follower"),
                leader ? QStringLiteral("检查主臂连接") : QStringLiteral("检查从臂连接"), pythonExecutable(),
                {QStringLiteral("-c"), leRobotArmCheckProgram(),
                 leader ? QStringLiteral("leader") : QStringLiteral("follower"),
                 leader ? profile.leaderPort() : profile.followerPort(), preset_.motorModel});
}

LeRobotCommandSpec LeRobotCommandBuilder::setupMotors(const LeRobotProfile &profile, bool leader) const
{
    // The lists are written out instead of reusing robotArgs() and teleopArgs(), because those
    // also carry an id option, which this command is not given.
    const QStringList arguments =
        leader ? QStringList{QStringLiteral("--teleop.type=") + preset_.teleopType,
                             QStringLiteral("--teleop.port=") + profile.leaderPort(),
                             QStringLiteral("--teleop.motor_model=") + preset_.motorModel}
               : QStringList{QStringLiteral("--robot.type=") + preset_.robotType,
                             QStringLiteral("--robot.port=") + profile.followerPort(),
                             QStringLiteral("--robot.motor_model=") + preset_.motorModel};
    return tool(leader ? QStringLiteral("motors.leader") : QStringLiteral("motors.follower"),
                leader ? QStringLiteral("配置主臂电机") : QStringLiteral("配置从臂电机"),
                QStringLiteral("lerobot-setup-motors"), arguments);
}

LeRobotCommandSpec LeRobotCommandBuilder::calibrate(const LeRobotProfile &profile, bool leader) const
{
    // Only the chosen arm's options are passed. The id among them is also the file name that
    // resolveCalibrationFile() looks for, so the two must keep using the same profile field.
    return tool(leader ? QStringLiteral("calibrate.leader") : QStringLiteral("calibrate.follower"),
                leader ? QStringLiteral("校准主臂") : QStringLiteral("校准从臂"), QStringLiteral("lerobot-calibrate"),
                leader ? teleopArgs(profile) : robotArgs(profile));
}

LeRobotCommandSpec LeRobotCommandBuilder::findJointLimits(const LeRobotProfile &profile) const
{
    // Both arms are needed here, as the follower is moved through the leader while the limits are
    // sampled.
    QStringList arguments = robotArgs(profile) + teleopArgs(profile);
    const QString urdf = profile.jointLimitsUrdfPath().trimmed();
    // The robot description file is optional; a blank field drops the option.
    if (!urdf.isEmpty())
        arguments << QStringLiteral("--urdf_path=") + urdf;
    arguments << QStringLiteral("--target_frame_name=") + profile.jointLimitsTargetFrameName()
              << QStringLiteral("--teleop_time_s=") + number(profile.jointLimitsTeleopTimeSeconds())
              << QStringLiteral("--warmup_time_s=") + number(profile.jointLimitsWarmupTimeSeconds())
              << QStringLiteral("--control_loop_fps=") + number(profile.jointLimitsControlLoopFps());
    return tool(QStringLiteral("calibration.jointLimits"), QStringLiteral("采样关节/末端限位"),
                QStringLiteral("lerobot-find-joint-limits"), arguments);
}

LeRobotCommandSpec LeRobotCommandBuilder::teleoperate(const LeRobotProfile &profile) const
{
    return tool(QStringLiteral("teleoperate.start"), QStringLiteral("开始遥操作"), QStringLiteral("lerobot-teleoperate"),
                robotArgs(profile) + teleopArgs(profile) + leRobotCameraArguments(profile)
                    + QStringList{QStringLiteral("--display_data=false")});
}

LeRobotCommandSpec LeRobotCommandBuilder::record(const LeRobotProfile &profile) const
{
    // The storage directory is resolved first and put into a copy. With a blank root in the
    // profile, datasetArgs() would otherwise leave the option out and the location to the tool;
    // this way recording writes to the same folder that resolveDatasetStorageDirectory() reports
    // to other callers.
    const LeRobotProfile stored = profile.copyWith({.datasetRoot = resolveDatasetStorageDirectory(profile)});
    return tool(QStringLiteral("dataset.record"), QStringLiteral("采集 SO-ARM101 数据集"),
                QStringLiteral("orvexdeck-record"),
                robotArgs(profile) + teleopArgs(profile) + leRobotCameraArguments(profile) + datasetArgs(stored, {})
                    + QStringList{QStringLiteral("--display_data=false"),
                                  QStringLiteral("--play_sounds=") + flag(profile.playSounds()),
                                  QStringLiteral("--resume=") + flag(profile.resumeRecording())});
}

LeRobotCommandSpec LeRobotCommandBuilder::datasetInfo(const LeRobotProfile &profile) const
{
    QStringList arguments{QStringLiteral("--repo_id=") + profile.datasetRepoId()};
    // Unlike record(), a blank root is not replaced by a computed folder here; the option is
    // omitted.
    const QString root = workspacePaths_.resolvePath(profile.datasetRoot());
    if (!root.isEmpty())
        arguments << QStringLiteral("--root=") + root;
    arguments << QStringLiteral("--operation.type=info") << QStringLiteral("--operation.show_features=true");
    return tool(QStringLiteral("dataset.info"), QStringLiteral("查看数据集信息"), QStringLiteral("lerobot-edit-dataset"),
                arguments);
}

LeRobotCommandSpec LeRobotCommandBuilder::uploadDataset(const LeRobotProfile &profile) const
{
    // The inline program receives its values by position: repository id, dataset folder, then
    // "true" or "false" for private. The folder comes from the same function as in record(), so
    // the upload reads where the recording was written.
    return spec(QStringLiteral("dataset.upload"), QStringLiteral("同步数据集到 Hugging Face Hub"), pythonExecutable(),
                {QStringLiteral("-c"), leRobotDatasetUploadProgram(), profile.datasetRepoId().trimmed(),
                 resolveDatasetStorageDirectory(profile), flag(profile.datasetPrivate())});
}

// The token travels in the environment and not in the arguments, since command lines can show up
// in process lists and logs.
LeRobotCommandSpec LeRobotCommandBuilder::hfLogin(const QString &token) const
{
    LeRobotCommandSpec login = spec(QStringLiteral("runtime.hfLogin"), QStringLiteral("登录 Hugging Face"),
                                    pythonExecutable(), {QStringLiteral("-c"), leRobotHuggingFaceLoginProgram()});
    const QString trimmed = token.trimmed();
    // A blank token adds nothing, and the command keeps the environment it got from spec().
    if (!trimmed.isEmpty()) {
        // Both variable names carry the same trimmed token, so a library reading either one finds
        // it.
        login.environment.set(QStringLiteral("HF_TOKEN"), trimmed);
        login.environment.set(QStringLiteral("HUGGING_FACE_HUB_TOKEN"), trimmed);
    }
    return login;
}

LeRobotCommandSpec LeRobotCommandBuilder::runtimeInfo() const
{
    return tool(QStringLiteral("runtime.info"), QStringLiteral("查看 LeRobot 运行环境"), QStringLiteral("lerobot-info"), {});
}

LeRobotCommandSpec LeRobotCommandBuilder::train(const LeRobotProfile &profile) const
{
    QStringList arguments{QStringLiteral("--dataset.repo_id=") + profile.datasetRepoId()};
    const QString root = workspacePaths_.resolvePath(profile.datasetRoot());
    if (!root.isEmpty())
        arguments << QStringLiteral("--dataset.root=") + root;
    // SmolVLA starts from an existing base model and is therefore given a path or repository id;
    // the other policies are named by type.
    if (profile.policyType() == LeRobotPolicyType::smolVla)
        arguments << QStringLiteral("--policy.path=") + resolveSmolVlaModelReference(profile);
    else
        arguments << QStringLiteral("--policy.type=") + cliValue(profile.policyType());
    // The learning rate is passed on as the text stored in the profile, so no number formatting
    // can alter it, whereas the counts go through number(). The job name joins the preset's id and
    // the policy with an underscore.
    arguments << QStringLiteral("--output_dir=") + resolveOutputDirectory(profile)
              << QStringLiteral("--job_name=") + preset_.id + u'_' + cliValue(profile.policyType())
              << QStringLiteral("--batch_size=") + number(profile.batchSize())
              << QStringLiteral("--steps=") + number(profile.trainingSteps())
              << QStringLiteral("--eval_freq=") + number(profile.evalFrequency())
              << QStringLiteral("--save_freq=") + number(profile.saveFrequency())
              << QStringLiteral("--log_freq=") + number(profile.logFrequency())
              << QStringLiteral("--num_workers=") + number(profile.numWorkers())
              << QStringLiteral("--policy.device=") + device(profile)
              << QStringLiteral("--policy.optimizer_lr=") + profile.learningRate()
              << QStringLiteral("--policy.chunk_size=") + number(profile.chunkSize())
              << QStringLiteral("--policy.n_action_steps=") + number(profile.actionSteps())
              << QStringLiteral("--policy.push_to_hub=") + flag(profile.pushPolicyToHub());
    // Checked after trimming, so a field holding only spaces does not produce an empty repository
    // id.
    const QString policyRepoId = profile.policyRepoId().trimmed();
    if (!policyRepoId.isEmpty())
        arguments << QStringLiteral("--policy.repo_id=") + policyRepoId;
    arguments << QStringLiteral("--wandb.enable=") + flag(profile.wandbEnabled());
    return tool(QStringLiteral("policy.train"), QStringLiteral("训练 ") + label(profile.policyType()) + QStringLiteral(" 策略"),
                QStringLiteral("lerobot-train"), arguments);
}

// Uses the same command id as train(), so code that goes by the id sees both as the training
// command. Only the saved configuration and the resume switch are passed; current profile settings
// have no influence on a resumed run.
LeRobotCommandSpec LeRobotCommandBuilder::resumeTraining(const QString &configPath) const
{
    return tool(QStringLiteral("policy.train"), QStringLiteral("继续上次策略训练"), QStringLiteral("lerobot-train"),
                {QStringLiteral("--config_path=") + configPath.trimmed(), QStringLiteral("--resume=true")});
}

// The target is the directory that isSmolVlaModelPrepared() later examines. Both must get it from
// resolveSmolVlaModelDirectory(), or a finished preparation would not be recognised.
LeRobotCommandSpec LeRobotCommandBuilder::prepareSmolVlaModel(const LeRobotProfile &profile) const
{
    return tool(QStringLiteral("model.smolvla.prepare"), QStringLiteral("准备 SmolVLA 基座模型"),
                QStringLiteral("orvexdeck-model"),
                {QStringLiteral("prepare"), QStringLiteral("--repo-id=") + profile.smolVlaBaseModel().trimmed(),
                 QStringLiteral("--target=") + resolveSmolVlaModelDirectory(profile)});
}

// The same repository and target as prepareSmolVlaModel(), with only the subcommand changed.
LeRobotCommandSpec LeRobotCommandBuilder::inspectSmolVlaModel(const LeRobotProfile &profile) const
{
    return tool(QStringLiteral("model.smolvla.inspect"), QStringLiteral("检查 SmolVLA 基座模型"),
                QStringLiteral("orvexdeck-model"),
                {QStringLiteral("inspect"), QStringLiteral("--repo-id=") + profile.smolVlaBaseModel().trimmed(),
                 QStringLiteral("--target=") + resolveSmolVlaModelDirectory(profile)});
}

LeRobotCommandSpec LeRobotCommandBuilder::replay(const LeRobotProfile &profile) const
{
    // A replay takes its motions from the recorded episode, so no leader options are passed.
    QStringList arguments = robotArgs(profile);
    arguments << QStringLiteral("--dataset.repo_id=") + profile.datasetRepoId();
    const QString root = workspacePaths_.resolvePath(profile.datasetRoot());
    if (!root.isEmpty())
        arguments << QStringLiteral("--dataset.root=") + root;
    arguments << QStringLiteral("--dataset.episode=") + number(profile.replayEpisode());
    return tool(QStringLiteral("evaluate.replay"), QStringLiteral("回放数据集 Episode"), QStringLiteral("lerobot-replay"),
                arguments);
}

LeRobotCommandSpec LeRobotCommandBuilder::evaluatePolicy(const LeRobotProfile &profile) const
{
    // The evaluation's own repository and folder replace the recording's in a copy, which lets
    // datasetArgs() serve both while the episodes made by the policy stay out of the training
    // dataset.
    const LeRobotProfile evaluation = profile.copyWith({
        .datasetRepoId = profile.evaluationRepoId(),
        .datasetRoot = resolveEvaluationDatasetStorageDirectory(profile),
    });
    // The policy takes the leader's place, so teleopArgs() is missing. A run is one episode, not
    // pushed to the hub and without a reset time, whatever the profile says. Resume is true only
    // when the evaluation folder already holds a ready dataset; its first run therefore starts a
    // new one.
    return tool(QStringLiteral("evaluate.policy"), QStringLiteral("运行训练策略"), QStringLiteral("orvexdeck-record"),
                robotArgs(profile) + leRobotCameraArguments(profile)
                    + datasetArgs(evaluation, {.numEpisodes = 1, .pushToHub = false, .includeResetTime = false})
                    + QStringList{QStringLiteral("--policy.path=") + resolvePolicyPath(profile.policyPath()),
                                  QStringLiteral("--display_data=false"),
                                  QStringLiteral("--play_sounds=") + flag(profile.playSounds()),
                                  QStringLiteral("--resume=") + flag(evaluationDatasetReady(profile))});
}

// Gives, for a follower with id "arm1", the path robots/<follower folder>/arm1.json below the
// calibration directory; a leader's file lies under teleoperators. Nothing is checked on disk.
QString LeRobotCommandBuilder::resolveCalibrationFile(const LeRobotProfile &profile, bool leader) const
{
    if (leader)
        return joinLeRobotNativePath(workspacePaths_.calibrationDirectory(),
                                     {QStringLiteral("teleoperators"), preset_.leaderCalibrationFolder,
                                      profile.teleopId().trimmed() + QStringLiteral(".json")});
    return joinLeRobotNativePath(workspacePaths_.calibrationDirectory(),
                                 {QStringLiteral("robots"), preset_.followerCalibrationFolder,
                                  profile.robotId().trimmed() + QStringLiteral(".json")});
}

QString LeRobotCommandBuilder::resolveDatasetStorageDirectory(const LeRobotProfile &profile) const
{
    const QString root = workspacePaths_.resolvePath(profile.datasetRoot());
    if (!root.isEmpty())
        return root;
    // A repository id such as "user/set" contains a slash and so names two folder levels. The
    // conversion makes the separators uniform on Windows and changes nothing elsewhere.
    return QDir::toNativeSeparators(joinLeRobotNativePath(workspacePaths_.lerobotHome(), {profile.datasetRepoId()}));
}

// The same rule as for recordings, applied to the evaluation's root and repository id.
QString LeRobotCommandBuilder::resolveEvaluationDatasetStorageDirectory(const LeRobotProfile &profile) const
{
    const QString root = workspacePaths_.resolvePath(profile.evaluationRoot());
    if (!root.isEmpty())
        return root;
    return QDir::toNativeSeparators(joinLeRobotNativePath(workspacePaths_.lerobotHome(), {profile.evaluationRepoId()}));
}

// Looks at the dataset's contents, not just the folder: an existing directory whose status is
// anything but ready gives false. evaluationDatasetDirectoryExists() answers the weaker question,
// and a caller can combine the two to notice a folder that is present but not usable for resuming.
bool LeRobotCommandBuilder::evaluationDatasetReady(const LeRobotProfile &profile) const
{
    return inspectLeRobotDatasetDirectory(resolveEvaluationDatasetStorageDirectory(profile), false).status
           == LeRobotDatasetDirectoryStatus::ready;
}

bool LeRobotCommandBuilder::evaluationDatasetDirectoryExists(const LeRobotProfile &profile) const
{
    return leRobotFolderExists(resolveEvaluationDatasetStorageDirectory(profile));
}

QString LeRobotCommandBuilder::resolveOutputDirectory(const LeRobotProfile &profile) const
{
    return workspacePaths_.resolvePath(profile.outputDirectory());
}

// A policy can be a local path or a hub repository id, and "user/policy" could be read as either.
// Only relative text that clearly means a path is resolved against the workspace; the rest is
// returned trimmed.
QString LeRobotCommandBuilder::resolvePolicyPath(const QString &path) const
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty() || workspacePaths_.root().isEmpty() || !QDir::isRelativePath(trimmed))
        return trimmed;
    QString slashed = trimmed;
    // Backslashes are unified first so that "outputs\run1" is recognised like "outputs/run1". The
    // change is made on a copy, and text that matches no prefix keeps its own spelling.
    slashed.replace(u'\\', u'/');
    // The slash belongs to the prefix: "outputs/run1" is resolved, while "outputs2/run1" is not
    // taken for the output folder.
    if (slashed == QStringLiteral("outputs") || slashed.startsWith(QStringLiteral("outputs/"))
        || slashed.startsWith(QStringLiteral("./")) || slashed.startsWith(QStringLiteral("../")))
        return workspacePaths_.resolvePath(slashed);
    return trimmed;
}

// A hub id is mapped to a folder below models, for example "org/base" to "models/org_base".
// Anything else is treated as a path of the user's own.
QString LeRobotCommandBuilder::resolveSmolVlaModelDirectory(const LeRobotProfile &profile) const
{
    const QString base = profile.smolVlaBaseModel().trimmed();
    if (isLeRobotHubRepositoryId(base))
        return workspacePaths_.resolvePath(QStringLiteral("models/") + leRobotModelSlug(base));
    return workspacePaths_.resolvePath(base);
}

// Chooses what training loads: a local path is used as it is, prepared or not, while a hub id is
// replaced by its local folder only once that folder passes isSmolVlaModelPrepared(). Until then
// the id itself is passed.
QString LeRobotCommandBuilder::resolveSmolVlaModelReference(const LeRobotProfile &profile) const
{
    const QString base = profile.smolVlaBaseModel().trimmed();
    if (!isLeRobotHubRepositoryId(base))
        return resolveSmolVlaModelDirectory(profile);
    return isSmolVlaModelPrepared(profile) ? resolveSmolVlaModelDirectory(profile) : base;
}

// Checks files and settings from cheap to detailed, and the first failed check gives false. The
// weights are only tested for existence, not read, so true does not vouch for their contents.
bool LeRobotCommandBuilder::isSmolVlaModelPrepared(const LeRobotProfile &profile) const
{
    const QString directory = resolveSmolVlaModelDirectory(profile);
    if (directory.isEmpty())
        return false;
    const QString configPath = joinLeRobotNativePath(directory, {QStringLiteral("config.json")});
    if (!leRobotFileExists(configPath)
        || !leRobotFileExists(joinLeRobotNativePath(directory, {QStringLiteral("model.safetensors")})))
        return false;
    const auto config = readLeRobotJsonFile(configPath);
    // A file that cannot be read as JSON, or whose top level is not an object, counts as not
    // prepared.
    if (!config || !config->is_object())
        return false;
    const auto loadWeights = config->find("load_vlm_weights");
    // The key has to be present and be the boolean false. A missing key, a text such as "false" or
    // the value true each count as not prepared.
    if (loadWeights == config->end() || !loadWeights->is_boolean() || loadWeights->get<bool>())
        return false;
    const auto vlmName = config->find("vlm_model_name");
    if (vlmName == config->end() || vlmName->is_null())
        return false;
    // A value that is not text is turned into its JSON form, so an unexpected type ends in a
    // failed file check below instead of an exception from get().
    const QString vlm = QString::fromStdString(vlmName->is_string() ? vlmName->get<std::string>() : vlmName->dump())
                            .trimmed();
    // The name is used as a directory, which must hold both the model configuration and the
    // tokenizer's. A plain hub id left in the configuration normally fails here, because no such
    // local folder exists.
    if (vlm.isEmpty()
        || !leRobotFileExists(joinLeRobotNativePath(vlm, {QStringLiteral("config.json")}))
        || !leRobotFileExists(joinLeRobotNativePath(vlm, {QStringLiteral("tokenizer_config.json")})))
        return false;
    const QString base = profile.smolVlaBaseModel().trimmed();
    // The user's own model folder needs no marker; the checks up to here are enough for it.
    if (!isLeRobotHubRepositoryId(base))
        return true;
    // The folder name cannot identify the repository, since "org_x/y" and "org/x_y" both become
    // "org_x_y". The marker file records the source, and a folder made from another repository is
    // rejected.
    const auto marker = readLeRobotJsonFile(joinLeRobotNativePath(directory, {QStringLiteral(".orvexdeck-model.json")}));
    if (!marker || !marker->is_object())
        return false;
    const auto source = marker->find("sourceRepo");
    // The comparison is exact and case-sensitive; only the profile's side has been trimmed.
    return source != marker->end() && source->is_string()
           && QString::fromStdString(source->get<std::string>()) == base;
}
