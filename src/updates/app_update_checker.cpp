/*
 * Fetches the update feed over HTTP and reduces the answer to an AppUpdateCheckResult. The
 * constructor fixes the feed address and platform key; run() checks the address, sends one timed
 * request and passes the body to readAppUpdateFeed(). check() wraps run() and keeps only the info.
 */
#include "updates/app_update_checker.h"

#include "common/environment.h"
#include "network/timed_http_request.h"
#include "common/update_feed_address.h"
#include "network/web_address.h"
#include "updates/app_update_feed.h"
#include "updates/update_platform_key.h"

#include <QPointer>

AppUpdateChecker::AppUpdateChecker()
    : http_(std::make_unique<QNetworkAccessManager>())
    , feedAddress_(feedAddressFromEnvironment())
    , platformKey_(defaultUpdatePlatformKey())
{
}

AppUpdateChecker::~AppUpdateChecker() = default;

QString AppUpdateChecker::feedAddressFromEnvironment()
{
    // The first variable that yields a value wins. The constructor reads this once, so later
    // changes to the environment do not affect an existing checker.
    if (auto named = OrvexEnvironment::nonBlank("ORVEX_APPCAST_URL_ORVEXDECK"))
        return *named;
    if (auto generic = OrvexEnvironment::nonBlank("ORVEXDECK_APPCAST_URL"))
        return *generic;
    return builtInUpdateFeedAddress();
}

bool AppUpdateChecker::isAcceptableFeedAddress(const QUrl &address)
{
    if (!address.isValid() || address.host().isEmpty())
        return false;
    const QString scheme = address.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(address.host()));
}

QCoro::Task<AppUpdateCheckResult> AppUpdateChecker::run(QString currentVersion)
{
    // http_ is null after close(), so a check started later fails without sending anything.
    if (currentVersion.trimmed().isEmpty() || !http_)
        co_return AppUpdateCheckResult::failed();
    // Strict parsing makes a malformed address invalid, where the tolerant default would try to
    // repair it.
    const QUrl address(feedAddress_, QUrl::StrictMode);
    if (!isAcceptableFeedAddress(address))
        co_return AppUpdateCheckResult::failed();

    TimedHttpRequest request;
    request.url = address;
    request.limit = kTimeout; // the whole exchange, body included
    // The QPointer turns null if close() deletes the manager while the request is under way.
    auto sending = sendTimedHttpRequest(QPointer<QNetworkAccessManager>(http_.get()), std::move(request));
    const TimedHttpOutcome answer = co_await std::move(sending);
    // Only 200 is accepted; even another success status such as 204 counts as failed.
    if (!answer.answered() || answer.status != 200)
        co_return AppUpdateCheckResult::failed();
    co_return readAppUpdateFeed(answer.body, currentVersion, platformKey_);
}

QCoro::Task<std::optional<AppUpdateInfo>> AppUpdateChecker::check(QString currentVersion)
{
    QCoro::Task<AppUpdateCheckResult> running = run(std::move(currentVersion));
    AppUpdateCheckResult result = co_await std::move(running);
    // The status is dropped here, so a caller that must tell a failure from being up to date needs
    // run().
    co_return std::move(result.info);
}

void AppUpdateChecker::close() { http_.reset(); }
