/*
 * Turns the bytes of an update feed into one of three results: failed, up to date, or available
 * with an AppUpdateInfo. The text is decoded and parsed, product and version are judged, and only
 * a newer version has its download entry and page address examined. A member of the wrong type
 * leaves the helpers as an exception, which the exported function folds, like a parse error, into
 * failed.
 */
#include "updates/app_update_feed.h"

#include "common/orvex_exception.h"
#include "updates/parsed_version.h"

#include <QStringDecoder>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>

namespace {

using Json = nlohmann::ordered_json;

// A feed member of the wrong type: the whole feed is unusable.
class AppUpdateFeedException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override { return QStringLiteral("AppUpdateFeedException"); }
};

// A text member: absent and null are nothing; any other non-string type is a bad feed.
std::optional<QString> optionalText(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        throw AppUpdateFeedException(QStringLiteral("更新信息的 %1 不是文本。").arg(QLatin1String(key)));
    return QString::fromStdString(found->get<std::string>());
}

// Lenient where optionalText is strict: a missing or non-numeric size becomes 0, which rules out
// an in-place install but does not fail the feed. A negative whole number is passed on, and
// canInstallInPlace turns it down.
qint64 sizeOf(const Json &download)
{
    const auto found = download.find("size");
    if (found == download.end() || !found->is_number())
        return 0;
    // An unsigned value beyond the signed range is capped rather than wrapped to a negative one:
    // 18446744073709551615 becomes 9223372036854775807.
    if (found->is_number_integer())
        return found->is_number_unsigned()
            ? static_cast<qint64>(std::min<quint64>(found->get<quint64>(), std::numeric_limits<qint64>::max()))
            : found->get<qint64>();
    // A fraction is cut off, so 1048576.9 gives 1048576; the limit stays just below 2^63, about
    // 9.22e18, because casting a larger double is undefined.
    const double value = std::trunc(found->get<double>());
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        return 0;
    return static_cast<qint64>(value);
}

AppUpdateCheckResult read(const QByteArray &body, const QString &currentVersion, const QString &platformKey)
{
    // Stateless makes a character cut off at the end of the body count as an error instead of
    // being held back for more input.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (utf8.hasError())
        return AppUpdateCheckResult::failed();
    const QByteArray bytes = text.toUtf8();
    const Json feed = Json::parse(bytes.begin(), bytes.end());
    if (!feed.is_object())
        return AppUpdateCheckResult::failed();

    const QString product = optionalText(feed, "product").value_or(QString()).trimmed();
    if (!product.isEmpty() && product != QLatin1String("orvexdeck"))
        return AppUpdateCheckResult::failed();

    const auto latestFound = feed.find("latest");
    if (latestFound == feed.end() || !latestFound->is_object())
        return AppUpdateCheckResult::failed();
    const Json &latest = *latestFound;
    const QString version = optionalText(latest, "version").value_or(QString()).trimmed();
    if (version.isEmpty())
        return AppUpdateCheckResult::failed();
    // Equal or older versions end here, so a faulty downloads entry matters only when there is
    // something to offer.
    if (compareOrvexVersions(version, currentVersion) <= 0)
        return AppUpdateCheckResult::upToDate();

    AppUpdateInfo info;
    info.version = version;
    const auto downloads = latest.find("downloads");
    if (downloads != latest.end() && downloads->is_object()) {
        const auto entry = downloads->find(platformKey.toStdString());
        if (entry != downloads->end() && entry->is_object()) {
            info.url = optionalText(*entry, "url").value_or(QString()).trimmed();
            info.sha256 = optionalText(*entry, "sha256").value_or(QString()).trimmed().toLower();
            info.size = sizeOf(*entry);
        }
    }
    // Read even when unused, so a page address of the wrong type fails the check.
    const QString pageUrl = optionalText(latest, "pageUrl").value_or(QString()).trimmed();
    // An entry may carry a size and digest but no address; they are cleared so that they are not
    // taken to describe the page.
    if (info.url.isEmpty()) {
        info.url = pageUrl;
        info.size = 0;
        info.sha256.clear();
    }
    if (info.url.isEmpty())
        return AppUpdateCheckResult::failed();
    info.notes = optionalText(latest, "notes").value_or(QString()).trimmed();
    return AppUpdateCheckResult::available(std::move(info));
}

} // namespace

AppUpdateCheckResult readAppUpdateFeed(const QByteArray &body, const QString &currentVersion,
                                       const QString &platformKey)
{
    try {
        return read(body, currentVersion, platformKey);
    } catch (...) {
        return AppUpdateCheckResult::failed();
    }
}
