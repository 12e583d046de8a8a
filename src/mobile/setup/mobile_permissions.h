#pragma once

#include <qcoro/qcorotask.h>

// The runtime permissions a phone asks for before it may read Wi-Fi names.
enum class MobilePermission { nearbyWifiDevices, locationWhenInUse };

// What the system answered to one request.
enum class MobilePermissionStatus { granted, denied, permanentlyDenied, restricted, limited, provisional };

// The platform's runtime-permission facility: each request shows the system prompt only
// where the system still allows one.
class MobilePermissions {
public:
    virtual ~MobilePermissions();
    virtual QCoro::Task<MobilePermissionStatus> request(MobilePermission permission) = 0;
};

// The facility of the system this program runs on. The desktop systems it is built for
// (Linux) have no runtime permission for Wi-Fi names: every request is granted.
class SystemMobilePermissions : public MobilePermissions {
public:
    QCoro::Task<MobilePermissionStatus> request(MobilePermission permission) override;
};
