#include "common/saved_device.h"

SavedDevice SavedDevice::copyWith(std::optional<QString> newHost, std::optional<int> newPort,
                                  std::optional<QDateTime> newLastConnectedAt) const
{
    SavedDevice copy = *this;
    if (newHost)
        copy.host = *newHost;
    if (newPort)
        copy.port = *newPort;
    if (newLastConnectedAt)
        copy.lastConnectedAt = *newLastConnectedAt;
    return copy;
}
