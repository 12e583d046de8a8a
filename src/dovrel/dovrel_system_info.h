#pragma once

#include <QString>

#include <optional>

enum class DovrelWifiMode { ap, sta, unknown };

// The humanoid's system settings as its info script prints them (KEY=value lines): the
// type file's values, its two services, addresses and Wi-Fi mode. Empty values are none.
struct DovrelSystemInfo {
    std::optional<QString> machineType;
    std::optional<QString> version;
    std::optional<QString> versionDetail;
    std::optional<QString> asrLanguage;
    std::optional<QString> micType;
    bool mainServiceActive = false;
    bool wifiServiceActive = false;
    std::optional<QString> eth;   // address/prefix as ip prints it
    std::optional<QString> wlan;
    DovrelWifiMode wifiMode = DovrelWifiMode::unknown;
    std::optional<QString> wifiConnection;

    std::optional<QString> ethAddress() const { return stripPrefix(eth); }
    std::optional<QString> wlanAddress() const { return stripPrefix(wlan); }
    // The version, then the detail in parentheses; none without a version.
    std::optional<QString> firmwareText() const;

    static DovrelSystemInfo parse(const QString &output);
    static std::optional<QString> stripPrefix(const std::optional<QString> &address);
};

// The shell script that prints the info lines; it loads the type file silently first.
QString dovrelSystemInfoScript();
