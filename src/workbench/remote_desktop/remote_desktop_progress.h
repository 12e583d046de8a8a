#pragma once

#include <QString>

#include <optional>

// How far the preparation of a device's VNC server has come, in order.
enum class RemoteDesktopStage { connecting, installing, starting, ready, failed };

// One step of the preparation: its stage and, when the user is told something, the text.
struct RemoteDesktopProgress {
    RemoteDesktopStage stage = RemoteDesktopStage::connecting;
    std::optional<QString> message;

    bool operator==(const RemoteDesktopProgress &) const = default;
};

// The texts the preparation shows.
namespace RemoteDesktopMessages {
inline const QString kInstalling = QStringLiteral("正在安装远程桌面运行时（x11vnc）…");
inline const QString kStarting = QStringLiteral("正在启动远程桌面服务…");
inline const QString kSshFailed = QStringLiteral("无法通过 SSH 连接设备以安装远程桌面运行时。");
inline const QString kSetupFailed = QStringLiteral(
    "远程桌面运行时安装或启动失败，请确认本机可联网且账户具有 sudo 权限。如多次失败，可在设备终端查看安装日志。");
// The connection rule's message when the device's connection is of a foreign class.
inline const QString kProvisionerWrongConnection = QStringLiteral("当前 SSH 连接不支持远程桌面启动。");
inline const QString kTunnelWrongConnection = QStringLiteral("当前 SSH 连接不支持端口转发。");
inline const QString kConnecting = QStringLiteral("正在连接设备…");
inline const QString kOpeningTunnel = QStringLiteral("正在建立安全隧道…");
inline const QString kPreparationFailed = QStringLiteral("远程桌面准备失败。");
inline const QString kTunnelFailed = QStringLiteral("远程桌面已启动，但建立安全隧道失败，请重试。");
} // namespace RemoteDesktopMessages
