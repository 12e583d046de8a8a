/*
 * Grants each permission request at once, without prompting or looking at which permission is
 * asked.
 */
#include "mobile/setup/mobile_permissions.h"

MobilePermissions::~MobilePermissions() = default;

QCoro::Task<MobilePermissionStatus> SystemMobilePermissions::request(MobilePermission)
{
    co_return MobilePermissionStatus::granted;
}
