#pragma once

#include "updates/app_update_info.h"

#include <optional>

enum class AppUpdateCheckStatus { upToDate, updateAvailable, failed };

// What one update check found; the info is present only with updateAvailable.
struct AppUpdateCheckResult {
    AppUpdateCheckStatus status = AppUpdateCheckStatus::failed;
    std::optional<AppUpdateInfo> info;

    static AppUpdateCheckResult failed() { return {}; }
    static AppUpdateCheckResult upToDate() { return {AppUpdateCheckStatus::upToDate, std::nullopt}; }
    static AppUpdateCheckResult available(AppUpdateInfo info)
    {
        return {AppUpdateCheckStatus::updateAvailable, std::move(info)};
    }
};
