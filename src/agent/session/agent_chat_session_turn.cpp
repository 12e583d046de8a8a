// The turn loop of AgentChatSession: send, model calls with back-off and live previews,
// tool calls with refusals, approvals, questions and to-dos, and stop.
#include "agent/session/agent_chat_session.h"

#include "agent/agent_gateway_credentials.h"
#include "agent/artifacts/agent_generated_image_attachments.h"
#include "agent/model_client/agent_model_exception.h"
#include "agent/remote_tools/agent_operation_cancelled.h"
#include "agent/session/agent_conversation_recovery.h"
#include "agent/session/agent_conversation_titles.h"
#include "agent/session/agent_turn_texts.h"

#include <QHash>
#include <QPointer>

#include <algorithm>
#include <array>

// State that lives as long as one turn. It is shared by pointer because stream callbacks and
// nested coroutines hold it while runTurn is suspended.
struct AgentChatSession::Turn {
    bool planMode = false;
    QHash<qint64, QString> previews; // stream index of a call being written -> its preview message
};

// State of one model call, kept across its retries. The two message ids stay unset until the first
// piece of that kind arrives, so runTurn can tell a streamed answer from one that came whole.
struct AgentChatSession::Call {
    std::optional<QString> assistantId;
    std::optional<QString> reasoningId;
    // Also the index of the next delay in kRetryDelaySeconds, so it must be checked against
    // kMaxRetries before use.
    int retries = 0;
    std::optional<QString> retryNoticeId;
};

namespace {

using Json = nlohmann::ordered_json;

constexpr int kMaxRetries = 3;
// Sized by kMaxRetries: raising the limit without adding a delay here leaves a zero entry, which
// means a retry with no wait. As set, a call makes at most four attempts, with waits of 2 + 5 + 12
// = 19 seconds.
constexpr std::array<int, kMaxRetries> kRetryDelaySeconds{2, 5, 12};
// Counts the questions that parse, not the entries sent; see the loop in askUser.
constexpr int kMaxQuestions = 4;
constexpr int kMaxTodos = 50;

QString planModePrefix()
{
    return QStringLiteral("当前请求使用计划模式。只读取和分析设备，不执行写入、补丁或命令；请给出清晰且可验证的执行计划。\n\n");
}

QString lostConnectionText() { return QStringLiteral("设备 SSH 连接已中断，请点击“重试连接”后继续。"); }

// Tells whether an address needs the account sign-in: either the default endpoint or one that ends
// in the gateway path, whatever its host.
bool isGatewayEndpoint(const QString &endpoint)
{
    const QString trimmed = endpoint.trimmed();
    return trimmed == AgentSettings::defaultEndpoint().trimmed() || trimmed.endsWith(QStringLiteral("/api/ai/v1"));
}

// Builds the history entry that answers a tool call. The call id pairs the two, and the history
// repair matches on it, so it must be copied unchanged.
AgentModelMessage toolHistoryMessage(const AgentToolCall &call, const QString &content)
{
    AgentModelMessage message;
    message.role = QStringLiteral("tool");
    message.content = content;
    message.toolCallId = call.id;
    message.name = call.name;
    return message;
}

AgentToolResult failedResult(const AgentToolCall &call, const QString &output)
{
    AgentToolResult result;
    result.call = call;
    result.output = output;
    result.success = false;
    return result;
}

AgentToolResult succeededResult(const AgentToolCall &call, const QString &output)
{
    AgentToolResult result = failedResult(call, output);
    result.success = true;
    return result;
}

} // namespace

// ---- Entry ----

QCoro::Task<> AgentChatSession::send(QString text, QList<AgentAttachment> attachments, bool planMode)
{
    text = text.trimmed();
    if ((text.isEmpty() && attachments.isEmpty()) || disposed_)
        co_return;
    // Shows the input at once but keeps it out of history_. A user entry placed between an
    // assistant's tool calls and their results would break the pairing, so drainQueuedInputs adds
    // it at a point where the loop allows it.
    const auto queue = [&] {
        AgentChatMessage queued = newMessage(AgentMessageRole::user, text);
        queued.attachments = attachments;
        queued.queuedMidRun = true;
        messages_.append(queued);
        queuedInputs_.append({attachments, text});
        notify();
    };
    if (isRunning_) {
        queue();
        co_return;
    }
    // The paused time belongs to one turn, so it is cleared before a new one can start.
    pausedTotal_ = {};
    pauseStartedAt_.reset();
    QPointer<AgentChatSession> self(this);
    // A connection failure is not reported from here: the exception is dropped and
    // connectionStage_ below decides, with connectionError_ as the text.
    try {
        co_await initialize();
    } catch (...) {
    }
    if (!self || disposed_)
        co_return;
    if (isRunning_) {
        // Another send started its turn while this one waited for the connection.
        queue();
        co_return;
    }
    if (connectionStage_ != AgentConnectionStage::connected) {
        addRefusalNotice(connectionError_.value_or(QStringLiteral("设备 SSH 尚未连接。")));
        co_return;
    }
    if (!settings_.configured()) {
        addRefusalNotice(QStringLiteral("请先点击右上角设置，填写模型地址和模型名称。"));
        co_return;
    }
    if (const std::optional<QString> refusal = signInRefusal()) {
        addRefusalNotice(*refusal);
        co_return;
    }
    // Gateway credentials, when there are any, replace the endpoint and key just before the turn,
    // so its model calls use the current ones.
    if (const auto gateway = AgentGateway::credentials()) {
        settings_.endpoint = gateway->endpoint;
        settings_.apiKey = gateway->apiKey;
    }

    // The plan mode instruction goes only into the history entry. The visible message keeps the
    // user's own text and carries a planMode flag instead.
    const QString modelText = planMode ? planModePrefix() + text : text;
    bool hasUserMessage = false;
    // Must run before the new input is appended, or the first message of a conversation would
    // count itself and no title would be generated.
    for (const AgentChatMessage &message : messages_)
        hasUserMessage = hasUserMessage || message.role == AgentMessageRole::user;
    const bool generateTitle =
        !titleCustomized_ && !hasUserMessage && AgentConversationTitles::isDefaultTitle(activeTitle_.trimmed());
    const QString titleSource =
        !text.isEmpty() ? text : (attachments.isEmpty() ? QStringLiteral("附件输入") : attachments.first().name);

    stopRequested_ = false;
    runCancel_ = std::make_shared<CancelSignal>();
    // No suspension lies between the second isRunning_ check and this line, so two sends that
    // waited for the connection on one thread cannot both start a turn.
    isRunning_ = true;
    chatClient_->setRunToken(std::nullopt);

    AgentChatMessage input = newMessage(AgentMessageRole::user, text);
    input.attachments = attachments;
    input.planMode = planMode;
    AgentModelMessage userMessage;
    userMessage.role = QStringLiteral("user");
    userMessage.content = modelText.trimmed().isEmpty() ? text : modelText;
    userMessage.attachments = attachments;
    history_.append(userMessage);
    // An input that gets through makes earlier refusals obsolete, so they vanish before it is
    // shown.
    dropRefusalNotices();
    appendMessage(input, true);

    if (generateTitle)
        generateConversationTitle(activeConversationId_, titleSource);
    notify();

    auto turn = std::make_shared<Turn>();
    turn->planMode = planMode;
    co_await runTurn(turn);
}

// Returns no value when the send may go on: either credentials exist or the user has set a model
// service of their own, which needs no account.
std::optional<QString> AgentChatSession::signInRefusal() const
{
    if (AgentGateway::credentials() || !isGatewayEndpoint(settings_.endpoint))
        return std::nullopt;
    return signInRefusalText();
}

QString AgentChatSession::signInRefusalText()
{
    return QStringLiteral("请先登录 OrvexDeck 账号再使用 OrvexCode AI：点击左下角的头像即可登录；"
                          "也可以在“更多模型”→“Agent 设置”中填写自己的模型服务。");
}

void AgentChatSession::addRefusalNotice(const QString &text)
{
    AgentChatMessage message = newMessage(AgentMessageRole::system, text);
    message.isError = true;
    // The id is stored so that dropRefusalNotices can find the notice later, and it is read here
    // because the message is moved away on the next line.
    refusalNoticeIds_.append(message.id);
    appendMessage(std::move(message), true);
}

void AgentChatSession::dropRefusalNotices()
{
    for (const QString &id : std::as_const(refusalNoticeIds_))
        removeMessage(id);
    refusalNoticeIds_.clear();
}

// ---- The loop ----

QCoro::Task<> AgentChatSession::runTurn(std::shared_ptr<Turn> turn)
{
    // The session may be destroyed during any co_await. The pointer then turns null, and the
    // coroutine must return without touching a member.
    QPointer<AgentChatSession> self(this);
    // The handlers only record what happened, because the session must be checked for being alive
    // before messages can be added.
    std::exception_ptr failure;
    bool cancelled = false;
    try {
        while (true) {
            if (stopRequested_)
                break;
            // At the top of a pass the previous tool calls have their results, so queued input can
            // follow them and reach the next request.
            drainQueuedInputs();
            co_await prepareContextForRequest();
            if (!self)
                co_return;
            // Checked again because a stop may have come while the context was being prepared.
            if (stopRequested_)
                break;
            // A fresh Call for each pass restarts the retry count and gives the next answer
            // messages of its own.
            auto call = std::make_shared<Call>();
            const AgentModelTurn answer = co_await completeWithBackoff(turn, call);
            if (!self)
                co_return;
            // The previews go before the real tool steps are appended, otherwise the same call
            // would be shown twice.
            clearToolCallPreviews(*turn);
            // An answer that arrives after a stop is not added to history_, so its tool calls
            // leave nothing to be answered. Text already streamed stays visible.
            if (stopRequested_)
                break;

            AgentModelMessage assistant;
            assistant.role = QStringLiteral("assistant");
            assistant.content = answer.content;
            assistant.toolCalls = answer.toolCalls;
            assistant.attachments = agentGeneratedImageAttachments(answer.providerToolEvents);
            // Context from the provider's own tools is placed ahead of the answer's context.
            // Entries that are empty or not objects are skipped.
            for (const AgentProviderToolEvent &event : answer.providerToolEvents) {
                if (event.providerContext.is_object() && !event.providerContext.empty())
                    assistant.providerContext.append(event.providerContext);
            }
            assistant.providerContext.append(answer.providerContext);
            // Must precede the tool calls: runToolCall appends the results, and they have to
            // follow the message that asked for them.
            history_.append(assistant);

            // Settles one text of the answer. If it was streamed and its message still exists, the
            // full text replaces the pieces; otherwise a new message is appended. Blank text
            // changes nothing.
            const auto showWhole = [&](std::optional<QString> &streamedId, AgentMessageRole role, const QString &text) {
                if (text.trimmed().isEmpty())
                    return;
                if (streamedId && messageIndex(*streamedId) >= 0) {
                    replaceMessage(*streamedId, [&](AgentChatMessage &message) { message.content = text; });
                    notify();
                    return;
                }
                AgentChatMessage message = newMessage(role, text);
                message.planMode = role == AgentMessageRole::assistant && turn->planMode;
                appendMessage(std::move(message), true);
            };
            showWhole(call->reasoningId, AgentMessageRole::reasoning, answer.reasoning);
            showWhole(call->assistantId, AgentMessageRole::assistant, answer.content);

            for (const AgentProviderToolEvent &event : answer.providerToolEvents) {
                AgentChatMessage message = newMessage(AgentMessageRole::tool, event.output);
                message.toolName = event.name;
                message.toolStatus = event.status;
                message.toolArguments = event.arguments;
                message.toolCallId = event.id;
                appendMessage(std::move(message), true);
            }
            // The history changed in memory; store it even when nothing was shown.
            persistConversation();

            if (answer.toolCalls.isEmpty()) {
                // Input queued while the model was writing keeps the turn going: it is moved to
                // the history and gets an answer in another pass.
                if (drainQueuedInputs())
                    continue;
                break;
            }
            // Calls run one after another. With three calls and a stop during the first, the
            // second returns false, the inner loop ends, and the top of the outer loop sees
            // stopRequested_. The unanswered calls are left to the repair after the loop.
            for (const AgentToolCall &toolCall : answer.toolCalls) {
                const bool ran = co_await runToolCall(turn, toolCall);
                if (!self)
                    co_return;
                if (!ran)
                    break;
            }
        }
    } catch (const AgentModelCancelled &) {
        cancelled = true;
    } catch (const AgentOperationCancelled &) {
        cancelled = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;

    // Cancellation is tested first because it arrives as an exception, which may skip the step
    // update in runToolCall. Steps still shown as running must therefore be failed here.
    if (cancelled) {
        markStoppedTools();
        repairDanglingToolHistory();
        // Avoids two stop notices in a row; the empty test guards last().
        if (messages_.isEmpty() || messages_.last().content != AgentConversationRecovery::stoppedNotice())
            addSystemMessage(AgentConversationRecovery::stoppedNotice(), false);
    } else if (failure) {
        addSystemMessage(AgentTurnTexts::friendlyModelError(failure), true);
    } else if (stopRequested_) {
        repairDanglingToolHistory();
        addSystemMessage(AgentConversationRecovery::stoppedNotice(), false);
    }
    finishTurn(*turn);
}

// Fails the tool steps after the last user message that still run or wait for approval. Without a
// user message lastUser stays -1 and the scan starts at 0.
void AgentChatSession::markStoppedTools()
{
    qsizetype lastUser = -1;
    for (qsizetype i = 0; i < messages_.size(); ++i) {
        if (messages_[i].role == AgentMessageRole::user)
            lastUser = i;
    }
    for (qsizetype i = lastUser + 1; i < messages_.size(); ++i) {
        AgentChatMessage &message = messages_[i];
        if (message.role != AgentMessageRole::tool || !message.toolStatus ||
            (*message.toolStatus != AgentToolStatus::running && *message.toolStatus != AgentToolStatus::awaitingApproval))
            continue;
        AgentChatMessage::Changes changes;
        changes.toolStatus = AgentToolStatus::failed;
        // Output already present is kept; only a blank step gets the explanation.
        if (message.content.trimmed().isEmpty())
            changes.content = QStringLiteral("任务已停止，工具没有执行完成。");
        message = message.copyWith(changes);
    }
}

// Common end of a turn. Waiting state is cleared and the conversation stored before isRunning_
// turns false, and the notification comes last, so listeners see a finished turn.
void AgentChatSession::finishTurn(Turn &turn)
{
    clearToolCallPreviews(turn);
    // Input still queued at this point enters the history without starting a model call; the next
    // turn sends it along.
    drainQueuedInputs();
    pendingApproval_.reset();
    approvalCompleter_.reset();
    flashingRecordId_.reset();
    runCancel_.reset();
    refreshContextUsage();
    persistConversation();
    isRunning_ = false;
    notify();
}

// Moves the queued inputs to history_ in the order they were sent. They are already visible, so
// messages_ is left alone. True means at least one was moved, which runTurn takes as a reason to
// go on.
bool AgentChatSession::drainQueuedInputs()
{
    if (queuedInputs_.isEmpty())
        return false;
    for (const auto &[attachments, text] : queuedInputs_) {
        AgentModelMessage message;
        message.role = QStringLiteral("user");
        message.content = text;
        message.attachments = attachments;
        history_.append(message);
    }
    queuedInputs_.clear();
    return true;
}

// ---- One model call ----

QCoro::Task<AgentModelTurn> AgentChatSession::completeOnce(std::shared_ptr<Turn> turn, std::shared_ptr<Call> call)
{
    QPointer<AgentChatSession> self(this);
    // The first piece creates the message and stores its id; later ones extend it, so "He" and
    // "llo" end as one message "Hello". The captured pointer covers callbacks that fire after the
    // session is gone, and pieces arriving after a stop are dropped.
    const auto streamed = [self, turn](std::optional<QString> &id, AgentMessageRole role, const QString &piece) {
        if (!self || self->stopRequested_ || piece.isEmpty())
            return;
        if (!id) {
            AgentChatMessage message = self->newMessage(role, piece);
            message.planMode = role == AgentMessageRole::assistant && turn->planMode;
            id = message.id;
            self->messages_.append(message);
        } else {
            self->replaceMessage(*id, [&](AgentChatMessage &message) { message.content += piece; });
        }
        self->notify();
    };
    AgentModelCallOptions options;
    options.cancelSignal = runCancel_;
    options.onContent = [streamed, call](const QString &piece) {
        streamed(call->assistantId, AgentMessageRole::assistant, piece);
    };
    options.onReasoning = [streamed, call](const QString &piece) {
        streamed(call->reasoningId, AgentMessageRole::reasoning, piece);
    };
    options.onToolCallPreview = [self, turn](qint64 index, const QString &name, const QString &arguments) {
        if (!self || self->stopRequested_)
            return;
        // The arguments are still being written, so a label taken from the partial text stands in
        // for them until the real step appears.
        const Json previewArguments{{"path", AgentTurnTexts::toolCallPreviewLabel(arguments).toStdString()}};
        const auto existing = turn->previews.constFind(index);
        // An index seen before updates its message. If that message has been removed, a new one is
        // made and takes over the index.
        if (existing != turn->previews.constEnd() && self->messageIndex(*existing) >= 0) {
            self->replaceMessage(*existing, [&](AgentChatMessage &message) {
                message.toolName = name;
                message.toolArguments = previewArguments;
            });
        } else {
            AgentChatMessage message = self->newMessage(AgentMessageRole::tool, QString());
            message.toolName = name;
            message.toolStatus = AgentToolStatus::running;
            message.toolArguments = previewArguments;
            message.toolCallId = QStringLiteral("preview-") + message.id;
            turn->previews.insert(index, message.id);
            self->messages_.append(message);
        }
        self->notify();
    };
    co_return co_await chatClient_->complete(history_, settings_, toolDefinitions(), std::move(options));
}

// Does nothing, not even notify, when there are no previews, so it can be called at every exit.
void AgentChatSession::clearToolCallPreviews(Turn &turn)
{
    if (turn.previews.isEmpty())
        return;
    for (const QString &id : std::as_const(turn.previews))
        removeMessage(id);
    turn.previews.clear();
    notify();
}

// Repeats completeOnce after transient errors with growing delays. One system notice follows the
// whole series: it is created at the first failure, rewritten at each later one, and finally
// either reports the recovery or is removed.
QCoro::Task<AgentModelTurn> AgentChatSession::completeWithBackoff(std::shared_ptr<Turn> turn, std::shared_ptr<Call> call)
{
    QPointer<AgentChatSession> self(this);
    const auto dropNotice = [&] {
        if (call->retryNoticeId && removeMessage(*call->retryNoticeId))
            notify();
        call->retryNoticeId.reset();
    };
    while (true) {
        // The error is carried out of the handler because C++ does not allow co_await inside one,
        // and the back-off has to wait.
        std::exception_ptr failure;
        bool cancelled = false;
        try {
            AgentModelTurn result = co_await completeOnce(turn, call);
            if (!self)
                co_return result;
            if (call->retryNoticeId) {
                const QString text = QStringLiteral("模型服务连接波动，已自动重连（重试 ") +
                                     QString::number(call->retries) + QStringLiteral(" 次）。");
                replaceMessage(*call->retryNoticeId, [&](AgentChatMessage &message) { message.content = text; });
                // Forgetting the id leaves the rewritten notice in the timeline as a record of the
                // reconnection.
                call->retryNoticeId.reset();
                notify();
            }
            co_return result;
        } catch (const AgentModelCancelled &) {
            cancelled = true;
            failure = std::current_exception();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            std::rethrow_exception(failure);
        // Retries only errors classed as transient, and not after a cancel or stop. The first
        // failure reads delay index 0, waits 2 seconds and shows 1/3; a fourth finds retries at 3
        // and falls through before the array is read out of range.
        if (!cancelled && !stopRequested_ && call->retries < kMaxRetries &&
            AgentTurnTexts::isTransientModelError(AgentTurnTexts::failureText(failure))) {
            const int delay = kRetryDelaySeconds[size_t(call->retries)];
            ++call->retries;
            // The next attempt starts its answer from the beginning, so the cut-off text must go
            // or the new pieces would be appended to it.
            for (const std::optional<QString> &id : {call->assistantId, call->reasoningId}) {
                if (id)
                    removeMessage(*id);
            }
            call->assistantId.reset();
            call->reasoningId.reset();
            clearToolCallPreviews(*turn);
            const QString text = QStringLiteral("模型服务连接波动，") + QString::number(delay) +
                                 QStringLiteral(" 秒后自动重试（第 ") + QString::number(call->retries) + u'/' +
                                 QString::number(kMaxRetries) + QStringLiteral(" 次）…");
            if (!call->retryNoticeId) {
                const AgentChatMessage notice = newMessage(AgentMessageRole::system, text);
                call->retryNoticeId = notice.id;
                messages_.append(notice);
            } else {
                replaceMessage(*call->retryNoticeId, [&](AgentChatMessage &message) { message.content = text; });
            }
            notify();
            co_await options_.sleep(std::chrono::seconds(delay), runCancel_);
            if (!self)
                throw AgentModelCancelled();
            // A stop during the wait must not lead to another attempt. Thrown as a cancellation,
            // it takes the same path in runTurn as a cancelled model call.
            if (stopRequested_) {
                dropNotice();
                throw AgentModelCancelled();
            }
            continue;
        }
        // No retry is left or allowed: the waiting notice would be misleading, so it goes before
        // the error is passed to runTurn.
        dropNotice();
        std::rethrow_exception(failure);
    }
}

// ---- One tool call ----

QCoro::Task<bool> AgentChatSession::runToolCall(std::shared_ptr<Turn> turn, AgentToolCall call)
{
    if (stopRequested_)
        co_return false;
    QPointer<AgentChatSession> self(this);
    AgentChatMessage step = newMessage(AgentMessageRole::tool, QString());
    step.toolName = call.name;
    step.toolStatus = AgentToolStatus::running;
    step.toolArguments = call.arguments;
    step.toolCallId = call.id;
    const QString stepId = step.id;
    appendMessage(std::move(step), true);

    std::optional<QString> flashReason;
    if (call.name == QStringLiteral("flash") && flashUnavailable) {
        // The callback is copied into the coroutine, so it outlives a change of the member or the
        // end of the session while it runs.
        const AgentFlashUnavailable check = flashUnavailable;
        flashReason = co_await check();
        if (!self)
            co_return false;
    }
    std::optional<QString> refusal;
    // The order matters: plan mode and an unavailable board refuse first, so the user is not asked
    // to approve a call that would be refused anyway.
    if (turn->planMode && (AgentRemoteTools::isFileMutation(call) || AgentRemoteTools::isCommandExecution(call))) {
        refusal = QStringLiteral("当前为计划模式，未执行写入或命令操作。");
    } else if (flashReason) {
        refusal = QStringLiteral("未执行烧录：") + *flashReason +
                  QStringLiteral("。请提示用户连接并选好开发板，等用户确认已连接后再重新调用 flash；不要改用其他方式烧录。");
    } else if (embeddedTools_ && (call.name == QStringLiteral("flash") || call.name == QStringLiteral("restore_factory"))) {
        const bool confirmed = co_await confirmTool(call, stepId);
        if (!self)
            co_return false;
        if (!confirmed)
            refusal = QStringLiteral("用户取消了本次烧录。");
    }
    // A refusal is told to both sides: as the tool's result in the history and as a failed step on
    // screen.
    if (refusal) {
        history_.append(toolHistoryMessage(call, *refusal));
        replaceMessage(stepId, [&](AgentChatMessage &message) {
            message.toolStatus = AgentToolStatus::failed;
            message.content = *refusal;
            message.isError = true;
        });
        persistConversation();
        notify();
        co_return true;
    }

    const AgentToolResult result = co_await executeTool(call);
    if (!self)
        co_return false;
    // confirmTool sets this id once the user agrees. Only a successful flash passes it on as
    // completed, but it is cleared either way.
    if (flashingRecordId_ && call.name == QStringLiteral("flash")) {
        if (result.success)
            completedFlashRecordId_ = flashingRecordId_;
        flashingRecordId_.reset();
        notify();
    }
    // A remote session that lost its device ends the turn through stopRequested_. The result of
    // this call is still recorded below. The two web fetch names are exempt.
    if (!embeddedTools_ && call.name != QStringLiteral("web_fetch") && call.name != QStringLiteral("WebFetch") &&
        !remoteTools_->hasConnection()) {
        connectionStage_ = AgentConnectionStage::failed;
        connectionError_ = lostConnectionText();
        stopRequested_ = true;
        notify();
    }
    history_.append(toolHistoryMessage(call, result.output));
    replaceMessage(stepId, [&](AgentChatMessage &message) {
        message.content = result.output;
        message.toolStatus = result.success ? AgentToolStatus::completed : AgentToolStatus::failed;
        message.isError = !result.success;
    });
    persistConversation();
    notify();
    // The object test comes first because value() throws on other JSON types. Only a real boolean
    // true counts; a missing key yields null.
    if (result.data.is_object() && result.data.value("background_task", Json()) == Json(true))
        refreshBackgroundTasks();
    co_return true;
}

QCoro::Task<AgentToolResult> AgentChatSession::executeTool(AgentToolCall call)
{
    const QList<AgentToolDefinition> definitions = toolDefinitions();
    // The model can name a tool that was not offered. It then gets a failed result to read, and
    // the turn goes on.
    const bool offered = std::any_of(definitions.begin(), definitions.end(),
                                     [&](const AgentToolDefinition &definition) { return definition.name == call.name; });
    if (!offered)
        co_return failedResult(call, QStringLiteral("OrvexDeck 不支持工具：") + call.name + QStringLiteral("。"));
    if (call.name == QStringLiteral("update_tasks") || call.name == QStringLiteral("TodoWrite"))
        co_return updateTasks(call);
    if (call.name == QStringLiteral("AskUserQuestion"))
        co_return co_await askUser(call);
    const std::shared_ptr<CancelSignal> cancel = runCancel_;
    // Embedded tools, when set, take every call not handled above; the remote ones are used only
    // without them.
    if (embeddedTools_) {
        auto tools = embeddedTools_;
        co_return co_await tools->execute(call, cancel);
    }
    auto tools = remoteTools_;
    co_return co_await tools->execute(call, cancel);
}

// Asks the user and suspends until approval, rejection or stop. The caller must have checked
// embeddedTools_, which is used here without a test.
QCoro::Task<bool> AgentChatSession::confirmTool(AgentToolCall call, QString toolMessageId)
{
    QPointer<AgentChatSession> self(this);
    // The local pointer keeps the outcome alive, since answerApproval drops the member as soon as
    // it has settled it.
    auto completer = std::make_shared<SharedOutcome<bool>>();
    approvalCompleter_ = completer;
    std::optional<AgentFirmwareRecord> record;
    if (call.name == QStringLiteral("flash"))
        record = embeddedTools_->resolveFlashRecord(call);
    // A flash with a known firmware record is offered through pendingFlashRecordId_; other calls
    // use the general approval request.
    if (record) {
        pendingFlashRecordId_ = record->id;
    } else {
        AgentToolApprovalRequest request;
        request.call = call;
        const QString prompt = embeddedTools_->confirmationPrompt(call);
        if (!prompt.trimmed().isEmpty())
            request.prompt = prompt;
        pendingApproval_ = request;
    }
    replaceMessage(toolMessageId, [](AgentChatMessage &message) { message.toolStatus = AgentToolStatus::awaitingApproval; });
    // Time spent waiting for the user is counted as pause, see pausedDuration.
    beginPause();
    notify();

    const bool yes = co_await SharedOutcome<bool>::wait(completer);
    if (!self)
        co_return false;
    endPause();
    // Must come before the pending id is reset below, because it takes its value from there.
    if (yes && record)
        flashingRecordId_ = pendingFlashRecordId_;
    pendingFlashRecordId_.reset();
    pendingApproval_.reset();
    approvalCompleter_.reset();
    replaceMessage(toolMessageId, [&](AgentChatMessage &message) {
        message.toolStatus = yes ? AgentToolStatus::running : AgentToolStatus::failed;
    });
    notify();
    co_return yes;
}

void AgentChatSession::approveTool() { answerApproval(true); }

void AgentChatSession::rejectTool() { answerApproval(false); }

void AgentChatSession::answerApproval(bool yes)
{
    // A second answer finds the completer gone and settles nothing.
    if (approvalCompleter_ && !approvalCompleter_->isSettled())
        approvalCompleter_->succeed(yes);
    approvalCompleter_.reset();
    pendingApproval_.reset();
    notify();
}

// Wakes whatever the turn is waiting on: model call, back-off or tool through the cancel signal,
// an approval as rejected, a question as cancelled.
void AgentChatSession::releaseWaiters()
{
    if (runCancel_)
        runCancel_->fire();
    if (approvalCompleter_)
        approvalCompleter_->succeed(false);
    if (questionCompleter_)
        questionCompleter_->succeed(std::nullopt);
    pendingQuestion_.reset();
}

void AgentChatSession::beginPause()
{
    // A pause already open keeps its start, so a repeated call does not lose time.
    if (!pauseStartedAt_)
        pauseStartedAt_ = std::chrono::steady_clock::now();
}

void AgentChatSession::endPause()
{
    if (!pauseStartedAt_)
        return;
    pausedTotal_ += std::chrono::steady_clock::now() - *pauseStartedAt_;
    pauseStartedAt_.reset();
}

// Includes a pause still open: 4 seconds closed plus 3 seconds running give 7000. The steady clock
// keeps changes of the system time out of the sum.
std::chrono::milliseconds AgentChatSession::pausedDuration() const
{
    auto total = pausedTotal_;
    if (pauseStartedAt_)
        total += std::chrono::steady_clock::now() - *pauseStartedAt_;
    return std::chrono::duration_cast<std::chrono::milliseconds>(total);
}

QCoro::Task<AgentToolResult> AgentChatSession::askUser(AgentToolCall call)
{
    QList<AgentQuestion> questions;
    const Json &items = call.arguments.is_object() && call.arguments.contains("questions") ? call.arguments["questions"]
                                                                                            : Json();
    if (items.is_array()) {
        // Entries that do not parse are skipped without using up the limit: of six entries with
        // the first unreadable, the next four are asked.
        for (size_t i = 0; i < items.size() && questions.size() < kMaxQuestions; ++i) {
            if (auto question = AgentQuestion::fromJson(items[i], int(i)))
                questions.append(*question);
        }
    }
    if (questions.isEmpty())
        co_return failedResult(call, QStringLiteral("AskUserQuestion 没有提供有效的问题和选项。"));

    QPointer<AgentChatSession> self(this);
    auto completer = std::make_shared<SharedOutcome<std::optional<QList<AgentQuestionAnswer>>>>();
    questionCompleter_ = completer;
    pendingQuestion_ = AgentQuestionRequest{call, questions};
    notify();
    const std::optional<QList<AgentQuestionAnswer>> answers =
        co_await SharedOutcome<std::optional<QList<AgentQuestionAnswer>>>::wait(completer);
    // An empty list of answers is treated like a cancelled question. Both are successful results,
    // whose text tells the model to wait instead of assuming an answer.
    if (answers && !answers->isEmpty())
        co_return succeededResult(call, AgentQuestionAnswer::toolOutput(*answers));
    co_return succeededResult(call, QStringLiteral("用户未作选择（已取消提问）。请停下来等待用户进一步指示，不要自行假设答案。"));
}

void AgentChatSession::answerQuestions(QList<AgentQuestionAnswer> answers) { settleQuestions(std::move(answers)); }

void AgentChatSession::cancelQuestions() { settleQuestions(std::nullopt); }

void AgentChatSession::settleQuestions(std::optional<QList<AgentQuestionAnswer>> answers)
{
    if (!questionCompleter_ || questionCompleter_->isSettled())
        return;
    // The completer is taken out of the member before it is settled, so code that runs on settling
    // finds no open question.
    auto completer = std::move(questionCompleter_);
    pendingQuestion_.reset();
    completer->succeed(std::move(answers));
    notify();
}

AgentToolResult AgentChatSession::updateTasks(const AgentToolCall &call)
{
    Json items;
    if (call.arguments.is_object())
        items = call.arguments.contains("tasks") ? call.arguments["tasks"] : call.arguments.value("todos", Json());
    QList<AgentTodoItem> todos;
    if (items.is_array()) {
        // Here the limit counts entries read, not entries kept. The new list replaces the old one
        // as a whole.
        for (size_t i = 0; i < items.size() && i < size_t(kMaxTodos); ++i) {
            if (auto item = AgentTodoItem::fromJson(items[i]))
                todos.append(*item);
        }
    }
    todos_ = todos;
    persistConversation();
    notify();
    if (todos.isEmpty())
        return succeededResult(call, QStringLiteral("任务清单已清空。"));
    return succeededResult(call, QStringLiteral("任务清单已更新，共 ") + QString::number(todos.size()) + QStringLiteral(" 项。"));
}

// Only requests the end; runTurn adds the notice, and finishTurn clears isRunning_ later.
void AgentChatSession::stop()
{
    if (!isRunning_)
        return;
    // Set before the waiters are released, so that coroutines which resume find the flag and do
    // not start further work.
    stopRequested_ = true;
    releaseWaiters();
    pendingApproval_.reset();
    pendingFlashRecordId_.reset();
    flashingRecordId_.reset();
    notify();
}
