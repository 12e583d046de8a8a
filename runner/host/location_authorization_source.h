#pragma once

#include <functional>
#include <optional>

// The application's location authorisation status, as the system numbers it.
namespace LocationAuthorizationStatus {
inline constexpr int notDetermined = 0;
inline constexpr int restricted = 1;
inline constexpr int denied = 2;
inline constexpr int authorizedAlways = 3;
inline constexpr int authorizedWhenInUse = 4;
} // namespace LocationAuthorizationStatus

// The system's location authorisation (CoreLocation's manager on macOS). Used on the
// main thread only.
class LocationAuthorizationSource {
public:
    // A change reported by the system, with the new status or without one (then the
    // current status is read).
    using ChangeHandler = std::function<void(std::optional<int> status)>;

    virtual ~LocationAuthorizationSource() = default;

    virtual int authorizationStatus() const = 0;
    // Asks for when-in-use authorisation; the system may show its prompt.
    virtual void requestWhenInUseAuthorization() = 0;
    // One handler at a time; an empty one stops the reports.
    virtual void setChangeHandler(ChangeHandler handler) = 0;
};
