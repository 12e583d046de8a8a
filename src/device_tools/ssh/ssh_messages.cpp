#include "device_tools/ssh/ssh_messages.h"

#include <cmath>

namespace SshMessages {

namespace {
bool isRefusal(const QString &text)
{
    return text.contains(u"connection refused") || text.contains(u"errno = 61");
}
bool isTimeout(const QString &text) { return text.contains(u"timed out") || text.contains(u"timeout"); }
} // namespace

QString connectMessageFor(const QString &failureText)
{
    const QString text = failureText.toLower();
    if (isRefusal(text))
        return kRefused;
    if (isTimeout(text))
        return kTimeout;
    if (text.contains(u"no match for method kex"))
        return kNoCommonKeyExchange;
    if (text.contains(u"no match for method"))
        return kNoCommonAlgorithm;
    if (text.contains(u"auth") || text.contains(u"password") || text.contains(u"permission denied"))
        return kLoginFailed;
    return kConnectFailed;
}

QString connectionUnresponsive(std::chrono::milliseconds silence)
{
    const qint64 seconds = std::max<qint64>(1, (silence.count() + 999) / 1000);
    return QStringLiteral("设备连接已断开：设备在 %1 秒内没有响应，请检查设备电源和网络后重新连接。").arg(seconds);
}

QString channelOpenFailureCause(const QString &libraryText)
{
    if (!libraryText.contains(u"Channel opening failure", Qt::CaseInsensitive))
        return libraryText;
    return QStringLiteral("设备的 SSH 服务拒绝打开新通道，同时打开的通道已达上限（如 sshd 的 MaxSessions 设置），"
                          "请关闭该设备上其他终端或传输后重试。");
}

QString sftpStartFailureCause(const QString &libraryText)
{
    const QString text = libraryText.toLower();
    // Start-up output ahead of the server's first packet is read as a packet header.
    if (!text.contains(u"sftp packet size") && !text.contains(u"when expecting ssh_fxp_version") &&
        !text.contains(u"unexpected packet"))
        return channelOpenFailureCause(libraryText);
    return QStringLiteral("设备上登录 shell 的启动文件（如 ~/.bashrc）向标准输出打印了文字，SFTP 无法工作；"
                          "请让这些输出只在交互式 shell 中出现后重试。");
}

QString socketMessageFor(const QString &failureText)
{
    const QString text = failureText.toLower();
    if (isRefusal(text))
        return kRefused;
    if (isTimeout(text))
        return kTimeout;
    return kConnectFailed;
}

QString sizeNotation(qint64 bytes)
{
    // Halves round upwards, as floor(x + 0.5) does for these non-negative quotients.
    const auto rounded = [](double value, int decimals) {
        const double scale = std::pow(10.0, decimals);
        return std::floor(value * scale + 0.5) / scale;
    };
    constexpr qint64 kGiB = 1073741824;
    constexpr qint64 kMiB = 1048576;
    if (bytes >= kGiB)
        return QString::number(rounded(double(bytes) / kGiB, 1), 'f', 1) + QStringLiteral(" GB");
    if (bytes >= kMiB)
        return QString::number(rounded(double(bytes) / kMiB, 0), 'f', 0) + QStringLiteral(" MB");
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    return QString::number(rounded(double(bytes) / 1024, 0), 'f', 0) + QStringLiteral(" KB");
}

} // namespace SshMessages
