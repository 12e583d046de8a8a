#pragma once

#include "host/location_authorization_source.h"
#include "host/wifi_interface_client.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

// Location authorisation whose status and decisions the test sets; records requests.
class FakeLocationAuthorization : public LocationAuthorizationSource {
public:
    explicit FakeLocationAuthorization(int status = LocationAuthorizationStatus::authorizedWhenInUse)
        : status_(status)
    {
    }

    int authorizationStatus() const override { return status_; }
    void requestWhenInUseAuthorization() override { ++systemRequests; }
    void setChangeHandler(ChangeHandler handler) override { handler_ = std::move(handler); }

    // The user decides: the status changes and the system reports it, with the status
    // or (withStatus false) without.
    void decide(int status, bool withStatus = true)
    {
        status_ = status;
        if (handler_)
            handler_(withStatus ? std::optional<int>(status) : std::nullopt);
    }

    int systemRequests = 0;

private:
    int status_;
    ChangeHandler handler_;
};

// A Wi-Fi client with a scripted interface and scan; the scan may take real time.
class FakeWifiInterfaceClient : public WifiInterfaceClient {
public:
    std::optional<WifiInterfaceReading> interface = WifiInterfaceReading{};
    std::optional<QList<WifiScannedNetwork>> scanResult = QList<WifiScannedNetwork>{};
    std::chrono::milliseconds scanDuration{0};

    std::optional<WifiInterfaceReading> defaultInterface() override
    {
        std::lock_guard lock(mutex_);
        return interface;
    }

    std::optional<QList<WifiScannedNetwork>> scanForNetworks() override
    {
        {
            std::lock_guard lock(mutex_);
            scanThread_ = QThread::currentThread();
            ++scans_;
        }
        if (scanDuration.count() > 0)
            std::this_thread::sleep_for(scanDuration);
        std::lock_guard lock(mutex_);
        return scanResult;
    }

    int scans() const
    {
        std::lock_guard lock(mutex_);
        return scans_;
    }
    QThread *scanThread() const
    {
        std::lock_guard lock(mutex_);
        return scanThread_;
    }

private:
    mutable std::mutex mutex_;
    int scans_ = 0;
    QThread *scanThread_ = nullptr;
};
