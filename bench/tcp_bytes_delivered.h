#pragma once

#include <QtGlobal>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

// The bytes a local TCP server on `serverPort` has delivered over its established
// connections (sent and acknowledged by the receiving end), summed, as the kernel's
// socket diagnostics report them. Counting this way adds nothing to a connection's
// path, so a viewer that waits for each update before asking for the next is not
// slowed by the measurement. -1 when the kernel does not answer.
inline qint64 tcpBytesDelivered(quint16 serverPort)
{
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return -1;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } query{};
    query.header.nlmsg_len = sizeof query;
    query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    query.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    query.request.sdiag_family = AF_INET;
    query.request.sdiag_protocol = IPPROTO_TCP;
    query.request.idiag_states = 1u << 1; // TCP_ESTABLISHED
    query.request.idiag_ext = 1u << (INET_DIAG_INFO - 1);
    if (::send(fd, &query, sizeof query, 0) != ssize_t(sizeof query)) {
        ::close(fd);
        return -1;
    }
    qint64 total = 0;
    alignas(nlmsghdr) char buffer[32768];
    for (bool done = false; !done;) {
        int left = int(::recv(fd, buffer, sizeof buffer, 0));
        if (left <= 0) {
            total = -1;
            break;
        }
        for (auto *message = reinterpret_cast<nlmsghdr *>(buffer); NLMSG_OK(message, left);
             message = NLMSG_NEXT(message, left)) {
            if (message->nlmsg_type == NLMSG_DONE) {
                done = true;
                break;
            }
            if (message->nlmsg_type == NLMSG_ERROR) {
                total = -1;
                done = true;
                break;
            }
            const auto *socketInfo = static_cast<const inet_diag_msg *>(NLMSG_DATA(message));
            if (ntohs(socketInfo->id.idiag_sport) != serverPort)
                continue;
            int attributesLength = int(message->nlmsg_len - NLMSG_LENGTH(sizeof *socketInfo));
            for (auto *attribute = reinterpret_cast<rtattr *>(const_cast<inet_diag_msg *>(socketInfo) + 1);
                 RTA_OK(attribute, attributesLength); attribute = RTA_NEXT(attribute, attributesLength)) {
                if (attribute->rta_type != INET_DIAG_INFO)
                    continue;
                tcp_info info{};
                std::memcpy(&info, RTA_DATA(attribute), std::min<size_t>(sizeof info, RTA_PAYLOAD(attribute)));
                total += qint64(info.tcpi_bytes_acked);
            }
        }
    }
    ::close(fd);
    return total;
}
