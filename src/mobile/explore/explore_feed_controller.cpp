/*
 * Loads the explore feed with two requests in a row, the categories first because the topics need
 * their names, and replaces the shown list only when at least one topic came out. Failures travel
 * as exceptions: a failed category request ends as an empty table, while a failed topic listing
 * ends in the load's own handler. The controller can be destroyed while a request is awaited, so
 * the load works on local copies and looks at a guarded pointer before it touches members again.
 */
#include "mobile/explore/explore_feed_controller.h"

#include "common/orvex_exception.h"
#include "network/orvex_http_client.h"
#include "network/timed_http_request.h"
#include "products/portals/portal_sites.h"

#include <QPointer>

#include <memory>

namespace {

// Why a forum document could not be read; never shown, the load only keeps its items.
class ExploreFeedException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override { return QStringLiteral("ExploreFeedException"); }
};

// GET with the request limit; an object with text keys is the result.
QCoro::Task<nlohmann::ordered_json> fetchExploreJson(QPointer<QNetworkAccessManager> client, QUrl address)
{
    TimedHttpRequest request;
    request.url = std::move(address);
    request.limit = ExploreFeedController::kRequestLimit;
    QCoro::Task<TimedHttpOutcome> sending = sendTimedHttpRequest(client, std::move(request));
    const TimedHttpOutcome outcome = co_await std::move(sending);
    if (!outcome.answered())
        throw ExploreFeedException(outcome.errorText.isEmpty() ? QStringLiteral("no answer") : outcome.errorText);
    // Any other status is a failure, even a 204 without a body.
    if (outcome.status != 200)
        throw ExploreFeedException(QStringLiteral("HTTP ") + QString::number(outcome.status));
    // The last argument turns parse exceptions off: broken JSON gives a discarded value, which is
    // no object and fails the check below.
    nlohmann::ordered_json body = nlohmann::ordered_json::parse(outcome.body.constData(),
                                                                outcome.body.constData() + outcome.body.size(), nullptr,
                                                                false);
    if (!body.is_object())
        throw ExploreFeedException(QStringLiteral("unexpected payload"));
    co_return body;
}

// The category names; any failure only leaves them out.
QCoro::Task<QHash<qint64, QString>> fetchExploreCategories(QPointer<QNetworkAccessManager> client, QUrl forumBase)
{
    try {
        QCoro::Task<nlohmann::ordered_json> fetching =
            fetchExploreJson(client, forumBase.resolved(QUrl(QStringLiteral("categories.json"))));
        const nlohmann::ordered_json body = co_await std::move(fetching);
        co_return exploreCategoriesFrom(body);
    } catch (const std::exception &) {
        // With an empty table the topics still load, only with blank categories.
        co_return QHash<qint64, QString>();
    }
}

} // namespace

ExploreFeedController::ExploreFeedController(QObject *parent)
    : ExploreFeedController(PortalSites::current().forumHome, parent)
{
}

ExploreFeedController::ExploreFeedController(QUrl forumBase, QObject *parent)
    : QObject(parent)
    , forumBase_(std::move(forumBase))
    , items_(exploreFallbackItems())
{
}

QVariantList ExploreFeedController::itemsValue() const
{
    QVariantList list;
    for (const ExploreFeedItem &item : items_)
        list.append(item.toVariant());
    return list;
}

void ExploreFeedController::dispose() { disposed_ = true; }

QCoro::Task<> ExploreFeedController::loadAsync()
{
    if (loading_ || disposed_)
        co_return;
    // Set before the first wait, so a second call made meanwhile ends at the check above.
    loading_ = true;
    Q_EMIT changed();

    QPointer<ExploreFeedController> self(this);
    // Copied now, because the second address is built after a wait, when the members may be gone.
    const QUrl base = forumBase_;
    // A client of its own for this load, closed when the load ends.
    std::unique_ptr<QNetworkAccessManager> client = createOrvexHttpClient();
    QPointer<QNetworkAccessManager> http(client.get());
    QList<ExploreFeedItem> topics;
    try {
        QCoro::Task<QHash<qint64, QString>> naming = fetchExploreCategories(http, base);
        const QHash<qint64, QString> categories = co_await std::move(naming);
        QCoro::Task<nlohmann::ordered_json> listing =
            fetchExploreJson(http, base.resolved(QUrl(QStringLiteral("latest.json"))));
        const nlohmann::ordered_json latest = co_await std::move(listing);
        topics = exploreItemsFromTopics(latest, categories, base);
    } catch (const std::exception &) {
        topics.clear();
    }
    // The client is gone before changed() runs its handlers, which may start the next load.
    client.reset();
    // The pointer is tested first, since disposed_ can only be read while the object exists.
    if (!self || self->disposed_)
        co_return;
    // Without topics items_ stays as it was: the fallback list before a first success, the topics
    // loaded last after one.
    if (!topics.isEmpty()) {
        QList<ExploreFeedItem> shown{exploreFeaturedItem()};
        // mid() takes what there is when the forum sent fewer; with the featured product the list
        // has at most 12 entries.
        shown.append(topics.mid(0, kTopicCount));
        items_ = std::move(shown);
    }
    loading_ = false;
    Q_EMIT changed();
}
