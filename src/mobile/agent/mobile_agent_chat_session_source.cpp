#include "mobile/agent/mobile_agent_chat_session_source.h"

#include "agent/session/agent_session_exception.h"

#include <QPointer>
#include <QtCore/qdebug.h>

namespace {

// Conversation changes are started and left to run; their outcome shows in the
// session's next change, so a failure is only logged.
QCoro::Task<> runMobileAgentConversationWork(QCoro::Task<> work)
{
    try {
        co_await std::move(work);
    } catch (const std::exception &error) {
        qWarning() << "phone agent: conversation change failed:" << error.what();
    }
}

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

void MobileAgentChatSessionSource::createConversation()
{
    if (session())
        runMobileAgentConversationWork(session()->createConversation());
}

QCoro::Task<> MobileAgentChatSessionSource::switchConversation(QString id)
{
    QPointer<AgentChatSession> chat = session();
    if (!chat)
        co_return;
    co_await runMobileAgentConversationWork(chat->switchConversation(std::move(id)));
}

void MobileAgentChatSessionSource::deleteConversation(QString id)
{
    if (session())
        runMobileAgentConversationWork(session()->deleteConversation(std::move(id)));
}

void MobileAgentChatSessionSource::clearConversation()
{
    if (session())
        runMobileAgentConversationWork(session()->clearConversation());
}

QCoro::Task<> MobileAgentChatSessionSource::saveSettings(AgentSettings settings)
{
    QPointer<AgentChatSession> chat = session();
    if (!chat)
        throw AgentSessionException(QStringLiteral("会话已关闭。"));
    co_await chat->saveSettings(std::move(settings));
}

QCoro::Task<std::optional<QString>> MobileAgentChatSessionSource::testSettings(AgentSettings settings)
{
    QPointer<AgentChatSession> chat = session();
    if (!chat)
        co_return QStringLiteral("会话已关闭。");
    co_return co_await chat->testSettings(std::move(settings));
}
