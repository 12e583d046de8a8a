#pragma once

#include "host/host_task_scheduler.h"
#include "host/location_authorization_source.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Obtains when-in-use location authorisation before Wi-Fi names are read. Requests made
// while the decision is open share one system request and one fallback; each request's
// completion runs exactly once, later, on the main thread.
class WifiLocationAuthorizer {
public:
    using Completion = std::function<void(bool allowed)>;

    static constexpr std::chrono::milliseconds fallbackDelay{12000};

    WifiLocationAuthorizer(LocationAuthorizationSource &source, HostTaskScheduler &scheduler);
    ~WifiLocationAuthorizer();

    WifiLocationAuthorizer(const WifiLocationAuthorizer &) = delete;
    WifiLocationAuthorizer &operator=(const WifiLocationAuthorizer &) = delete;

    void requestWhenReady(Completion completion);

private:
    void finishPendingCompletions(int status, bool allowPendingStatus);

    LocationAuthorizationSource &source_;
    HostTaskScheduler &scheduler_;
    std::vector<Completion> pendingCompletions_;
    std::optional<HostTaskScheduler::TimerId> authorizationFallbackWorkItem_;
    // The fallback holds the authorizer weakly through this.
    std::shared_ptr<WifiLocationAuthorizer *> self_;
};

bool isLocationAuthorized(int status);
