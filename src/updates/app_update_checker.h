#pragma once

#include "updates/app_update_check_result.h"

#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

// Asks the update feed whether a version newer than the running one is offered, and
// where its archive for this platform lies. Never fails: every problem is `failed`.
class AppUpdateChecker {
public:
    AppUpdateChecker();
    ~AppUpdateChecker();

    QCoro::Task<AppUpdateCheckResult> run(QString currentVersion);
    // The offered update, or nothing when there is none or the check failed.
    QCoro::Task<std::optional<AppUpdateInfo>> check(QString currentVersion);
    void close();

    const QString &feedAddress() const { return feedAddress_; }
    const QString &platformKey() const { return platformKey_; }

    // ORVEX_APPCAST_URL_ORVEXDECK, then ORVEXDECK_APPCAST_URL, then the built-in address.
    static QString feedAddressFromEnvironment();
    // Whether the feed may be fetched from this address: https, or plain http only to
    // this machine, so nobody on the way can offer a forged update.
    static bool isAcceptableFeedAddress(const QUrl &address);

    static constexpr std::chrono::seconds kTimeout{10};

private:
    std::unique_ptr<QNetworkAccessManager> http_;
    QString feedAddress_;
    QString platformKey_;
};
