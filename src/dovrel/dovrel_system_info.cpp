/*
 * Produces the shell script that prints the robot's settings and turns its output back into a
 * DovrelSystemInfo. The two halves are tied by the key names: each word before "=" in the script
 * is looked up by parse(), so a key must be changed in both. Addresses are stored with their
 * prefix length, which the address getters strip when asked.
 */
#include "dovrel/dovrel_system_info.h"

#include <QHash>
#include <QStringList>

namespace {

std::optional<QString> dovrelNonEmpty(const QString &value)
{
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

} // namespace

// A tool that is missing or fails leaves just its own value empty, because each runs in its own
// substitution with errors discarded. For the addresses head -1 keeps the first IPv4 entry of the
// interface.
QString dovrelSystemInfoScript()
{
    return QStringLiteral(
        ". ~/Dovrel/.typerc >/dev/null 2>&1\n"
        "echo \"MACHINE=$MACHINE_TYPE\"\n"
        "echo \"VERSION=$VERSION\"\n"
        "echo \"ASR=$ASR_LANGUAGE\"\n"
        "echo \"MIC=$MIC_TYPE\"\n"
        "echo \"DOVREL=$(systemctl is-active dovrel.service 2>/dev/null)\"\n"
        "echo \"WIFISVC=$(systemctl is-active wifi.service 2>/dev/null)\"\n"
        "echo \"ETH=$(ip -4 -o addr show eth0 2>/dev/null | awk '{print $4}' | head -1)\"\n"
        "echo \"WLAN=$(ip -4 -o addr show wlan0 2>/dev/null | awk '{print $4}' | head -1)\"\n"
        "echo \"WTYPE=$(iw dev wlan0 info 2>/dev/null | awk '/type/{print $2}')\"\n"
        "echo \"WCONN=$(nmcli -t -f NAME,DEVICE con show --active 2>/dev/null | awk -F: '$2==\"wlan0\"{print $1}')\"\n");
}

std::optional<QString> DovrelSystemInfo::stripPrefix(const std::optional<QString> &address)
{
    if (!address || address->isEmpty())
        return std::nullopt;
    const qsizetype slash = address->indexOf(u'/');
    if (slash > 0)
        return address->left(slash);
    return address;
}

std::optional<QString> DovrelSystemInfo::firmwareText() const
{
    if (!version)
        return std::nullopt;
    return versionDetail ? *version + QStringLiteral(" (") + *versionDetail + u')' : *version;
}

// Lines without "=" or without a key are skipped, and a repeated key keeps its last value. The
// split is at the first "=", so "WCONN=a=b" yields the connection name "a=b".
DovrelSystemInfo DovrelSystemInfo::parse(const QString &output)
{
    QHash<QString, QString> values;
    for (const QString &line : output.split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        values.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    const auto value = [&](const char *key) { return dovrelNonEmpty(values.value(QString::fromLatin1(key))); };

    DovrelSystemInfo info;
    info.machineType = value("MACHINE");
    if (values.contains(QStringLiteral("VERSION"))) {
        const QString raw = values.value(QStringLiteral("VERSION"));
        if (!raw.contains(u'|')) {
            info.version = dovrelNonEmpty(raw);
        } else {
            // Blank pieces are dropped before counting: "V1||beta" gives version "V1" and detail
            // "beta". Pieces after the second are ignored, and a lone "|" gives no version.
            QStringList parts;
            for (const QString &part : raw.split(u'|'))
                if (!part.trimmed().isEmpty())
                    parts << part.trimmed();
            if (!parts.isEmpty())
                info.version = parts.at(0);
            if (parts.size() > 1)
                info.versionDetail = parts.at(1);
        }
    }
    info.asrLanguage = value("ASR");
    info.micType = value("MIC");
    // systemctl prints other words for other states, such as "inactive" or "failed"; just the
    // exact word "active" counts as running.
    info.mainServiceActive = values.value(QStringLiteral("DOVREL")) == QStringLiteral("active");
    info.wifiServiceActive = values.value(QStringLiteral("WIFISVC")) == QStringLiteral("active");
    info.eth = value("ETH");
    info.wlan = value("WLAN");
    const QString type = values.value(QStringLiteral("WTYPE")).toLower();
    // 192.168.149.0/24 is the robot's own hotspot network.
    if (type == QStringLiteral("ap") || values.value(QStringLiteral("WLAN")).startsWith(QStringLiteral("192.168.149.")))
        info.wifiMode = DovrelWifiMode::ap;
    else if (type == QStringLiteral("managed"))
        info.wifiMode = DovrelWifiMode::sta;
    info.wifiConnection = value("WCONN");
    return info;
}
