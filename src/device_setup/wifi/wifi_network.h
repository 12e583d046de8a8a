#pragma once

#include "common/orvex_exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// One Wi-Fi network as the host lists it.
struct WifiNetwork {
    QString ssid;
    std::optional<int> signalPercent;
    bool secure = true;
    bool connected = false;
    // An active wired connection of this computer, listed by its interface name: it
    // reaches the local network as a connected Wi-Fi network would.
    bool wired = false;

    // A robot's own hotspot.
    bool recommended() const { return ssid.startsWith(QStringLiteral("ZQ-")); }
    WifiNetwork copyWith(bool isConnected) const
    {
        WifiNetwork copy = *this;
        copy.connected = isConnected;
        return copy;
    }
    bool operator==(const WifiNetwork &) const = default;
};

// The host system as the Wi-Fi scanner and connector see it.
enum class WifiSystemPlatform { macOS, windows, linux, other };
WifiSystemPlatform currentWifiSystemPlatform();

class WifiConnectionException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};

// A system tool that ran past its time-out; it has been killed.
class WifiCommandTimeoutException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};

struct WifiConnectionRequest {
    QString ssid;
    bool secure = true;
    std::optional<QString> password;

    // "请选择要连接的 Wi-Fi。" for a blank name, "请输入 Wi-Fi 密码后再连接。" for a secure
    // request without a password. The password is not trimmed.
    void validate() const;
    bool hasPassword() const { return password && !password->isEmpty(); }
};

// One system tool to run: started directly with its argument list, never by a shell.
// Secrets go on standard input, never into the arguments.
struct WifiCommand {
    QString program;
    QStringList arguments;
    std::chrono::milliseconds timeout{10000};
    QByteArray standardInput;
};

// The exit status and standard output of one tool (its standard error is dropped). A tool
// that could not be started reads as exit status -1.
struct WifiCommandResult {
    int exitCode = -1;
    QString standardOutput;
};
