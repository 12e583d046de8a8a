#pragma once

#include "agent/panel/scripted_panel_session.h"
#include "agent/session/agent_session_exception.h"
#include "mobile/agent/mobile_agent_session_controls.h"

#include <QTimer>
#include <qcoro/qcorotimer.h>

#include <chrono>

// The desktop panel's scripted conversation with what the phone section also reads and
// asks: settings, stored conversations and their operations. Requests are recorded in
// `calls`; a save fails while `failSaves` is set; a test answers `testAnswer`, after
// `testDelay`.
class ScriptedMobileAgentSession : public ScriptedPanelSession, public MobileAgentSessionControls {
public:
    AgentSettings settings() const override { return settingsValue; }
    QList<AgentConversationSummary> conversations() const override { return conversationList; }
    QString activeConversationId() const override { return activeId; }
    QString workspaceNotice() const override { return notice; }
    bool needsSignIn() const override { return signInNeeded; }

    void createConversation() override { calls << QStringLiteral("create"); }
    QCoro::Task<> switchConversation(QString id) override
    {
        calls << QStringLiteral("switch:") + id;
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        activeId = id;
        notify();
    }
    void deleteConversation(QString id) override { calls << QStringLiteral("delete:") + id; }
    void clearConversation() override { calls << QStringLiteral("clear"); }
    QCoro::Task<> saveSettings(AgentSettings value) override
    {
        calls << QStringLiteral("save:") + value.model + u':' + agentReasoningEffortJsonName(value.reasoningEffort);
        if (failSaves)
            throw AgentSessionException(QStringLiteral("系统凭据库不可用。"));
        saved.append(value);
        settingsValue = std::move(value);
        notify();
        co_return;
    }
    QCoro::Task<std::optional<QString>> testSettings(AgentSettings value) override
    {
        tested.append(value);
        if (testDelay.count() > 0)
            co_await QCoro::sleepFor(testDelay);
        co_return testAnswer;
    }

    AgentSettings settingsValue;
    QList<AgentConversationSummary> conversationList;
    QString activeId;
    QString notice;
    bool signInNeeded = false;
    bool failSaves = false;
    std::optional<QString> testAnswer;
    std::chrono::milliseconds testDelay{0};
    QList<AgentSettings> saved;
    QList<AgentSettings> tested;
};

// Settings with a model, at an address nothing answers on.
inline AgentSettings configuredSettings(const QString &model = QStringLiteral("vx-7.1-cinder"))
{
    AgentSettings settings;
    settings.endpoint = QStringLiteral("http://127.0.0.1:9/v1");
    settings.model = model;
    return settings;
}

// A message of the scripted conversation.
inline AgentChatMessage scriptedMessage(const QString &id, AgentMessageRole role, const QString &content)
{
    AgentChatMessage made;
    made.id = id;
    made.role = role;
    made.content = content;
    return made;
}
