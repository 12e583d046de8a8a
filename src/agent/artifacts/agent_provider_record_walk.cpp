/*
 * Parses provider output and reads text fields for the record walk, giving an empty result instead
 * of an error on unusable input.
 */
#include "agent/artifacts/agent_provider_record_walk.h"

#include "agent/records/agent_json.h"

namespace AgentProviderRecordWalk {

std::optional<nlohmann::ordered_json> parseOutput(const QString &output)
{
    const QString text = output.trimmed();
    // A bare number or string is valid JSON but holds no records, so it is turned away before
    // parsing.
    if (!text.startsWith(u'{') && !text.startsWith(u'['))
        return std::nullopt;
    // The false turns exceptions off; malformed text comes back as a discarded value.
    nlohmann::ordered_json value = nlohmann::ordered_json::parse(AgentJson::toStd(text), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

QString stringField(const nlohmann::ordered_json &object, const char *key)
{
    const nlohmann::ordered_json *value = AgentJson::member(object, key);
    if (!value || !value->is_string())
        return QString();
    return AgentJson::fromStd(value->get_ref<const std::string &>()).trimmed();
}

} // namespace AgentProviderRecordWalk
