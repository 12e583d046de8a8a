/*
 * Derives new profiles from old ones, decides which workflow steps a profile allows, and converts
 * profiles to and from JSON. The copy methods change a copy and return it, so the receiver stays
 * as it was. Writing and reading both expand LEROBOT_PROFILE_FIELDS, which picks a jsonValue
 * overload by type and a read macro by rule. Reading goes in layers: policy defaults, listed
 * fields, the gated fields that depend on them, and last the clamp of the replay episode.
 */
#include "lerobot/profile/lerobot_profile.h"

#include "lerobot/profile/lerobot_profile_reading.h"

#include <algorithm>

using namespace LeRobotProfileReading;
using LeRobotJsonValues::lenientInteger;
using LeRobotJsonValues::member;

namespace {

// The training settings each policy starts from.
struct PolicyDefaults {
    qint64 trainingSteps;
    qint64 batchSize;
    qint64 evalFrequency;
    qint64 saveFrequency;
    qint64 logFrequency;
    const char *learningRate;
    qint64 chunkSize;
    qint64 actionSteps;
};

const PolicyDefaults &defaultsOf(LeRobotPolicyType policyType)
{
    static constexpr PolicyDefaults act{10000, 8, 10000, 5000, 100, "1e-5", 100, 100};
    static constexpr PolicyDefaults smolVla{2000, 64, 2000, 1000, 100, "1e-4", 50, 50};
    return policyType == LeRobotPolicyType::smolVla ? smolVla : act;
}

// One overload per field type lets toJson write the whole list through a single macro; a new field
// type needs its overload here. Flags become JSON true and false, the literals readTrueOnly and
// readFalseOnly look for.
Json jsonValue(const QString &value) { return value.toStdString(); }
Json jsonValue(qint64 value) { return value; }
Json jsonValue(bool value) { return value; }
Json jsonValue(const LeRobotPortIdentity &value) { return value.toJson(); }
Json jsonValue(LeRobotVideoCodec value) { return memberName(value).toStdString(); }
Json jsonValue(LeRobotPolicyType value) { return memberName(value).toStdString(); }
Json jsonValue(LeRobotDeviceTarget value) { return memberName(value).toStdString(); }
Json jsonValue(const QList<LeRobotCameraConfig> &cameras)
{
    // Starting from an explicit array makes an empty list write [] instead of null.
    Json array = Json::array();
    for (const LeRobotCameraConfig &camera : cameras)
        array.push_back(camera.toJson());
    return array;
}

QList<LeRobotCameraConfig> readCameras(const Json &object)
{
    QList<LeRobotCameraConfig> cameras;
    if (const Json *list = member(object, "cameras"); list && list->is_array()) {
        for (const Json &item : *list)
            if (item.is_object())
                cameras << LeRobotCameraConfig::fromJson(item);
    }
    if (cameras.isEmpty()) {
        // Profiles written before several cameras were supported kept one "camera".
        if (const Json *legacy = member(object, "camera"); legacy && legacy->is_object())
            cameras << LeRobotCameraConfig::fromJson(*legacy);
    }
    return cameras;
}

// An absent or unknown name leaves the field as it was, so a misspelt enum name does not fail the
// load.
template<typename Enum>
void readEnum(const Json &object, const char *key, Enum &field)
{
    if (const auto name = readName(object, key))
        if (const auto value = leRobotEnumNamed<Enum>(*name))
            field = *value;
}

// The role must be passed in lower case, since only the camera's name is folded: " Front " matches
// "front".
bool hasEnabledCameraNamed(const LeRobotProfile &profile, const QString &role)
{
    const QList<LeRobotCameraConfig> enabled = profile.enabledCameras();
    return std::any_of(enabled.begin(), enabled.end(),
                       [&](const LeRobotCameraConfig &camera) { return camera.name.trimmed().toLower() == role; });
}

qint64 clampedIndex(qint64 index, qint64 count)
{
    // Without the floor of 0 an empty dataset would give a highest of -1, and std::clamp is
    // undefined when its upper bound lies below its lower one. With count 10, index 12 becomes 9
    // and -1 becomes 0.
    const qint64 highest = count < 1 ? 0 : count - 1;
    return std::clamp<qint64>(index, 0, highest);
}

} // namespace

// Half the run below 40000 steps, then a fixed 20000. Runs of up to 2000 steps round up, so 3
// gives 2; longer ones round down, so 39999 gives 19999. Zero or negative steps give 0.
qint64 leRobotDefaultSaveInterval(qint64 steps)
{
    if (steps <= 0)
        return 0;
    if (steps == 1)
        return 1;
    if (steps <= 2000)
        return (steps + 1) / 2;
    if (steps < 40000)
        return steps / 2;
    return 20000;
}

LeRobotProfile LeRobotProfile::copyWith(const LeRobotProfileChanges &changes) const
{
    LeRobotProfile copy = *this;
// The test asks whether a change was given, not what it holds, so a bool set to false or an empty
// text is applied. Nothing is adjusted across fields: a new trainingSteps leaves saveFrequency
// alone.
#define LEROBOT_PROFILE_APPLY(type, name, defaultValue, rule)                                                       \
    if (changes.name)                                                                                         \
        copy.name##_ = *changes.name;
    LEROBOT_PROFILE_FIELDS(LEROBOT_PROFILE_APPLY)
#undef LEROBOT_PROFILE_APPLY
    return copy;
}

LeRobotProfile LeRobotProfile::copyWithPolicyDefaults(LeRobotPolicyType policyType) const
{
    const PolicyDefaults &defaults = defaultsOf(policyType);
    LeRobotProfile copy = *this;
    copy.policyType_ = policyType;
    copy.trainingSteps_ = defaults.trainingSteps;
    copy.batchSize_ = defaults.batchSize;
    copy.evalFrequency_ = defaults.evalFrequency;
    copy.saveFrequency_ = defaults.saveFrequency;
    copy.logFrequency_ = defaults.logFrequency;
    copy.learningRate_ = QString::fromLatin1(defaults.learningRate);
    copy.chunkSize_ = defaults.chunkSize;
    copy.actionSteps_ = defaults.actionSteps;
    copy.smolVlaBaseModel_ = LeRobotProfile().smolVlaBaseModel_;
    return copy;
}

LeRobotProfile LeRobotProfile::copyWithTrainingPreset(LeRobotTrainingPreset preset) const
{
    // The custom entry holds 0 steps, so going on would wipe the step count.
    if (preset == LeRobotTrainingPreset::custom)
        return *this;
    const qint64 steps = stepsFor(preset, policyType_);
    LeRobotProfile copy = *this;
    copy.trainingSteps_ = steps;
    copy.evalFrequency_ = std::min<qint64>(steps, 20000);
    copy.saveFrequency_ = leRobotDefaultSaveInterval(steps);
    copy.logFrequency_ = steps > 10000 ? 200 : 100;
    return copy;
}

LeRobotProfile LeRobotProfile::copyWithRecordingDefaults() const
{
    const LeRobotProfile defaults;
    LeRobotProfile copy = *this;
    if (datasetRepoId_.trimmed().isEmpty())
        copy.datasetRepoId_ = defaults.datasetRepoId_;
    if (taskDescription_.trimmed().isEmpty())
        copy.taskDescription_ = defaults.taskDescription_;
    // From here on the user's values are overwritten without a test. The dataset root, the hub
    // flags, resumeRecording and the recorded state are not touched and carry over.
    copy.datasetFps_ = defaults.datasetFps_;
    copy.numEpisodes_ = defaults.numEpisodes_;
    copy.episodeTimeSeconds_ = defaults.episodeTimeSeconds_;
    copy.resetTimeSeconds_ = defaults.resetTimeSeconds_;
    copy.datasetVideo_ = defaults.datasetVideo_;
    copy.streamingEncoding_ = defaults.streamingEncoding_;
    copy.videoCodec_ = defaults.videoCodec_;
    copy.encoderQueueMaxSize_ = defaults.encoderQueueMaxSize_;
    copy.encoderThreads_ = defaults.encoderThreads_;
    copy.imageWriterProcesses_ = defaults.imageWriterProcesses_;
    copy.imageWriterThreadsPerCamera_ = defaults.imageWriterThreadsPerCamera_;
    copy.videoEncodingBatchSize_ = defaults.videoEncodingBatchSize_;
    copy.playSounds_ = defaults.playSounds_;
    return copy;
}

LeRobotProfile LeRobotProfile::copyWithClampedReplayEpisode(std::optional<qint64> episodeCount) const
{
    // A given count wins even when it is 0. Otherwise the recorded count is used, then the planned
    // numEpisodes for a ready dataset; with none of these the index drops to 0.
    const qint64 count = episodeCount ? *episodeCount
                         : recordedEpisodes_ >= 1 ? recordedEpisodes_
                         : datasetReady_          ? numEpisodes_
                                                  : 0;
    LeRobotProfile copy = *this;
    copy.replayEpisode_ = clampedIndex(replayEpisode_, count);
    return copy;
}

bool LeRobotProfile::hasPorts() const
{
    return !followerPort_.trimmed().isEmpty() && !leaderPort_.trimmed().isEmpty();
}

// Two blank ports are equal but count as missing, not as duplicates.
bool LeRobotProfile::hasDuplicatePorts() const
{
    return hasPorts() && followerPort_.trimmed() == leaderPort_.trimmed();
}

QList<LeRobotCameraConfig> LeRobotProfile::enabledCameras() const
{
    QList<LeRobotCameraConfig> enabled;
    for (const LeRobotCameraConfig &camera : cameras_)
        if (!camera.name.trimmed().isEmpty() && !camera.indexOrPath.trimmed().isEmpty())
            enabled << camera;
    return enabled;
}

bool LeRobotProfile::hasEnvironmentCamera() const { return hasEnabledCameraNamed(*this, QStringLiteral("front")); }

bool LeRobotProfile::hasConfiguredCameras() const { return camerasConfigured_ && hasEnvironmentCamera(); }

bool LeRobotProfile::hasFollowerCamera() const { return hasEnabledCameraNamed(*this, QStringLiteral("wrist")); }

bool LeRobotProfile::hasDatasetConfig() const
{
    return !datasetRepoId_.trimmed().isEmpty() && !taskDescription_.trimmed().isEmpty();
}

// Stricter than the clamp: without a ready dataset even index 0 is refused. With 5 recorded
// episodes, 0 to 4 are valid, whatever numEpisodes says.
bool LeRobotProfile::hasValidReplayEpisode() const
{
    if (!datasetReady_)
        return false;
    const qint64 count = recordedEpisodes_ >= 1 ? recordedEpisodes_ : numEpisodes_;
    return count > 0 && replayEpisode_ >= 0 && replayEpisode_ < count;
}

// The ports are checked here besides the checklist flags because copyWith can change a port and
// leave those flags set.
bool LeRobotProfile::canRecord() const
{
    return devicePairingConfirmed_ && hasPorts() && !hasDuplicatePorts() && camerasConfigured_ &&
           hasEnvironmentCamera() && followerMotorsConfigured_ && leaderMotorsConfigured_ && followerCalibrated_ &&
           leaderCalibrated_ && teleopVerified_ && hasDatasetConfig();
}

bool LeRobotProfile::canTrain() const { return hasDatasetConfig() && datasetReady_; }

bool LeRobotProfile::canEvaluate() const { return canRecord() && !policyPath_.trimmed().isEmpty(); }

// Cameras, pairing and teleopVerified are not required, but both arms must be configured and
// calibrated.
bool LeRobotProfile::canReplay() const
{
    return hasPorts() && !hasDuplicatePorts() && followerMotorsConfigured_ && leaderMotorsConfigured_ &&
           followerCalibrated_ && leaderCalibrated_ && hasDatasetConfig() && hasValidReplayEpisode();
}

nlohmann::ordered_json LeRobotProfile::toJson() const
{
    Json object = Json::object();
    object["profileVersion"] = kVersion;
    object["productId"] = jsonValue(productId_);
// The key is the field's name in the list, so after renaming a field there, values stored under
// the old key are no longer read.
#define LEROBOT_PROFILE_WRITE(type, name, defaultValue, rule) object[#name] = jsonValue(name##_);
    LEROBOT_PROFILE_FIELDS(LEROBOT_PROFILE_WRITE)
#undef LEROBOT_PROFILE_WRITE
    return object;
}

QByteArray LeRobotProfile::toPrettyJson() const
{
    // Non-ASCII text is written as it is, not escaped; bytes that are not valid UTF-8 become
    // U+FFFD, where the default handler would throw.
    const std::string text = toJson().dump(2, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

LeRobotProfile LeRobotProfile::fromJson(const nlohmann::ordered_json &object)
{
    LeRobotProfile p;
    const Json *versionValue = member(object, "profileVersion");
    // A missing or unreadable version counts as 0, the oldest: the checklist and datasetReady stay
    // false, and the save interval rule for old profiles applies.
    const qint64 version = versionValue ? lenientInteger(*versionValue).value_or(0) : 0;

    // The policy decides the defaults of the training numbers, so it comes first.
    readEnum(object, "policyType", p.policyType_);
    p = p.copyWithPolicyDefaults(p.policyType_);

    readText(object, "productId", p.productId_);
#define LEROBOT_READ_text(name) readText(object, #name, p.name##_);
#define LEROBOT_READ_number(name) readNumber(object, #name, p.name##_);
#define LEROBOT_READ_trueOnly(name) p.name##_ = readTrueOnly(object, #name);
#define LEROBOT_READ_falseOnly(name) p.name##_ = readFalseOnly(object, #name);
#define LEROBOT_READ_enumByName(name) readEnum(object, #name, p.name##_);
#define LEROBOT_READ_identity(name)                                                                                  \
    if (const Json *identity = member(object, #name))                                                                \
        p.name##_ = LeRobotPortIdentity::fromJson(*identity);
// Version 1 kept no checklist: its flags meant nothing.
#define LEROBOT_READ_checklist(name)                                                                                 \
    if (version >= 2)                                                                                                \
        p.name##_ = readTrueOnly(object, #name);
// Expands to nothing: these fields are read after the list, as some of them need values from it.
#define LEROBOT_READ_gated(name)
#define LEROBOT_PROFILE_READ(type, name, defaultValue, rule) LEROBOT_READ_##rule(name)
    LEROBOT_PROFILE_FIELDS(LEROBOT_PROFILE_READ)
#undef LEROBOT_PROFILE_READ
#undef LEROBOT_READ_gated
#undef LEROBOT_READ_checklist
#undef LEROBOT_READ_identity
#undef LEROBOT_READ_enumByName
#undef LEROBOT_READ_falseOnly
#undef LEROBOT_READ_trueOnly
#undef LEROBOT_READ_number
#undef LEROBOT_READ_text

    p.cameras_ = readCameras(object);
    readMigratedText(object, "datasetRepoId", QStringLiteral("local/soarm101-demo"), p.datasetRepoId_);
    readMigratedText(object, "taskDescription", QStringLiteral("Pick up the cube and place it in the target area."),
                     p.taskDescription_);

    p.datasetReady_ = version >= 3 && readTrueOnly(object, "datasetReady");
    const Json *recorded = member(object, "recordedEpisodes");
    const std::optional<qint64> recordedCount = recorded ? lenientInteger(*recorded) : std::nullopt;
    // Needs numEpisodes and datasetReady to be read already. A ready dataset with no usable count
    // is taken to hold numEpisodes; a negative count becomes 0.
    p.recordedEpisodes_ = recordedCount ? std::max<qint64>(*recordedCount, 0) : p.datasetReady_ ? p.numEpisodes_ : 0;

    // Set before the read so that an absent key follows the steps just read: 30000 steps give
    // 15000, not the 5000 of the act defaults.
    p.saveFrequency_ = leRobotDefaultSaveInterval(p.trainingSteps_);
    readNumber(object, "saveFrequency", p.saveFrequency_);
    // Before version 7 a run saved only once, at its end; such a profile gets the
    // default interval so an interrupted run can resume.
    if (version < 7 && p.trainingSteps_ > 1 && p.saveFrequency_ == p.trainingSteps_)
        p.saveFrequency_ = leRobotDefaultSaveInterval(p.trainingSteps_);
    // Runs last because the limit comes from the episode counts and datasetReady; with 5 recorded
    // episodes a stored index of 9 becomes 4.
    return p.copyWithClampedReplayEpisode();
}
