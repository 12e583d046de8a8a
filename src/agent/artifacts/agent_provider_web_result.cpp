/*
 * Collects search results from the records in the parsed output, then from those in the arguments,
 * in the order found. webResultFromRecord decides whether a record qualifies and fills in a
 * missing title or source; the collector then keeps the first result for each key.
 */
#include "agent/artifacts/agent_provider_web_result.h"

#include "agent/artifacts/agent_provider_record_walk.h"
#include "agent/records/agent_text.h"

#include <QUrl>

#include <optional>

using Json = nlohmann::ordered_json;
using AgentProviderRecordWalk::firstStringField;
using AgentProviderRecordWalk::stringField;

namespace {

std::optional<AgentProviderWebResult> webResultFromRecord(const Json &object)
{
    const QString url = firstStringField(object, {"url", "uri", "link", "href"});
    QString title = firstStringField(object, {"title", "page_title", "source_title"});
    // A name alone does not make a result: it is read only beside an address, as a substitute
    // title. A record with just "name" is therefore rejected below.
    const QString name = url.isEmpty() ? QString() : stringField(object, "name");
    if (url.isEmpty() && title.isEmpty())
        return std::nullopt;
    QString host;
    if (!url.isEmpty()) {
        const QUrl address(url, QUrl::StrictMode);
        const QString scheme = address.scheme().toLower();
        // An unusable address rejects the whole record, even when it has a title.
        if (!address.isValid() || (scheme != u"http" && scheme != u"https"))
            return std::nullopt;
        host = address.host();
    }
    QString source = firstStringField(object, {"domain", "hostname", "site", "source"});
    if (source.isEmpty())
        source = host.isEmpty() ? QStringLiteral("web") : host;
    if (title.isEmpty())
        title = name.isEmpty() ? url : name;
    return AgentProviderWebResult{AgentText::collapseInline(title), url, AgentText::collapseInline(source)};
}

} // namespace

QList<AgentProviderWebResult> agentProviderWebResults(const Json &arguments, const QString &output)
{
    QList<AgentProviderWebResult> results;
    QStringList keys;
    const auto collect = [&](const Json &object) {
        std::optional<AgentProviderWebResult> result = webResultFromRecord(object);
        if (!result)
            return;
        // Results without an address are compared by title. Lower-casing affects the key only, so
        // the stored text keeps its case.
        const QString key = (result->url.isEmpty() ? result->title : result->url).toLower();
        if (keys.contains(key))
            return;
        keys.append(key);
        results.append(std::move(*result));
    };
    if (const std::optional<Json> parsed = AgentProviderRecordWalk::parseOutput(output))
        AgentProviderRecordWalk::walk(*parsed, 0, collect);
    AgentProviderRecordWalk::walk(arguments, 0, collect);
    return results;
}
