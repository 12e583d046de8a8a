/*
 * Forwards the panel's reads and commands to a chat session held through a QPointer, which turns
 * null when the session is destroyed. Each forwarding method therefore tests session_ first: reads
 * fall back to an empty value, idle or false, and commands do nothing. Session work that returns a
 * task is handed to runDetachedAgentWork, while plain calls such as stop() go straight through.
 * News travels the other way by one signal, the session's changed(), after which the panel reads
 * again.
 */
#include "agent/panel/agent_chat_session_panel_source.h"

#include "agent/panel/agent_detached_work.h"
#include "agent/session/agent_chat_session.h"

namespace {

// The panel starts a session's work without waiting for it; failures already show in
// the session's timeline and connection state.
constexpr const char *kSessionWorkFailed = "agent panel: session work failed:";

} // namespace

AgentChatSessionPanelSource::AgentChatSessionPanelSource(AgentChatSession *session, QObject *parent)
    : AgentPanelSessionSource(parent), session_(session)
{
    // Signal is chained to signal, so listeners of this source hear the session's changes without
    // a slot in between. A null session is allowed and leaves the source permanently empty, as
    // session_ is set only here.
    if (session)
        connect(session, &AgentChatSession::changed, this, &AgentPanelSessionSource::changed);
}

QList<AgentChatMessage> AgentChatSessionPanelSource::messages() const
{
    return session_ ? session_->messages() : QList<AgentChatMessage>();
}

QList<AgentTodoItem> AgentChatSessionPanelSource::todos() const
{
    return session_ ? session_->todos() : QList<AgentTodoItem>();
}

QList<AgentBackgroundTask> AgentChatSessionPanelSource::backgroundTasks() const
{
    return session_ ? session_->backgroundTasks() : QList<AgentBackgroundTask>();
}

std::optional<AgentToolApprovalRequest> AgentChatSessionPanelSource::pendingApproval() const
{
    return session_ ? session_->pendingApproval() : std::nullopt;
}

std::optional<AgentQuestionRequest> AgentChatSessionPanelSource::pendingQuestion() const
{
    return session_ ? session_->pendingQuestion() : std::nullopt;
}

std::optional<AgentPromptDraft> AgentChatSessionPanelSource::draftBeforeMessage(const QString &messageId) const
{
    return session_ ? session_->draftBeforeMessage(messageId) : std::nullopt;
}

AgentConnectionStage AgentChatSessionPanelSource::connectionStage() const
{
    return session_ ? session_->connectionStage() : AgentConnectionStage::idle;
}

QString AgentChatSessionPanelSource::connectionError() const
{
    // Two cases read as an empty string here: no session, and a session without an error. A caller
    // can't tell them apart by this value.
    return session_ ? session_->connectionError().value_or(QString()) : QString();
}

QString AgentChatSessionPanelSource::activeConversationTitle() const
{
    return session_ ? session_->activeConversationTitle() : QString();
}

QString AgentChatSessionPanelSource::compactionNoteId() const
{
    return session_ ? session_->compactionNoteId().value_or(QString()) : QString();
}

bool AgentChatSessionPanelSource::isRunning() const
{
    return session_ && session_->isRunning();
}

bool AgentChatSessionPanelSource::isBoardSession() const
{
    return session_ && session_->isBoardSession();
}

void AgentChatSessionPanelSource::initialize()
{
    // The task is passed on rather than awaited, so this returns without waiting for the
    // connection; the prefix labels a failure of the detached work.
    if (session_)
        runDetachedAgentWork(session_->initialize(), kSessionWorkFailed);
}

void AgentChatSessionPanelSource::retryConnection()
{
    if (session_)
        runDetachedAgentWork(session_->retryConnection(), kSessionWorkFailed);
}

void AgentChatSessionPanelSource::send(const QString &text, const QList<AgentAttachment> &attachments, bool planMode)
{
    if (session_)
        runDetachedAgentWork(session_->send(text, attachments, planMode), kSessionWorkFailed);
}

void AgentChatSessionPanelSource::stop()
{
    // No task comes back from this call, so there is nothing to detach; the same goes for the
    // approval and question commands below.
    if (session_)
        session_->stop();
}

void AgentChatSessionPanelSource::approveTool()
{
    if (session_)
        session_->approveTool();
}

void AgentChatSessionPanelSource::rejectTool()
{
    if (session_)
        session_->rejectTool();
}

void AgentChatSessionPanelSource::answerQuestions(const QList<AgentQuestionAnswer> &answers)
{
    if (session_)
        session_->answerQuestions(answers);
}

void AgentChatSessionPanelSource::cancelQuestions()
{
    if (session_)
        session_->cancelQuestions();
}

void AgentChatSessionPanelSource::stopBackgroundTask(const QString &id)
{
    if (session_)
        runDetachedAgentWork(session_->stopBackgroundTask(id), kSessionWorkFailed);
}
