#include "agent/session/agent_chat_session.h"

#include "agent/agent_gateway_credentials.h"
#include "agent/compaction/agent_context_manager.h"
#include "agent/model_client/agent_model_exception.h"
#include "agent/model_client/agent_one_shot.h"
#include "agent/remote_tools/agent_remote_tool_catalogue.h"
#include "agent/session/agent_conversation_recovery.h"
#include "agent/session/agent_conversation_titles.h"
#include "agent/session/agent_session_exception.h"
#include "agent/session/agent_system_prompts.h"
#include "agent/session/agent_turn_texts.h"
#include "agent/settings/pellam_ai_model.h"
#include "agent/stores/agent_conversation_text.h"
#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_exceptions.h"
#include "network/orvex_http_client.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

QString embeddedOnlyWorkspace() { return QStringLiteral("a workspace tree exists only for embedded sessions"); }

QString notConnectedText() { return QStringLiteral("设备 SSH 尚未连接。"); }

// The product's wait between model retries: the delay, or less when the user stops.
QCoro::Task<> sleepUnlessCancelled(std::chrono::milliseconds delay, std::shared_ptr<CancelSignal> cancel)
{
    // A signal emitted before the connect below would not reach it, so a cancel that has already
    // fired has to be tested first or the full delay would be waited out.
    if (cancel && cancel->isFired())
        co_return;
    // The timer and the cancel signal both settle this one object, so the single wait below ends
    // at whichever comes first.
    auto done = std::make_shared<AgentOneShot>();
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, done.get(), [done] { done->settle(); });
    if (cancel)
        QObject::connect(cancel.get(), &CancelSignal::firedNow, done.get(), [done] { done->settle(); });
    timer.start(delay);
    co_await nextSignal(done.get(), &AgentOneShot::settledNow);
}

} // namespace

// Stores and the sleep function come from the options when given and fall back to the file stores
// and the timer wait above. The connection is not opened here; that is left to initialize().
AgentChatSession::AgentChatSession(QString conversationKey, QString deviceAddress, QString password, QString username,
                                   std::shared_ptr<AgentCloudEmbeddedTools> embeddedTools,
                                   std::shared_ptr<SshConnection> sharedConnection, Options options, QObject *parent)
    : QObject(parent), conversationKey_(std::move(conversationKey)), deviceAddress_(deviceAddress),
      embeddedTools_(std::move(embeddedTools)), options_(std::move(options)), activeUpdatedAt_(AgentDateTime::now())
{
    settingsStore_ = options_.settingsStore ? options_.settingsStore : std::make_shared<FileAgentSettingsStore>();
    conversationStore_ =
        options_.conversationStore ? options_.conversationStore : std::make_shared<FileAgentConversationStore>();
    if (!options_.sleep)
        options_.sleep = sleepUnlessCancelled;
    chatClient_ = std::make_unique<OpenAiCompatibleAgentModelClient>(createOrvexHttpClient());
    titleClient_ = std::make_unique<OpenAiCompatibleAgentModelClient>(createOrvexHttpClient());
    // Made for embedded sessions too, because remoteWorkingRoot() and dispose() use it without a
    // null test.
    remoteTools_ = std::make_shared<AgentRemoteTools>(deviceAddress, username, password, std::move(sharedConnection),
                                                      options_.connector, options_.sshPort);

    if (embeddedTools_) {
        // The tools are shared and can outlive this session, so the callback holds a guarded
        // pointer instead of this.
        QPointer<AgentChatSession> self(this);
        embeddedTools_->onFirmwareRecordsChanged = [self] {
            if (self && !self->disposed_)
                self->notify();
        };
        // The pointers go in as parameters, not captures: parameters are copied into the
        // coroutine's frame, whereas captures would die with the temporary lambda at the first
        // suspension. A failed load is swallowed and the panels are still told to refresh.
        [](QPointer<AgentChatSession> self, std::shared_ptr<AgentCloudEmbeddedTools> tools) -> QCoro::Task<> {
            try {
                co_await tools->ensureFirmwareRecordsLoaded();
            } catch (...) {
            }
            if (self && !self->disposed_)
                self->notify();
        }(self, embeddedTools_);
    }
}

AgentChatSession::~AgentChatSession()
{
    if (!disposed_)
        dispose();
}

// ---- State the panels read ----

void AgentChatSession::notify()
{
    if (!disposed_)
        Q_EMIT changed();
}

// Joins the clock in microseconds with the current message count: at 1700000000000000 with 4
// messages the id is "1700000000000000-4". The count tells apart ids made in the same microsecond
// when a message was appended between them.
QString AgentChatSession::newMessageId() const
{
    return QString::number(AgentDateTime::now().microsecondsSinceEpoch()) + u'-' + QString::number(messages_.size());
}

QString AgentChatSession::remoteWorkingRoot() const
{
    return remoteTools_->workingRoot().value_or(QStringLiteral("~"));
}

QString AgentChatSession::remoteHomeDirectory() const
{
    return remoteTools_->homeDirectory().value_or(QStringLiteral("~"));
}

QList<AgentToolDefinition> AgentChatSession::toolDefinitions() const
{
    return embeddedTools_ ? embeddedTools_->currentDefinitions() : agentRemoteToolsOffered();
}

QList<AgentFirmwareRecord> AgentChatSession::firmwareRecords() const
{
    return embeddedTools_ ? embeddedTools_->firmwareRecords() : QList<AgentFirmwareRecord>{};
}

QString AgentChatSession::workingDirectory() const
{
    return embeddedTools_ ? embeddedTools_->workspace().root() : remoteWorkingRoot();
}

// Until the user's own title is set, the title is worked out again from the messages on each call,
// so it follows edits to the timeline.
QString AgentChatSession::activeConversationTitle() const
{
    return titleCustomized_ ? activeTitle_ : AgentConversationTitles::derived(messages_);
}

QList<AgentConversationSummary> AgentChatSession::conversations() const
{
    QList<AgentConversationSummary> summaries;
    // Reads the merged list, so the open conversation shows its live messages and title even when
    // they have not been saved yet.
    for (const AgentStoredConversation &record : recordsWithActive()) {
        summaries.append(AgentConversationSummary{record.id, record.title, AgentConversationText::preview(record.messages),
                                                  record.updatedAt, record.workingDirectory});
    }
    // Newest first; the stable sort keeps records with equal times in their stored order.
    std::stable_sort(summaries.begin(), summaries.end(),
                     [](const auto &a, const auto &b) { return a.updatedAt > b.updatedAt; });
    return summaries;
}

bool AgentChatSession::isBackgroundTaskPolling() const { return pollTimer_ && pollTimer_->isActive(); }

// Finds the nearest earlier user message that has text or attachments. With user A, assistant B,
// user C, asking for C starts at index 1, skips B and returns A. An unknown id counts as the end
// of the timeline, so the same list gives C.
std::optional<AgentPromptDraft> AgentChatSession::draftBeforeMessage(const QString &messageId) const
{
    qsizetype index = messageIndex(messageId);
    if (index < 0)
        index = messages_.size();
    for (qsizetype i = index - 1; i >= 0; --i) {
        const AgentChatMessage &message = messages_[i];
        if (message.role == AgentMessageRole::user &&
            (!message.content.trimmed().isEmpty() || !message.attachments.isEmpty()))
            return AgentPromptDraft{message.content, message.attachments};
    }
    return std::nullopt;
}

// ---- Timeline edits ----

qsizetype AgentChatSession::messageIndex(const QString &id) const
{
    for (qsizetype i = 0; i < messages_.size(); ++i) {
        if (messages_[i].id == id)
            return i;
    }
    return -1;
}

AgentChatMessage AgentChatSession::newMessage(AgentMessageRole role, const QString &content) const
{
    AgentChatMessage message;
    message.id = newMessageId();
    message.role = role;
    message.content = content;
    message.createdAt = AgentDateTime::now();
    return message;
}

void AgentChatSession::appendMessage(AgentChatMessage message, bool store)
{
    messages_.append(std::move(message));
    // The save runs up to its first suspension before returning, so conversationRecords_ already
    // contains the new message when the panels are notified.
    if (store)
        persistConversation();
    notify();
}

// An unknown id is ignored. Nothing is saved or signalled here, so the caller has to persist and
// notify once its edits are done.
void AgentChatSession::replaceMessage(const QString &id, const std::function<void(AgentChatMessage &)> &change)
{
    const qsizetype index = messageIndex(id);
    if (index >= 0)
        change(messages_[index]);
}

bool AgentChatSession::removeMessage(const QString &id)
{
    const qsizetype index = messageIndex(id);
    if (index < 0)
        return false;
    messages_.removeAt(index);
    return true;
}

void AgentChatSession::addSystemMessage(const QString &content, bool isError)
{
    // Goes into the visible timeline alone; history_, where the system prompt lives, is left
    // untouched.
    AgentChatMessage message = newMessage(AgentMessageRole::system, content);
    message.isError = isError;
    appendMessage(std::move(message), true);
}

// ---- Initialisation and connection ----

QCoro::Task<> AgentChatSession::initialize()
{
    // Callers that arrive during or after a run share its outcome, so the work happens once until
    // retryConnection() clears the member. It is assigned before the run starts because
    // initializeOnce() notifies at once, and a listener calling back in must find it. A failed SSH
    // connect still counts as success here and shows in connectionStage_; an exception from a
    // store load is passed on to the waiters.
    if (!initialization_) {
        auto outcome = std::make_shared<SharedOutcome<NoValue>>();
        initialization_ = outcome;
        [](QPointer<AgentChatSession> self, std::shared_ptr<SharedOutcome<NoValue>> outcome) -> QCoro::Task<> {
            try {
                co_await self->initializeOnce();
                outcome->succeed(NoValue{});
            } catch (...) {
                outcome->fail(std::current_exception());
            }
        }(QPointer<AgentChatSession>(this), outcome);
    }
    // A local copy keeps the outcome alive if the member is reset or the session is deleted during
    // the wait.
    auto outcome = initialization_;
    co_await SharedOutcome<NoValue>::wait(outcome);
}

QCoro::Task<> AgentChatSession::initializeOnce()
{
    QPointer<AgentChatSession> self(this);
    connectionStage_ = AgentConnectionStage::connecting;
    connectionError_.reset();
    notify();

    AgentSettings loaded = co_await settingsStore_->load();
    // The pointer test must come first: disposed_ is a member and cannot be read once the session
    // is gone.
    if (!self || disposed_)
        co_return;
    // Whatever mode was stored is overridden, and saveSettings() forces the same value, so the two
    // paths agree.
    loaded.permissionMode = AgentPermissionMode::fullAccess;
    // Gateway credentials, when present, replace the stored endpoint and key for this session; the
    // stored model choice is kept.
    if (const auto gateway = AgentGateway::credentials()) {
        loaded.endpoint = gateway->endpoint;
        loaded.apiKey = gateway->apiKey;
    }
    settings_ = loaded;

    if (!conversationsLoaded_) {
        // Retrying the connection runs this method again; the flag keeps that from overwriting the
        // live conversation with the stored one.
        conversationsLoaded_ = true;
        const std::optional<AgentConversationSnapshot> snapshot = co_await conversationStore_->load(conversationKey_);
        if (!self || disposed_)
            co_return;
        if (!snapshot) {
            startEmptyConversation();
        } else {
            restoreConversationSnapshot(*snapshot);
            if (recoverInterruptedConversation())
                persistConversation();
        }
    }
    // Done before connecting, so the panels can show the restored conversation while the
    // connection is still being made.
    refreshContextUsage();
    notify();

    if (embeddedTools_) {
        // No SSH connection is needed for a board, so the session counts as connected straight
        // away.
        workingDirectoryNotice_.reset();
        lastWorkingDirectory_ = embeddedTools_->workspace().root();
        connectionStage_ = AgentConnectionStage::connected;
        syncSystemPrompt();
        persistConversation();
        notify();
        co_return;
    }

    std::exception_ptr failure;
    try {
        // The local shared pointer keeps the tools alive through the waits even if the session is
        // deleted.
        auto tools = remoteTools_;
        co_await tools->connect();
        if (!self || disposed_)
            co_return;
        workingDirectoryNotice_.reset();
        // A directory left by the restored conversation is selected again. If that fails with an
        // SshConnectionException the session stays connected, falls back to the current root and
        // leaves a notice; other exceptions reach the outer handler and mark the connection
        // failed.
        if (!lastWorkingDirectory_.isEmpty()) {
            try {
                co_await tools->selectWorkingDirectory(lastWorkingDirectory_);
            } catch (const SshConnectionException &) {
                if (!self || disposed_)
                    co_return;
                workingDirectoryNotice_ = QStringLiteral("上次使用的工作目录不可用，已返回设备用户目录。");
                lastWorkingDirectory_ = remoteWorkingRoot();
            }
            if (!self || disposed_)
                co_return;
        } else {
            lastWorkingDirectory_ = remoteWorkingRoot();
        }
        // Must precede the next two calls: syncSystemPrompt() does nothing unless connected, and
        // the saved record takes its directory from the live root only in this stage.
        connectionStage_ = AgentConnectionStage::connected;
        syncSystemPrompt();
        persistConversation();
    } catch (...) {
        // Held until after the test below, because the session may already be gone when the
        // exception arrives and its members could not be written.
        failure = std::current_exception();
    }
    if (!self || disposed_)
        co_return;
    if (failure) {
        connectionStage_ = AgentConnectionStage::failed;
        connectionError_ = AgentTurnTexts::friendlyConnectionError(failure);
    }
    notify();
    if (connectionStage_ == AgentConnectionStage::connected)
        refreshBackgroundTasks();
}

// Does nothing during a running turn. Clearing initialization_ is what lets initialize() start a
// new run instead of returning the old outcome, and the old connection is closed before the new
// one is opened.
QCoro::Task<> AgentChatSession::retryConnection()
{
    if (isRunning_ || disposed_)
        co_return;
    QPointer<AgentChatSession> self(this);
    initialization_.reset();
    stopBackgroundTaskPolling();
    if (!embeddedTools_) {
        auto tools = remoteTools_;
        co_await tools->close();
        if (!self || disposed_)
            co_return;
    }
    co_await initialize();
}

void AgentChatSession::dispose()
{
    if (disposed_)
        return;
    // Set before anything else, so code resumed by the steps below finds the session disposed and
    // notify() stays silent. It also makes a second call, such as the one from the destructor,
    // return at once.
    disposed_ = true;
    stopRequested_ = true;
    releaseWaiters();
    stopBackgroundTaskPolling();
    if (embeddedTools_)
        embeddedTools_->onFirmwareRecordsChanged = nullptr;
    // Runs detached; its parameter owns a share of the tools, so they last until closing has
    // finished even though the session may be destroyed first.
    [](std::shared_ptr<AgentRemoteTools> tools) -> QCoro::Task<> { co_await tools->close(); }(remoteTools_);
    chatClient_->close();
    titleClient_->close();
    disconnect(this, &AgentChatSession::changed, nullptr, nullptr);
}

[[noreturn]] void AgentChatSession::throwNotConnected() const
{
    // Prefers the message kept from the last failed connect and uses the general text when there
    // is none.
    throw SshConnectionException(connectionError_.value_or(notConnectedText()));
}

// ---- Settings ----

QCoro::Task<> AgentChatSession::saveSettings(AgentSettings settings)
{
    QPointer<AgentChatSession> self(this);
    // A model name without a canonical form is kept as typed, less surrounding spaces.
    settings.model = pellamAiCanonicalModel(settings.model).value_or(settings.model.trimmed());
    settings.permissionMode = AgentPermissionMode::fullAccess;
    // Saved before being applied: if the store throws, settings_ keeps its former values.
    co_await settingsStore_->save(settings);
    if (!self)
        co_return;
    settings_ = settings;
    refreshContextUsage();
    notify();
}

// Tries the settings passed in without storing them. An empty result means the call succeeded;
// otherwise the text is the message to show. The reply's wording is not checked, so any completed
// answer passes.
QCoro::Task<std::optional<QString>> AgentChatSession::testSettings(AgentSettings settings)
{
    if (!settings.configured())
        co_return QStringLiteral("请先填写模型地址和模型名称。");
    QList<AgentModelMessage> messages;
    messages.append(AgentModelMessage{QStringLiteral("system"), QStringLiteral("这是连接测试。请只回复 OK。")});
    messages.append(AgentModelMessage{QStringLiteral("user"), QStringLiteral("OK")});
    AgentModelCallOptions options;
    options.timeout = std::chrono::seconds(20);
    try {
        co_await chatClient_->complete(messages, settings, {}, options);
    } catch (...) {
        co_return AgentTurnTexts::friendlyModelError(std::current_exception());
    }
    co_return std::nullopt;
}

// ---- Persistence ----

void AgentChatSession::persistConversation() { persistConversationAsync(true); }

// Copies the live conversation into the records and writes the whole snapshot. With touch false
// the update time is kept, so merely opening or leaving a conversation does not move it up the
// list. Store errors are swallowed, so callers cannot learn from this that a save failed.
QCoro::Task<> AgentChatSession::persistConversationAsync(bool touch)
{
    if (touch)
        activeUpdatedAt_ = AgentDateTime::now();
    conversationRecords_ = conversationRecordsWithCurrent();
    AgentConversationSnapshot snapshot;
    snapshot.messages = messages_;
    snapshot.history = history_;
    snapshot.todos = todos_;
    snapshot.activeConversationId = activeConversationId_;
    snapshot.conversations = conversationRecords_;
    // The store outlives a session deleted while its save runs.
    std::shared_ptr<AgentConversationStore> store = conversationStore_;
    try {
        co_await store->save(conversationKey_, std::move(snapshot));
    } catch (...) {
    }
}

QList<AgentStoredConversation> AgentChatSession::conversationRecordsWithCurrent()
{
    if (activeConversationId_.isEmpty())
        startEmptyConversation();
    return recordsWithActive();
}

// Returns a copy of the records with the live state laid over the one with the same id, or added
// at the end. With records A and B and B active, the result is A and the live B; an active C not
// yet listed gives A, B, C.
QList<AgentStoredConversation> AgentChatSession::recordsWithActive() const
{
    QList<AgentStoredConversation> records = conversationRecords_;
    if (activeConversationId_.isEmpty())
        return records;
    const AgentStoredConversation current = currentConversationRecord();
    auto found = std::find_if(records.begin(), records.end(),
                              [&](const AgentStoredConversation &record) { return record.id == current.id; });
    if (found != records.end())
        *found = current;
    else
        records.append(current);
    return records;
}

AgentStoredConversation AgentChatSession::currentConversationRecord() const
{
    AgentStoredConversation record;
    record.id = activeConversationId_;
    record.title = activeConversationTitle();
    // The creation time must survive repeated saves, so it is taken from the stored record first,
    // then from the first message, and from the clock when neither exists.
    const auto stored = std::find_if(conversationRecords_.begin(), conversationRecords_.end(),
                                     [&](const AgentStoredConversation &r) { return r.id == activeConversationId_; });
    if (stored != conversationRecords_.end())
        record.createdAt = stored->createdAt;
    else if (!messages_.isEmpty())
        record.createdAt = messages_.first().createdAt;
    else
        record.createdAt = AgentDateTime::now();
    record.updatedAt = activeUpdatedAt_;
    record.messages = messages_;
    record.history = history_;
    record.todos = todos_;
    record.workingDirectory =
        connectionStage_ == AgentConnectionStage::connected ? remoteWorkingRoot() : lastWorkingDirectory_;
    record.titleCustomized = titleCustomized_;
    return record;
}

// Replaces the live state without saving it, so callers must have persisted the previous
// conversation. The record may be an element of conversationRecords_, so this method must not
// change that list while reading from it.
void AgentChatSession::loadConversation(const AgentStoredConversation &record)
{
    activeConversationId_ = record.id;
    activeTitle_ = record.title;
    titleCustomized_ = record.titleCustomized;
    activeUpdatedAt_ = record.updatedAt;
    messages_ = record.messages;
    history_ = record.history;
    todos_ = record.todos;
    // While connected the directory is left to the caller, which has to select it on the device.
    // Before that, the record's path is kept for initializeOnce() to select.
    if (connectionStage_ != AgentConnectionStage::connected)
        lastWorkingDirectory_ = record.workingDirectory;
    // An open approval or question belongs to the conversation being left and must not appear in
    // the new one.
    pendingApproval_.reset();
    approvalCompleter_.reset();
    pendingQuestion_.reset();
    questionCompleter_.reset();
}

void AgentChatSession::restoreConversationSnapshot(const AgentConversationSnapshot &snapshot)
{
    conversationRecords_.clear();
    if (!snapshot.conversations.isEmpty()) {
        conversationRecords_ = snapshot.conversations;
        auto active = std::find_if(conversationRecords_.begin(), conversationRecords_.end(),
                                   [&](const auto &record) { return record.id == snapshot.activeConversationId; });
        // An active id that matches no record falls back to the first one; the list is known to be
        // non-empty here.
        loadConversation(active != conversationRecords_.end() ? *active : conversationRecords_.first());
        return;
    }
    AgentStoredConversation legacy;
    legacy.id = QStringLiteral("legacy");
    legacy.title = AgentConversationTitles::derived(snapshot.messages);
    legacy.createdAt = snapshot.messages.isEmpty() ? AgentDateTime::now() : snapshot.messages.first().createdAt;
    legacy.updatedAt = snapshot.messages.isEmpty() ? legacy.createdAt : snapshot.messages.last().createdAt;
    legacy.messages = snapshot.messages;
    legacy.history = snapshot.history;
    legacy.todos = snapshot.todos;
    conversationRecords_ = {legacy};
    loadConversation(legacy);
}

void AgentChatSession::startEmptyConversation(std::optional<QString> workingDirectory)
{
    AgentStoredConversation record;
    record.id = QStringLiteral("conversation-") + QString::number(AgentDateTime::now().microsecondsSinceEpoch());
    record.title = QStringLiteral("新对话");
    record.createdAt = AgentDateTime::now();
    record.updatedAt = record.createdAt;
    // Takes the caller's directory if given, else the live root when connected, else the last
    // known directory.
    record.workingDirectory = workingDirectory.value_or(
        connectionStage_ == AgentConnectionStage::connected ? remoteWorkingRoot() : lastWorkingDirectory_);
    conversationRecords_.append(record);
    loadConversation(record);
}

bool AgentChatSession::recoverInterruptedConversation()
{
    return AgentConversationRecovery::recoverInterruptedConversation(messages_, history_,
                                                                     [this] { return newMessageId(); });
}

bool AgentChatSession::repairDanglingToolHistory()
{
    return AgentConversationRecovery::repairDanglingToolHistory(history_);
}

// ---- Conversation operations ----

QCoro::Task<> AgentChatSession::activateConversation(AgentStoredConversation record)
{
    QPointer<AgentChatSession> self(this);
    if (connectionStage_ == AgentConnectionStage::connected && !embeddedTools_) {
        auto tools = remoteTools_;
        // A record without a directory opens in the home directory. When the target is already the
        // current root, no request is sent to the device.
        const QString target = record.workingDirectory.isEmpty() ? remoteHomeDirectory() : record.workingDirectory;
        if (target == remoteWorkingRoot()) {
            lastWorkingDirectory_ = target;
            workingDirectoryNotice_.reset();
        } else {
            // C++ does not allow co_await inside a catch block, so the failure is noted here and
            // the home directory is selected after the handler.
            bool unavailable = false;
            try {
                const QString selected = co_await tools->selectWorkingDirectory(target);
                if (!self)
                    co_return;
                lastWorkingDirectory_ = selected;
                workingDirectoryNotice_.reset();
            } catch (const SshConnectionException &) {
                unavailable = true;
            }
            if (!self)
                co_return;
            if (unavailable) {
                lastWorkingDirectory_ = co_await tools->selectWorkingDirectory(remoteHomeDirectory());
                if (!self)
                    co_return;
                workingDirectoryNotice_ = QStringLiteral("这段对话原来的工作目录不可用，已返回设备用户目录。");
            }
        }
    } else if (connectionStage_ != AgentConnectionStage::connected) {
        // Nothing can be selected yet; the path waits for the next connect. A connected board
        // session takes neither branch and goes straight to loading.
        lastWorkingDirectory_ = record.workingDirectory;
    }
    loadConversation(record);
}

QCoro::Task<> AgentChatSession::createConversation()
{
    if (conversationOperationsBlocked())
        co_return;
    QPointer<AgentChatSession> self(this);
    // Stores the live messages in the records before startEmptyConversation() replaces them.
    co_await persistConversationAsync(false);
    if (!self)
        co_return;
    startEmptyConversation();
    syncSystemPrompt();
    refreshContextUsage();
    co_await persistConversationAsync();
    if (!self)
        co_return;
    notify();
}

QCoro::Task<> AgentChatSession::switchConversation(QString id)
{
    if (conversationOperationsBlocked() || id == activeConversationId_)
        co_return;
    QPointer<AgentChatSession> self(this);
    co_await persistConversationAsync(false);
    if (!self)
        co_return;
    // Searched after the save, since saving assigns a new list and would invalidate an earlier
    // iterator. An unknown id leaves the current conversation open.
    const auto found = std::find_if(conversationRecords_.begin(), conversationRecords_.end(),
                                    [&](const AgentStoredConversation &record) { return record.id == id; });
    if (found == conversationRecords_.end())
        co_return;
    co_await activateConversation(*found);
    if (!self)
        co_return;
    clearBackgroundTasks();
    const bool recovered = recoverInterruptedConversation();
    syncSystemPrompt();
    refreshContextUsage();
    // The update time moves only if recovery changed something; plain switching keeps the list
    // order.
    co_await persistConversationAsync(recovered);
    if (!self)
        co_return;
    notify();
    refreshBackgroundTasks();
}

QCoro::Task<> AgentChatSession::deleteConversation(QString id)
{
    if (conversationOperationsBlocked())
        co_return;
    QPointer<AgentChatSession> self(this);
    // Brings the records up to date first, so a live conversation missing from the list is added
    // and can then be removed by its id.
    co_await persistConversationAsync(false);
    if (!self)
        co_return;
    // If the active conversation is removed, its id stays in activeConversationId_ until another
    // is loaded; a save before that would append it again through recordsWithActive().
    conversationRecords_.removeIf([&](const AgentStoredConversation &record) { return record.id == id; });
    const bool wasActive = id == activeConversationId_;
    if (wasActive) {
        if (!conversationRecords_.isEmpty()) {
            // The most recently updated remaining conversation takes over; with none left, an
            // empty one is started so that there is always an active id.
            const auto latest = std::max_element(conversationRecords_.begin(), conversationRecords_.end(),
                                                 [](const auto &a, const auto &b) { return a.updatedAt < b.updatedAt; });
            co_await activateConversation(*latest);
            if (!self)
                co_return;
        } else {
            startEmptyConversation();
        }
        syncSystemPrompt();
        clearBackgroundTasks();
    }
    refreshContextUsage();
    co_await persistConversationAsync(false);
    if (!self)
        co_return;
    notify();
    if (wasActive)
        refreshBackgroundTasks();
}

QCoro::Task<> AgentChatSession::clearConversation()
{
    if (conversationOperationsBlocked())
        co_return;
    QPointer<AgentChatSession> self(this);
    // The conversation keeps its id, its directory and a title set by the user; a derived title
    // changes because the messages it came from are gone. The prompt is put back afterwards, as it
    // was cleared with the history.
    messages_.clear();
    history_.clear();
    todos_.clear();
    syncSystemPrompt();
    refreshContextUsage();
    co_await persistConversationAsync();
    if (!self)
        co_return;
    notify();
}

// ---- Working directory ----

QCoro::Task<bool> AgentChatSession::changeWorkingDirectory(QString path)
{
    // The result tells whether a new conversation was started, not whether the directory changed;
    // a blocked call also gives false.
    if (conversationOperationsBlocked())
        co_return false;
    QPointer<AgentChatSession> self(this);
    if (connectionStage_ != AgentConnectionStage::connected) {
        // If an earlier run has already failed, this returns that outcome without reconnecting,
        // and the test below throws the stored error.
        co_await initialize();
        if (!self)
            co_return false;
        if (connectionStage_ != AgentConnectionStage::connected)
            throwNotConnected();
    }
    co_await persistConversationAsync(false);
    if (!self)
        co_return false;
    const QString previous = remoteWorkingRoot();
    auto tools = remoteTools_;
    const QString selected = co_await tools->selectWorkingDirectory(path);
    if (!self)
        co_return false;
    // Compares the path returned by the tools, not the text passed in, so another spelling that
    // resolves to the current root counts as no change.
    if (selected == previous) {
        lastWorkingDirectory_ = selected;
        workingDirectoryNotice_.reset();
        syncSystemPrompt();
        co_await persistConversationAsync(false);
        if (self)
            notify();
        co_return false;
    }
    // A history holding just the system prompt counts as unused. With no messages and that one
    // entry, the conversation is kept and moves to the new directory; a single message is enough
    // to start a new one, so earlier exchanges stay tied to their own directory.
    const bool onlyPrompt = history_.isEmpty() ||
                            (history_.size() == 1 && history_.first().role == QStringLiteral("system"));
    const bool needsNew = !messages_.isEmpty() || !onlyPrompt;
    lastWorkingDirectory_ = selected;
    workingDirectoryNotice_.reset();
    if (needsNew)
        startEmptyConversation(selected);
    syncSystemPrompt();
    clearBackgroundTasks();
    refreshContextUsage();
    co_await persistConversationAsync();
    if (!self)
        co_return needsNew;
    notify();
    refreshBackgroundTasks();
    co_return needsNew;
}

QCoro::Task<AgentRemoteDirectoryListing> AgentChatSession::listWorkingDirectories(QString path)
{
    QPointer<AgentChatSession> self(this);
    if (connectionStage_ != AgentConnectionStage::connected) {
        co_await initialize();
        if (!self)
            throw SshConnectionException(notConnectedText());
    }
    // Tested again because initialize() also returns normally after a failed SSH connect.
    if (connectionStage_ != AgentConnectionStage::connected)
        throwNotConnected();
    auto tools = remoteTools_;
    co_return co_await tools->listDirectories(path);
}

// ---- Board workspace ----

QCoro::Task<QString> AgentChatSession::readWorkspaceFile(QString path)
{
    if (!embeddedTools_)
        throw AgentSessionException(embeddedOnlyWorkspace());
    // The coroutine holds its own share of the tools, so the read can finish after the session is
    // gone; the two methods below do the same.
    auto tools = embeddedTools_;
    co_return co_await tools->readWorkspaceFile(path);
}

QCoro::Task<QList<AgentWorkspaceFile>> AgentChatSession::listWorkspaceFiles()
{
    if (!embeddedTools_)
        throw AgentSessionException(embeddedOnlyWorkspace());
    auto tools = embeddedTools_;
    co_return co_await tools->listWorkspaceFiles();
}

QCoro::Task<QByteArray> AgentChatSession::exportWorkspaceArchive()
{
    if (!embeddedTools_)
        throw AgentSessionException(embeddedOnlyWorkspace());
    auto tools = embeddedTools_;
    co_return co_await tools->exportWorkspaceArchive();
}

// ---- System prompt ----

QString AgentChatSession::systemPrompt() const
{
    if (embeddedTools_)
        return AgentSystemPrompts::board(embeddedTools_->describe());
    return AgentSystemPrompts::device(deviceAddress_, remoteWorkingRoot());
}

// Replaces the first system message, or puts one in front: user, assistant becomes system, user,
// assistant, and another call rewrites that same entry instead of adding a second. It has to run
// after each change of root, because the device prompt is built from it. Before a connection the
// history is left as it is.
void AgentChatSession::syncSystemPrompt()
{
    if (connectionStage_ != AgentConnectionStage::connected)
        return;
    AgentModelMessage prompt;
    prompt.role = QStringLiteral("system");
    prompt.content = systemPrompt();
    for (AgentModelMessage &message : history_) {
        if (message.role == QStringLiteral("system")) {
            message = prompt;
            return;
        }
    }
    history_.prepend(prompt);
}
