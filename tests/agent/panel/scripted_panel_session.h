/*
 * Feeds a panel from public fields and logs what the panel asks for. The state getters hand back
 * the fields as they stand, and each request appends a short text to calls without touching any
 * state. Writing a field announces nothing, so a test sets the fields, calls notify(), lets the
 * panel act and then reads calls.
 */
#pragma once

#include "agent/panel/agent_panel_session_source.h"

#include <QStringList>

// A conversation whose state the test writes and whose requests it records: the panel's
// stand-in for a session where the real engine cannot be brought to a state (a robot's
// tool waiting for approval) or a test needs no model.
class ScriptedPanelSession : public AgentPanelSessionSource {
public:
    QList<AgentChatMessage> messages() const override { return messageList; }
    QList<AgentTodoItem> todos() const override { return todoList; }
    QList<AgentBackgroundTask> backgroundTasks() const override { return taskList; }
    std::optional<AgentToolApprovalRequest> pendingApproval() const override { return approval; }
    std::optional<AgentQuestionRequest> pendingQuestion() const override { return question; }
    // The contains() check keeps an unknown message (nullopt) apart from one whose stored draft is
    // empty; value() alone would give a default draft for both.
    std::optional<AgentPromptDraft> draftBeforeMessage(const QString &messageId) const override
    {
        return drafts.contains(messageId) ? std::optional<AgentPromptDraft>(drafts.value(messageId)) : std::nullopt;
    }
    AgentConnectionStage connectionStage() const override { return stage; }
    QString connectionError() const override { return error; }
    QString activeConversationTitle() const override { return title; }
    QString compactionNoteId() const override { return compactionNote; }
    bool isRunning() const override { return running; }
    bool isBoardSession() const override { return board; }

    void initialize() override { calls << QStringLiteral("initialize"); }
    void retryConnection() override { calls << QStringLiteral("retry"); }
    // Attachments are not recorded. Sending hi in plan mode logs send:hi:plan.
    void send(const QString &text, const QList<AgentAttachment> &, bool planMode) override
    {
        calls << QStringLiteral("send:") + text + (planMode ? QStringLiteral(":plan") : QString());
    }
    void stop() override { calls << QStringLiteral("stop"); }
    // approval stays set after this, so a test that wants the request gone has to reset it and
    // call notify().
    void approveTool() override { calls << QStringLiteral("approve"); }
    void rejectTool() override { calls << QStringLiteral("reject"); }
    // Logs one entry per answer, as answer:question=answer; an empty list logs nothing.
    void answerQuestions(const QList<AgentQuestionAnswer> &answers) override
    {
        for (const AgentQuestionAnswer &answer : answers)
            calls << QStringLiteral("answer:") + answer.question + u'=' + answer.answer;
    }
    void cancelQuestions() override { calls << QStringLiteral("cancel"); }
    void stopBackgroundTask(const QString &id) override { calls << QStringLiteral("stopTask:") + id; }

    void notify() { Q_EMIT changed(); }

    QList<AgentChatMessage> messageList;
    QList<AgentTodoItem> todoList;
    QList<AgentBackgroundTask> taskList;
    std::optional<AgentToolApprovalRequest> approval;
    std::optional<AgentQuestionRequest> question;
    QHash<QString, AgentPromptDraft> drafts;
    // Starts out connected, so a test needs no initialize() to get there; that call is only
    // logged.
    AgentConnectionStage stage = AgentConnectionStage::connected;
    QString error;
    QString title = QStringLiteral("对话");
    QString compactionNote;
    bool running = false;
    bool board = false;
    // Requests in the order they came, all kinds in one list, so a test can compare the whole
    // sequence.
    QStringList calls;
};
