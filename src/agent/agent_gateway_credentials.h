#pragma once

#include <QString>
#include <functional>
#include <optional>

// The account's AI gateway credentials, published by the desktop root for the agent
// engine: the session token as API key and the account base address followed by
// "/api/ai/v1" as endpoint. None while signed out. Process-wide, UI thread only,
// never stored.
struct AgentGatewayCredentials {
    QString apiKey;
    QString endpoint;

    bool operator==(const AgentGatewayCredentials &) const = default;
};

namespace AgentGateway {
std::optional<AgentGatewayCredentials> credentials();
void publish(std::optional<AgentGatewayCredentials> value);

// The way to the sign-in screen while nobody is signed in (none otherwise): a send the
// gateway refuses offers it. Published by the desktop root beside the credentials.
std::function<void()> signInRoute();
void publishSignInRoute(std::function<void()> route);
} // namespace AgentGateway
