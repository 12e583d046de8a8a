#include "device_tools/ssh/ssh_liveness.h"

#include <sys/socket.h>

#include <cstddef>

#if defined(Q_OS_LINUX)
#include <linux/tcp.h>
#include <netinet/in.h>
#elif defined(Q_OS_MACOS)
#include <netinet/in.h>
#include <netinet/tcp.h>
#endif

std::optional<quint64> socketBytesReceived(int fd)
{
    if (fd < 0)
        return std::nullopt;
#if defined(Q_OS_LINUX)
    tcp_info info{};
    socklen_t length = sizeof info;
    // Kernels before 4.1 do not fill the counter; the structure then ends before it.
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
        length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
        return std::nullopt;
    return quint64(info.tcpi_bytes_received);
#elif defined(Q_OS_MACOS)
    tcp_connection_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_CONNECTION_INFO, &info, &length) != 0)
        return std::nullopt;
    return quint64(info.tcpi_rxbytes);
#else
    return std::nullopt;
#endif
}

bool socketClosedByPeer(int fd)
{
    if (fd < 0)
        return false;
#if defined(Q_OS_LINUX)
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return false;
    // The kernel's TCP states (a stable interface): CLOSE_WAIT, the device's end was
    // closed; CLOSE, the connection was reset.
    constexpr quint8 kClose = 7;
    constexpr quint8 kCloseWait = 8;
    return info.tcpi_state == kCloseWait || info.tcpi_state == kClose;
#elif defined(Q_OS_MACOS)
    tcp_connection_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_CONNECTION_INFO, &info, &length) != 0)
        return false;
    return info.tcpi_state == TCPS_CLOSE_WAIT || info.tcpi_state == TCPS_CLOSED;
#else
    return false;
#endif
}
