#pragma once

#include "agent/board_tools/agent_board_services.h"
#include "agent/board_tools/agent_cloud_embedded_tools.h"
#include "agent/compaction/agent_context_usage.h"
#include "common/cancel_signal.h"
#include "agent/model_client/open_ai_compatible_agent_model_client.h"
#include "agent/records/agent_model_message.h"
#include "agent/remote_tools/agent_remote_directory_listing.h"
#include "agent/remote_tools/agent_remote_tools.h"
#include "agent/remote_tools/agent_workspace_file.h"
#include "agent/settings/agent_settings.h"
#include "agent/stores/agent_conversation_store.h"
#include "agent/stores/agent_conversation_summary.h"
#include "agent/stores/agent_settings_store.h"
#include "agent/timeline/agent_background_task.h"
#include "agent/timeline/agent_chat_message.h"
#include "agent/timeline/agent_connection_stage.h"
#include "agent/timeline/agent_prompt_draft.h"
#include "agent/timeline/agent_question.h"
#include "agent/timeline/agent_todo_item.h"
#include "agent/timeline/agent_tool_approval_request.h"
#include "common/shared_outcome.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

// What a host may replace in a chat session; the defaults are the product's.
struct AgentChatSessionOptions {
    using Sleep = std::function<QCoro::Task<>(std::chrono::milliseconds, std::shared_ptr<CancelSignal>)>;

    std::shared_ptr<AgentSettingsStore> settingsStore;         // the settings file
    std::shared_ptr<AgentConversationStore> conversationStore; // the conversation file
    std::shared_ptr<SshConnector> connector;                   // the device link's plain connector
    int sshPort = 22;
    // The wait between retries of a model call; ends early when the cancel fires.
    Sleep sleep;
};

// The two choices of the composer's add menu.
enum class AgentComposerAddAction { attachment, plan };

// The conversation engine of the AI agent for one conversation key: a device session
// works on a robot over SSH through AgentRemoteTools, a board session (given embedded
// tools) on a board project through its cloud build session. It owns the settings, the
// stored conversations of its key, the active one's timeline, history and to-dos, the
// chat and title model clients and the tools, and emits changed() after every visible
// change. The owner calls dispose() before deleting it; coroutines still running when
// it goes check a guard after every wait.
class AgentChatSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(int connectionStage READ connectionStageValue NOTIFY changed)
    Q_PROPERTY(QString connectionError READ connectionErrorText NOTIFY changed)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY changed)
    Q_PROPERTY(bool modelConfigured READ modelConfigured NOTIFY changed)
    Q_PROPERTY(bool embedded READ isBoardSession CONSTANT)
    Q_PROPERTY(QString activeConversationId READ activeConversationId NOTIFY changed)
    Q_PROPERTY(QString activeConversationTitle READ activeConversationTitle NOTIFY changed)
    Q_PROPERTY(QString workingDirectory READ workingDirectory NOTIFY changed)
    Q_PROPERTY(QString workingDirectoryNotice READ workingDirectoryNoticeText NOTIFY changed)
    Q_PROPERTY(QString compactionNoteId READ compactionNoteIdText NOTIFY changed)
    Q_PROPERTY(QString pendingFlashRecordId READ pendingFlashRecordIdText NOTIFY changed)
    Q_PROPERTY(QString flashingRecordId READ flashingRecordIdText NOTIFY changed)
    Q_PROPERTY(bool hasPendingApproval READ hasPendingApproval NOTIFY changed)
    Q_PROPERTY(QString approvalPrompt READ approvalPrompt NOTIFY changed)
    Q_PROPERTY(bool hasPendingQuestion READ hasPendingQuestion NOTIFY changed)
    Q_PROPERTY(QVariantList messageList READ messageList NOTIFY changed)
    Q_PROPERTY(QVariantList todoList READ todoList NOTIFY changed)
    Q_PROPERTY(QVariantList conversationList READ conversationList NOTIFY changed)
    Q_PROPERTY(QVariantList backgroundTaskList READ backgroundTaskList NOTIFY changed)
    Q_PROPERTY(double contextRatio READ contextRatio NOTIFY changed)

public:
    using Options = AgentChatSessionOptions;

    static constexpr std::chrono::seconds kBackgroundTaskPollInterval{3};

    AgentChatSession(QString conversationKey, QString deviceAddress, QString password, QString username,
                     std::shared_ptr<AgentCloudEmbeddedTools> embeddedTools = nullptr,
                     std::shared_ptr<SshConnection> sharedConnection = nullptr, Options options = {},
                     QObject *parent = nullptr);
    ~AgentChatSession() override;

    // Initialisation, connection, settings.
    QCoro::Task<> initialize();
    QCoro::Task<> retryConnection();
    void dispose();
    QCoro::Task<> saveSettings(AgentSettings settings);
    QCoro::Task<std::optional<QString>> testSettings(AgentSettings settings);

    // Conversations.
    QCoro::Task<> createConversation();
    QCoro::Task<> switchConversation(QString id);
    QCoro::Task<> deleteConversation(QString id);
    QCoro::Task<> clearConversation();
    QCoro::Task<bool> changeWorkingDirectory(QString path);
    QCoro::Task<AgentRemoteDirectoryListing> listWorkingDirectories(QString path = QString());
    QCoro::Task<QString> readWorkspaceFile(QString path);
    QCoro::Task<QList<AgentWorkspaceFile>> listWorkspaceFiles();
    QCoro::Task<QByteArray> exportWorkspaceArchive();
    std::optional<AgentPromptDraft> draftBeforeMessage(const QString &messageId) const;

    // The turn. A send that cannot start one (no device, no model, or the account's model
    // while signed out) leaves a notice in the timeline instead, which goes when a later
    // turn starts.
    QCoro::Task<> send(QString text, QList<AgentAttachment> attachments = {}, bool planMode = false);
    // Why a send would be refused now because the account's model needs a sign-in; none
    // when signed in or when the settings name another model service.
    std::optional<QString> signInRefusal() const;
    static QString signInRefusalText();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void approveTool();
    Q_INVOKABLE void rejectTool();
    void answerQuestions(QList<AgentQuestionAnswer> answers);
    Q_INVOKABLE void cancelQuestions();

    // Background tasks and firmware records.
    QCoro::Task<> refreshBackgroundTasks();
    QCoro::Task<> stopBackgroundTask(QString id);
    QCoro::Task<QByteArray> mergedFirmwareImage(QString id);
    QCoro::Task<> deleteFirmwareRecord(QString id);
    QCoro::Task<QString> flashFirmwareRecord(QString id);
    std::optional<QString> takeCompletedFlash();

    // What the panels read.
    QList<AgentChatMessage> messages() const { return messages_; }
    QList<AgentTodoItem> todos() const { return todos_; }
    QList<AgentBackgroundTask> backgroundTasks() const { return backgroundTasks_; }
    QList<AgentModelMessage> history() const { return history_; }
    AgentContextUsage contextUsage() const;
    std::chrono::milliseconds pausedDuration() const;
    QList<AgentFirmwareRecord> firmwareRecords() const;
    QString workingDirectory() const;
    bool modelConfigured() const { return settings_.configured(); }
    QString activeConversationTitle() const;
    QList<AgentConversationSummary> conversations() const;
    AgentConnectionStage connectionStage() const { return connectionStage_; }
    const std::optional<QString> &connectionError() const { return connectionError_; }
    const AgentSettings &settings() const { return settings_; }
    bool isRunning() const { return isRunning_; }
    const std::optional<AgentToolApprovalRequest> &pendingApproval() const { return pendingApproval_; }
    const std::optional<AgentQuestionRequest> &pendingQuestion() const { return pendingQuestion_; }
    const std::optional<QString> &pendingFlashRecordId() const { return pendingFlashRecordId_; }
    const std::optional<QString> &flashingRecordId() const { return flashingRecordId_; }
    const std::optional<QString> &compactionNoteId() const { return compactionNoteId_; }
    const QString &activeConversationId() const { return activeConversationId_; }
    const std::optional<QString> &workingDirectoryNotice() const { return workingDirectoryNotice_; }
    const std::shared_ptr<AgentCloudEmbeddedTools> &embeddedTools() const { return embeddedTools_; }
    bool isBoardSession() const { return bool(embeddedTools_); }
    bool isBackgroundTaskPolling() const;

    // Written by the host: why a flash cannot start now (boards experience).
    AgentFlashUnavailable flashUnavailable;

    // The model clients, for hosts and tests that look at their state.
    OpenAiCompatibleAgentModelClient &chatClient() { return *chatClient_; }

Q_SIGNALS:
    void changed();

private:
    struct Turn;
    struct Call;

    // Property readers.
    int connectionStageValue() const { return int(connectionStage_); }
    QString connectionErrorText() const { return connectionError_.value_or(QString()); }
    QString workingDirectoryNoticeText() const { return workingDirectoryNotice_.value_or(QString()); }
    QString compactionNoteIdText() const { return compactionNoteId_.value_or(QString()); }
    QString pendingFlashRecordIdText() const { return pendingFlashRecordId_.value_or(QString()); }
    QString flashingRecordIdText() const { return flashingRecordId_.value_or(QString()); }
    bool hasPendingApproval() const { return pendingApproval_.has_value(); }
    QString approvalPrompt() const { return pendingApproval_ ? pendingApproval_->prompt : QString(); }
    bool hasPendingQuestion() const { return pendingQuestion_.has_value(); }
    QVariantList messageList() const;
    QVariantList todoList() const;
    QVariantList conversationList() const;
    QVariantList backgroundTaskList() const;
    double contextRatio() const { return contextUsage().ratio(); }

    void notify();
    QString newMessageId() const;
    QString remoteWorkingRoot() const;
    QString remoteHomeDirectory() const;
    QList<AgentToolDefinition> toolDefinitions() const;

    // Initialisation and persistence.
    QCoro::Task<> initializeOnce();
    void persistConversation();
    QCoro::Task<> persistConversationAsync(bool touch = true);
    QList<AgentStoredConversation> conversationRecordsWithCurrent();
    // The stored records with the active conversation's current state in its place.
    QList<AgentStoredConversation> recordsWithActive() const;
    AgentStoredConversation currentConversationRecord() const;
    void loadConversation(const AgentStoredConversation &record);
    void restoreConversationSnapshot(const AgentConversationSnapshot &snapshot);
    void startEmptyConversation(std::optional<QString> workingDirectory = std::nullopt);
    bool recoverInterruptedConversation();
    bool repairDanglingToolHistory();
    QCoro::Task<> activateConversation(AgentStoredConversation record);
    bool conversationOperationsBlocked() const { return isRunning_ || disposed_; }
    [[noreturn]] void throwNotConnected() const;
    void syncSystemPrompt();
    QString systemPrompt() const;
    // A timeline message of the session: a new id, the role, the content, now.
    AgentChatMessage newMessage(AgentMessageRole role, const QString &content) const;
    void appendMessage(AgentChatMessage message, bool store);
    void replaceMessage(const QString &id, const std::function<void(AgentChatMessage &)> &change);
    bool removeMessage(const QString &id);
    qsizetype messageIndex(const QString &id) const;
    void addSystemMessage(const QString &content, bool isError);
    void addRefusalNotice(const QString &text);
    void dropRefusalNotices();

    // The turn.
    QCoro::Task<> runTurn(std::shared_ptr<Turn> turn);
    QCoro::Task<AgentModelTurn> completeWithBackoff(std::shared_ptr<Turn> turn, std::shared_ptr<Call> call);
    QCoro::Task<AgentModelTurn> completeOnce(std::shared_ptr<Turn> turn, std::shared_ptr<Call> call);
    void clearToolCallPreviews(Turn &turn);
    bool drainQueuedInputs();
    QCoro::Task<bool> runToolCall(std::shared_ptr<Turn> turn, AgentToolCall call);
    QCoro::Task<AgentToolResult> executeTool(AgentToolCall call);
    QCoro::Task<bool> confirmTool(AgentToolCall call, QString toolMessageId);
    QCoro::Task<AgentToolResult> askUser(AgentToolCall call);
    AgentToolResult updateTasks(const AgentToolCall &call);
    // Fires the run's cancel and answers whatever waits for the user with "no" or none.
    void releaseWaiters();
    void answerApproval(bool yes);
    void settleQuestions(std::optional<QList<AgentQuestionAnswer>> answers);
    void beginPause();
    void endPause();
    void markStoppedTools();
    void finishTurn(Turn &turn);

    // Context and titles.
    void refreshContextUsage();
    QCoro::Task<> prepareContextForRequest();
    QCoro::Task<QString> compressHistory(QList<AgentModelMessage> messages);
    void beginCompactionNote();
    void finishCompactionNote(bool success);
    QCoro::Task<> generateConversationTitle(QString conversationId, QString source);
    QCoro::Task<> applyGeneratedConversationTitle(QString conversationId, QString title);

    // Background tasks.
    void syncBackgroundTaskPolling();
    void stopBackgroundTaskPolling();
    void clearBackgroundTasks();
    void appendBackgroundTaskCompletion(const AgentBackgroundTask &task);

    QString conversationKey_;
    QString deviceAddress_;
    std::shared_ptr<AgentCloudEmbeddedTools> embeddedTools_;
    Options options_;
    std::shared_ptr<AgentSettingsStore> settingsStore_;
    std::shared_ptr<AgentConversationStore> conversationStore_;
    std::unique_ptr<OpenAiCompatibleAgentModelClient> chatClient_;
    std::unique_ptr<OpenAiCompatibleAgentModelClient> titleClient_;
    // Shared with the coroutines that use it, so a disposed session's tools live until they end.
    std::shared_ptr<AgentRemoteTools> remoteTools_;

    AgentConnectionStage connectionStage_ = AgentConnectionStage::idle;
    std::optional<QString> connectionError_;
    AgentSettings settings_;
    QList<AgentChatMessage> messages_;
    QList<AgentModelMessage> history_;
    QList<AgentTodoItem> todos_;
    QList<AgentStoredConversation> conversationRecords_;
    QString activeConversationId_;
    QString activeTitle_ = QStringLiteral("新对话");
    bool titleCustomized_ = false;
    AgentDateTime activeUpdatedAt_;
    QString lastWorkingDirectory_;
    std::optional<QString> workingDirectoryNotice_;
    bool isRunning_ = false;
    bool stopRequested_ = false;
    std::shared_ptr<CancelSignal> runCancel_;
    std::optional<AgentToolApprovalRequest> pendingApproval_;
    std::shared_ptr<SharedOutcome<bool>> approvalCompleter_;
    std::optional<AgentQuestionRequest> pendingQuestion_;
    std::shared_ptr<SharedOutcome<std::optional<QList<AgentQuestionAnswer>>>> questionCompleter_;
    std::optional<QString> pendingFlashRecordId_;
    std::optional<QString> flashingRecordId_;
    std::optional<QString> completedFlashRecordId_;
    std::optional<QString> compactionNoteId_;
    std::optional<AgentContextUsage> contextUsage_;
    std::chrono::steady_clock::duration pausedTotal_{};
    std::optional<std::chrono::steady_clock::time_point> pauseStartedAt_;
    QList<std::pair<QList<AgentAttachment>, QString>> queuedInputs_;
    QList<QString> refusalNoticeIds_; // the notices of refused sends, gone when a turn starts
    QList<AgentBackgroundTask> backgroundTasks_;
    QTimer *pollTimer_ = nullptr;
    bool refreshingTasks_ = false;
    bool refreshTasksAgain_ = false; // asked for while a listing was under way
    std::shared_ptr<SharedOutcome<NoValue>> initialization_;
    bool conversationsLoaded_ = false;
    bool disposed_ = false;
};
