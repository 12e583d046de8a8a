/*
 * Checks how a runtime folder on disk is turned into a report of named checks, and how the output
 * of the training probe is decoded. The fixture tests write stub scripts and metadata, swap the
 * probe runner for one that logs its calls and gives a fixed answer, and then read the report by
 * id. Inspection goes from the folder to the metadata contract and only then to probes and
 * scripts; a failure in the first two steps leaves just the accelerator check to follow. The last
 * test packs, installs and inspects a generated runtime with real probes, then replaces its ffmpeg
 * with one that hangs.
 */
#include "fixtures/lerobot_runtime/lerobot_test_runtime.h"
#include "lerobot/inspection/lerobot_runtime_metadata.h"
#include "lerobot/inspection/system_lerobot_runtime_service.h"
#include "lerobot/runner/lerobot_process_tree.h"
#include "runtime/runtime_installer.h"
#include "support/await_task.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Status = LeRobotRuntimeCheckStatus;

// Creates parent folders and replaces existing content, so tests can rewrite a file between
// inspections. ASSERT_TRUE requires a void function and leaves only this helper; the calling test
// carries on after a failure.
void writeText(const QString &path, const QByteArray &text, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    if (executable)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Keeps the report's order, so comparing the result checks the sequence as well as the set of
// checks.
QStringList idsOf(const LeRobotRuntimeReport &report)
{
    QStringList ids;
    for (const LeRobotRuntimeCheck &check : report.checks)
        ids.append(check.id);
    return ids;
}

// Complete metadata with one change applied to its text.
QByteArray metadataJson(const QByteArray &from = {}, const QByteArray &to = {})
{
    // The blank import and the second "tqdm" stay in the text that the complete-runtime test
    // expects to be ready, so the reader has to tolerate both.
    QByteArray json = R"({"runtimeVersion": " 1.3.0 ", "verification": {
        "cliConfigurations": ["setup-motors-so101", "calibrate-so101", "teleoperate-so101", "record-so101",
            "train-act", "train-resume", "replay-so101", "evaluate-policy-so101", "joint-limits-so101", "train-smolvla"],
        "pythonApis": ["dataset-upload-hub"], "hardwareProfiles": ["kelvador-soarm101-qj47kd"],
        "imports": ["av", "imageio_ffmpeg", "lerobot", "lerobot.motors.feetech", "lerobot.motors.kelvador",
            "huggingface_hub", "tqdm", "lerobot.policies.smolvla.modeling_smolvla", " ", "tqdm"],
        "skippedImports": [], "optionalImports": {"hf_xet": true}, "skippedCliVerifier": false, "portable": true,
        "opencv": "4.6.0", "videoCodec": "libx264", "videoBackend": "PyAV"}})";
    // An unmatched "from" leaves the text unchanged without any error. Whoever edits the JSON
    // above, even its spacing, must keep the search strings in the tests in step.
    if (!from.isEmpty())
        json.replace(from, to);
    return json;
}

struct ProbeLog {
    // One entry per probe, with the executable first and its arguments after it.
    QList<QStringList> calls;
};

LeRobotProbeRunner answering(std::shared_ptr<ProbeLog> log, LeRobotProbeResult result)
{
    // Every probe gets the same answer, whatever is run, and the time limit is ignored. The log is
    // shared because the runner is moved into a service while the test goes on reading the list.
    // The captures live in the lambda object, which must outlast the coroutine it starts.
    return [log, result](QString executable, QStringList arguments,
                         std::chrono::milliseconds) -> QCoro::Task<LeRobotProbeResult> {
        log->calls.append(QStringList{executable} + arguments);
        co_return result;
    };
}

} // namespace

// Gives each test its own temporary folder, with paths for a runtime and a workspace inside it. A
// test that skips makeRuntime therefore inspects a runtime that does not exist.
class LeRobotRuntimeInspectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        root_ = QDir(folder_.path()).filePath("runtime");
        workspace_ = LeRobotWorkspacePaths(QDir(folder_.path()).filePath("workspace"));
        // A login in the environment of whoever runs the tests would otherwise turn up in the
        // reports.
        qunsetenv("HF_TOKEN");
        qunsetenv("HUGGING_FACE_HUB_TOKEN");
    }

    // A runtime folder with an interpreter, metadata (when given) and every script.
    void makeRuntime(const std::optional<QByteArray> &metadata)
    {
        // The stub bodies do nothing; what a probe reports comes from the injected runner.
        writeText(root_ + "/python/bin/python3", "#!/bin/sh\n", true);
        if (metadata)
            writeText(root_ + "/orvexdeck-runtime.json", *metadata);
        // Must name the same scripts as the expected list in the complete-runtime test. bin/ffmpeg
        // is not among them, although that test expects a probe at this path.
        for (const char *name :
             {"lerobot-calibrate", "lerobot-dataset-viz", "lerobot-edit-dataset", "lerobot-eval", "lerobot-find-cameras",
              "lerobot-find-joint-limits", "lerobot-find-port", "lerobot-imgtransform-viz", "lerobot-info",
              "lerobot-record", "lerobot-replay", "lerobot-setup-can", "lerobot-setup-motors", "lerobot-teleoperate",
              "lerobot-train", "lerobot-train-tokenizer", "orvexdeck-model", "orvexdeck-record"})
            writeText(root_ + "/bin/" + name, "#!/bin/sh\n", true);
    }

    // Builds a new service on each call, so files changed since the last inspection are seen by a
    // fresh object. The platform defaults to Linux, which keeps the expected device independent of
    // the machine running the tests.
    SystemLeRobotRuntimeService service(LeRobotProbeRunner probe, LeRobotHostPlatform platform = LeRobotHostPlatform::linux)
    {
        SystemLeRobotRuntimeServiceOptions options;
        options.probe = std::move(probe);
        options.platform = platform;
        return SystemLeRobotRuntimeService(LeRobotRuntimePaths::fromRuntimeRoot(root_), workspace_, options);
    }

    QTemporaryDir folder_;
    QString root_;
    LeRobotWorkspacePaths workspace_;
};

TEST_F(LeRobotRuntimeInspectionTest, WithoutARuntimeReportsTheHostDefaultDevice)
{
    struct Case {
        LeRobotHostPlatform platform;
        QString device;
        // Only macOS counts as accelerated without a runtime; the other two fall back to the CPU
        // with a warning.
        Status accelerator;
    };
    const Case cases[] = {
        {LeRobotHostPlatform::macos, "mps", Status::ready},
        {LeRobotHostPlatform::linux, "cpu", Status::warning},
        {LeRobotHostPlatform::windows, "cpu", Status::warning},
    };
    auto log = std::make_shared<ProbeLog>();
    for (const Case &c : cases) {
        // The temporary service lives until the end of this full expression, and so for the whole
        // of awaitTask.
        const LeRobotRuntimeReport report = awaitTask(service(answering(log, {}), c.platform).inspect());
        EXPECT_EQ(idsOf(report), (QStringList{"managed-runtime", "accelerator"}));
        EXPECT_EQ(report.checks.at(0).status, Status::missing);
        EXPECT_TRUE(report.checks.at(0).hint.has_value());
        EXPECT_EQ(report.checks.at(1).status, c.accelerator);
        EXPECT_EQ(report.trainingDevice, c.device);
        EXPECT_FALSE(report.ready());
        EXPECT_FALSE(report.runtimeVersion.has_value());
    }
    EXPECT_EQ(awaitTask(service(answering(log, {}), LeRobotHostPlatform::macos).inspect()).checks.at(1).detail,
              "Apple MPS");
    // The log is shared by all four inspections, so an empty one shows that device and status came
    // from the platform alone.
    EXPECT_TRUE(log->calls.isEmpty());
}

TEST_F(LeRobotRuntimeInspectionTest, StopsAtTheContractWithoutProbing)
{
    auto log = std::make_shared<ProbeLog>();
    makeRuntime(std::nullopt);
    // The probe would answer successfully, so the missing status can only come from the absent
    // metadata.
    LeRobotRuntimeReport report = awaitTask(service(answering(log, {0, "ok", ""})).inspect());
    EXPECT_EQ(idsOf(report), (QStringList{"managed-runtime", "runtime-contract", "accelerator"}));
    EXPECT_EQ(report.checks.at(0).detail, "OrvexDeck 已找到内置运行组件。");
    EXPECT_EQ(report.checks.at(1).status, Status::missing);
    EXPECT_EQ(report.trainingDevice, "cpu");

    // Each pair breaks one rule: wrong version, not portable, a skipped import, a skipped CLI
    // verifier, one CLI configuration too few, no version, and "verification" of the wrong type.
    // The last one renames the old object to "x", so the text remains valid JSON and only the type
    // is at fault.
    const QList<std::pair<QByteArray, QByteArray>> broken{
        {"\" 1.3.0 \"", "\"1.2.9\""},
        {"\"portable\": true", "\"portable\": false"},
        {"\"skippedImports\": []", "\"skippedImports\": [\"tqdm\"]"},
        {"\"skippedCliVerifier\": false", "\"skippedCliVerifier\": true"},
        {"\"train-resume\", ", ""},
        {"\"runtimeVersion\": \" 1.3.0 \",", ""},
        {"\"verification\": {", "\"verification\": 5, \"x\": {"},
    };
    for (const auto &[from, to] : broken) {
        writeText(root_ + "/orvexdeck-runtime.json", metadataJson(from, to));
        report = awaitTask(service(answering(log, {0, "ok", ""})).inspect());
        // The three are the folder, the contract and the accelerator; a fourth would mean that
        // inspection went on past the broken contract.
        EXPECT_EQ(report.checks.size(), 3) << to.constData();
        EXPECT_EQ(report.checks.at(1).status, Status::missing) << to.constData();
    }
    EXPECT_TRUE(log->calls.isEmpty());
    // The version as read is kept even when the contract fails.
    writeText(root_ + "/orvexdeck-runtime.json", metadataJson("\" 1.3.0 \"", "\"1.2.9\""));
    EXPECT_EQ(awaitTask(service(answering(log, {})).inspect()).runtimeVersion.value_or(""), "1.2.9");
}

TEST_F(LeRobotRuntimeInspectionTest, ACompleteRuntimeGivesEveryCheckInOrder)
{
    auto log = std::make_shared<ProbeLog>();
    // A leading "v" and a suffix such as "-rc2" must still satisfy the contract, and the version
    // is later shown exactly as written.
    makeRuntime(metadataJson("\" 1.3.0 \"", "\"v1.3.0-rc2\""));
    LeRobotRuntimeReport report = awaitTask(service(answering(log, {0, " Python 3.11 \n", ""})).inspect());
    // Fourteen fixed ids, then eighteen scripts, then the accelerator: 33 checks, in this order.
    QStringList expected{"managed-runtime", "runtime-contract", "runtime-python", "runtime-ffmpeg", "runtime-h264",
                         "lerobot",         "opencv",           "media-compatibility", "hf-auth", "feetech",
                         "kelvador",        "hf",               "hf-xet",          "smolvla"};
    for (const char *script :
         {"lerobot-calibrate", "lerobot-dataset-viz", "lerobot-edit-dataset", "lerobot-eval", "lerobot-find-cameras",
          "lerobot-find-joint-limits", "lerobot-find-port", "lerobot-imgtransform-viz", "lerobot-info", "lerobot-record",
          "lerobot-replay", "lerobot-setup-can", "lerobot-setup-motors", "lerobot-teleoperate", "lerobot-train",
          "lerobot-train-tokenizer", "orvexdeck-model", "orvexdeck-record"})
        expected.append(QStringLiteral("script.") + script);
    expected.append("accelerator");
    EXPECT_EQ(idsOf(report), expected);
    // The missing login gives only a warning, and a warning does not stop the runtime from being
    // ready.
    EXPECT_TRUE(report.ready());
    EXPECT_FALSE(report.huggingFaceAuthenticated());
    EXPECT_EQ(report.check("hf-auth")->status, Status::warning);
    EXPECT_EQ(report.check("managed-runtime")->detail, "OrvexDeck 已找到内置运行组件（v1.3.0-rc2）。");
    // The probe answered with spaces and a line break around the text, so the output is trimmed
    // before it is shown.
    EXPECT_EQ(report.check("runtime-python")->detail, "Python 3.11");
    // Comes from "videoCodec" in the metadata; the fake ffmpeg probe answered with the Python
    // text.
    EXPECT_EQ(report.check("runtime-h264")->detail, "libx264");
    EXPECT_EQ(report.check("smolvla")->status, Status::ready);
    EXPECT_EQ(report.check("hf-xet")->status, Status::ready);
    // With a full runtime the device choice is left open, whereas the reports that stop early on
    // Linux name "cpu".
    EXPECT_EQ(report.trainingDevice, "auto");
    // Just the interpreter and ffmpeg are probed, in that order. The other checks have to get by
    // without starting a process through the runner.
    EXPECT_EQ(log->calls.size(), 2);
    EXPECT_EQ(log->calls.at(0), (QStringList{root_ + "/python/bin/python3", "--version"}));
    EXPECT_EQ(log->calls.at(1), (QStringList{root_ + "/bin/ffmpeg", "-version"}));

    // Failing probes, a missing script, a string "true" and missing optional imports.
    writeText(root_ + "/orvexdeck-runtime.json",
              metadataJson("\"hf_xet\": true", "\"hf_xet\": \"true\"").replace(", \"videoBackend\": \"PyAV\"", ""));
    QFile::remove(root_ + "/bin/lerobot-train");
    report = awaitTask(service(answering(log, {3, "", "broken"})).inspect());
    // Failures change the status of a check but never drop it from the list. The full length also
    // shows that the contract still holds without "videoBackend"; otherwise there would be three
    // checks.
    ASSERT_EQ(report.checks.size(), expected.size());
    EXPECT_FALSE(report.ready());
    EXPECT_EQ(report.check("runtime-python")->status, Status::missing);
    EXPECT_EQ(report.check("runtime-ffmpeg")->detail, "内置视频编码组件不可用，采集视频数据集可能失败。");
    // The metadata still names libx264 here, so a listed codec is not enough to make this check
    // ready.
    EXPECT_EQ(report.check("runtime-h264")->status, Status::missing);
    EXPECT_EQ(report.check("media-compatibility")->hint.value_or(""), "OrvexDeck 会自动完成更新，请稍后重试。");
    // Only a JSON boolean counts, so the string "true" is treated as not installed. That costs a
    // warning and not a missing status.
    EXPECT_EQ(report.check("hf-xet")->status, Status::warning);
    EXPECT_EQ(report.check("script.lerobot-train")->detail, "策略训练（lerobot-train）尚未就绪，OrvexDeck 将自动修复。");
    EXPECT_EQ(report.check("script.lerobot-record")->detail, "已检测到 lerobot-record");
}

TEST_F(LeRobotRuntimeInspectionTest, ReadsTheHuggingFaceLoginWithoutKeepingIt)
{
    auto log = std::make_shared<ProbeLog>();
    makeRuntime(metadataJson());
    // Inspects afresh on each call, so every step below sees the current environment and token
    // file.
    auto authenticated = [&] {
        return awaitTask(service(answering(log, {0, "", ""})).inspect()).huggingFaceAuthenticated();
    };
    // Stays blank until the end of the test, so both later successes also show that a blank
    // variable does not end the search for a login.
    qputenv("HF_TOKEN", "   ");
    EXPECT_FALSE(authenticated());
    // A token file holding only whitespace counts as no login, just like the blank variable.
    writeText(workspace_.huggingFaceHome() + "/token", " \n");
    EXPECT_FALSE(authenticated());
    writeText(workspace_.huggingFaceHome() + "/token", "hf_secret\n");
    EXPECT_TRUE(authenticated());
    // Removed so that only the second variable can explain the next success.
    QFile::remove(workspace_.huggingFaceHome() + "/token");
    qputenv("HUGGING_FACE_HUB_TOKEN", "hf_other");
    EXPECT_TRUE(authenticated());
    // The environment outlives the test, and the plain TEST cases further down do not pass through
    // SetUp.
    qunsetenv("HUGGING_FACE_HUB_TOKEN");
    qunsetenv("HF_TOKEN");
}

TEST(LeRobotTrainingProbeTest, DecodesTheLastMarkerLine)
{
    struct Case {
        int exitCode;
        const char *output;
        std::optional<QString> device; // nothing: no result
        bool torch;
    };
    // The rows cover a trailing "\r\n", two markers of which the later one wins (mps, then cuda,
    // gives cuda), and wrong values: the string "true" counts as no torch and the unknown "tpu"
    // becomes "cpu". A non-zero exit code, an array in place of an object, or no marker at all
    // gives no result, even if the line itself would be readable.
    const Case cases[] = {
        {0, "ORVEXDECK_TRAINING_PROBE={\"torch\":true,\"device\":\"mps\"}\r\n", "mps", true},
        {0, "ORVEXDECK_TRAINING_PROBE={\"torch\":true,\"device\":\"mps\"}\nORVEXDECK_TRAINING_PROBE={\"torch\":true,\"device\":\"cuda\"}",
         "cuda", true},
        {0, "ORVEXDECK_TRAINING_PROBE={\"torch\":\"true\",\"device\":\"tpu\"}", "cpu", false},
        {1, "ORVEXDECK_TRAINING_PROBE={\"torch\":true,\"device\":\"cuda\"}", std::nullopt, false},
        {0, "ORVEXDECK_TRAINING_PROBE=[]", std::nullopt, false},
        {0, "nothing", std::nullopt, false},
    };
    for (const Case &c : cases) {
        const auto decoded = SystemLeRobotRuntimeService::decodeTrainingProbe({c.exitCode, c.output, {}});
        // Stops on a mismatch, so a decoded value is compared only when the row has a device to
        // dereference.
        ASSERT_EQ(decoded.has_value(), c.device.has_value()) << c.output;
        if (decoded) {
            EXPECT_EQ(decoded->device, *c.device);
            EXPECT_EQ(decoded->torchAvailable, c.torch);
            EXPECT_TRUE(decoded->probed);
        }
    }
}

// The generated runtime zipped, installed by the installer from a local package and
// inspected with its real probes.
TEST(LeRobotInstalledRuntimeTest, InstalledTestRuntimeIsReadyAndAHangingProbeIsEnded)
{
    QTemporaryDir folder;
    LeRobotTestRuntime built(QDir(folder.path()).filePath("built"));
    ASSERT_TRUE(built.ok());
    const QString zip = QDir(folder.path()).filePath("bundle/lerobot-runtime.zip");
    QDir().mkpath(QFileInfo(zip).path());
    QProcess make;
    // Arguments are the mode, the source folder, the name "runtime" and the target zip. The
    // fixture folder is a macro that joins the script name as adjacent string literals.
    make.start("/usr/bin/python3", {ORVEXDECK_RUNTIME_ARCHIVES_FIXTURE "/make_runtime_archive.py", "folder",
                                    built.root(), "runtime", zip});
    // Also false when python3 could not be started at all, so this comes before the exit code is
    // looked at.
    ASSERT_TRUE(make.waitForFinished(300000));
    ASSERT_EQ(make.exitCode(), 0);

    const QString root = QDir(folder.path()).filePath("home/.orvexdeck/lerobot/runtime");
    RuntimePackage package;
    package.url = QUrl::fromLocalFile(zip).toString();
    package.size = QFileInfo(zip).size();
    RuntimeInstallerOptions installerOptions;
    installerOptions.applicationFolder = QDir(folder.path()).filePath("app");
    RuntimeInstaller installer(std::make_shared<QNetworkAccessManager>(), installerOptions);
    // Installation reports through a stream of events. The package has a file URL and the real
    // size of the zip, so nothing is fetched over the network for it.
    auto events = installer.install(std::make_shared<CancelSignal>(), package, root,
                                    root + ".download");
    std::optional<RuntimeInstallProgress> last;
    // An empty optional ends the stream. The event before it tells how the installation went, so
    // just the latest is kept.
    for (;;) {
        std::optional<RuntimeInstallProgress> event = awaitTask(events->next(), 120000);
        if (!event)
            break;
        last = event;
    }
    ASSERT_TRUE(last.has_value());
    ASSERT_EQ(last->stage, RuntimeInstallStage::ready) << last->message.value_or("").toStdString();

    const LeRobotWorkspacePaths workspace(QDir(folder.path()).filePath("workspace"));
    // No options are passed, so this service uses its own probe runner and time limit.
    SystemLeRobotRuntimeService service(LeRobotRuntimePaths::fromRuntimeRoot(root), workspace);
    const LeRobotRuntimeReport report = awaitTask(service.inspect(), 120000);
    // Warnings are allowed, since the login check for one may give them; only a missing part is a
    // failure, and it is named by id and detail.
    for (const LeRobotRuntimeCheck &check : report.checks)
        EXPECT_NE(check.status, Status::missing) << check.id.toStdString() << ": " << check.detail.toStdString();
    EXPECT_TRUE(report.ready());
    EXPECT_EQ(report.runtimeVersion.value_or(""), "1.3.0");
    EXPECT_TRUE(report.check("runtime-ffmpeg")->detail.startsWith("ffmpeg version"));

    const LeRobotTrainingCapabilities capabilities = awaitTask(service.inspectTrainingCapabilities(), 120000);
    // Tells a decoded answer apart from a default, which matters because the expected device is
    // plain "cpu".
    EXPECT_TRUE(capabilities.probed);
    EXPECT_TRUE(capabilities.torchAvailable);
    EXPECT_EQ(capabilities.device, "cpu");

    // An ffmpeg that never answers is ended at the (shortened) limit, with its child.
    const QString pidFile = QDir(folder.path()).filePath("ffmpeg-child.pid");
    // The shell puts a sleep in the background, records its process id and waits. Ending only the
    // shell would leave the sleep running, and the check at the end looks for exactly that.
    writeText(root + "/bin/ffmpeg",
              "#!/bin/sh\nsleep 600 &\necho $! > '" + QFile::encodeName(pidFile) + "'\nwait\n", true);
    SystemLeRobotRuntimeServiceOptions shortLimit;
    // Must stay long enough for the real interpreter to answer, since its check is expected to be
    // ready below.
    shortLimit.probeTimeout = 1500ms;
    SystemLeRobotRuntimeService impatient(LeRobotRuntimePaths::fromRuntimeRoot(root), workspace, shortLimit);
    const LeRobotRuntimeReport hung = awaitTask(impatient.inspect(), 60000);
    EXPECT_FALSE(hung.ready());
    EXPECT_EQ(hung.check("runtime-ffmpeg")->status, Status::missing);
    // One probe running out of time must not spoil the result of the other.
    EXPECT_EQ(hung.check("runtime-python")->status, Status::ready);
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const qint64 sleeper = pid.readAll().trimmed().toLongLong();
    // toLongLong gives 0 for an empty or unreadable file, which would not be a usable process id.
    ASSERT_GT(sleeper, 0);
    // Polled because a process may take a moment to disappear after being ended. The sleep lasts
    // 600 seconds, far longer than this test allows for the inspection, so its absence means that
    // it was ended along with the shell.
    EXPECT_TRUE(pollUntil([&] { return !leRobotProcessAlive(sleeper); }, 10000));
}
