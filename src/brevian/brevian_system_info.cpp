/*
 * Collects a robot computer's facts from the text one shell script prints and words them for
 * display. brevianSystemInfoScript supplies the command, its output goes through
 * BrevianSystemInfo::parse, and the resulting struct feeds the text functions at the end. The keys
 * the script prints and those parse looks up must stay spelled alike, because an unknown or absent
 * key raises no error and just leaves its fact missing. Nothing here runs the script itself.
 */
#include "brevian/brevian_system_info.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kBrevianMissing = QStringLiteral("—");

// An absent key and an empty value both give nullopt, so a tool that failed and left just "HOST="
// counts as missing.
std::optional<QString> brevianTextValue(const QHash<QString, QString> &values, const char *key)
{
    const QString value = values.value(QString::fromLatin1(key));
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

// Text that is not wholly a number, the empty string included, gives nullopt rather than 0, which
// keeps "unknown" apart from a real zero.
std::optional<qint64> brevianIntegerValue(const QHash<QString, QString> &values, const char *key)
{
    bool ok = false;
    const qint64 number = values.value(QString::fromLatin1(key)).toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

} // namespace

BrevianSystemInfo BrevianSystemInfo::parse(const QString &output)
{
    QHash<QString, QString> values;
    const QStringList lines = output.split(QRegularExpression(QStringLiteral("\r?\n")));
    for (const QString &line : lines) {
        // The first "=" splits the line, so a value may hold more of them: "CPU=a=b" gives "a=b".
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        values.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    BrevianSystemInfo info;
    info.host = brevianTextValue(values, "HOST");
    info.os = brevianTextValue(values, "OS");
    info.kernel = brevianTextValue(values, "KERNEL");
    info.arch = brevianTextValue(values, "ARCH");
    info.cpu = brevianTextValue(values, "CPU");
    info.uptimeSeconds = brevianIntegerValue(values, "UPTIME");
    info.cores = brevianIntegerValue(values, "CORES");
    info.memTotalKb = brevianIntegerValue(values, "MEMTOTAL");
    info.memAvailableKb = brevianIntegerValue(values, "MEMAVAIL");
    info.addresses = values.value(QStringLiteral("IPS")).split(QRegularExpression(QStringLiteral("\\s+")),
                                                               Qt::SkipEmptyParts);
    // Only the exact word counts; "activating", "failed" and an empty value all read as off.
    info.appActive = values.value(QStringLiteral("APP")) == QStringLiteral("active");
    info.wifiActive = values.value(QStringLiteral("WIFI")) == QStringLiteral("active");
    // WIFIX is a count of matching lines from grep -c, so 1 or more means the unit file is listed.
    info.wifiInstalled = brevianIntegerValue(values, "WIFIX").value_or(0) >= 1;
    return info;
}

// The lines are independent: a failing tool empties its own value and the next echo still runs.
// os-release is sourced inside $(...), a subshell, so its variables do not reach later lines.
QString brevianSystemInfoScript()
{
    // Each line prints KEY=value; $(...) drops the value's trailing line breaks.
    return QStringLiteral(
        "echo \"HOST=$(hostname 2>/dev/null)\"\n"
        "echo \"OS=$(. /etc/os-release 2>/dev/null; printf '%s' \"$PRETTY_NAME\")\"\n"
        "echo \"KERNEL=$(uname -r 2>/dev/null)\"\n"
        "echo \"ARCH=$(uname -m 2>/dev/null)\"\n"
        "echo \"UPTIME=$(awk '{print int($1)}' /proc/uptime 2>/dev/null)\"\n"
        "echo \"CORES=$(nproc 2>/dev/null)\"\n"
        "echo \"CPU=$(awk -F: '/model name/{print $2; exit}' /proc/cpuinfo 2>/dev/null | sed 's/^ *//')\"\n"
        "echo \"MEMTOTAL=$(awk '/MemTotal/{print $2}' /proc/meminfo 2>/dev/null)\"\n"
        "echo \"MEMAVAIL=$(awk '/MemAvailable/{print $2}' /proc/meminfo 2>/dev/null)\"\n"
        "echo \"IPS=$(hostname -I 2>/dev/null)\"\n"
        "echo \"APP=$(systemctl is-active start_app_node.service 2>/dev/null)\"\n"
        "echo \"WIFI=$(systemctl is-active wifi.service 2>/dev/null)\"\n"
        "echo \"WIFIX=$(systemctl list-unit-files wifi.service 2>/dev/null | grep -c '^wifi.service')\"\n");
}

QString brevianProcessorText(const BrevianSystemInfo &info)
{
    if (info.cpu)
        return *info.cpu;
    // Reached when /proc/cpuinfo had no "model name" line; aarch64 with 4 cores then reads
    // "aarch64 · 4 核".
    QStringList parts;
    if (info.arch)
        parts << *info.arch;
    if (info.cores)
        parts << QString::number(*info.cores) + QStringLiteral(" 核");
    return parts.isEmpty() ? kBrevianMissing : parts.join(QStringLiteral(" · "));
}

QString brevianMemoryText(const BrevianSystemInfo &info)
{
    if (!info.memTotalKb || *info.memTotalKb <= 0)
        return kBrevianMissing;
    const qint64 total = *info.memTotalKb;
    // The clamp needs the positive total checked above. With 8388608 kB in total and 2097152
    // available, 6291456 are used, shown as "6.0 / 8.0 GB".
    const qint64 used = std::clamp<qint64>(total - info.memAvailableKb.value_or(total), 0, total);
    const auto gigabytes = [](qint64 kb) { return QString::number(double(kb) / 1024.0 / 1024.0, 'f', 1); };
    return gigabytes(used) + QStringLiteral(" / ") + gigabytes(total) + QStringLiteral(" GB");
}

QString brevianUptimeText(std::optional<qint64> seconds)
{
    if (!seconds || *seconds < 0)
        return kBrevianMissing;
    const qint64 days = *seconds / 86400;
    const qint64 hours = (*seconds % 86400) / 3600;
    const qint64 minutes = (*seconds % 3600) / 60;
    // From one day on the minutes are dropped: 93784 s is 1 day, 2 hours and 3 minutes but shows
    // "1 天 2 小时", while 3900 s shows "1 小时 5 分".
    if (days > 0)
        return QString::number(days) + QStringLiteral(" 天 ") + QString::number(hours) + QStringLiteral(" 小时");
    if (hours < 1)
        return QString::number(minutes) + QStringLiteral(" 分");
    return QString::number(hours) + QStringLiteral(" 小时 ") + QString::number(minutes) + QStringLiteral(" 分");
}

QString brevianNetworkAddressText(const std::optional<BrevianSystemInfo> &info, bool loading,
                                  const QString &deviceAddress)
{
    if (!info)
        return loading ? QStringLiteral("读取中…") : kBrevianMissing;
    return info->addresses.isEmpty() ? deviceAddress : info->addresses.join(QStringLiteral("  "));
}
