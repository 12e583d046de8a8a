#pragma once

#include "agent/panel/agent_panel_session_source.h"
#include "agent/session/agent_chat_session.h"

#include <QPointer>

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
