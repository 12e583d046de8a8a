/*
 * Keeps the credentials and the sign-in callback in function-local statics, built on first use.
 * Readers get copies, so a later publish leaves what they already hold unchanged.
 */
#include "agent/agent_gateway_credentials.h"

namespace AgentGateway {
namespace {
std::optional<AgentGatewayCredentials> &slot()
{
    static std::optional<AgentGatewayCredentials> value;
    return value;
}

std::function<void()> &routeSlot()
{
    static std::function<void()> value;
    return value;
}
} // namespace

std::optional<AgentGatewayCredentials> credentials() { return slot(); }

void publish(std::optional<AgentGatewayCredentials> value) { slot() = std::move(value); }

std::function<void()> signInRoute() { return routeSlot(); }

void publishSignInRoute(std::function<void()> route) { routeSlot() = std::move(route); }
} // namespace AgentGateway
