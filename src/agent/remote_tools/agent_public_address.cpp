/*
 * Decides whether an address belongs to the public internet by ruling out the kinds that do not.
 * IPv6 forms that carry an IPv4 address are unpacked and judged by a recursive call on that
 * address.
 */
#include "agent/remote_tools/agent_public_address.h"

#include <utility>

namespace {

bool inRange(const QHostAddress &address, const char *network, int prefix)
{
    return address.isInSubnet(QHostAddress(QString::fromLatin1(network)), prefix);
}

} // namespace

bool isAgentPublicAddress(const QHostAddress &address)
{
    if (address.isNull())
        return false;
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (address.protocol() == QAbstractSocket::IPv6Protocol && mapped)
        return isAgentPublicAddress(QHostAddress(v4));
    if (address.isLoopback() || address.isLinkLocal() || address.isMulticast() || address.isBroadcast() ||
        address.isUniqueLocalUnicast() || address.isSiteLocal() || address == QHostAddress::AnyIPv4 ||
        address == QHostAddress::AnyIPv6)
        return false;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        static const std::pair<const char *, int> privateRanges[] = {
            {"0.0.0.0", 8},     {"10.0.0.0", 8},    {"100.64.0.0", 10}, {"127.0.0.0", 8},
            {"169.254.0.0", 16}, {"172.16.0.0", 12}, {"192.168.0.0", 16},
        };
        for (const auto &[network, prefix] : privateRanges) {
            if (inRange(address, network, prefix))
                return false;
        }
    } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        // NAT64 and 6to4 forms carry an IPv4 address; check the one they carry.
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        // The IPv4 address is in the last four bytes: 64:ff9b::a00:1 carries 10.0.0.1.
        if (inRange(address, "64:ff9b::", 96)) {
            const quint32 inner = (quint32(bytes[12]) << 24) | (quint32(bytes[13]) << 16) | (quint32(bytes[14]) << 8) |
                                  quint32(bytes[15]);
            return isAgentPublicAddress(QHostAddress(inner));
        }
        // Here it follows the 16-bit prefix, in bytes 2 to 5: 2002:c0a8:101:: carries 192.168.1.1.
        if (inRange(address, "2002::", 16)) {
            const quint32 inner = (quint32(bytes[2]) << 24) | (quint32(bytes[3]) << 16) | (quint32(bytes[4]) << 8) |
                                  quint32(bytes[5]);
            return isAgentPublicAddress(QHostAddress(inner));
        }
    } else {
        // An address of neither protocol is not public.
        return false;
    }
    return true;
}
