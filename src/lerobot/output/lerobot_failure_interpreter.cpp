/*
 * Turns the text of a failed task into one user-facing hint by searching it for known phrases.
 * Both streams are joined and lowercased once, then a fixed sequence of tests runs and the first
 * match returns, so the order of the tests decides the hint when several phrases occur together.
 * The command id selects the wording where the same failure needs different advice for uploading,
 * recording, training or evaluation. Nothing is kept between calls.
 */
#include "lerobot/output/lerobot_failure_interpreter.h"

#include "runtime/runtime_download_service.h"
#include "runtime/runtime_messages.h"

#include <QRegularExpression>

#include <initializer_list>

namespace {

// Matching is case sensitive and expects text that is already lowercase, so needles must be
// written in lowercase too; one with a capital letter could not match.
class SearchText {
public:
    explicit SearchText(QString text) : text_(std::move(text)) {}

    bool has(const char *needle) const { return text_.contains(QString::fromUtf8(needle)); }
    bool any(std::initializer_list<const char *> needles) const
    {
        for (const char *needle : needles)
            if (has(needle))
                return true;
        return false;
    }
    bool serialReference() const
    {
        // The word boundaries and the required digits let "com3" count as a port while "command"
        // and "telecom3" do not. The lowercase pattern is enough because the text was lowercased
        // before.
        static const QRegularExpression com(QStringLiteral("\\bcom\\d+\\b"));
        return any({"/dev/tty", "/dev/cu.", "motorsbus", "serial"}) || com.match(text_).hasMatch();
    }
    // Needed only for phrases that do not say which device they are about, such as a busy
    // resource.
    bool cameraReference() const { return any({"camera", "opencv", "/dev/video", "videoio"}); }

private:
    QString text_;
};

LeRobotFailureHint hint(LeRobotFailureKind kind, const char *title, QString guidance)
{
    return {QString::fromUtf8(title), std::move(guidance), kind};
}

// Lets callers pass a literal; converting it to QString selects the overload above, so this does
// not call itself.
LeRobotFailureHint hint(LeRobotFailureKind kind, const char *title, const char *guidance)
{
    return hint(kind, title, QString::fromUtf8(guidance));
}

// The kind is the same on all three paths. Commands that write to the repository get advice about
// write access, the others about the repository ID and read access.
LeRobotFailureHint repositoryAccess(const QString &commandId)
{
    const char *readGuidance = "请检查 owner/name 格式的仓库 ID；私有仓库需要在软件内重新登录具有相应权限的 Token。";
    if (commandId == QStringLiteral("dataset.upload") || commandId == QStringLiteral("dataset.record"))
        return hint(LeRobotFailureKind::repositoryAccess, "Hugging Face 登录无效或当前账号没有写入权限。",
                    "请在软件内重新登录具有写入权限的 Token，并确认数据集地址属于当前账号或组织。本地数据不会被删除，也不需要重新录制。");
    if (commandId == QStringLiteral("policy.train") || commandId == QStringLiteral("dataset.info"))
        return hint(LeRobotFailureKind::repositoryAccess, "数据集不存在或当前账号没有读取权限。", readGuidance);
    return hint(LeRobotFailureKind::repositoryAccess, "Hugging Face 账号没有访问该仓库的权限。", readGuidance);
}

// Evaluation shares the recording text. Training has its own because it can go on from a
// checkpoint, and other commands get the general advice.
LeRobotFailureHint storageExhausted(const QString &commandId)
{
    if (commandId == QStringLiteral("dataset.record") || commandId == QStringLiteral("evaluate.policy"))
        return hint(LeRobotFailureKind::storageExhausted, "数据保存空间不足。",
                    "请释放至少 2 GB 磁盘空间后重试；已经完整保存的示范会保留，OrvexDeck 会自动续录。");
    if (commandId == QStringLiteral("policy.train"))
        return hint(LeRobotFailureKind::storageExhausted, "训练结果保存空间不足。",
                    "请释放至少 5 GB 磁盘空间后重试；若已生成检查点，可点击“继续上次训练”。");
    return hint(LeRobotFailureKind::storageExhausted, "OrvexDeck 工作区磁盘空间不足。", "请释放磁盘空间后重试，软件不会删除已经保存的数据。");
}

} // namespace

std::optional<LeRobotFailureHint> interpretLeRobotFailure(const QString &commandId, const QString &errorText,
                                                          const QString &outputText)
{
    using K = LeRobotFailureKind;
    // The line break between the streams keeps a phrase from forming out of the end of one and the
    // start of the other.
    const SearchText text((outputText + u'\n' + errorText).toLower());

    // Both parts are required: a start failure that names neither component goes on to the later
    // tests.
    if (text.has("无法启动任务") && text.any({"orvexdeck 内置组件", "so-arm101 支持文件"}))
        return hint(K::runtimeIncomplete, "SO-ARM101 支持文件需要修复。",
                    QStringLiteral("OrvexDeck 正在自动检查随软件提供的文件；若本地修复失败，")
                        + runtimeGateRemedyText(runtimeManifestHostConfigured()));
    // A denied permission can concern an ordinary file, so a serial reference must occur as well.
    // It may stand anywhere in the text, not just on the same line.
    if (text.any({"permission denied", "operation not permitted", "access is denied"}) && text.serialReference())
        return hint(K::serialPermission, "没有串口访问权限。",
                    "Linux：打开系统终端，执行 sudo usermod -aG dialout \"$USER\"，输入登录密码后注销并重新登录，再回到 OrvexDeck "
                    "重试。若系统没有 dialout 组，请安装产品提供的 udev 规则。macOS/Windows：关闭串口调试、烧录或监控软件后重试。");
    // Runs before the camera test, which shares "device or resource busy". With "/dev/ttyacm0" in
    // the text the busy device is reported as the arm's port, even if a camera is mentioned too.
    if (text.any({"no such file or directory", "could not open port", "port is busy", "device or resource busy",
                  "port not open", "device not configured", "device disconnected", "returned no data",
                  "input/output error", "clearcommerror failed", "the system cannot find the file specified"})
        && text.serialReference())
        return hint(K::serialUnavailable, "机械臂串口不可用。", "请重新插拔 USB 线，返回“绑定串口”刷新端口，并确认主臂和从臂没有选反。");
    if (text.any({"not authorized to capture video", "camera permission denied", "camera access denied",
                  "camera authorization denied", "video capture access is denied"}))
        return hint(K::cameraPermission, "OrvexDeck 没有摄像机权限。",
                    "macOS：打开“系统设置 > 隐私与安全性 > 相机”，允许 OrvexDeck 后重新打开软件。Windows：打开“设置 > 隐私和安全性 > "
                    "相机”，允许桌面应用访问相机。Linux：确认当前用户可访问 /dev/video*。");
    // Only the busy phrase needs a camera reference; the others are specific enough alone. Busy
    // text that gets this far has no serial reference.
    if ((text.has("device or resource busy") && text.cameraReference())
        || text.any({"camera index out of range", "camera disconnected", "cannot open camera", "can't open camera",
                     "failed to open camera", "failed to read frame", "camera read failed"}))
        return hint(K::cameraUnavailable, "摄像机无法打开。", "请关闭会议、直播或相机软件，重新插拔摄像机，然后在“绑定摄像机”中重新检测和预览。");
    if (text.has("calibration") && text.any({"not found", "missing", "not calibrated"}))
        return hint(K::calibrationMissing, "没有找到当前机械臂的校准数据。", "请返回“校准验证”，使用相同的机械臂 ID 重新完成从臂和主臂校准。");
    if (text.any({"repositorynotfounderror", "401 unauthorized", "403 forbidden", "403 client error",
                  "invalid username or password", "invalid token", "token is invalid", "invalid user token",
                  "bad credentials", "authentication failed"}))
        return repositoryAccess(commandId);
    if (text.has("'policy.repo_id' argument missing") || (text.has("policy.repo_id") && text.has("missing")))
        return hint(K::policyRepositoryMissing, "上传策略前需要填写策略仓库 ID。", "请在“训练参数”的高级设置中填写 owner/name 格式的策略仓库 ID。");
    // Evaluation has a separate text because reducing the batch size is advice for training.
    if (text.any({"cuda out of memory", "mps backend out of memory", "outofmemoryerror"})) {
        if (commandId == QStringLiteral("evaluate.policy"))
            return hint(K::acceleratorOutOfMemory, "运行设备显存不足。",
                        "请关闭其他占用显卡的程序后重试；SmolVLA 策略仍无法运行时，请改用 ACT 策略或在更高显存的电脑上运行。");
        return hint(K::acceleratorOutOfMemory, "训练设备显存不足。", "请减小 Batch Size；SmolVLA 仍无法运行时，请改用 ACT 或更高显存的训练设备。");
    }
    if (text.has("output directory") && text.has("already exists"))
        return hint(K::outputDirectoryExists, "训练输出目录已存在。",
                    "OrvexDeck 会在下次启动时自动创建新的训练目录；也可以在训练参数中选择新的输出目录。");
    // Tested before the general disk phrases, so that a model download whose output also says "no
    // space left on device" keeps its own hint about resumable progress.
    if (text.has("orvexdeck_model_error insufficient_space"))
        return hint(K::modelStorage, "模型准备空间不足。", "请至少释放 2 GB 磁盘空间后重试；已完成的下载进度会保留。");
    if (text.any({"no space left on device", "disk quota exceeded", "there is not enough space on the disk"}))
        return storageExhausted(commandId);
    // Same kind as the first test but reached without the start failure message, for a task that
    // ran and then could not import a module.
    if (text.any({"no module named", "modulenotfounderror"}))
        return hint(K::runtimeIncomplete, "SO-ARM101 支持文件不完整。",
                    QStringLiteral("OrvexDeck 会自动检查并修复；若本地文件无法使用，")
                        + runtimeGateRemedyText(runtimeManifestHostConfigured()));
    // "failed to read" needs "motor" beside it because other devices fail with the same words;
    // "failed to read frame" was already taken by the camera test.
    if ((text.has("failed to read") && text.has("motor")) || text.any({"missing motor", "missing motor ids", "motor check failed"})
        || (text.has("motor") && text.has("was not found")) || text.has("motor communication"))
        return hint(K::motorUnavailable, "机械臂舵机检查未通过。",
                    "请先关闭电源，检查舵机串联线方向和插头，再重新通电检查。只有自组装或更换过舵机时，才需要使用“重新设置舵机 ID”。");
    // From here on the kind is networkUnavailable and only the words differ. The specific causes
    // come first, since the last group holds phrases that accompany many of them.
    if (text.any({"429 too many requests", "429 client error", "too many requests", "ratelimit", "rate limit exceeded"}))
        return hint(K::networkUnavailable, "Hugging Face 请求过于频繁。", "请等待几分钟后再次同步。已经保存在本机的数据和训练结果不会受到影响。");
    // An error such as "max retries exceeded (caused by proxyerror)" also matches the last group;
    // testing the proxy earlier reports the actual cause.
    if (text.any({"proxyerror", "unable to connect to proxy", "proxy tunnel", "tunnel connection failed"}))
        return hint(K::networkUnavailable, "代理连接失败。", "请检查系统代理地址、端口和网络连接后重试。OrvexDeck 会保留全部本地数据。");
    if (text.any({"sslerror", "certificate verify failed", "ssl certificate", "tls handshake"}))
        return hint(K::networkUnavailable, "安全网络连接验证失败。",
                    "请确认系统日期时间正确；若使用企业代理，请检查其 HTTPS 证书配置后重试。本地数据不会受到影响。");
    // Precedes the last group for the same reason: "max retries exceeded" with "connecttimeout" is
    // reported as a timeout.
    if (text.any({"readtimeout", "connecttimeout", "connection timed out", "request timed out", "timed out"}))
        return hint(K::networkUnavailable, "Hub 连接超时。", "请检查网络和代理后再次同步；无需重新录制或训练。");
    if (text.any({"connection refused", "connecterror", "connectionerror", "network is unreachable",
                  "cannot connect to host", "max retries exceeded", "name or service not known",
                  "temporary failure in name resolution"}))
        return hint(K::networkUnavailable, "网络服务暂时不可达。", "请检查网络和代理设置后重试；本地采集、回放和不上传的训练不受影响。");
    return std::nullopt;
}
