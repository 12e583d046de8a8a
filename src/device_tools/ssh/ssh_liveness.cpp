#include "device_tools/ssh/ssh_liveness.h"

#include <sys/socket.h>

#include <cstddef>
#include <utility>

#if defined(Q_OS_LINUX)
#include <linux/tcp.h>
#include <netinet/in.h>
#elif defined(Q_OS_MACOS)
#include <netinet/in.h>
#include <netinet/tcp.h>
#endif

namespace {

// What the kernel reports about a connected TCP socket, where the platform has it.
#if defined(Q_OS_LINUX)
using TcpInfo = tcp_info;
constexpr int kTcpInfoOption = TCP_INFO;
#elif defined(Q_OS_MACOS)
using TcpInfo = tcp_connection_info;
constexpr int kTcpInfoOption = TCP_CONNECTION_INFO;
#endif

#if defined(Q_OS_LINUX) || defined(Q_OS_MACOS)
// The report and how much of it the kernel filled (older kernels fill less).
std::optional<std::pair<TcpInfo, socklen_t>> tcpInfo(int fd)
{
    TcpInfo info{};
    socklen_t length = sizeof info;
    if (fd < 0 || ::getsockopt(fd, IPPROTO_TCP, kTcpInfoOption, &info, &length) != 0)
        return std::nullopt;
    return std::pair{info, length};
}
#endif

} // namespace

std::optional<quint64> socketBytesReceived(int fd)
{
#if defined(Q_OS_LINUX)
    const auto report = tcpInfo(fd);
    // Kernels before 4.1 do not fill the counter; the structure then ends before it.
    if (!report || report->second < offsetof(tcp_info, tcpi_bytes_received) + sizeof report->first.tcpi_bytes_received)
        return std::nullopt;
    return quint64(report->first.tcpi_bytes_received);
#elif defined(Q_OS_MACOS)
    const auto report = tcpInfo(fd);
    if (!report)
        return std::nullopt;
    return quint64(report->first.tcpi_rxbytes);
#else
    Q_UNUSED(fd);
    return std::nullopt;
#endif
}

bool socketClosedByPeer(int fd)
{
#if defined(Q_OS_LINUX)
    const auto report = tcpInfo(fd);
    // The kernel's TCP states (a stable interface): CLOSE_WAIT, the device's end was
    // closed; CLOSE, the connection was reset.
    constexpr quint8 kClose = 7;
    constexpr quint8 kCloseWait = 8;
    return report && (report->first.tcpi_state == kCloseWait || report->first.tcpi_state == kClose);
#elif defined(Q_OS_MACOS)
    const auto report = tcpInfo(fd);
    return report && (report->first.tcpi_state == TCPS_CLOSE_WAIT || report->first.tcpi_state == TCPS_CLOSED);
#else
    Q_UNUSED(fd);
    return false;
#endif
}
