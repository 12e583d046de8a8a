#pragma once

#include "agent/panel/agent_panel_controller.h"
#include "support/coro_test_support.h"

#include <QQuickItem>
#include <QString>

#include <string>

// The agent panel a journey has open, once its agent has connected (the empty invitation
// shows). Null when the panel or its agent does not come; `failure` then says why.
template <typename AnyJourney>
AgentPanelController *connectedAgentPanel(AnyJourney &journey, std::string &failure)
{
    QQuickItem *panel = nullptr;
    if (!spinUntil([&] { return (panel = journey.shown(QStringLiteral("agent-panel"))) != nullptr; }, 30000)) {
        failure = "the agent panel did not show";
        return nullptr;
    }
    auto *controller = panel->property("controller").template value<AgentPanelController *>();
    if (!controller) {
        failure = "the agent panel has no controller";
        return nullptr;
    }
    if (!spinUntil([&] { return journey.shown(QStringLiteral("agent-empty-invitation")) != nullptr; }, 30000)) {
        failure = "the agent did not connect: " + controller->connectionFailureText().toStdString();
        return nullptr;
    }
    return controller;
}
