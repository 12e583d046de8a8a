#pragma once

#include "agent/agent_gateway_credentials.h"
#include "agent/stores/agent_settings_store.h"
#include "fixtures/model_server/fake_model_server.h"

#include <nlohmann/json.hpp>

// The agent benchmarks' model: the fake model service's settings, kept in memory, and the
// chunks of its streamed answers.
namespace agent_bench_model {

class FixedSettingsStore : public AgentSettingsStore {
public:
    explicit FixedSettingsStore(AgentSettings settings) : settings_(std::move(settings)) {}
    QCoro::Task<AgentSettings> load() override { co_return settings_; }
    QCoro::Task<> save(AgentSettings) override { co_return; }

private:
    AgentSettings settings_;
};

// The settings that point the session at the fake service, with no account gateway.
inline std::shared_ptr<AgentSettingsStore> settingsFor(const FakeModelServer &model)
{
    AgentSettings settings;
    settings.endpoint = model.baseUrl().toString() + QStringLiteral("/v1");
    settings.model = QStringLiteral("bench-model");
    settings.apiKey = QStringLiteral("sk-bench");
    AgentGateway::publish(std::nullopt);
    return std::make_shared<FixedSettingsStore>(settings);
}

inline nlohmann::ordered_json chunk(const nlohmann::ordered_json &delta, const nlohmann::ordered_json &finishReason = nullptr)
{
    nlohmann::ordered_json choice{{"index", 0}, {"delta", delta}};
    if (!finishReason.is_null())
        choice["finish_reason"] = finishReason;
    return nlohmann::ordered_json{{"choices", nlohmann::ordered_json::array({choice})}};
}

} // namespace agent_bench_model
