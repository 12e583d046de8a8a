/*
 * Builds the texts and follow-up actions of the recovery cards shown when an arm's serial port or
 * a camera cannot be found, opened or used. Each guidance function takes the platform as an
 * argument and returns a filled LeRobotPermissionGuidance, so the wording for another system can
 * be produced on any host. leRobotRecoveryCard then flattens such a value into the map the views
 * read. Apart from constant texts nothing is shared or remembered between calls, and the functions
 * can be called in any order.
 */
#include "lerobot/guidance/lerobot_permission_guidance.h"

namespace {

// Picks one of three UTF-8 texts. The parameters share one type, so texts passed in the wrong
// order still compile: keep macOS, Windows, Linux.
QString byPlatform(LeRobotHostPlatform platform, const char *macos, const char *windows, const char *linuxText)
{
    switch (platform) {
    case LeRobotHostPlatform::macos:
        return QString::fromUtf8(macos);
    case LeRobotHostPlatform::windows:
        return QString::fromUtf8(windows);
    case LeRobotHostPlatform::linux:
        break;
    }
    // Linux leaves the switch by break and ends here, as would a value outside the enumerators, so
    // the function returns a text on every path. The other switches in these functions have the
    // same shape.
    return QString::fromUtf8(linuxText);
}

const QString kRescanPorts = QStringLiteral("重新扫描串口");
const QString kReprobeCameras = QStringLiteral("重新探测相机");

} // namespace

// Decided at compile time. A build that is neither macOS nor Windows counts as Linux and gets the
// group and terminal advice.
LeRobotHostPlatform currentLeRobotHostPlatform()
{
#if defined(Q_OS_MACOS)
    return LeRobotHostPlatform::macos;
#elif defined(Q_OS_WIN)
    return LeRobotHostPlatform::windows;
#else
    return LeRobotHostPlatform::linux;
#endif
}

LeRobotPermissionGuidance serialDiscoveryGuidance(LeRobotHostPlatform platform)
{
    // The fields are filled by position: title, message, retry label, terminal command, settings
    // label, settings target. The last three have the same type, so a swapped pair would compile
    // and show up only in the card.
    return {QStringLiteral("尚未发现机械臂控制板"),
            byPlatform(platform,
                       "使用可传输数据的 USB 线连接机械臂控制板并打开配套电源。若 macOS 弹出 USB 配件连接提示，请选择允许；然后重新插拔 USB 并刷新。",
                       "使用可传输数据的 USB 线连接机械臂控制板并打开配套电源。若设备管理器没有出现新的 COM 端口，请检查数据线，并确认控制板 USB 串口驱动没有黄色警告标记。",
                       "使用可传输数据的 USB 线连接机械臂控制板并打开配套电源。正常情况下会出现 /dev/ttyUSB* 或 /dev/ttyACM*；若端口存在但无法打开，再按 dialout 权限提示处理。"),
            QStringLiteral("刷新串口"),
            std::nullopt,
            std::nullopt,
            std::nullopt};
}

LeRobotPermissionGuidance serialUnavailableGuidance(LeRobotHostPlatform platform)
{
    // The sentence about kept bindings is added after byPlatform returns, so it ends the message
    // on all platforms.
    return {QStringLiteral("重新连接机械臂串口"),
            byPlatform(platform,
                       "关闭串口监视器、Arduino IDE 和烧录软件；重新插拔 USB 后，确认 macOS 的 USB 配件提示已选择允许。",
                       "关闭串口监视器和烧录软件；重新插拔 USB 后，确认设备管理器中对应 COM 端口没有警告标记。",
                       "关闭串口监视器和烧录软件并重新插拔 USB；如果终端提示 Permission denied，再按页面中的 dialout 权限指引处理。") +
                QStringLiteral(" OrvexDeck 会保留当前主臂和从臂绑定，重新扫描不会交换设备身份。"),
            kRescanPorts,
            std::nullopt,
            std::nullopt,
            std::nullopt};
}

// Only the Linux result carries a terminal command, because there access depends on group
// membership. The macOS and Windows texts ask the user to close programs holding the port.
LeRobotPermissionGuidance serialPermissionGuidance(LeRobotHostPlatform platform)
{
    switch (platform) {
    case LeRobotHostPlatform::macos:
        return {QStringLiteral("释放串口访问"),
                QStringLiteral("关闭 Arduino IDE、串口监视器、烧录器和其他可能占用机械臂串口的软件，然后重新插拔 USB。若 macOS 显示 USB 配件连接提示，请选择允许，再回到 OrvexDeck 重新扫描。"),
                kRescanPorts, std::nullopt, std::nullopt, std::nullopt};
    case LeRobotHostPlatform::windows:
        return {QStringLiteral("释放串口访问"),
                QStringLiteral("关闭串口监视器、烧录器和其他可能占用 COM 端口的软件，然后重新插拔 USB。确认设备管理器中没有黄色警告标记，再回到 OrvexDeck 重新扫描。"),
                kRescanPorts, std::nullopt, std::nullopt, std::nullopt};
    case LeRobotHostPlatform::linux:
        break;
    }
    // "$USER" stays literal in the string and is expanded by the shell that runs the command. The
    // -a in -aG appends the group; without it usermod would replace the account's supplementary
    // groups. A new group counts only from the next login, hence the request to log out first.
    return {QStringLiteral("授予串口访问权限"),
            QStringLiteral("当前账户不能打开机械臂串口。点击“打开终端并运行”，在终端中确认命令并输入登录密码；完成后注销并重新登录，再回到 OrvexDeck 重新扫描。OrvexDeck 不会自动执行 sudo，只有点击按钮后才会打开可见终端。若系统没有 dialout 组，请安装设备厂商提供的 udev 规则。"),
            kRescanPorts, QStringLiteral("sudo usermod -aG dialout \"$USER\""), std::nullopt, std::nullopt};
}

LeRobotPermissionGuidance cameraUnavailableGuidance(LeRobotHostPlatform platform)
{
    return {QStringLiteral("重新连接摄像机"),
            byPlatform(platform, "关闭 FaceTime、会议和相机软件，并重新插拔 USB 摄像机。",
                       "关闭会议、直播和相机软件，并重新插拔 USB 摄像机。",
                       "关闭占用 /dev/video* 的软件并重新插拔摄像机；如仍提示权限不足，再按 video 组权限指引处理。") +
                QStringLiteral(" 重新探测后请逐路预览，并再次确认相机用途。"),
            kReprobeCameras,
            std::nullopt,
            std::nullopt,
            std::nullopt};
}

// macOS and Windows return a settings label together with a target URI, Linux a terminal command
// instead, so a card offers one kind of action or the other.
LeRobotPermissionGuidance cameraPermissionGuidance(LeRobotHostPlatform platform)
{
    const QString title = QStringLiteral("允许 OrvexDeck 使用相机");
    const QString settingsLabel = QStringLiteral("打开相机权限设置");
    switch (platform) {
    case LeRobotHostPlatform::macos:
        return {title,
                QStringLiteral("打开 macOS“系统设置 > 隐私与安全性 > 相机”，允许 OrvexDeck。授权后回到本页重新探测；如果刚刚修改权限仍无画面，请重新打开 OrvexDeck。"),
                kReprobeCameras, std::nullopt, settingsLabel,
                QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Camera")};
    case LeRobotHostPlatform::windows:
        return {title,
                QStringLiteral("打开 Windows“设置 > 隐私和安全性 > 相机”，开启相机访问并允许桌面应用访问相机，然后回到本页重新探测。"),
                kReprobeCameras, std::nullopt, settingsLabel, QStringLiteral("ms-settings:privacy-webcam")};
    case LeRobotHostPlatform::linux:
        break;
    }
    return {QStringLiteral("授予相机访问权限"),
            QStringLiteral("当前账户不能打开 /dev/video*。点击“打开终端并运行”，在终端中确认命令并输入登录密码；完成后注销并重新登录，再回到 OrvexDeck 重新探测。OrvexDeck 不会自动执行 sudo，只有点击按钮后才会打开可见终端。"),
            kReprobeCameras, QStringLiteral("sudo usermod -aG video \"$USER\""), std::nullopt, std::nullopt};
}

// Flattens the optionals for the views: an absent command becomes an empty string and an absent
// settings label a default text. Because that label is therefore filled even for a serial card,
// hasSettings is the key that tells whether settings can be opened. The target itself is not put
// in the map.
QVariantMap leRobotRecoveryCard(const std::optional<LeRobotPermissionGuidance> &guidance)
{
    if (!guidance)
        return {};
    return {{QStringLiteral("title"), guidance->title},
            {QStringLiteral("message"), guidance->message},
            {QStringLiteral("actionLabel"), guidance->actionLabel},
            {QStringLiteral("terminalCommand"), guidance->terminalCommand.value_or(QString())},
            {QStringLiteral("settingsLabel"), guidance->settingsLabel.value_or(QStringLiteral("打开系统设置"))},
            {QStringLiteral("hasSettings"), guidance->settingsTarget.has_value()}};
}
