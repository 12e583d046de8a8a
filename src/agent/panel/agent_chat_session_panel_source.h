#pragma once

#include "agent/panel/agent_panel_session_source.h"
#include "agent/session/agent_chat_session.h"

#include <QPointer>

#include <memory>

// The panel's view of a real chat session. It never owns the session: the workbench (or
// the board surface) does, and a session that goes away reads as empty.
class AgentChatSessionPanelSource : public AgentPanelSessionSource {
    Q_OBJECT

public:
    explicit AgentChatSessionPanelSource(AgentChatSession *session, QObject *parent = nullptr);

    AgentChatSession *session() const { return session_; }

    QList<AgentChatMessage> messages() const override;
    QList<AgentTodoItem> todos() const override;
    QList<AgentBackgroundTask> backgroundTasks() const override;
    std::optional<AgentToolApprovalRequest> pendingApproval() const override;
    std::optional<AgentQuestionRequest> pendingQuestion() const override;
    std::optional<AgentPromptDraft> draftBeforeMessage(const QString &messageId) const override;
    AgentConnectionStage connectionStage() const override;
    QString connectionError() const override;
    QString activeConversationTitle() const override;
    QString compactionNoteId() const override;
    bool isRunning() const override;
    bool isBoardSession() const override;

    void initialize() override;
    void retryConnection() override;
    void send(const QString &text, const QList<AgentAttachment> &attachments, bool planMode) override;
    void stop() override;
    void approveTool() override;
    void rejectTool() override;
    void answerQuestions(const QList<AgentQuestionAnswer> &answers) override;
    void cancelQuestions() override;
    void stopBackgroundTask(const QString &id) override;

private:
    QPointer<AgentChatSession> session_;
};

// What a panel reads `session` through: the session itself when it is a source (a
// scripted stand-in), a new Adapter over a chat session (kept in `owned`, which lets go
// of the last one either way), or none.
template<typename Adapter = AgentChatSessionPanelSource>
AgentPanelSessionSource *agentPanelSourceOf(QObject *session, std::unique_ptr<AgentPanelSessionSource> &owned)
{
    owned.reset();
    if (auto *source = qobject_cast<AgentPanelSessionSource *>(session))
        return source;
    if (auto *chat = qobject_cast<AgentChatSession *>(session)) {
        owned = std::make_unique<Adapter>(chat);
        return owned.get();
    }
    return nullptr;
}
