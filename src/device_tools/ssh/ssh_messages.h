#pragma once

#include <QString>

#include <chrono>

// User-facing wording shared by the SSH layer and the device login.
namespace SshMessages {

inline const QString kRefused = QStringLiteral("设备未开放 SSH 服务，请确认设备已启动并允许 SSH 登录。");
inline const QString kTimeout = QStringLiteral("SSH 连接超时，请确认设备网络可达并已开启 SSH 服务。");
inline const QString kLoginFailed = QStringLiteral("SSH 登录失败，请确认设备账号或密码是否正确。");
inline const QString kConnectFailed = QStringLiteral("SSH 连接失败，请确认设备已启动并允许 SSH 登录。");
inline const QString kNoUsableLoginMethod =
    QStringLiteral("设备的 SSH 服务不接受密码或键盘交互方式登录，请在设备上开启密码登录后重试。");
// The device's SSH server and this application share no method for one step of the
// handshake (libssh: "no match for method ...").
inline const QString kNoCommonKeyExchange = QStringLiteral(
    "设备的 SSH 服务与本应用没有共同支持的密钥交换方式，无法建立连接。请在设备的 SSH 服务中启用 curve25519-sha256 等常用方式后重试。");
inline const QString kNoCommonAlgorithm = QStringLiteral(
    "设备的 SSH 服务与本应用没有共同支持的加密算法，无法建立连接。请在设备的 SSH 服务中启用常用算法后重试。");
inline const QString kHostKeyChanged =
    QStringLiteral("设备的 SSH 主机密钥与上次记录的不一致，已拒绝连接。如果设备已重装系统，请清除该设备的主机密钥记录后重试。");

// Why operations on a connection that has ended fail (after their own prefix).
inline const QString kConnectionClosed = QStringLiteral("SSH 连接已关闭。");
inline const QString kConnectionDropped = QStringLiteral("设备连接已断开，请检查设备电源和网络后重新连接。");
// The device stopped answering for the given time.
QString connectionUnresponsive(std::chrono::milliseconds silence);

// The cause to show for a channel the device refused to open: in words when the
// library's text says the server refused it (its MaxSessions limit, typically).
QString channelOpenFailureCause(const QString &libraryText);
// The cause to show for an SFTP session that failed to start: in words when the
// device's shell printed text into the SFTP stream.
QString sftpStartFailureCause(const QString &libraryText);

// The message for a failed connect, read from the failure's text.
QString connectMessageFor(const QString &failureText);

// The message for a refused or timed-out socket; fallback when neither applies.
QString socketMessageFor(const QString &failureText);

// Byte count in the short notation of the download cap message ("128 MB", "4 KB").
QString sizeNotation(qint64 bytes);

} // namespace SshMessages
