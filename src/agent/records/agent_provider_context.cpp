/*
 * Reduces provider items to small image-generation references and removes repeats. Both list
 * functions run the same loop, which sanitizes an item first and then compares its key with those
 * already kept. Since an accepted item is rebuilt from scratch, fields not copied explicitly are
 * lost.
 */
#include "agent/records/agent_provider_context.h"

#include "agent/records/agent_json.h"

using Json = nlohmann::ordered_json;

namespace {

constexpr int kMaxItems = 8;

template<typename Items>
QList<Json> sanitizeAll(const Items &items, qsizetype limit)
{
    QList<Json> kept;
    QStringList keys;
    for (const Json &item : items) {
        // The limit counts kept items, so rejected and repeated ones do not use it up.
        if (kept.size() >= limit)
            break;
        auto sanitized = sanitizeAgentProviderContextItem(item);
        if (!sanitized)
            continue;
        // The key is taken after sanitizing, so two items with the same id and differently spelled
        // types count as one.
        const QString key = agentProviderContextKey(*sanitized);
        if (keys.contains(key))
            continue;
        keys.append(key);
        kept.append(std::move(*sanitized));
    }
    return kept;
}

} // namespace

std::optional<Json> sanitizeAgentProviderContextItem(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const QString type = AgentJson::trimmedText(value, "type");
    const QString id = AgentJson::trimmedText(value, "id");
    // A prefix is enough: "image_generation" and "image_generation_call" are both accepted and
    // stored under the latter name.
    if (!type.startsWith(u"image_generation") || id.isEmpty())
        return std::nullopt;
    Json item = Json::object();
    item["type"] = "image_generation_call";
    item["id"] = AgentJson::toStd(id);
    const QString format = AgentJson::trimmedText(value, "output_format");
    if (!format.isEmpty())
        item["output_format"] = AgentJson::toStd(format);
    return item;
}

QList<Json> sanitizeAgentProviderContextList(const Json &value)
{
    if (!value.is_array())
        return {};
    return sanitizeAll(value, kMaxItems);
}

QList<Json> sanitizeAgentProviderContextList(const QList<Json> &items, qsizetype limit)
{
    return sanitizeAll(items, limit);
}

QString agentProviderContextKey(const Json &item)
{
    return AgentJson::text(item, "type") + u':' + AgentJson::text(item, "id");
}
