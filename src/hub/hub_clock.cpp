/*
 * Implements the hub's clock on system time and QCoro timers, as one instance shared by its
 * callers.
 */
#include "hub/hub_clock.h"

#include <qcoro/qcorotimer.h>

namespace {

class SystemHubClock : public HubClock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override
    {
        // A zero or negative pause completes without waiting.
        if (duration.count() > 0)
            co_await QCoro::sleepFor(duration);
    }
};

} // namespace

std::shared_ptr<HubClock> HubClock::system()
{
    static const auto clock = std::make_shared<SystemHubClock>();
    return clock;
}
