#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The robot computer's facts and the states of its two services, as one run of
// brevianSystemInfoScript() printed them.
struct BrevianSystemInfo {
    std::optional<QString> host;
    std::optional<QString> os;
    std::optional<QString> kernel;
    std::optional<QString> arch;
    std::optional<QString> cpu;
    std::optional<qint64> uptimeSeconds;
    std::optional<qint64> cores;
    std::optional<qint64> memTotalKb;
    std::optional<qint64> memAvailableKb;
    QStringList addresses;
    bool appActive = false;
    bool wifiActive = false;
    bool wifiInstalled = false;

    // KEY=value lines; a line without "=" or starting with it is skipped, a later key wins.
    static BrevianSystemInfo parse(const QString &output);
};

inline constexpr const char *kBrevianAppUnit = "start_app_node.service";
inline constexpr const char *kBrevianWifiUnit = "wifi.service";

// The thirteen-line script that prints the facts, every tool's errors discarded.
QString brevianSystemInfoScript();

// What the overview shows for the facts; "—" for what is missing.
QString brevianProcessorText(const BrevianSystemInfo &info);
QString brevianMemoryText(const BrevianSystemInfo &info);
QString brevianUptimeText(std::optional<qint64> seconds);
// Without info: "读取中…" while loading, else "—"; with info its addresses joined by two
// spaces, or the device address when it lists none.
QString brevianNetworkAddressText(const std::optional<BrevianSystemInfo> &info, bool loading,
                                  const QString &deviceAddress);
