#pragma once

#include "agent/panel/agent_chat_session_panel_source.h"
#include "mobile/agent/mobile_agent_session_controls.h"

// The phone agent section's view of the device's real chat session. It never owns the
// session (the device workspace does); a session that goes away reads as empty.
class MobileAgentChatSessionSource : public AgentChatSessionPanelSource, public MobileAgentSessionControls {
    Q_OBJECT

public:
    explicit MobileAgentChatSessionSource(AgentChatSession *session, QObject *parent = nullptr);

    AgentSettings settings() const override;
    QList<AgentConversationSummary> conversations() const override;
    QString activeConversationId() const override;
    QString workspaceNotice() const override;
    bool needsSignIn() const override;

    void createConversation() override;
    QCoro::Task<> switchConversation(QString id) override;
    void deleteConversation(QString id) override;
    void clearConversation() override;
    QCoro::Task<> saveSettings(AgentSettings settings) override;
    QCoro::Task<std::optional<QString>> testSettings(AgentSettings settings) override;
};
