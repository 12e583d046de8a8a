#pragma once

#include "lerobot/profile/lerobot_camera_config.h"
#include "lerobot/profile/lerobot_device_target.h"
#include "lerobot/profile/lerobot_policy_type.h"
#include "lerobot/profile/lerobot_port_identity.h"
#include "lerobot/profile/lerobot_training_preset.h"
#include "lerobot/profile/lerobot_video_codec.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

// Every field of the profile but productId, in the order the profile file lists them,
// with its type, its value in the default profile and the rule that reads it from the
// file (text, number, trueOnly, falseOnly, enumByName, identity; checklist: true-only
// from version 2; gated: read apart, by its own rule). One list keeps the members, the getters, the
// copy operation, the file's order and the reading in step.
#define LEROBOT_PROFILE_FIELDS(FIELD)                                                                                \
    FIELD(QString, followerPort, QString(), text)                                                                    \
    FIELD(QString, leaderPort, QString(), text)                                                                      \
    FIELD(LeRobotPortIdentity, followerPortIdentity, LeRobotPortIdentity(), identity)                                \
    FIELD(LeRobotPortIdentity, leaderPortIdentity, LeRobotPortIdentity(), identity)                                  \
    FIELD(QString, robotId, QStringLiteral("soarm101_follower"), text)                                               \
    FIELD(QString, teleopId, QStringLiteral("soarm101_leader"), text)                                                \
    FIELD(QList<LeRobotCameraConfig>, cameras, QList<LeRobotCameraConfig>(), gated)                                  \
    FIELD(bool, devicePairingConfirmed, false, checklist)                                                            \
    FIELD(bool, camerasConfigured, false, checklist)                                                                 \
    FIELD(bool, followerMotorsConfigured, false, checklist)                                                          \
    FIELD(bool, leaderMotorsConfigured, false, checklist)                                                            \
    FIELD(bool, followerCalibrated, false, checklist)                                                                \
    FIELD(bool, leaderCalibrated, false, checklist)                                                                  \
    FIELD(bool, teleopVerified, false, checklist)                                                                    \
    FIELD(QString, datasetRepoId, QStringLiteral("local/soarm101-first-experience"), gated)                          \
    FIELD(QString, datasetRoot, QString(), text)                                                                     \
    FIELD(QString, taskDescription, QStringLiteral("抓取方块并放入指定区域"), gated)                                            \
    FIELD(bool, datasetReady, false, gated)                                                                          \
    FIELD(qint64, recordedEpisodes, 0, gated)                                                                        \
    FIELD(qint64, datasetFps, 30, number)                                                                            \
    FIELD(qint64, numEpisodes, 10, number)                                                                           \
    FIELD(qint64, episodeTimeSeconds, 60, number)                                                                    \
    FIELD(qint64, resetTimeSeconds, 15, number)                                                                      \
    FIELD(bool, datasetVideo, true, falseOnly)                                                                       \
    FIELD(bool, pushToHub, false, trueOnly)                                                                          \
    FIELD(bool, datasetPrivate, false, trueOnly)                                                                     \
    FIELD(bool, streamingEncoding, true, falseOnly)                                                                  \
    FIELD(LeRobotVideoCodec, videoCodec, LeRobotVideoCodec::h264, enumByName)                                        \
    FIELD(qint64, encoderQueueMaxSize, 30, number)                                                                   \
    FIELD(qint64, encoderThreads, 2, number)                                                                         \
    FIELD(qint64, imageWriterProcesses, 0, number)                                                                   \
    FIELD(qint64, imageWriterThreadsPerCamera, 4, number)                                                            \
    FIELD(qint64, videoEncodingBatchSize, 1, number)                                                                 \
    FIELD(bool, playSounds, true, falseOnly)                                                                         \
    FIELD(bool, resumeRecording, false, trueOnly)                                                                    \
    FIELD(LeRobotPolicyType, policyType, LeRobotPolicyType::act, enumByName)                                         \
    FIELD(LeRobotDeviceTarget, deviceTarget, LeRobotDeviceTarget::automatic, enumByName)                             \
    FIELD(QString, outputDirectory, QStringLiteral("outputs/train/soarm101"), text)                                  \
    FIELD(QString, activeTrainingDirectory, QString(), text)                                                         \
    FIELD(qint64, trainingSteps, 10000, number)                                                                      \
    FIELD(qint64, batchSize, 8, number)                                                                              \
    FIELD(qint64, evalFrequency, 10000, number)                                                                      \
    FIELD(qint64, saveFrequency, 5000, gated)                                                                        \
    FIELD(qint64, logFrequency, 100, number)                                                                         \
    FIELD(qint64, numWorkers, 4, number)                                                                             \
    FIELD(QString, learningRate, QStringLiteral("1e-5"), text)                                                       \
    FIELD(qint64, chunkSize, 100, number)                                                                            \
    FIELD(qint64, actionSteps, 100, number)                                                                          \
    FIELD(QString, smolVlaBaseModel, QStringLiteral("lerobot/smolvla_base"), text)                                   \
    FIELD(bool, wandbEnabled, false, trueOnly)                                                                       \
    FIELD(bool, pushPolicyToHub, false, trueOnly)                                                                    \
    FIELD(QString, policyRepoId, QString(), text)                                                                    \
    FIELD(QString, policyPath, QString(), text)                                                                      \
    FIELD(QString, evaluationRepoId, QStringLiteral("local/soarm101-first-experience-evaluation"), text)             \
    FIELD(QString, evaluationRoot, QString(), text)                                                                  \
    FIELD(QString, jointLimitsUrdfPath, QString(), text)                                                             \
    FIELD(QString, jointLimitsTargetFrameName, QStringLiteral("gripper_frame_link"), text)                           \
    FIELD(qint64, jointLimitsTeleopTimeSeconds, 30, number)                                                          \
    FIELD(qint64, jointLimitsWarmupTimeSeconds, 5, number)                                                           \
    FIELD(qint64, jointLimitsControlLoopFps, 30, number)                                                             \
    FIELD(qint64, replayEpisode, 0, number)                                                                          \
    FIELD(QString, lastStepId, QStringLiteral("product"), text)

// The fields a copy changes; a field left empty keeps its value. productId is not
// among them: it stays for the life of a profile.
struct LeRobotProfileChanges {
#define LEROBOT_PROFILE_CHANGE(type, name, defaultValue, rule) std::optional<type> name;
    LEROBOT_PROFILE_FIELDS(LEROBOT_PROFILE_CHANGE)
#undef LEROBOT_PROFILE_CHANGE
};

// The training interval between saved checkpoints that a run of n steps gets by default.
qint64 leRobotDefaultSaveInterval(qint64 steps);

// The whole LeRobot workflow of one leader/follower arm pair, as one immutable value:
// ports with their USB identities, cameras, the setup checklist, recording, training,
// evaluation and replay settings, and the step the user last stood on.
class LeRobotProfile {
public:
    static constexpr int kVersion = 8;

    // The default profile (ACT training defaults).
    LeRobotProfile() = default;

    const QString &productId() const { return productId_; }
#define LEROBOT_PROFILE_GETTER(type, name, defaultValue, rule)                                                       \
    const type &name() const { return name##_; }
    LEROBOT_PROFILE_FIELDS(LEROBOT_PROFILE_GETTER)
#undef LEROBOT_PROFILE_GETTER

    LeRobotProfile copyWith(const LeRobotProfileChanges &changes) const;
    // The policy and its training defaults; everything else carries over.
    LeRobotProfile copyWithPolicyDefaults(LeRobotPolicyType policyType) const;
    // The preset's step count with its evaluation, save and log intervals; custom
    // returns the profile unchanged.
    LeRobotProfile copyWithTrainingPreset(LeRobotTrainingPreset preset) const;
    // The recording settings of a first experience; the project and task text stay
    // when they are set.
    LeRobotProfile copyWithRecordingDefaults() const;
    // replayEpisode kept inside the episodes there are (episodeCount when given).
    LeRobotProfile copyWithClampedReplayEpisode(std::optional<qint64> episodeCount = std::nullopt) const;

    bool hasPorts() const;
    bool hasDuplicatePorts() const;
    QList<LeRobotCameraConfig> enabledCameras() const;
    bool hasEnvironmentCamera() const;
    bool hasConfiguredCameras() const;
    bool hasFollowerCamera() const;
    bool hasDatasetConfig() const;
    bool hasValidReplayEpisode() const;
    bool canRecord() const;
    bool canTrain() const;
    bool canEvaluate() const;
    bool canReplay() const;

    // "profileVersion" first, then every field in order; enums by member name.
    nlohmann::ordered_json toJson() const;
    // toJson() as two-space indented UTF-8 text: the exact content of the profile file.
    QByteArray toPrettyJson() const;
    // Reads a decoded object by the file's reading rules and version gates. Throws
    // LeRobotProfileFormatException when a number field holds a non-number.
    static LeRobotProfile fromJson(const nlohmann::ordered_json &object);

    bool operator==(const LeRobotProfile &) const = default;

private:
    QString productId_ = QStringLiteral("soarm101");
#define LEROBOT_PROFILE_MEMBER(type, name, defaultValue, rule) type name##_ = defaultValue;
    LEROBOT_PROFILE_FIELDS(LEROBOT_PROFILE_MEMBER)
#undef LEROBOT_PROFILE_MEMBER
};
