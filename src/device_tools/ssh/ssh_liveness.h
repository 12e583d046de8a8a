#pragma once

#include <QString>

#include <chrono>
#include <optional>

// How a connection tells a device that stopped answering from a quiet one, in the way of
// OpenSSH's ServerAliveInterval / ServerAliveCountMax: keep-alives that expect an answer
// are sent every `interval` while anything is pending (every `idleInterval` otherwise);
// when nothing at all has arrived from the device for `maxUnanswered` intervals, the
// connection is lost.
struct SshLiveness {
    std::chrono::milliseconds interval{5000};
    std::chrono::milliseconds idleInterval{30000};
    int maxUnanswered = 3;

    std::chrono::milliseconds bound() const { return interval * maxUnanswered; }
    std::chrono::milliseconds idleBound() const { return idleInterval * maxUnanswered; }
};

// The bytes the kernel has received on a connected TCP socket so far; nothing where the
// platform does not count them. Safe to call from any thread.
std::optional<quint64> socketBytesReceived(int fd);

// Whether the device has ended a connected TCP socket (its end closed or reset), as the
// kernel knows it, before this side has read that far. Safe to call from any thread.
bool socketClosedByPeer(int fd);
