/*
 * Compares the old profile with the new one group by group and collects what the differences
 * invalidate. A running command can then veto the change, in which case the old profile comes back
 * whole. Otherwise the collected resets are laid over the new profile last, so they win over
 * values the caller set in the same save. A flag saved with no change to what it rests on, such as
 * a passed motor check, goes through untouched.
 */
#include "lerobot/experience/lerobot_profile_save_rules.h"

namespace {

bool trimmedDiffer(const QString &a, const QString &b)
{
    return a.trimmed() != b.trimmed();
}

} // namespace

LeRobotProfileSaveOutcome applyLeRobotProfileSaveRules(const LeRobotProfile &old, const LeRobotProfile &next,
                                                       const std::optional<QString> &runningCommandId)
{
    LeRobotProfileSaveOutcome outcome;
    outcome.switchesToSmolVla =
        next.policyType() == LeRobotPolicyType::smolVla && old.policyType() != LeRobotPolicyType::smolVla;

    // An entry left unset keeps the new profile's value, so just the fields assigned below are
    // overridden.
    LeRobotProfileChanges changes;
    auto clear = [](std::optional<bool> &flag) { flag = false; };
    // Port names are compared exactly: a name with added spaces is another binding.
    if (next.followerPort() != old.followerPort() || next.followerPortIdentity() != old.followerPortIdentity()) {
        // Another port or identity can mean another arm, so its servo check and calibration no
        // longer count. Teleoperation was verified with both arms and falls with either.
        clear(changes.followerMotorsConfigured);
        clear(changes.followerCalibrated);
        clear(changes.teleopVerified);
    }
    if (next.leaderPort() != old.leaderPort() || next.leaderPortIdentity() != old.leaderPortIdentity()) {
        clear(changes.leaderMotorsConfigured);
        clear(changes.leaderCalibrated);
        clear(changes.teleopVerified);
    }
    // A new id drops the calibration but not the servo check, which depends on the port and the
    // device behind it.
    if (next.robotId() != old.robotId()) {
        clear(changes.followerCalibrated);
        clear(changes.teleopVerified);
    }
    if (next.teleopId() != old.teleopId()) {
        clear(changes.leaderCalibrated);
        clear(changes.teleopVerified);
    }
    if (next.cameras() != old.cameras()) {
        clear(changes.camerasConfigured);
        clear(changes.teleopVerified);
    }

    // Changes that make the recorded data no longer match the profile. Text is compared trimmed,
    // so an added space costs nothing, but raising the episodes from 50 to 60 counts and sets the
    // recorded number back to 0.
    const bool datasetChanged = trimmedDiffer(next.datasetRepoId(), old.datasetRepoId())
        || trimmedDiffer(next.datasetRoot(), old.datasetRoot())
        || trimmedDiffer(next.taskDescription(), old.taskDescription()) || next.datasetFps() != old.datasetFps()
        || next.numEpisodes() != old.numEpisodes() || next.episodeTimeSeconds() != old.episodeTimeSeconds();
    // Takes in the dataset changes and adds settings that matter just to a running recording:
    // another video codec is refused while recording, yet clears no result when idle.
    const bool recordingChanged = datasetChanged || next.resetTimeSeconds() != old.resetTimeSeconds()
        || next.datasetVideo() != old.datasetVideo() || next.pushToHub() != old.pushToHub()
        || next.datasetPrivate() != old.datasetPrivate() || next.streamingEncoding() != old.streamingEncoding()
        || next.videoCodec() != old.videoCodec() || next.encoderQueueMaxSize() != old.encoderQueueMaxSize()
        || next.encoderThreads() != old.encoderThreads() || next.imageWriterProcesses() != old.imageWriterProcesses()
        || next.imageWriterThreadsPerCamera() != old.imageWriterThreadsPerCamera()
        || next.videoEncodingBatchSize() != old.videoEncodingBatchSize() || next.playSounds() != old.playSounds()
        || next.resumeRecording() != old.resumeRecording();
    const bool trainingChanged = next.policyType() != old.policyType() || next.deviceTarget() != old.deviceTarget()
        || trimmedDiffer(next.outputDirectory(), old.outputDirectory()) || next.trainingSteps() != old.trainingSteps()
        || next.batchSize() != old.batchSize() || next.evalFrequency() != old.evalFrequency()
        || next.saveFrequency() != old.saveFrequency() || next.logFrequency() != old.logFrequency()
        || next.numWorkers() != old.numWorkers() || trimmedDiffer(next.learningRate(), old.learningRate())
        || next.chunkSize() != old.chunkSize() || next.actionSteps() != old.actionSteps()
        || trimmedDiffer(next.smolVlaBaseModel(), old.smolVlaBaseModel()) || next.wandbEnabled() != old.wandbEnabled()
        || next.pushPolicyToHub() != old.pushPolicyToHub() || trimmedDiffer(next.policyRepoId(), old.policyRepoId());
    const bool evaluationDestinationChanged = trimmedDiffer(next.evaluationRepoId(), old.evaluationRepoId())
        || trimmedDiffer(next.evaluationRoot(), old.evaluationRoot());
    // The widest group, used to guard policy runs and replays. It includes the recording settings
    // but not the training ones.
    const bool runParametersChanged = recordingChanged || trimmedDiffer(next.policyPath(), old.policyPath())
        || evaluationDestinationChanged || next.replayEpisode() != old.replayEpisode();

    // The recorded episodes, the policy path and the active training directory all belong to the
    // old dataset, so they are dropped together.
    if (datasetChanged) {
        changes.datasetReady = false;
        changes.recordedEpisodes = 0;
        changes.policyPath = QString();
        changes.activeTrainingDirectory = QString();
    }

    // Each command blocks just the groups it depends on. Training tests the dataset group and not
    // the wider recording group, so the reset time can still be changed while a policy trains.
    if (runningCommandId) {
        std::optional<QString> refusal;
        const QString &id = *runningCommandId;
        if (id == QLatin1String("policy.train") && (datasetChanged || trainingChanged))
            refusal = QStringLiteral("训练进行中，停止任务后才能修改数据或训练参数。");
        else if (id == QLatin1String("dataset.record") && recordingChanged)
            refusal = QStringLiteral("采集进行中，安全结束当前任务后才能修改采集参数。");
        else if ((id == QLatin1String("evaluate.policy") || id == QLatin1String("evaluate.replay"))
                 && runParametersChanged)
            refusal = QStringLiteral("设备正在运行，安全停止后才能修改回放或运行参数。");
        // Nothing of a refused change is kept, not even unrelated fields saved with it. The resets
        // collected so far are dropped, and the remaining outcome flags stay false.
        if (refusal) {
            outcome.profile = old;
            outcome.refusal = refusal;
            outcome.switchesToSmolVla = false;
            return outcome;
        }
    }

    if (trainingChanged)
        changes.activeTrainingDirectory = QString();
    // Narrower than the training group: changing the steps from 1000 to 2000 forgets the active
    // training directory but keeps the chosen policy, while another policy type, output directory
    // or base model drops both.
    if (next.policyType() != old.policyType() || trimmedDiffer(next.outputDirectory(), old.outputDirectory())
        || trimmedDiffer(next.smolVlaBaseModel(), old.smolVlaBaseModel()))
        changes.policyPath = QString();

    outcome.profile = next.copyWith(changes);
    outcome.evaluationDestinationChanged = evaluationDestinationChanged;
    // Read from the finished profile and not from the resets, so it is also true when
    // teleoperation had not been verified before this save.
    outcome.clearsTeleoperationChecks = !outcome.profile.teleopVerified();
    return outcome;
}
