#pragma once

#include "agent/settings/agent_settings.h"
#include "agent/stores/agent_conversation_summary.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

// What the phone's agent section reads and asks of a conversation beyond the desktop
// panel's session source: the settings, the stored conversations and the operations on
// them. The chat session's adapter implements it, and so does a scripted stand-in.
class MobileAgentSessionControls {
public:
    virtual ~MobileAgentSessionControls() = default;

    virtual AgentSettings settings() const = 0;
    virtual QList<AgentConversationSummary> conversations() const = 0;
    virtual QString activeConversationId() const = 0;
    // Why the session fell back to the device user's home folder ("" when it did not).
    virtual QString workspaceNotice() const = 0;
    // The settings name the account's model while nobody is signed in: a send would be
    // refused. False for a stand-in that has no account.
    virtual bool needsSignIn() const { return false; }

    virtual void createConversation() = 0;
    // Completes once the chosen conversation is shown.
    virtual QCoro::Task<> switchConversation(QString id) = 0;
    virtual void deleteConversation(QString id) = 0;
    virtual void clearConversation() = 0;
    // Throws when the settings could not be written.
    virtual QCoro::Task<> saveSettings(AgentSettings settings) = 0;
    // None when the model answered, else the user-facing reason.
    virtual QCoro::Task<std::optional<QString>> testSettings(AgentSettings settings) = 0;
};
