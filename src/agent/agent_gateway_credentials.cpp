#include "agent/agent_gateway_credentials.h"

namespace AgentGateway {
namespace {
std::optional<AgentGatewayCredentials> &slot()
{
    static std::optional<AgentGatewayCredentials> value;
    return value;
}
} // namespace

std::optional<AgentGatewayCredentials> credentials() { return slot(); }

void publish(std::optional<AgentGatewayCredentials> value) { slot() = std::move(value); }
} // namespace AgentGateway
