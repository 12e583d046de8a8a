/*
 * Pins down the profile as a value: its exact JSON text, how older or odd documents are read, and
 * what it derives from its fields. Profiles are immutable here: copyWith takes a set of changes
 * and gives a new profile, and presets, policy defaults and clamping work the same way. Reading
 * goes from text to JSON to fromJson, which fills gaps, applies rules by version and throws on a
 * wrong type in most number fields. Most tests build an expected profile from the default plus a
 * few changes and compare the whole, so an unexpected side effect fails too.
 */
#include "lerobot/profile/lerobot_profile.h"
#include "lerobot/profile/lerobot_profile_format_exception.h"
#include "lerobot/profile/lerobot_product_preset.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// Text that is not JSON at all fails in the parser; LeRobotProfileFormatException concerns
// documents that parse but hold a value of the wrong type.
LeRobotProfile read(const char *text) { return LeRobotProfile::fromJson(Json::parse(text)); }

// A profile in which every field differs from the default, counts consistent.
LeRobotProfile everyFieldChanged()
{
    // Extend this list with every new profile field, or the round-trip test below reports the
    // field as equal to its default. The counts must agree because reading clamps the replay
    // index: with 12 recorded episodes, 11 is the highest index that comes back unchanged. The
    // quotes, backslash, line break and Chinese text are there to exercise escaping, and the first
    // camera is a default one beside a fully changed one. Designated initialisers must follow the
    // order in which the fields are declared.
    return LeRobotProfile().copyWith({
        .followerPort = QStringLiteral("/dev/cu.usbmodem1"),
        .leaderPort = QStringLiteral(" /dev/cu.usbmodem2 "),
        .followerPortIdentity = LeRobotPortIdentity{QStringLiteral("F1"), 6790, 29987},
        .leaderPortIdentity = LeRobotPortIdentity{QStringLiteral("L1"), std::nullopt, 29987},
        .robotId = QStringLiteral("follower \"1\""),
        .teleopId = QStringLiteral("leader\\1"),
        .cameras = QList<LeRobotCameraConfig>{{}, {QStringLiteral("wrist"), QStringLiteral("opencv"),
                                                  QStringLiteral("/dev/video4"), 320, 240, 60}},
        .devicePairingConfirmed = true,
        .camerasConfigured = true,
        .followerMotorsConfigured = true,
        .leaderMotorsConfigured = true,
        .followerCalibrated = true,
        .leaderCalibrated = true,
        .teleopVerified = true,
        .datasetRepoId = QStringLiteral("me/cups"),
        .datasetRoot = QStringLiteral("/data/cups"),
        .taskDescription = QStringLiteral("把杯子\n\"叠\"起来"), // read back trimmed: no blanks around
        .datasetReady = true,
        .recordedEpisodes = 12,
        .datasetFps = 15,
        .numEpisodes = 20,
        .episodeTimeSeconds = 45,
        .resetTimeSeconds = 0,
        .datasetVideo = false,
        .pushToHub = true,
        .datasetPrivate = true,
        .streamingEncoding = false,
        .videoCodec = LeRobotVideoCodec::automatic,
        .encoderQueueMaxSize = 31,
        .encoderThreads = 3,
        .imageWriterProcesses = 1,
        .imageWriterThreadsPerCamera = 5,
        .videoEncodingBatchSize = 2,
        .playSounds = false,
        .resumeRecording = true,
        .policyType = LeRobotPolicyType::smolVla,
        .deviceTarget = LeRobotDeviceTarget::cpu,
        .outputDirectory = QStringLiteral("outputs/x"),
        .activeTrainingDirectory = QStringLiteral("outputs/x/run1"),
        .trainingSteps = 4321,
        .batchSize = 16,
        .evalFrequency = 0,
        .saveFrequency = 4321,
        .logFrequency = 10,
        .numWorkers = 0,
        .learningRate = QStringLiteral("2.5e-5"),
        .chunkSize = 40,
        .actionSteps = 30,
        .smolVlaBaseModel = QStringLiteral("me/base"),
        .wandbEnabled = true,
        .pushPolicyToHub = true,
        .policyRepoId = QStringLiteral("me/policy"),
        .policyPath = QStringLiteral("/models/p"),
        .evaluationRepoId = QStringLiteral("me/eval"),
        .evaluationRoot = QStringLiteral("/data/eval"),
        .jointLimitsUrdfPath = QStringLiteral("/robots/so101.urdf"),
        .jointLimitsTargetFrameName = QString(),
        .jointLimitsTeleopTimeSeconds = 20,
        .jointLimitsWarmupTimeSeconds = 1,
        .jointLimitsControlLoopFps = 60,
        .replayEpisode = 11,
        .lastStepId = QStringLiteral("train"),
    });
}

// The file of a fresh installation, byte for byte.
constexpr const char *kDefaultProfileFile = R"({
  "profileVersion": 8,
  "productId": "soarm101",
  "followerPort": "",
  "leaderPort": "",
  "followerPortIdentity": {
    "serialNumber": "",
    "vendorId": null,
    "productId": null
  },
  "leaderPortIdentity": {
    "serialNumber": "",
    "vendorId": null,
    "productId": null
  },
  "robotId": "soarm101_follower",
  "teleopId": "soarm101_leader",
  "cameras": [],
  "devicePairingConfirmed": false,
  "camerasConfigured": false,
  "followerMotorsConfigured": false,
  "leaderMotorsConfigured": false,
  "followerCalibrated": false,
  "leaderCalibrated": false,
  "teleopVerified": false,
  "datasetRepoId": "local/soarm101-first-experience",
  "datasetRoot": "",
  "taskDescription": "抓取方块并放入指定区域",
  "datasetReady": false,
  "recordedEpisodes": 0,
  "datasetFps": 30,
  "numEpisodes": 10,
  "episodeTimeSeconds": 60,
  "resetTimeSeconds": 15,
  "datasetVideo": true,
  "pushToHub": false,
  "datasetPrivate": false,
  "streamingEncoding": true,
  "videoCodec": "h264",
  "encoderQueueMaxSize": 30,
  "encoderThreads": 2,
  "imageWriterProcesses": 0,
  "imageWriterThreadsPerCamera": 4,
  "videoEncodingBatchSize": 1,
  "playSounds": true,
  "resumeRecording": false,
  "policyType": "act",
  "deviceTarget": "auto",
  "outputDirectory": "outputs/train/soarm101",
  "activeTrainingDirectory": "",
  "trainingSteps": 10000,
  "batchSize": 8,
  "evalFrequency": 10000,
  "saveFrequency": 5000,
  "logFrequency": 100,
  "numWorkers": 4,
  "learningRate": "1e-5",
  "chunkSize": 100,
  "actionSteps": 100,
  "smolVlaBaseModel": "lerobot/smolvla_base",
  "wandbEnabled": false,
  "pushPolicyToHub": false,
  "policyRepoId": "",
  "policyPath": "",
  "evaluationRepoId": "local/soarm101-first-experience-evaluation",
  "evaluationRoot": "",
  "jointLimitsUrdfPath": "",
  "jointLimitsTargetFrameName": "gripper_frame_link",
  "jointLimitsTeleopTimeSeconds": 30,
  "jointLimitsWarmupTimeSeconds": 5,
  "jointLimitsControlLoopFps": 30,
  "replayEpisode": 0,
  "lastStepId": "product"
})";

TEST(LeRobotProfile, DefaultProfileFileIsByteExact)
{
    // Covers what a comparison of parsed JSON would miss: the order of keys, the indent of two
    // spaces, Chinese text written unescaped and no line break at the end.
    EXPECT_EQ(QString::fromUtf8(LeRobotProfile().toPrettyJson()), QString::fromUtf8(kDefaultProfileFile));
}

TEST(LeRobotProfile, NonDefaultValuesAreWrittenByMemberNameAndType)
{
    // Picks enum values whose stored spelling matters. The file holds h264Videotoolbox and
    // smolVla, whereas the command line takes h264_videotoolbox and smolvla.
    const LeRobotProfile profile = LeRobotProfile().copyWith({
        .followerPortIdentity = LeRobotPortIdentity{QStringLiteral("A1"), 6790, std::nullopt},
        .cameras = QList<LeRobotCameraConfig>{{QStringLiteral("wrist"), QStringLiteral("opencv"),
                                               QStringLiteral("/dev/video2"), 1280, 720, 15}},
        .videoCodec = LeRobotVideoCodec::h264Videotoolbox,
        .policyType = LeRobotPolicyType::smolVla,
        .deviceTarget = LeRobotDeviceTarget::mps,
    });
    const QByteArray text = profile.toPrettyJson();
    EXPECT_TRUE(text.contains("\"videoCodec\": \"h264Videotoolbox\","));
    EXPECT_TRUE(text.contains("\"policyType\": \"smolVla\","));
    EXPECT_TRUE(text.contains("\"deviceTarget\": \"mps\","));
    // An unknown id is written as null under its key instead of being left out, so the object has
    // the same keys for each board.
    EXPECT_TRUE(text.contains("\"followerPortIdentity\": {\n    \"serialNumber\": \"A1\",\n    \"vendorId\": 6790,\n"
                              "    \"productId\": null\n  },"));
    // Cameras are written as objects in a list, with nested indentation and a fixed order of keys.
    EXPECT_TRUE(text.contains("\"cameras\": [\n    {\n      \"name\": \"wrist\",\n      \"type\": \"opencv\",\n"
                              "      \"indexOrPath\": \"/dev/video2\",\n      \"width\": 1280,\n      \"height\": 720,\n"
                              "      \"fps\": 15\n    }\n  ],"));
}

// Each case: a stored document and the profile it must read as.
struct ReadCase {
    const char *what;
    const char *json;
    // Built from the default plus changes, so a case shows just what reading the document makes
    // different.
    LeRobotProfile expected;
};

// The seven setup flags without datasetReady. Dataset readiness is kept out because it has its own
// version rule and the cases must tell the two apart.
const LeRobotProfileChanges kAllFlags{
    .devicePairingConfirmed = true,
    .camerasConfigured = true,
    .followerMotorsConfigured = true,
    .leaderMotorsConfigured = true,
    .followerCalibrated = true,
    .leaderCalibrated = true,
    .teleopVerified = true,
};

constexpr const char *kFlagsJson = R"("devicePairingConfirmed": true, "camerasConfigured": true,
    "followerMotorsConfigured": true, "leaderMotorsConfigured": true, "followerCalibrated": true,
    "leaderCalibrated": true, "teleopVerified": true, "datasetReady": true)";

// The version goes in as raw JSON, so passing "3" gives a number while passing a text with its own
// quotes gives a string.
std::string withFlags(const char *version) { return std::string("{\"profileVersion\": ") + version + ", " + kFlagsJson + "}"; }

// The version decides how far old data is believed. Version 1 loses its setup flags and readiness,
// version 2 keeps the flags, and version 3 keeps both. In version 6 a save interval equal to the
// training steps is replaced by the default interval, 5000 for 10000 steps; version 7 keeps 10000
// as stored. A run of one step ends at 1 either way, since that is also its default interval.
TEST(LeRobotProfile, ReadsStoredDocumentsByTheirRulesAndVersion)
{
    // Missing keys do not simply take the values of this default profile. Training keys depend on
    // the policy, so smolVla alone brings 2000 steps and a batch size of 64. The save interval
    // depends on the steps, 1500 for 3000. The recorded episodes of a ready dataset take the
    // planned count, which is 10 by default.
    const LeRobotProfile d;
    // The table below stores plain pointers into these strings, so they must be declared before it
    // and outlive it.
    const std::string v1 = withFlags("1"), v2 = withFlags("2"), v3 = withFlags("3"), v8s = withFlags("\"8\"");
    // Values are read with different strictness. Numbers lose their fraction toward zero: 29.9
    // gives 29 and -2.5 gives -2. Recorded episodes and port ids also take whole numbers written
    // as text, and treat other text as absent. Text fields take the JSON form of a value, so 5.0
    // becomes "5.0". A boolean leaves its default only on the real opposite value: "false" in
    // quotes does not switch datasetVideo off. Enums need the exact member name, otherwise the
    // default stays.
    const std::vector<ReadCase> cases = {
        {"empty object", "{}", d},
        {"version 1 drops flags and readiness", v1.c_str(), d},
        {"version 2 keeps flags, drops readiness", v2.c_str(), d.copyWith(kAllFlags)},
        {"version 3 keeps readiness; episodes default to the planned count", v3.c_str(),
         d.copyWith(kAllFlags).copyWith({.datasetReady = true, .recordedEpisodes = 10})},
        {"version as a string counts", v8s.c_str(),
         d.copyWith(kAllFlags).copyWith({.datasetReady = true, .recordedEpisodes = 10})},
        {"version 6 saved only at the end", R"({"profileVersion": 6, "trainingSteps": 10000, "saveFrequency": 10000})",
         d},
        {"version 7 keeps its save interval", R"({"profileVersion": 7, "trainingSteps": 10000, "saveFrequency": 10000})",
         d.copyWith({.saveFrequency = 10000})},
        {"a one-step run of version 6 keeps 1", R"({"profileVersion": 6, "trainingSteps": 1, "saveFrequency": 1})",
         d.copyWith({.trainingSteps = 1, .saveFrequency = 1})},
        {"SmolVLA without training keys takes its defaults", R"({"policyType": "smolVla"})",
         d.copyWith({.policyType = LeRobotPolicyType::smolVla,
                     .trainingSteps = 2000,
                     .batchSize = 64,
                     .evalFrequency = 2000,
                     .saveFrequency = 1000,
                     .learningRate = QStringLiteral("1e-4"),
                     .chunkSize = 50,
                     .actionSteps = 50})},
        {"a command-line value is no member name", R"({"policyType": "smolvla", "videoCodec": "h264_nvenc"})", d},
        {"evaluation interval by policy, save interval by steps", R"({"trainingSteps": 3000})",
         d.copyWith({.trainingSteps = 3000, .saveFrequency = 1500})},
        {"recorded episodes as text", R"({"recordedEpisodes": "12"})", d.copyWith({.recordedEpisodes = 12})},
        {"recorded episodes not a number count as absent", R"({"recordedEpisodes": "12.0"})", d},
        {"negative recorded episodes", R"({"recordedEpisodes": -4})", d},
        {"replay index above the episodes", R"({"recordedEpisodes": 10, "replayEpisode": 15})",
         d.copyWith({.recordedEpisodes = 10, .replayEpisode = 9})},
        {"replay index without episodes", R"({"replayEpisode": 3})", d},
        {"negative replay index", R"({"recordedEpisodes": 4, "replayEpisode": -2})",
         d.copyWith({.recordedEpisodes = 4})},
        {"a ready dataset with a negative plan replays nothing negative",
         R"({"profileVersion": 8, "datasetReady": true, "numEpisodes": -3, "replayEpisode": 2})",
         d.copyWith({.datasetReady = true, .recordedEpisodes = -3, .numEpisodes = -3})},
        {"retired project and task move to the defaults",
         R"({"datasetRepoId": "  local/soarm101-demo ", "taskDescription": "Pick up the cube and place it in the target area."})",
         d},
        {"other project and task are trimmed", R"({"datasetRepoId": " me/cups ", "taskDescription": " 叠杯子 "})",
         d.copyWith({.datasetRepoId = QStringLiteral("me/cups"), .taskDescription = QStringLiteral("叠杯子")})},
        {"blank project keeps the default", R"({"datasetRepoId": "   "})", d},
        {"legacy camera", R"({"camera": {"name": "front", "indexOrPath": "/dev/video0"}})",
         d.copyWith({.cameras = QList<LeRobotCameraConfig>{{.indexOrPath = QStringLiteral("/dev/video0")}}})},
        {"empty camera list falls back to the legacy camera", R"({"cameras": [], "camera": {"fps": 15}})",
         d.copyWith({.cameras = QList<LeRobotCameraConfig>{{.fps = 15}}})},
        {"camera list skips what is no object, legacy ignored",
         R"({"cameras": [1, {"name": "wrist", "width": 1280.7}, "x"], "camera": {"name": "front"}})",
         d.copyWith({.cameras = QList<LeRobotCameraConfig>{{.name = QStringLiteral("wrist"), .width = 1280}}})},
        {"numbers are truncated toward zero", R"({"numEpisodes": 5.0, "datasetFps": 29.9, "resetTimeSeconds": -2.5})",
         d.copyWith({.datasetFps = 29, .numEpisodes = 5, .resetTimeSeconds = -2})},
        {"texts take any value's text form", R"({"followerPort": 5, "leaderPort": 5.0, "policyPath": true})",
         d.copyWith({.followerPort = QStringLiteral("5"),
                     .leaderPort = QStringLiteral("5.0"),
                     .policyPath = QStringLiteral("true")})},
        {"texts are not trimmed", R"({"robotId": " arm "})", d.copyWith({.robotId = QStringLiteral(" arm ")})},
        {"one-sided booleans", R"({"datasetVideo": "false", "playSounds": false, "pushToHub": "true", "wandbEnabled": true})",
         d.copyWith({.playSounds = false, .wandbEnabled = true})},
        {"nulls give defaults", R"({"numEpisodes": null, "datasetVideo": null, "followerPortIdentity": null})", d},
        {"identities read leniently",
         R"({"followerPortIdentity": {"serialNumber": 123, "vendorId": "6790", "productId": "x"},
             "leaderPortIdentity": "A1"})",
         d.copyWith({.followerPortIdentity = LeRobotPortIdentity{QStringLiteral("123"), 6790, std::nullopt}})},
        {"enums by exact member name", R"({"videoCodec": "auto", "deviceTarget": "cuda", "policyType": "ACT"})",
         d.copyWith({.videoCodec = LeRobotVideoCodec::automatic, .deviceTarget = LeRobotDeviceTarget::cuda})},
    };
    // Camera cases follow one path: entries of the list that are no objects are skipped, and an
    // empty list falls back to the older single "camera" key. With a usable list that key is
    // ignored, and fields missing in a camera take the camera's defaults.
    for (const ReadCase &c : cases) {
        const LeRobotProfile profile = read(c.json);
        // The text of the profile is printed on failure because a bare comparison would not tell
        // which field differs.
        EXPECT_TRUE(profile == c.expected) << c.what << "\n"
                                           << profile.toPrettyJson().toStdString();
    }
}

// Counterpart to the lenient rules above: a text, boolean, list or object in these number fields
// rejects the whole document instead of quietly using a default. The store's load depends on this
// to set such a file aside and go to the backup. Null is the exception and gives the default.
TEST(LeRobotProfile, ANonNumberInANumberFieldMakesTheDocumentUnreadable)
{
    const char *documents[] = {
        R"({"numEpisodes": "10"})",
        R"({"trainingSteps": true})",
        R"({"replayEpisode": [1]})",
        R"({"cameras": [{"width": "640"}]})",
        R"({"camera": {"fps": {}}})",
    };
    for (const char *document : documents)
        EXPECT_THROW(read(document), LeRobotProfileFormatException) << document;
    // The loop above checks the kind of exception; this checks that its message names the
    // offending field. No failure is needed after the call, because the loop has already shown
    // that the same document throws.
    try {
        read(R"({"numEpisodes": "10"})");
    } catch (const LeRobotProfileFormatException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("LeRobot 工作流配置中的 numEpisodes 不是数字。"));
    }
}

TEST(LeRobotProfile, DefaultSaveInterval)
{
    // The interval is about half the steps, at most 20000, and 0 when there are no steps. Rounding
    // changes at 2000: 3 gives 2 and 1999 gives 1000, rounded up, while 2001 gives 1000 and 39999
    // gives 19999, rounded down. A replacement formula has to reproduce both sides of that limit.
    const std::vector<std::pair<qint64, qint64>> cases = {
        {-5, 0}, {0, 0}, {1, 1}, {2, 1}, {3, 2}, {2000, 1000}, {1999, 1000},
        {2001, 1000}, {10000, 5000}, {39999, 19999}, {40000, 20000}, {200000, 20000},
    };
    for (const auto &[steps, interval] : cases)
        EXPECT_EQ(leRobotDefaultSaveInterval(steps), interval) << steps;
}

TEST(LeRobotProfile, TrainingPresets)
{
    struct Case {
        LeRobotPolicyType policy;
        LeRobotTrainingPreset preset;
        qint64 steps, eval, save, log;
    };
    // The columns are tied together: evaluation happens at the end of the run or at step 20000 if
    // the run is longer, and saving follows leRobotDefaultSaveInterval. For 50000 steps this gives
    // 20000 for both, for 20000 steps it gives 20000 and 10000.
    const std::vector<Case> cases = {
        {LeRobotPolicyType::act, LeRobotTrainingPreset::quickExperience, 10000, 10000, 5000, 100},
        {LeRobotPolicyType::act, LeRobotTrainingPreset::standard, 100000, 20000, 20000, 200},
        {LeRobotPolicyType::act, LeRobotTrainingPreset::thorough, 200000, 20000, 20000, 200},
        {LeRobotPolicyType::smolVla, LeRobotTrainingPreset::quickExperience, 2000, 2000, 1000, 100},
        {LeRobotPolicyType::smolVla, LeRobotTrainingPreset::standard, 20000, 20000, 10000, 200},
        {LeRobotPolicyType::smolVla, LeRobotTrainingPreset::thorough, 50000, 20000, 20000, 200},
    };
    // A batch size of 3 belongs to neither policy's defaults, so it is easy to see whether it
    // survives.
    const LeRobotProfile base = LeRobotProfile().copyWith({.batchSize = 3, .learningRate = QStringLiteral("2e-5")});
    for (const Case &c : cases) {
        // The policy defaults overwrite the batch size with 8 or 64, so 3 is set again before the
        // preset is applied. The check below then concerns the preset alone.
        const LeRobotProfile profile = base.copyWithPolicyDefaults(c.policy)
                                           .copyWith({.batchSize = 3})
                                           .copyWithTrainingPreset(c.preset);
        const std::string what = label(c.preset).toStdString() + " " + label(c.policy).toStdString();
        EXPECT_EQ(profile.trainingSteps(), c.steps) << what;
        EXPECT_EQ(profile.evalFrequency(), c.eval) << what;
        EXPECT_EQ(profile.saveFrequency(), c.save) << what;
        EXPECT_EQ(profile.logFrequency(), c.log) << what;
        EXPECT_EQ(profile.batchSize(), 3) << what << ": nothing else changes";
        // Recognising a preset must be the inverse of applying it, or a preset just chosen would
        // be shown as a custom setting.
        EXPECT_EQ(leRobotTrainingPresetFromProfile(profile), c.preset) << what;
    }
    // A step count that no preset uses. It must be recognised as custom, and applying custom must
    // leave the profile exactly as it was.
    const LeRobotProfile odd = base.copyWith({.trainingSteps = 12345});
    EXPECT_TRUE(odd.copyWithTrainingPreset(LeRobotTrainingPreset::custom) == odd);
    EXPECT_EQ(leRobotTrainingPresetFromProfile(odd), LeRobotTrainingPreset::custom);
    // ACT's standard step count is no SmolVLA preset.
    EXPECT_EQ(leRobotTrainingPresetFromProfile(base.copyWith({.policyType = LeRobotPolicyType::smolVla,
                                                               .trainingSteps = 100000})),
              LeRobotTrainingPreset::custom);
    EXPECT_EQ(label(LeRobotTrainingPreset::custom), QStringLiteral("自定义"));
    EXPECT_EQ(description(LeRobotTrainingPreset::thorough), QStringLiteral("用于追求更稳定的效果"));
}

TEST(LeRobotProfile, PolicyDefaultsReplaceOnlyTrainingSettings)
{
    // Lists each key that switching the policy may write, with its new value. The base model is
    // reset for both policies, and keys outside the list, such as numWorkers, must keep the user's
    // value.
    const std::vector<std::pair<LeRobotPolicyType, const char *>> cases = {
        {LeRobotPolicyType::act,
         R"({"policyType": "act", "trainingSteps": 10000, "batchSize": 8, "evalFrequency": 10000,
             "saveFrequency": 5000, "logFrequency": 100, "learningRate": "1e-5", "chunkSize": 100,
             "actionSteps": 100, "smolVlaBaseModel": "lerobot/smolvla_base"})"},
        {LeRobotPolicyType::smolVla,
         R"({"policyType": "smolVla", "trainingSteps": 2000, "batchSize": 64, "evalFrequency": 2000,
             "saveFrequency": 1000, "logFrequency": 100, "learningRate": "1e-4", "chunkSize": 50,
             "actionSteps": 50, "smolVlaBaseModel": "lerobot/smolvla_base"})"},
    };
    // Starts from a profile without default values in its settings, so a field reset by mistake
    // differs from the expected one.
    const LeRobotProfile changed = everyFieldChanged();
    for (const auto &[policy, training] : cases) {
        Json expected = changed.toJson();
        // Has to be a named variable: items() only refers to the object, and a temporary one may
        // be destroyed before the loop reads it.
        const Json policyDefaults = Json::parse(training);
        for (const auto &[key, value] : policyDefaults.items())
            expected[key] = value;
        // Comparing JSON covers the complete profile and prints both sides on failure.
        EXPECT_EQ(changed.copyWithPolicyDefaults(policy).toJson(), expected) << training;
    }
}

TEST(LeRobotProfile, RecordingDefaultsKeepProjectTaskAndEverythingElse)
{
    // The blanks around the project name must survive: resetting the recording settings does not
    // tidy up a project that is already set.
    const LeRobotProfile changed = everyFieldChanged().copyWith({.datasetRepoId = QStringLiteral(" me/cups ")});
    Json expected = changed.toJson();
    const Json defaults = LeRobotProfile().toJson();
    // These are the keys that may change. Choices about where the data goes and whether to
    // continue, such as pushToHub and resumeRecording, are not among them and therefore stay.
    for (const char *key : {"datasetFps", "numEpisodes", "episodeTimeSeconds", "resetTimeSeconds", "datasetVideo",
                            "streamingEncoding", "videoCodec", "encoderQueueMaxSize", "encoderThreads",
                            "imageWriterProcesses", "imageWriterThreadsPerCamera", "videoEncodingBatchSize", "playSounds"})
        expected[key] = defaults[key];
    EXPECT_EQ(changed.copyWithRecordingDefaults().toJson(), expected);
    // A blank project or task is the exception to keeping them, because recording is not possible
    // without either; both fall back to the default texts.
    const LeRobotProfile blank =
        changed.copyWith({.datasetRepoId = QString(), .taskDescription = QStringLiteral("  ")}).copyWithRecordingDefaults();
    EXPECT_EQ(blank.datasetRepoId(), QStringLiteral("local/soarm101-first-experience"));
    EXPECT_EQ(blank.taskDescription(), QStringLiteral("抓取方块并放入指定区域"));
}

TEST(LeRobotProfile, ClampedReplayEpisode)
{
    struct Case {
        LeRobotProfileChanges profile;
        // A count given here takes precedence; std::nullopt makes the profile work out its own.
        std::optional<qint64> episodeCount;
        qint64 expected;
    };
    // The index ends up between 0 and the count minus one: 5 with three episodes becomes 2, -1
    // becomes 0, and no episodes give 0. Without a given count the recorded episodes are used, so
    // 7 with four recorded becomes 3. If none are recorded, the planned count steps in for a ready
    // dataset, where 7 with six planned becomes 5. The same plan without readiness counts as no
    // episodes.
    const std::vector<Case> cases = {
        {{.replayEpisode = 5}, 0, 0},
        {{.replayEpisode = 5}, 3, 2},
        {{.replayEpisode = -1}, 3, 0},
        {{.recordedEpisodes = 4, .replayEpisode = 7}, std::nullopt, 3},
        {{.datasetReady = true, .numEpisodes = 6, .replayEpisode = 7}, std::nullopt, 5},
        {{.numEpisodes = 6, .replayEpisode = 7}, std::nullopt, 0},
        {{.recordedEpisodes = 4, .replayEpisode = 2}, std::nullopt, 2},
    };
    for (const Case &c : cases) {
        const LeRobotProfile before = LeRobotProfile().copyWith(c.profile);
        const LeRobotProfile after = before.copyWithClampedReplayEpisode(c.episodeCount);
        EXPECT_EQ(after.replayEpisode(), c.expected);
        // Putting the old index back must restore the profile completely.
        EXPECT_TRUE(after.copyWith({.replayEpisode = before.replayEpisode()}) == before) << "only the index changes";
    }
}

TEST(LeRobotProfile, CopyWithKeepsWhatIsNotGiven)
{
    // The product id is set through JSON, so the test can show that copies carry it along instead
    // of returning to the default product.
    const LeRobotProfile other = LeRobotProfile::fromJson(Json::parse(R"({"productId": "other-kit"})"));
    const LeRobotProfile copy = other.copyWith({.leaderPort = QStringLiteral("COM4"), .datasetReady = true});
    EXPECT_EQ(copy.productId(), QStringLiteral("other-kit"));
    EXPECT_EQ(copy.leaderPort(), QStringLiteral("COM4"));
    EXPECT_TRUE(copy.datasetReady());
    // An empty text or false that is given counts as a change and overwrites the old value.
    // Treating such values as "not given" would make it impossible to clear a port or a flag.
    EXPECT_TRUE(copy.copyWith({.leaderPort = QString(), .datasetReady = false}) == other);
    EXPECT_TRUE(copy.copyWith({}) == copy);
}

// A profile that meets every condition of recording, evaluation and replay.
LeRobotProfile readyProfile()
{
    // The camera name " Front " is accepted as the front camera, which shows that names are
    // compared trimmed and without regard to case. Its source is left at the default, which must
    // not be blank for recording to be allowed. Index 2 is the last one valid for three recorded
    // episodes.
    return LeRobotProfile().copyWith({
        .followerPort = QStringLiteral("/dev/ttyACM0"),
        .leaderPort = QStringLiteral("/dev/ttyACM1"),
        .cameras = QList<LeRobotCameraConfig>{{.name = QStringLiteral(" Front ")}},
        .devicePairingConfirmed = true,
        .camerasConfigured = true,
        .followerMotorsConfigured = true,
        .leaderMotorsConfigured = true,
        .followerCalibrated = true,
        .leaderCalibrated = true,
        .teleopVerified = true,
        .datasetReady = true,
        .recordedEpisodes = 3,
        .policyPath = QStringLiteral("outputs/train/x/pretrained_model"),
        .replayEpisode = 2,
    });
}

TEST(LeRobotProfile, ReadinessFollowsEachCondition)
{
    struct Case {
        const char *what;
        LeRobotProfileChanges change;
        // The expected answers of canRecord, canEvaluate, canReplay and canTrain, in this order.
        bool record, evaluate, replay, train;
    };
    // Recording needs two different ports, both arms set up, confirmed pairing, cameras and
    // teleoperation, and a project and task. Evaluation needs a policy path on top. Replay does
    // without pairing, cameras and teleoperation but needs a ready dataset and an index inside it:
    // 3 is refused with three episodes. Training asks just for a ready dataset, project and task,
    // so it stays possible with no arm connected. Ports are compared trimmed, so a padded copy of
    // the follower's port counts as the same one.
    const std::vector<Case> cases = {
        {"everything set", {}, true, true, true, true},
        {"pairing not confirmed", {.devicePairingConfirmed = false}, false, false, true, true},
        {"no leader port", {.leaderPort = QStringLiteral("  ")}, false, false, false, true},
        {"same port twice", {.leaderPort = QStringLiteral(" /dev/ttyACM0 ")}, false, false, false, true},
        {"cameras not confirmed", {.camerasConfigured = false}, false, false, true, true},
        {"only a wrist camera", {.cameras = QList<LeRobotCameraConfig>{{.name = QStringLiteral("wrist")}}}, false, false,
         true, true},
        {"front camera without a source", {.cameras = QList<LeRobotCameraConfig>{{.indexOrPath = QStringLiteral(" ")}}},
         false, false, true, true},
        {"follower motors", {.followerMotorsConfigured = false}, false, false, false, true},
        {"leader motors", {.leaderMotorsConfigured = false}, false, false, false, true},
        {"follower calibration", {.followerCalibrated = false}, false, false, false, true},
        {"leader calibration", {.leaderCalibrated = false}, false, false, false, true},
        {"teleoperation not verified", {.teleopVerified = false}, false, false, true, true},
        {"blank task", {.taskDescription = QStringLiteral(" ")}, false, false, false, false},
        {"blank project", {.datasetRepoId = QString()}, false, false, false, false},
        {"no policy", {.policyPath = QStringLiteral("  ")}, true, false, true, true},
        {"dataset not ready", {.datasetReady = false}, true, true, false, false},
        {"replay index past the episodes", {.replayEpisode = 3}, true, true, false, true},
        {"replay index negative", {.replayEpisode = -1}, true, true, false, true},
        {"planned count when none recorded", {.recordedEpisodes = 0, .numEpisodes = 3}, true, true, true, true},
        {"no episodes at all", {.recordedEpisodes = 0, .numEpisodes = 0, .replayEpisode = 0}, true, true, false, true},
    };
    for (const Case &c : cases) {
        // Each case breaks or alters one aspect of a profile that is otherwise ready, so a wrong
        // answer points to a single condition.
        const LeRobotProfile profile = readyProfile().copyWith(c.change);
        EXPECT_EQ(profile.canRecord(), c.record) << c.what;
        EXPECT_EQ(profile.canEvaluate(), c.evaluate) << c.what;
        EXPECT_EQ(profile.canReplay(), c.replay) << c.what;
        EXPECT_EQ(profile.canTrain(), c.train) << c.what;
    }
}

TEST(LeRobotProfile, CameraAndPortGetters)
{
    // The ports differ by a blank alone, and the three cameras cover a missing source, an odd
    // spelling of the name and a missing name.
    const LeRobotProfile profile = LeRobotProfile().copyWith({
        .followerPort = QStringLiteral("a"),
        .leaderPort = QStringLiteral(" a"),
        .cameras =
            QList<LeRobotCameraConfig>{
                {.name = QStringLiteral("front"), .indexOrPath = QStringLiteral("")},
                {.name = QStringLiteral(" WRIST "), .indexOrPath = QStringLiteral("2")},
                {.name = QStringLiteral(" "), .indexOrPath = QStringLiteral("3")},
            },
        .camerasConfigured = true,
    });
    // Having both ports says nothing about their being different; code that needs two arms must
    // also ask hasDuplicatePorts.
    EXPECT_TRUE(profile.hasPorts());
    EXPECT_TRUE(profile.hasDuplicatePorts());
    // A camera counts as enabled when both name and source are filled in, so only the one called "
    // WRIST " remains.
    ASSERT_EQ(profile.enabledCameras().size(), 1);
    EXPECT_EQ(profile.enabledCameras().front().indexOrPath, QStringLiteral("2"));
    EXPECT_TRUE(profile.hasFollowerCamera());
    // The front camera has no source and does not count, although its name is right.
    EXPECT_FALSE(profile.hasEnvironmentCamera());
    // The confirmation flag is set, yet it does not outweigh the missing front camera.
    EXPECT_FALSE(profile.hasConfiguredCameras());
    EXPECT_FALSE(LeRobotProfile().hasDuplicatePorts()) << "two blank ports are not a duplicate";
}

TEST(LeRobotProfile, WritingAndReadingBackKeepsEveryField)
{
    const LeRobotProfile changed = everyFieldChanged();
    // Every field differs from the default, so a field the file forgets shows.
    const LeRobotProfile defaults;
    const Json changedJson = changed.toJson();
    const Json defaultJson = defaults.toJson();
    // The version is the same in both documents, and everyFieldChanged leaves the product id
    // alone, so these two keys are skipped. For the others, equal values mean that the field was
    // forgotten in the helper or in toJson.
    for (const auto &[key, value] : defaultJson.items())
        if (key != "profileVersion" && key != "productId")
            EXPECT_NE(changedJson.at(key), value) << key;

    // The third profile combines changed settings with the ACT defaults, so a mixture of both must
    // survive as well.
    for (const LeRobotProfile &profile : {defaults, changed, changed.copyWithPolicyDefaults(LeRobotPolicyType::act)}) {
        EXPECT_TRUE(LeRobotProfile::fromJson(profile.toJson()) == profile);
        const QByteArray text = profile.toPrettyJson();
        // Goes through the real text, not just the JSON object, so quotes, backslashes, line
        // breaks and UTF-8 have to come back unharmed.
        EXPECT_TRUE(LeRobotProfile::fromJson(Json::parse(text.begin(), text.end())) == profile);
    }
}

TEST(LeRobotProfile, EnumTextsAndProductPreset)
{
    // Walks the lists of enum values, so a new value added to its list is checked without touching
    // the test. The name written to the file must lead back to the same value, or a saved choice
    // would turn into the default on the next load.
    for (LeRobotVideoCodec codec : kLeRobotVideoCodecs)
        EXPECT_EQ(leRobotEnumNamed<LeRobotVideoCodec>(memberName(codec)), codec);
    for (LeRobotDeviceTarget target : kLeRobotDeviceTargets)
        EXPECT_EQ(leRobotEnumNamed<LeRobotDeviceTarget>(memberName(target)), target);
    for (LeRobotPolicyType policy : kLeRobotPolicyTypes)
        EXPECT_EQ(leRobotEnumNamed<LeRobotPolicyType>(memberName(policy)), policy);
    // The spelling for the command line differs from the member name, and the two must not be
    // swapped: the reading test above refuses "smolvla" in a file.
    EXPECT_EQ(cliValue(LeRobotVideoCodec::h264Videotoolbox), QStringLiteral("h264_videotoolbox"));
    EXPECT_EQ(label(LeRobotVideoCodec::automatic), QStringLiteral("自动"));
    // The stored name is "auto" although the enumerator is called automatic; renaming the
    // enumerator must not change the file.
    EXPECT_EQ(memberName(LeRobotDeviceTarget::automatic), QStringLiteral("auto"));
    EXPECT_EQ(label(LeRobotDeviceTarget::automatic), QStringLiteral("自动选择"));
    EXPECT_EQ(cliValue(LeRobotPolicyType::smolVla), QStringLiteral("smolvla"));
    EXPECT_EQ(label(LeRobotPolicyType::smolVla), QStringLiteral("SmolVLA"));

    const LeRobotProductPreset &preset = LeRobotProductPreset::soArm101();
    // The ids of the preset and of a default profile have to agree, so changing one without the
    // other fails here.
    EXPECT_EQ(preset.id, LeRobotProfile().productId());
    EXPECT_EQ(preset.defaultRobotId, LeRobotProfile().robotId());
    EXPECT_EQ(preset.defaultTeleopId, LeRobotProfile().teleopId());
    EXPECT_EQ(preset.motorModel, QStringLiteral("qj47kd"));
}

} // namespace
