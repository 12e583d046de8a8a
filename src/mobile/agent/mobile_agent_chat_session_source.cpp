/*
 * Passes the phone section's reads and operations on to a chat session that may vanish at any
 * moment. Reads fall back to empty values. Creating, deleting and clearing are started without
 * being awaited, switching can be awaited, and saving or testing settings is awaited directly on
 * the session, so an exception from either reaches the caller.
 */
#include "mobile/agent/mobile_agent_chat_session_source.h"

#include "agent/panel/agent_detached_work.h"
#include "agent/session/agent_session_exception.h"

#include <QPointer>

namespace {

// Conversation changes are started and left to run; their outcome shows in the
// session's next change.
constexpr const char *kConversationChangeFailed = "phone agent: conversation change failed:";

} // namespace

MobileAgentChatSessionSource::MobileAgentChatSessionSource(AgentChatSession *session, QObject *parent)
    : AgentChatSessionPanelSource(session, parent)
{
}

AgentSettings MobileAgentChatSessionSource::settings() const
{
    return session() ? session()->settings() : AgentSettings();
}

QList<AgentConversationSummary> MobileAgentChatSessionSource::conversations() const
{
    return session() ? session()->conversations() : QList<AgentConversationSummary>();
}

QString MobileAgentChatSessionSource::activeConversationId() const
{
    return session() ? session()->activeConversationId() : QString();
}

QString MobileAgentChatSessionSource::workspaceNotice() const
{
    return session() ? session()->workingDirectoryNotice().value_or(QString()) : QString();
}

// A session that is gone gives false, so it never asks for a sign-in.
bool MobileAgentChatSessionSource::needsSignIn() const
{
    return session() && session()->signInRefusal().has_value();
}

void MobileAgentChatSessionSource::createConversation()
{
    if (session())
        runDetachedAgentWork(session()->createConversation(), kConversationChangeFailed);
}

QCoro::Task<> MobileAgentChatSessionSource::switchConversation(QString id)
{
    QPointer<AgentChatSession> chat = session();
    if (!chat)
        co_return;
    co_await runDetachedAgentWork(chat->switchConversation(std::move(id)), kConversationChangeFailed);
}

void MobileAgentChatSessionSource::deleteConversation(QString id)
{
    if (session())
        runDetachedAgentWork(session()->deleteConversation(std::move(id)), kConversationChangeFailed);
}

void MobileAgentChatSessionSource::clearConversation()
{
    if (session())
        runDetachedAgentWork(session()->clearConversation(), kConversationChangeFailed);
}

QCoro::Task<> MobileAgentChatSessionSource::saveSettings(AgentSettings settings)
{
    QPointer<AgentChatSession> chat = session();
    // Returning quietly would look like a completed save to a caller that only awaits, so a
    // missing session has to throw.
    if (!chat)
        throw AgentSessionException(QStringLiteral("会话已关闭。"));
    co_await chat->saveSettings(std::move(settings));
}

QCoro::Task<std::optional<QString>> MobileAgentChatSessionSource::testSettings(AgentSettings settings)
{
    QPointer<AgentChatSession> chat = session();
    // Unlike saveSettings, a missing session is reported here through the returned text, the same
    // channel that carries the session's own test result.
    if (!chat)
        co_return QStringLiteral("会话已关闭。");
    co_return co_await chat->testSettings(std::move(settings));
}
