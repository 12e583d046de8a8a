/*
 * Fetches the course catalogue page and hands its body to the parser, turning each way the fetch
 * can fail into a catalogue exception with its own kind. The checks run from the outside in:
 * transport, HTTP status, encoding, then the page's structure. Parse failures pass through
 * unchanged and carry no address.
 */
#include "products/portals/resource_catalog_loader.h"

#include "network/resource_course_home.h"
#include "network/timed_http_request.h"
#include "products/portals/portal_sites.h"
#include "products/portals/resource_catalog_exception.h"

#include <QNetworkAccessManager>
#include <QStringDecoder>

#include <memory>

namespace {

constexpr std::chrono::milliseconds kCatalogLimit{12000};

void requireStrictUtf8(const QByteArray &body, const QUrl &address)
{
    // Stateless makes a sequence cut off at the end of the body an error instead of a remainder
    // kept for a next call.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The conversion happens when the result is assigned to a QString, so this has to come before
    // the error check although the text itself is not used.
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        throw ResourceCatalogException(ResourceCatalogException::Kind::Encoding,
                                       QStringLiteral("课程目录页面不是有效的 UTF-8 文本。"), address);
}

} // namespace

QByteArray resourceCatalogUserAgent()
{
    const QUrl maker = PortalSites::current().makerSite;
    return "OrvexDeck/1.0 (+" + maker.toString(QUrl::FullyEncoded).toUtf8() + ")";
}

QCoro::Task<QList<ResourceCatalogCategory>> loadResourceCatalog()
{
    auto load = loadResourceCatalog(kCatalogLimit);
    co_return co_await std::move(load);
}

QCoro::Task<QList<ResourceCatalogCategory>> loadResourceCatalog(std::chrono::milliseconds limit)
{
    // Read once, so an exception names the address that was requested.
    const QUrl address = resourceCourseHome();
    // A client of its own, closed (with any connection it holds) when the load ends.
    auto client = std::make_unique<QNetworkAccessManager>();
    TimedHttpRequest request;
    request.url = address;
    request.headers = {{"user-agent", resourceCatalogUserAgent()}, {"accept", "text/html,application/xhtml+xml"}};
    // The idle limit starts with the request, so it bounds the connection too.
    request.limit = limit;
    request.limitKind = TimedHttpRequest::Limit::Idle;
    // The request borrows the client, which therefore has to live until the await has finished.
    auto send = sendTimedHttpRequest(client.get(), std::move(request));
    const TimedHttpOutcome outcome = co_await std::move(send);
    client.reset();

    switch (outcome.kind) {
    case TimedHttpOutcome::Kind::Answered:
        break;
    case TimedHttpOutcome::Kind::TimedOut:
        throw ResourceCatalogException(ResourceCatalogException::Kind::Network,
                                       QStringLiteral("课程目录请求超时。"), address);
    default:
        throw ResourceCatalogException(ResourceCatalogException::Kind::Network,
                                       QStringLiteral("无法连接课程网站。"), address);
    }
    // Only 200 counts; even another success such as 204 is refused.
    if (outcome.status != 200)
        throw ResourceCatalogException(ResourceCatalogException::Kind::Http,
                                       QStringLiteral("Course catalog returned HTTP %1.").arg(outcome.status), address);
    // Checked before parsing, because the parser replaces malformed bytes rather than failing, and
    // damaged titles would reach the catalogue.
    requireStrictUtf8(outcome.body, address);
    co_return parseResourceCatalog(outcome.body);
}
