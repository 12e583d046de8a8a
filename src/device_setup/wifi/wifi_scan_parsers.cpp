/*
 * Turns the text of nmcli, netsh and networksetup, and the host channel's variant, into network
 * lists or a single name. The text parsers walk the output line by line, pass over lines they
 * cannot use and answer with an empty list or no value when nothing fits. The nmcli and netsh
 * scans end in deduplicateNetworks, since several access points can share a name; the channel
 * parser returns repeated names as they came. Only the channel parser tells an unreadable answer
 * from an empty one.
 */
#include "device_setup/wifi/wifi_scan_parsers.h"

#include "device_setup/wifi/wifi_network_order.h"

#include <QRegularExpression>

#include <algorithm>

// Example: the line yes:Cafe\:1:WPA2:70 gives the four fields yes, Cafe:1, WPA2 and 70.
QStringList splitNmcliFields(const QString &line)
{
    QStringList fields;
    QString current;
    bool escaped = false;
    for (const QChar ch : line) {
        if (escaped) {
            current += ch;
            escaped = false;
        } else if (ch == u'\\') {
            escaped = true;
        } else if (ch == u':') {
            fields.append(current);
            current.clear();
        } else {
            current += ch;
        }
    }
    // The last field has no colon after it. An empty line therefore still yields one empty field,
    // and the result is never an empty list.
    fields.append(current);
    return fields;
}

QList<WifiNetwork> parseNmcliScan(const QString &output)
{
    QList<WifiNetwork> networks;
    for (const QString &line : output.split(u'\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = splitNmcliFields(line);
        if (fields.size() < 3)
            continue;
        // Shifts the indexes by one when ACTIVE leads the line. For Home:WPA2:55, first is 0, so
        // the name is field 0, the security field 1 and the signal field 2, and the network counts
        // as not connected.
        const bool hasActive = fields.size() >= 4;
        const int first = hasActive ? 1 : 0;
        WifiNetwork network;
        network.connected = hasActive && fields.at(0).trimmed().toLower() == QStringLiteral("yes");
        network.ssid = fields.at(first).trimmed();
        // A hidden network has no name to show or join by.
        if (network.ssid.isEmpty())
            continue;
        const QString security = fields.at(first + 1).trimmed();
        // An empty field or "--" means that no security is announced, that is, an open network.
        network.secure = !security.isEmpty() && security != QStringLiteral("--");
        bool ok = false;
        // Text that is not a number leaves the signal absent instead of 0, and the network is
        // still listed.
        const int signal = fields.at(first + 2).trimmed().toInt(&ok);
        if (ok)
            network.signalPercent = std::clamp(signal, 0, 100);
        networks.append(network);
    }
    return deduplicateNetworks(networks);
}

std::optional<QString> parseNmcliActiveSsid(const QString &output)
{
    for (const QString &line : output.split(u'\n')) {
        const QStringList fields = splitNmcliFields(line);
        // The size test must come first: a blank line splits into one field, and at(1) would be
        // out of range.
        if (fields.size() >= 2 && fields.at(0).trimmed().toLower() == QStringLiteral("yes")) {
            const QString ssid = fields.at(1).trimmed();
            if (!ssid.isEmpty())
                return ssid;
        }
    }
    return std::nullopt;
}

std::optional<QString> parseNetshCurrentSsid(const QString &output)
{
    // Only white space may stand between SSID and the colon, so a numbered scan header such as
    // "SSID 1 : Home" does not match. The capture runs to the end of the line, which keeps colons
    // inside a name.
    static const QRegularExpression ssidLine(QStringLiteral("^SSID\\s*:\\s*(.+)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    for (const QString &raw : output.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.toLower().startsWith(QStringLiteral("bssid")))
            continue;
        const auto match = ssidLine.match(line);
        if (match.hasMatch()) {
            const QString name = match.captured(1).trimmed();
            if (!name.isEmpty())
                return name;
        }
    }
    return std::nullopt;
}

QList<WifiNetwork> parseNetshScan(const QString &output, const std::optional<QString> &currentSsid)
{
    // The name may be empty here: the header of a hidden network must still match, or its lines
    // would be counted towards the block before it.
    static const QRegularExpression ssidLine(QStringLiteral("^SSID\\s+\\d+\\s*:\\s*(.*)$"));
    static const QRegularExpression authLine(QStringLiteral("^Authentication\\s*:\\s*(.*)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression signalLine(QStringLiteral("^Signal\\s*:\\s*(\\d+)%"),
                                               QRegularExpression::CaseInsensitiveOption);
    QList<WifiNetwork> networks;
    QString name;
    std::optional<int> signal;
    // A block without an authentication line counts as secure.
    bool secure = true;
    // Stores the block collected so far. It adds nothing while name is empty, which covers both
    // the call at the first header and blocks of hidden networks.
    auto flush = [&] {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            networks.append({trimmed, signal, secure, currentSsid && *currentSsid == trimmed});
    };
    for (const QString &raw : output.split(u'\n')) {
        const QString line = raw.trimmed();
        if (const auto match = ssidLine.match(line); match.hasMatch()) {
            // A new header is the only sign that the previous block has ended, so that block is
            // stored before its values are overwritten.
            flush();
            name = match.captured(1);
            signal.reset();
            secure = true;
        } else if (const auto auth = authLine.match(line); auth.hasMatch()) {
            secure = !auth.captured(1).toLower().contains(QStringLiteral("open"));
        } else if (const auto strength = signalLine.match(line); strength.hasMatch()) {
            bool ok = false;
            const int value = strength.captured(1).toInt(&ok);
            // A block has one signal line per access point: 60%, 85% and 40% leave 85.
            if (ok && (!signal || *signal < value))
                signal = std::clamp(value, 0, 100);
        }
    }
    // No header follows the last block, so it is stored here.
    flush();
    return deduplicateNetworks(networks);
}

std::optional<QList<WifiNetwork>> parseWifiChannelNetworks(const QVariant &answer)
{
    // No answer at all means no networks; a value of another type than a list is unreadable and
    // gives nullopt below.
    if (answer.isNull() || !answer.isValid())
        return QList<WifiNetwork>();
    if (answer.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QList<WifiNetwork> networks;
    for (const QVariant &element : answer.toList()) {
        // An element that is no map or has no usable name costs only itself, whereas a signal of
        // the wrong type further down rejects the whole answer.
        if (element.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap map = element.toMap();
        const QVariant ssid = map.value(QStringLiteral("ssid"));
        if (!ssid.isValid() || ssid.isNull())
            continue;
        WifiNetwork network;
        network.ssid = ssid.toString().trimmed();
        if (network.ssid.isEmpty())
            continue;
        const QVariant signal = map.value(QStringLiteral("signalPercent"));
        if (signal.isValid() && !signal.isNull()) {
            switch (signal.typeId()) {
            case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
            case QMetaType::Double: case QMetaType::Float:
                // The fraction is cut off, not rounded: 67.9 becomes 67.
                network.signalPercent = int(signal.toDouble());
                break;
            default:
                return std::nullopt;
            }
        }
        const QVariant secure = map.value(QStringLiteral("secure"));
        // A missing or non-boolean flag falls back to secure, while connected falls back to false.
        network.secure = secure.typeId() == QMetaType::Bool ? secure.toBool() : true;
        const QVariant connected = map.value(QStringLiteral("connected"));
        network.connected = connected.typeId() == QMetaType::Bool && connected.toBool();
        networks.append(network);
    }
    return networks;
}

std::optional<QString> parseMacOSWifiDevice(const QString &output)
{
    // The latest "Hardware Port:" value; a "Device:" line is judged by the port line that came
    // before it.
    QString port;
    for (const QString &raw : output.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(QStringLiteral("Hardware Port:"))) {
            port = line.mid(QStringLiteral("Hardware Port:").size()).trimmed();
        } else if (line.startsWith(QStringLiteral("Device:"))) {
            // Levels the spellings: "Wi-Fi" becomes wifi and "AirPort" becomes airport.
            const QString kind = port.toLower().remove(u' ').remove(u'-');
            if (kind == QStringLiteral("wifi") || kind == QStringLiteral("airport")) {
                const QString device = line.mid(QStringLiteral("Device:").size()).trimmed();
                // The first Wi-Fi port decides; with an empty device the search stops without
                // trying later ports.
                if (device.isEmpty())
                    return std::nullopt;
                return device;
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> parseMacOSCurrentNetwork(const QString &output)
{
    static const QString prefix = QStringLiteral("Current Wi-Fi Network:");
    for (const QString &raw : output.split(u'\n')) {
        const QString line = raw.trimmed();
        // Output in any other wording, such as a notice that no network is joined, has no such
        // prefix and ends as nullopt.
        if (line.startsWith(prefix)) {
            const QString name = line.mid(prefix.size()).trimmed();
            if (!name.isEmpty())
                return name;
        }
    }
    return std::nullopt;
}
