/*
 * Reads interface records out of ifconfig text and does the IPv4 arithmetic on them. Addresses and
 * netmasks are turned into 32-bit numbers with the first byte highest, so broadcast addresses and
 * host ranges come from plain bit operations and counting. Text that does not parse yields an
 * empty optional, which the functions built on it pass on as an empty or negative result.
 */
#include "device_setup/discovery/ipv4_interfaces.h"

#include <QRegularExpression>

#include <bit>

namespace {

bool startsWithWhiteSpace(const QString &line) { return !line.isEmpty() && line.at(0).isSpace(); }

} // namespace

bool isExcludedInterface(const QString &name)
{
    static const QStringList prefixes{
        QStringLiteral("lo"),     QStringLiteral("awdl"),   QStringLiteral("llw"), QStringLiteral("utun"),
        QStringLiteral("tun"),    QStringLiteral("tap"),    QStringLiteral("gif"), QStringLiteral("stf"),
        QStringLiteral("bridge"), QStringLiteral("docker"), QStringLiteral("br-"), QStringLiteral("veth"),
    };
    // Names are compared in lower case and by prefix, so utun3 is excluded through utun, while br-
    // covers br-1a2b but not br0.
    const QString lower = name.toLower();
    for (const QString &prefix : prefixes)
        if (lower.startsWith(prefix))
            return true;
    return false;
}

std::optional<quint32> ipv4ToInt(const QString &address)
{
    const QStringList parts = address.split(u'.');
    if (parts.size() != 4)
        return std::nullopt;
    quint32 value = 0;
    for (const QString &part : parts) {
        // At most three digits keeps toInt far from overflow, and the digit check below rejects
        // signs and spaces that toInt would accept. Leading zeros are read as decimal: 010 is 10.
        if (part.isEmpty() || part.size() > 3)
            return std::nullopt;
        for (const QChar c : part)
            if (c < u'0' || c > u'9')
                return std::nullopt;
        const int byte = part.toInt();
        if (byte > 255)
            return std::nullopt;
        value = (value << 8) | quint32(byte);
    }
    return value;
}

std::optional<quint32> netmaskToInt(const QString &netmask)
{
    if (netmask.startsWith(QStringLiteral("0x")) || netmask.startsWith(QStringLiteral("0X"))) {
        const QString digits = netmask.mid(2);
        // Eight hexadecimal digits are exactly 32 bits, so the narrowing conversion below loses
        // nothing.
        static const QRegularExpression hexDigits(QStringLiteral("^[0-9a-fA-F]{1,8}$"));
        if (!hexDigits.match(digits).hasMatch())
            return std::nullopt;
        return quint32(digits.toULongLong(nullptr, 16));
    }
    return ipv4ToInt(netmask);
}

QString intToIPv4(quint32 value)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(value >> 24)
        .arg((value >> 16) & 0xff)
        .arg((value >> 8) & 0xff)
        .arg(value & 0xff);
}

std::optional<QString> computeBroadcastAddress(const QString &address, const QString &netmask)
{
    const auto addressValue = ipv4ToInt(address);
    const auto maskValue = netmaskToInt(netmask);
    if (!addressValue || !maskValue)
        return std::nullopt;
    return intToIPv4(*addressValue | ~*maskValue);
}

bool isUsableIPv4Address(const QString &address)
{
    const auto value = ipv4ToInt(address);
    if (!value)
        return false;
    const quint32 first = *value >> 24;
    const quint32 second = (*value >> 16) & 0xff;
    return first != 0 && first != 127 && !(first == 169 && second == 254) && first < 224;
}

QList<Ipv4InterfaceInfo> parseIfconfigInterfaces(const QString &output)
{
    // White space must follow inet, so inet6 lines do not match. The broadcast part is optional,
    // and a line without it still yields an address and netmask.
    static const QRegularExpression inetLine(QStringLiteral(
        "\\binet\\s+(\\d+\\.\\d+\\.\\d+\\.\\d+).*?\\bnetmask\\s+((?:0x[0-9a-fA-F]+)|(?:\\d+\\.\\d+\\.\\d+\\.\\d+))"
        "(?:.*?\\bbroadcast\\s+(\\d+\\.\\d+\\.\\d+\\.\\d+))?"));
    QList<Ipv4InterfaceInfo> interfaces;
    QString current;
    // Set by each unindented header line and applied to the indented lines below it, until the
    // next header.
    bool counts = false;
    for (const QString &line : output.split(u'\n')) {
        if (line.trimmed().isEmpty())
            continue;
        if (!startsWithWhiteSpace(line)) {
            const qsizetype colon = line.indexOf(u':');
            // The name ends at the first colon, so a header starting with en0: gives en0; without
            // a colon the whole line is taken.
            current = (colon >= 1 ? line.left(colon) : line).trimmed();
            const QString lower = line.toLower();
            counts = lower.contains(QStringLiteral("up")) && lower.contains(QStringLiteral("broadcast"))
                     && !isExcludedInterface(current);
            continue;
        }
        if (!counts || current.isEmpty())
            continue;
        const QRegularExpressionMatch match = inetLine.match(line);
        if (!match.hasMatch() || !isUsableIPv4Address(match.captured(1)))
            continue;
        Ipv4InterfaceInfo info{match.captured(1), match.captured(2), std::nullopt};
        if (match.hasCaptured(3))
            info.broadcast = match.captured(3);
        // Each matching line adds its own record, so an interface with two usable addresses
        // appears twice.
        interfaces.append(info);
    }
    return interfaces;
}

QStringList enumerateSubnetHosts(const QString &address, const QString &netmask, int maxHostsPerSubnet)
{
    const auto addressValue = ipv4ToInt(address);
    const auto maskValue = netmaskToInt(netmask);
    if (!addressValue || !maskValue)
        return {};
    const int hostBits = 32 - std::popcount(*maskValue);
    // With fewer than two host bits nothing lies between the network and broadcast addresses; more
    // than 16 would mean a range beyond 65534 hosts.
    if (hostBits < 2 || hostBits > 16)
        return {};
    // A subnet over the limit is skipped whole, not cut short. With a limit of 1024, a 22-bit
    // prefix (1022 hosts) passes and a 21-bit one (2046) gives nothing. The count includes the
    // interface's own address, although that is left out below.
    if ((qint64(1) << hostBits) - 2 > maxHostsPerSubnet)
        return {};
    const quint32 network = *addressValue & *maskValue;
    const quint32 broadcast = network | ~*maskValue;
    QStringList hosts;
    for (quint32 host = network + 1; host < broadcast; ++host)
        if (host != *addressValue)
            hosts.append(intToIPv4(host));
    return hosts;
}
