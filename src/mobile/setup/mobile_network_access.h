#pragma once

#include "common/orvex_exception.h"
#include "device_setup/wifi/wifi_network.h"
#include "mobile/setup/mobile_permissions.h"
#include "ui/platform/orvex_platform.h"

#include <QList>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class MethodChannelRegistry;
struct MethodCallResult;

enum class MobileNetworkPermissionState { granted, denied, permanentlyDenied };

// A failure of the phone's Wi-Fi access, as a sentence for the user; carries the
// permission state when a permission was missing.
class MobileNetworkException : public OrvexException {
public:
    explicit MobileNetworkException(QString message,
                                    std::optional<MobileNetworkPermissionState> permission = std::nullopt);
    QString className() const override;
    const std::optional<MobileNetworkPermissionState> &permissionState() const { return permission_; }

private:
    std::optional<MobileNetworkPermissionState> permission_;
};

// An error the native side answered to a call whose failure the caller handles itself
// (opening the system settings): its message, else its code.
class MobileNetworkPlatformException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};

// A network record the native side sent in a form no network can be read from.
class MobileNetworkRecordException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};

// The phone's Wi-Fi through the native side's "orvexdeck/mobile_network" channel: the
// networks around the phone (after the runtime permissions each system asks for), the
// joined one, joining one, and the system's Wi-Fi settings. Holds no state between
// calls; every failure becomes a MobileNetworkException with a fixed sentence unless the
// native side gave a message. Nothing is logged, nothing retried.
class MobileNetworkAccess {
public:
    using Delay = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    static constexpr int kAndroidScanPasses = 4;
    static constexpr std::chrono::milliseconds kScanPassPause{900};

    // channels: the host's registry (none: the channel is missing). delay: the wait
    // between scan passes, a timer wait by default.
    MobileNetworkAccess(OrvexTargetPlatform platform, MethodChannelRegistry *channels,
                        std::shared_ptr<MobilePermissions> permissions, Delay delay = {});

    QCoro::Task<QList<WifiNetwork>> scanWifiNetworks();
    QCoro::Task<std::optional<WifiNetwork>> currentWifiNetwork();
    // Fails with WifiConnectionException for an invalid request, before anything else.
    QCoro::Task<> connect(WifiConnectionRequest request);
    QCoro::Task<> openWifiSettings();
    // Never fails by itself.
    QCoro::Task<MobileNetworkPermissionState> ensurePermissions();

    // One network per trimmed name (the connected one, else the stronger signal, else the
    // first), then in display order; entries that are not maps or have no name are left
    // out, and an answer that is not a list holds none.
    static QList<WifiNetwork> decodeNetworks(const QVariant &answer);
    // The same rule over networks already read; the result is sorted connected first,
    // then the robots' "ZQ-" hotspots, then the stronger signal, ties in first-seen order.
    static QList<WifiNetwork> mergeNetworks(const QList<WifiNetwork> &networks);

private:
    QCoro::Task<MethodCallResult> call(QString method, QVariant arguments = {});
    QCoro::Task<std::optional<int>> androidSdkVersion();
    QCoro::Task<MobileNetworkPermissionState> requestPermission(MobilePermission permission);

    OrvexTargetPlatform platform_;
    MethodChannelRegistry *channels_;
    std::shared_ptr<MobilePermissions> permissions_;
    Delay delay_;
};
