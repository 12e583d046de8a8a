/*
 * Judges an installed runtime and turns the findings into a list of checks with user-facing texts.
 * inspect() works in stages: Python's presence, then the metadata contract, then two version
 * probes, the login and the scripts; a failure in either of the first two ends the inspection
 * early with a short report. The training device is left open there, because finding it means
 * importing torch, which inspectTrainingCapabilities() does in a separate process whose output
 * decodeTrainingProbe() reads. Both entry points use only the paths and options given to the
 * constructor and keep no results between calls.
 */
#include "lerobot/inspection/system_lerobot_runtime_service.h"

#include "common/file_system_exception.h"
#include "lerobot/inspection/lerobot_runtime_metadata.h"
#include "runtime/runtime_download_service.h"
#include "runtime/runtime_messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

using Status = LeRobotRuntimeCheckStatus;

const QString kDetected = QStringLiteral("已检测到");
// Must match the prefix printed at the end of the probe script below, or decodeTrainingProbe finds
// no result.
const QString kTrainingMarker = QStringLiteral("ORVEXDECK_TRAINING_PROBE=");

// Output during the torch import is swallowed, so that it does not mix with the result line.
// Catching BaseException lets the script print its result even when the import fails. "torch" is
// set before the devices are queried, so a failing CUDA query still reports torch as present, with
// device "cpu". The compact JSON stays on one line, which the line-wise decoder needs.
const char *const kTrainingProbeScript = R"PY(import contextlib, io, json
result = {"torch": False, "device": "cpu"}
try:
    with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(io.StringIO()):
        import torch
    result["torch"] = True
    if torch.cuda.is_available():
        result["device"] = "cuda"
    elif getattr(torch.backends, "mps", None) is not None and torch.backends.mps.is_available():
        result["device"] = "mps"
except BaseException:
    pass
print("ORVEXDECK_TRAINING_PROBE=" + json.dumps(result, separators=(",", ":")), flush=True)
)PY";

struct ScriptEntry {
    const char *name;
    const char *label;
};

// The names double as file names in the runtime and as the tail of the check ids, such as
// "script.lerobot-train". Each entry is required: inspect() reports an absent one as missing, and
// that alone makes the report not ready.
const ScriptEntry kScripts[] = {
    {"lerobot-calibrate", "校准"},
    {"lerobot-dataset-viz", "数据集预览"},
    {"lerobot-edit-dataset", "数据集信息"},
    {"lerobot-eval", "仿真评估"},
    {"lerobot-find-cameras", "摄像头探测"},
    {"lerobot-find-joint-limits", "关节限位采样"},
    {"lerobot-find-port", "串口识别"},
    {"lerobot-imgtransform-viz", "图像增强预览"},
    {"lerobot-info", "运行环境信息"},
    {"lerobot-record", "采集/评估"},
    {"lerobot-replay", "数据回放"},
    {"lerobot-setup-can", "CAN 总线配置"},
    {"lerobot-setup-motors", "电机配置"},
    {"lerobot-teleoperate", "遥操作"},
    {"lerobot-train", "策略训练"},
    {"lerobot-train-tokenizer", "Tokenizer 训练"},
    {"orvexdeck-model", "模型资产管理"},
    {"orvexdeck-record", "软件内采集控制"},
};

// A failed check is missing by default, which makes the whole report not ready. With warningOnly
// it becomes a warning, which ready() ignores; use that for features the user can work without.
// The hint is attached only on failure.
LeRobotRuntimeCheck availabilityCheck(const QString &id, const QString &title, const QString &problem, bool available,
                                      const QString &readyDetail = kDetected, bool warningOnly = false,
                                      std::optional<QString> hint = std::nullopt)
{
    if (available)
        return {id, title, Status::ready, readyDetail, std::nullopt};
    return {id, title, warningOnly ? Status::warning : Status::missing, problem, std::move(hint)};
}

// Judges a version probe by its exit code alone; the output serves only as detail. Standard output
// is preferred, then standard error, then a fixed text, so a successful check never has an empty
// detail. For example, exit code 0 with "Python 3.12.1\n" gives "Python 3.12.1".
LeRobotRuntimeCheck commandResultCheck(const QString &id, const QString &title, const QString &problem,
                                       const LeRobotProbeResult &result)
{
    if (result.exitCode != 0)
        return {id, title, Status::missing, problem, std::nullopt};
    QString detail = result.standardOutput.trimmed();
    if (detail.isEmpty())
        detail = result.standardError.trimmed();
    if (detail.isEmpty())
        detail = kDetected;
    return {id, title, Status::ready, detail, std::nullopt};
}

// Never gives a missing status, so the training device cannot make a report not ready. Values
// other than "auto", "cpu" and "mps" are reported as CUDA, so a new device name needs its own
// branch here.
LeRobotRuntimeCheck deviceCheck(const QString &device)
{
    const QString id = QStringLiteral("accelerator");
    const QString title = QStringLiteral("训练设备");
    if (device == QLatin1String("auto"))
        return {id, title, Status::warning, QStringLiteral("训练设备将在后台检测，不影响机械臂配置和数据采集。"), std::nullopt};
    if (device == QLatin1String("cpu"))
        return {id, title, Status::warning, QStringLiteral("未检测到 CUDA 或 Apple MPS，CPU 可运行但不推荐训练 VLA。"),
                std::nullopt};
    if (device == QLatin1String("mps"))
        return {id, title, Status::ready, QStringLiteral("Apple MPS"), std::nullopt};
    return {id, title, Status::ready, QStringLiteral("CUDA"), std::nullopt};
}

// Presence alone decides the status; a version only changes the text. Whether that version is
// acceptable is the matter of the contract check.
LeRobotRuntimeCheck managedRuntimeCheck(bool present, const std::optional<QString> &version)
{
    const QString id = QStringLiteral("managed-runtime");
    const QString title = QStringLiteral("内置运行组件");
    if (!present)
        return {id, title, Status::missing, QStringLiteral("SO-ARM101 支持文件尚未就绪。"),
                QStringLiteral("OrvexDeck 会自动完成初始化；若本地文件损坏，") + runtimeGateRemedyText(runtimeManifestHostConfigured())};
    if (version)
        return {id, title, Status::ready, QStringLiteral("OrvexDeck 已找到内置运行组件（") + *version + QStringLiteral("）。"),
                std::nullopt};
    return {id, title, Status::ready, QStringLiteral("OrvexDeck 已找到内置运行组件。"), std::nullopt};
}

LeRobotRuntimeCheck contractCheck(bool holds)
{
    const QString id = QStringLiteral("runtime-contract");
    const QString title = QStringLiteral("完整体验能力");
    if (holds)
        return {id, title, Status::ready, QStringLiteral("配置、采集、训练续跑和策略运行能力已就绪。"), std::nullopt};
    return {id, title, Status::missing, QStringLiteral("内置运行组件版本过旧或信息不完整，需要由 OrvexDeck 自动更新。"),
            QStringLiteral("OrvexDeck 会自动完成更新，无需安装或配置其它软件。")};
}

// A script's presence; an error other than "not there" is the caller's to see.
bool scriptExists(const QString &path)
{
    struct stat info {};
    // stat follows links, so a link whose target is gone counts as absent. Only existence is
    // tested, not whether the file can be executed.
    if (::stat(QFile::encodeName(path).constData(), &info) == 0)
        return true;
    // ENOTDIR means a parent in the path is a plain file, so the script cannot be there either.
    // Other errors, such as a directory that may not be searched, leave the answer unknown and are
    // thrown instead of being reported as a missing script.
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    throw FileSystemException(QStringLiteral("无法检查运行组件文件 ") + path + QStringLiteral("。"), path,
                              QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

SystemLeRobotRuntimeService::SystemLeRobotRuntimeService(LeRobotRuntimePaths runtime, LeRobotWorkspacePaths workspace,
                                                         SystemLeRobotRuntimeServiceOptions options)
    : runtime_(std::move(runtime)), workspace_(std::move(workspace)), options_(std::move(options))
{
}

QString SystemLeRobotRuntimeService::hostDefaultDevice() const
{
    // Apple silicon always has MPS; elsewhere nothing is known until torch is asked.
    return options_.platform == LeRobotHostPlatform::macos ? QStringLiteral("mps") : QStringLiteral("cpu");
}

// Looks only for a token that is not blank, first in the two environment variables and then in the
// token file; it does not ask the Hub whether the token is accepted.
bool SystemLeRobotRuntimeService::huggingFaceAuthenticated() const
{
    for (const char *name : {"HF_TOKEN", "HUGGING_FACE_HUB_TOKEN"}) {
        if (!qEnvironmentVariable(name).trimmed().isEmpty())
            return true;
    }
    // Without a workspace root the token file is not looked for, and only the environment could
    // have given a login.
    if (workspace_.root().trimmed().isEmpty())
        return false;
    QFile token(QDir(workspace_.huggingFaceHome()).filePath(QStringLiteral("token")));
    if (!token.open(QIODevice::ReadOnly))
        return false;
    return !token.readAll().trimmed().isEmpty();
}

QCoro::Task<LeRobotRuntimeReport> SystemLeRobotRuntimeService::inspect()
{
    LeRobotRuntimeReport report;
    report.paths = runtime_;
    const bool pythonPresent = QFileInfo::exists(runtime_.pythonExecutable());
    // Metadata is read only when Python exists, so a leftover metadata file without an interpreter
    // cannot make the runtime look present.
    const std::optional<LeRobotRuntimeMetadata> metadata =
        pythonPresent ? readLeRobotRuntimeMetadata(runtime_.root()) : std::nullopt;
    const std::optional<QString> version = metadata ? metadata->runtimeVersion : std::nullopt;
    report.checks.append(managedRuntimeCheck(pythonPresent, version));
    // The early report holds just the managed-runtime and accelerator checks. Looking up another
    // id, such as "hf-auth", then gives null, so huggingFaceAuthenticated() is false on the report
    // even if a token exists.
    if (!pythonPresent) {
        report.trainingDevice = hostDefaultDevice();
        report.checks.append(deviceCheck(report.trainingDevice));
        co_return report;
    }
    // Set before the contract is judged, so a report on a rejected runtime still names the version
    // that was found.
    report.runtimeVersion = version;
    const bool contract = metadata && metadata->meetsContract();
    report.checks.append(contractCheck(contract));
    // A runtime that fails the contract is not probed: its missing contract check already makes
    // the report not ready.
    if (!contract) {
        report.trainingDevice = hostDefaultDevice();
        report.checks.append(deviceCheck(report.trainingDevice));
        co_return report;
    }

    // The two probes run side by side; the login test only reads a file meanwhile.
    QCoro::Task<LeRobotProbeResult> pythonProbe =
        options_.probe(runtime_.pythonExecutable(), {QStringLiteral("--version")}, options_.probeTimeout);
    QCoro::Task<LeRobotProbeResult> ffmpegProbe =
        options_.probe(runtime_.script(QStringLiteral("ffmpeg")), {QStringLiteral("-version")}, options_.probeTimeout);
    const bool authenticated = huggingFaceAuthenticated();
    // A QCoro task starts running when it is called, so both probes are under way before this
    // first wait. Calling and awaiting them one by one would add up their times.
    const LeRobotProbeResult python = co_await std::move(pythonProbe);
    const LeRobotProbeResult ffmpeg = co_await std::move(ffmpegProbe);

    // The dereference is valid because contract can be true only when metadata holds a value.
    const LeRobotRuntimeMetadata &m = *metadata;
    const QString autoRepair = QStringLiteral("，OrvexDeck 将自动修复。");
    report.checks.append(commandResultCheck(QStringLiteral("runtime-python"), QStringLiteral("内置 Python"),
                                            QStringLiteral("SO-ARM101 基础支持文件不可用") + autoRepair, python));
    report.checks.append(commandResultCheck(QStringLiteral("runtime-ffmpeg"), QStringLiteral("视频编码组件"),
                                            QStringLiteral("内置视频编码组件不可用，采集视频数据集可能失败。"), ffmpeg));
    report.checks.append(availabilityCheck(QStringLiteral("runtime-h264"), QStringLiteral("H.264 视频编码"),
                                           QStringLiteral("H.264 视频保存能力尚未就绪") + autoRepair, m.hasH264(),
                                           m.videoCodec));
    // The contract already demands this import, so the check is ready whenever this point is
    // reached. The same goes for feetech, kelvador and hf below.
    report.checks.append(availabilityCheck(QStringLiteral("lerobot"), QStringLiteral("LeRobot"),
                                           QStringLiteral("SO-ARM101 控制能力尚未就绪") + autoRepair,
                                           m.imports.contains(QStringLiteral("lerobot"))));
    report.checks.append(availabilityCheck(QStringLiteral("opencv"), QStringLiteral("摄像机支持"),
                                           QStringLiteral("摄像机支持尚未就绪") + autoRepair, !m.opencv.isEmpty(),
                                           m.opencv));
    // Needs both OpenCV and the PyAV backend, so it can be missing while the opencv check above is
    // ready.
    report.checks.append(availabilityCheck(
        QStringLiteral("media-compatibility"), QStringLiteral("摄像机组件"), QStringLiteral("内置摄像机组件需要更新。"),
        !m.opencv.isEmpty() && m.videoBackend.toLower() == QLatin1String("pyav"),
        QStringLiteral("内置摄像机组件已就绪。"), false, QStringLiteral("OrvexDeck 会自动完成更新，请稍后重试。")));
    // A warning only, since a login matters for uploads and not for local recording or training.
    report.checks.append(availabilityCheck(QStringLiteral("hf-auth"), QStringLiteral("Hugging Face 账号"),
                                           QStringLiteral("未登录，仅影响 Hub 上传；本地采集与训练仍可使用。"),
                                           authenticated, QStringLiteral("已登录，可上传数据集和策略。"), true));
    report.checks.append(availabilityCheck(QStringLiteral("feetech"), QStringLiteral("总线舵机兼容层"),
                                           QStringLiteral("舵机通信能力尚未就绪") + autoRepair,
                                           m.imports.contains(QStringLiteral("lerobot.motors.feetech"))));
    report.checks.append(availabilityCheck(QStringLiteral("kelvador"), QStringLiteral("Kelvador QJ 系列舵机"),
                                           QStringLiteral("SO-ARM101 舵机支持尚未就绪") + autoRepair,
                                           m.imports.contains(QStringLiteral("lerobot.motors.kelvador"))));
    report.checks.append(availabilityCheck(QStringLiteral("hf"), QStringLiteral("Hugging Face CLI"),
                                           QStringLiteral("Hub 同步组件不可用，仍可在本机完成采集与训练。"),
                                           m.imports.contains(QStringLiteral("huggingface_hub")), kDetected, true));
    // A package that the metadata does not mention counts as unavailable, because value() falls
    // back to false.
    report.checks.append(availabilityCheck(QStringLiteral("hf-xet"), QStringLiteral("Hub/Xet 大文件传输"),
                                           QStringLiteral("内置 Hub 大文件传输组件不可用，仍可在本机完成采集与训练。"),
                                           m.optionalImports.value(QStringLiteral("hf_xet"), false), kDetected, true));
    report.checks.append(availabilityCheck(QStringLiteral("smolvla"), QStringLiteral("SmolVLA 训练依赖"),
                                           QStringLiteral("SmolVLA 高级训练依赖不可用，ACT 训练仍可继续。"),
                                           m.smolVlaAvailable(), kDetected, true));
    for (const ScriptEntry &entry : kScripts) {
        const QString name = QString::fromUtf8(entry.name);
        const QString label = QString::fromUtf8(entry.label);
        // May throw when the file system cannot answer. The exception then leaves inspect()
        // through the awaited task, and the checks gathered so far are lost with it.
        if (scriptExists(runtime_.script(name)))
            report.checks.append({QStringLiteral("script.") + name, label, Status::ready,
                                  QStringLiteral("已检测到 ") + name, std::nullopt});
        else
            report.checks.append({QStringLiteral("script.") + name, label, Status::missing,
                                  label + QStringLiteral("（") + name + QStringLiteral("）尚未就绪，OrvexDeck 将自动修复。"),
                                  std::nullopt});
    }
    // "auto" stands for not yet known. It shows as a warning, so the report can be ready before
    // torch has been asked.
    report.checks.append(deviceCheck(QStringLiteral("auto")));
    report.trainingDevice = QStringLiteral("auto");
    co_return report;
}

// Expects the marker at the very start of a line and ignores all other lines. The output
// "note\r\nORVEXDECK_TRAINING_PROBE={"torch":true,"device":"mps"}\r\n" gives device "mps" with
// torchAvailable and probed set. smolVlaAvailable keeps its default, because the probe does not
// report it; the caller fills it in.
std::optional<LeRobotTrainingCapabilities> SystemLeRobotRuntimeService::decodeTrainingProbe(const LeRobotProbeResult &result)
{
    if (result.exitCode != 0)
        return std::nullopt;
    static const QRegularExpression lineBreak(QStringLiteral("\\r?\\n"));
    QString marked;
    bool found = false;
    // The loop does not stop at the first match, so the last marked line wins.
    for (const QString &line : result.standardOutput.split(lineBreak)) {
        if (line.startsWith(kTrainingMarker)) {
            marked = line.mid(kTrainingMarker.size());
            found = true;
        }
    }
    if (!found)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(marked.toUtf8());
    // Broken JSON gives a null document, which is not an object, so it is turned down here as
    // well.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    LeRobotTrainingCapabilities capabilities;
    const QString device = object.value(QLatin1String("device")).toString();
    // Only "cuda" and "mps" are taken over. A missing, mistyped or unknown device becomes "cpu",
    // which keeps the field within its three documented values.
    capabilities.device =
        device == QLatin1String("cuda") || device == QLatin1String("mps") ? device : QStringLiteral("cpu");
    capabilities.torchAvailable = object.value(QLatin1String("torch")) == QJsonValue(true);
    capabilities.probed = true;
    return capabilities;
}

// Combines two sources: SmolVLA support comes from the metadata file, torch and the device from
// the probe. Without a Python executable the defaults are returned and no process is started.
QCoro::Task<LeRobotTrainingCapabilities> SystemLeRobotRuntimeService::inspectTrainingCapabilities()
{
    LeRobotTrainingCapabilities capabilities;
    if (!QFileInfo::exists(runtime_.pythonExecutable()))
        co_return capabilities;
    const std::optional<LeRobotRuntimeMetadata> metadata = readLeRobotRuntimeMetadata(runtime_.root());
    const bool smolVla = metadata && metadata->smolVlaAvailable();
    capabilities.smolVlaAvailable = smolVla;
    const QStringList arguments{QStringLiteral("-c"), QString::fromUtf8(kTrainingProbeScript)};
    LeRobotProbeResult result;
    // A probe that throws is replaced by a default result and goes through the same decoding as a
    // failed one, so no exception from it reaches the caller.
    try {
        QCoro::Task<LeRobotProbeResult> probing = options_.probe(runtime_.pythonExecutable(), arguments,
                                                                 options_.probeTimeout);
        result = co_await std::move(probing);
    } catch (...) {
        result = LeRobotProbeResult{};
    }
    if (std::optional<LeRobotTrainingCapabilities> decoded = decodeTrainingProbe(result)) {
        decoded->smolVlaAvailable = smolVla;
        co_return *decoded;
    }
    // Without a usable probe result the device stays "cpu" and probed stays false, which lets the
    // caller tell this from a measured "cpu". The SmolVLA answer is kept, since it does not depend
    // on the probe.
    co_return capabilities;
}
