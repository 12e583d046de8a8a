#include "host/wifi_location_authorizer.h"

bool isLocationAuthorized(int status)
{
    return status == LocationAuthorizationStatus::authorizedAlways
        || status == LocationAuthorizationStatus::authorizedWhenInUse;
}

WifiLocationAuthorizer::WifiLocationAuthorizer(LocationAuthorizationSource &source, HostTaskScheduler &scheduler)
    : source_(source), scheduler_(scheduler), self_(std::make_shared<WifiLocationAuthorizer *>(this))
{
    source_.setChangeHandler([this](std::optional<int> status) {
        finishPendingCompletions(status.value_or(source_.authorizationStatus()), false);
    });
}

WifiLocationAuthorizer::~WifiLocationAuthorizer()
{
    source_.setChangeHandler({});
    if (authorizationFallbackWorkItem_)
        scheduler_.cancel(*authorizationFallbackWorkItem_);
}

void WifiLocationAuthorizer::requestWhenReady(Completion completion)
{
    const int status = source_.authorizationStatus();
    if (isLocationAuthorized(status)) {
        scheduler_.post([completion = std::move(completion)] { completion(true); });
        return;
    }
    if (status != LocationAuthorizationStatus::notDetermined) {
        scheduler_.post([completion = std::move(completion)] { completion(false); });
        return;
    }
    const bool firstWaiting = pendingCompletions_.empty();
    pendingCompletions_.push_back(std::move(completion));
    if (!firstWaiting)
        return; // joins the open prompt and its fallback
    source_.requestWhenInUseAuthorization();
    std::weak_ptr<WifiLocationAuthorizer *> weakSelf = self_;
    authorizationFallbackWorkItem_ = scheduler_.scheduleAfter(fallbackDelay, [weakSelf] {
        if (const auto self = weakSelf.lock()) {
            WifiLocationAuthorizer *authorizer = *self;
            authorizer->authorizationFallbackWorkItem_.reset();
            authorizer->finishPendingCompletions(authorizer->source_.authorizationStatus(), true);
        }
    });
}

void WifiLocationAuthorizer::finishPendingCompletions(int status, bool allowPendingStatus)
{
    if (status == LocationAuthorizationStatus::notDetermined && !allowPendingStatus)
        return;
    if (authorizationFallbackWorkItem_) {
        scheduler_.cancel(*authorizationFallbackWorkItem_);
        authorizationFallbackWorkItem_.reset();
    }
    std::vector<Completion> taken;
    taken.swap(pendingCompletions_);
    const bool allowed = isLocationAuthorized(status);
    for (const Completion &completion : taken)
        completion(allowed);
}
