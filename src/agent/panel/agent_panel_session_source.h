#pragma once

#include "agent/records/agent_attachment.h"
#include "agent/timeline/agent_background_task.h"
#include "agent/timeline/agent_chat_message.h"
#include "agent/timeline/agent_connection_stage.h"
#include "agent/timeline/agent_prompt_draft.h"
#include "agent/timeline/agent_question.h"
#include "agent/timeline/agent_todo_item.h"
#include "agent/timeline/agent_tool_approval_request.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// What the agent panel reads of a conversation and asks of it: the chat session of a
// robot or board, or a scripted stand-in. changed() follows every visible change.
class AgentPanelSessionSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QList<AgentChatMessage> messages() const = 0;
    virtual QList<AgentTodoItem> todos() const = 0;
    virtual QList<AgentBackgroundTask> backgroundTasks() const = 0;
    virtual std::optional<AgentToolApprovalRequest> pendingApproval() const = 0;
    virtual std::optional<AgentQuestionRequest> pendingQuestion() const = 0;
    virtual std::optional<AgentPromptDraft> draftBeforeMessage(const QString &messageId) const = 0;
    virtual AgentConnectionStage connectionStage() const = 0;
    virtual QString connectionError() const = 0;
    virtual QString activeConversationTitle() const = 0;
    virtual QString compactionNoteId() const = 0;
    virtual bool isRunning() const = 0;
    virtual bool isBoardSession() const = 0;

    // Each starts the work and returns; how it went shows in the next changed().
    virtual void initialize() = 0;
    virtual void retryConnection() = 0;
    virtual void send(const QString &text, const QList<AgentAttachment> &attachments, bool planMode) = 0;
    virtual void stop() = 0;
    virtual void approveTool() = 0;
    virtual void rejectTool() = 0;
    virtual void answerQuestions(const QList<AgentQuestionAnswer> &answers) = 0;
    virtual void cancelQuestions() = 0;
    virtual void stopBackgroundTask(const QString &id) = 0;

Q_SIGNALS:
    void changed();
};
