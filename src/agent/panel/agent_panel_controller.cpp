/*
 * Sits between the panel's views and a session: it copies what they show out of the session's
 * source and passes the user's actions back. setSession picks the source, hands the session to the
 * composer and the rail controllers, and connects the source's changed signal. Each change then
 * runs readSession first, because the firmware card, find and the scroll that follow rely on the
 * groups and flags it stores. Getters such as running and title answer from that last read, not
 * from the session. After dispose, a new session, surface or flash scope is ignored.
 */
#include "agent/panel/agent_panel_controller.h"

#include "agent/panel/agent_application_composer_services.h"
#include "agent/panel/agent_chat_session_panel_source.h"
#include "agent/panel/agent_panel_texts.h"
#include "agent/panel/agent_question_card_state.h"
#include "agent/panel/agent_rail_layout.h"
#include "agent/panel/agent_timeline_segments.h"
#include "agent/session/agent_chat_session.h"
#include "ui/controls/orvex_toast_tone.h"
#include "ui/feedback/orvex_toasts.h"
#include "ui/text/orvex_text_editing_controller.h"

#include <QDesktopServices>
#include <QQmlEngine>
#include <QTimer>

namespace {

// Sent by executePlan as an ordinary user message; it asks the agent to start carrying out the
// plan it just made.
const QString kExecutePlanPrompt = QStringLiteral("请根据刚才的计划开始实施。");

// An empty group counts as system-only as well, since all_of over nothing is true;
// awaitingFirstReply therefore passes over it before it would read a first message.
bool isSystemOnly(const QList<AgentChatMessage> &group)
{
    return std::all_of(group.cbegin(), group.cend(),
                       [](const AgentChatMessage &m) { return m.role == AgentMessageRole::system; });
}

bool hasFailureNote(const QList<AgentChatMessage> &group)
{
    return std::any_of(group.cbegin(), group.cend(),
                       [](const AgentChatMessage &m) { return m.role == AgentMessageRole::system && m.isError; });
}

} // namespace

// The helpers made here are children of the panel and last as long as it does. The composer is not
// among them: handComposer makes it once there is a chat session to give it.
AgentPanelController::AgentPanelController(QObject *parent)
    : QObject(parent), questionCard_(new AgentQuestionCardState(this)),
      searchQuery_(new OrvexPlainTextEditingController(this)), conversations_(new AgentConversationListController(this)),
      firmware_(new AgentFirmwareRailController(this)), workspace_(new AgentWorkspaceRailController(this)),
      choreography_(new AgentFlashChoreography(this))
{
    // Typing searches from scratch, without keeping the current match. While find is closed the
    // field may change, as when it is cleared, without starting a search.
    connect(searchQuery_, &OrvexTextEditingController::textChanged, this, [this] {
        if (searchOpen_)
            refreshSearch(false);
    });
}

AgentPanelController::~AgentPanelController()
{
    dispose();
}

// Null when the session object is of another type, even though the panel may still have a source
// for it.
QObject *AgentPanelController::chatSession() const
{
    return qobject_cast<AgentChatSession *>(sessionObject_.data());
}

void AgentPanelController::setSession(QObject *session)
{
    if (disposed_ || session == sessionObject_.data())
        return;
    // Taken before sessionObject_ is replaced. The first session is not a swap: there is no
    // earlier conversation to reset.
    const bool swap = !sessionObject_.isNull();
    // The old source is disconnected while source_ still points to it; the next lines may put
    // another one in its place.
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    sessionObject_ = session;
    source_ = agentPanelSourceOf(session, ownedSource_);
    if (swap) {
        // What belongs to a conversation starts over (the composer drops its attachments,
        // notice and plan mode); the rail keeps its layout.
        setFollowBottom(true);
        // Must come before the query is cleared, or the field's textChanged would run a search
        // over the old conversation's groups.
        searchOpen_ = false;
        searchQuery_->clear();
        find_.clear();
        // With no earlier groups left, readSession has nothing of the old conversation to match
        // the new messages against.
        groups_.clear();
        groupKeys_.clear();
        restorableGroups_.clear();
        Q_EMIT searchChanged();
    }
    handComposer(qobject_cast<AgentChatSession *>(session));
    handFlashCheck();
    // The next session's first change only records which firmware ids exist, so records it already
    // has are not taken for new builds.
    knownFirmwareIds_.reset();
    firmware_->setSession(qobject_cast<AgentChatSession *>(session));
    workspace_->setSession(qobject_cast<AgentChatSession *>(session));
    conversations_->setSession(qobject_cast<AgentChatSession *>(session));
    if (swap && conversationPanelOpen_)
        conversations_->load();
    if (source_)
        connect(source_, &AgentPanelSessionSource::changed, this, &AgentPanelController::sessionChangedNotification);
    // The state is read before sessionChanged goes out, so bindings that wake on the signal find
    // the new session's values.
    readSession();
    Q_EMIT sessionChanged();
    // Last on purpose: the changed signal is connected by now, so whatever initialize reports
    // reaches the panel.
    if (source_)
        source_->initialize();
}

// The composer is made once and then handed each later session, a null one included. Without a
// composer, a null session makes none, so composer_ can stay null for the panel's whole life and
// callers have to check it.
void AgentPanelController::handComposer(AgentChatSession *session)
{
    if (composer_) {
        composer_->setSession(session);
        return;
    }
    if (!session)
        return;
    AgentComposerServices services = composerServices ? composerServices() : applicationAgentComposerServices(qmlEngine(this));
    // The factory is wrapped to note when a recogniser is really made. It is wrapped only if there
    // is one: a wrapper around an empty function would look usable and throw when called.
    if (services.makeSpeechRecognizer)
        services.makeSpeechRecognizer = [this, make = std::move(services.makeSpeechRecognizer)] {
            speechRecognizerCreated_ = true;
            return make();
        };
    composer_ = new AgentComposerController(session, std::move(services), this);
    composer_->startStrandsFlight = [this] { Q_EMIT strandsFlightRequested(); };
    // The panel deletes the composer itself in dispose, so the QML engine must not collect it as
    // garbage.
    QQmlEngine::setObjectOwnership(composer_, QQmlEngine::CppOwnership);
    // A send follows the newest output again.
    connect(composer_, &AgentComposerController::scrollToBottomRequested, this, &AgentPanelController::followNewest);
    Q_EMIT composerChanged();
}

// readSession goes first: the firmware card's open state depends on board_, and a search runs over
// groups_. The search keeps its current match here, because the query is the same and only the
// messages changed.
void AgentPanelController::sessionChangedNotification()
{
    readSession();
    followFirmwareRecords();
    if (searchOpen_)
        refreshSearch(true);
    if (followBottom_)
        Q_EMIT scrollToBottomRequested();
}

// Refreshes every copied field from the source, or sets each to its empty value when there is
// none. stateChanged goes out on each read, changed or not.
void AgentPanelController::readSession()
{
    const QList<int> restorableBefore = restorableGroups_;
    todos_.clear();
    runningTasks_.clear();
    approval_.reset();
    if (source_) {
        // Only the groups from the first changed one on are read again.
        qsizetype reused = 0;
        // The old groups are moved out, not just read, because both lists are needed: the new one
        // is built against the old, and reused tells how many leading groups carried over.
        const QList<QList<AgentChatMessage>> previous = std::exchange(groups_, {});
        groups_ = regroupAgentMessages(previous, source_->messages(), reused);
        // Drops the keys of the old groups that did not carry over, before the new ones are
        // entered; otherwise a vanished group's id would still give an index.
        for (qsizetype i = reused; i < previous.size(); ++i)
            groupKeys_.remove(previous[i].first().id);
        // The indexes are in ascending order, so cutting from the end is enough. With reused at 3
        // and restorable groups 1 and 3, group 3 is dropped and looked at again below, while 1
        // stays.
        while (!restorableGroups_.isEmpty() && restorableGroups_.last() >= reused)
            restorableGroups_.removeLast();
        for (qsizetype i = reused; i < groups_.size(); ++i) {
            const QList<AgentChatMessage> &group = groups_[i];
            groupKeys_.insert(group.first().id, int(i));
            // A prompt can be offered back only for a group that does not start with the user,
            // holds a system error message, and has a draft in the session from before its first
            // message.
            if (group.first().role != AgentMessageRole::user && hasFailureNote(group)
                && source_->draftBeforeMessage(group.first().id))
                restorableGroups_.append(int(i));
        }
        todos_ = source_->todos();
        runningTasks_ = AgentPanelTexts::runningBackgroundTasks(source_->backgroundTasks());
        approval_ = source_->pendingApproval();
        stage_ = source_->connectionStage();
        connectionError_ = source_->connectionError();
        title_ = source_->activeConversationTitle();
        compactionNoteId_ = source_->compactionNoteId();
        // Only a real chat session has a working directory notice; with any other session object
        // the warning stays empty.
        const auto *chat = qobject_cast<const AgentChatSession *>(sessionObject_.data());
        workspaceWarning_ = chat ? chat->workingDirectoryNotice().value_or(QString()) : QString();
        running_ = source_->isRunning();
        board_ = source_->isBoardSession();
        questionCard_->sync(source_->pendingQuestion());
    } else {
        groups_.clear();
        groupKeys_.clear();
        restorableGroups_.clear();
        stage_ = AgentConnectionStage::idle;
        connectionError_.clear();
        title_.clear();
        compactionNoteId_.clear();
        workspaceWarning_.clear();
        running_ = false;
        board_ = false;
        questionCard_->sync(std::nullopt);
    }
    Q_EMIT stateChanged();
    if (restorableGroups_ != restorableBefore)
        Q_EMIT restorableGroupsChanged();
}

// Looks from the end for the newest group that is not purely system messages and asks whether the
// user started it. With groups user, assistant, user, system, the last is skipped and the third
// gives true. A compaction note in progress or an idle session gives false at once.
bool AgentPanelController::awaitingFirstReply() const
{
    if (!running_ || !compactionNoteId_.isEmpty())
        return false;
    for (qsizetype i = groups_.size() - 1; i >= 0; --i)
        if (!isSystemOnly(groups_[i]))
            return groups_[i].first().role == AgentMessageRole::user;
    return false;
}

// The creation time of the last group's first message, in milliseconds: 1500000 microseconds give
// 1500. No groups give -1.
double AgentPanelController::promptStartedAt() const
{
    if (groups_.isEmpty())
        return -1;
    return double(groups_.last().first().createdAt.microsecondsSinceEpoch() / 1000);
}

QString AgentPanelController::emptyInvitation() const
{
    return AgentPanelTexts::emptyInvitation(board_);
}

QString AgentPanelController::emptyHint() const
{
    return AgentPanelTexts::emptyHint(board_);
}

QString AgentPanelController::connectionFailureText() const
{
    return AgentPanelTexts::connectionFailureText(connectionError_);
}

// A board session's approvals stand on its tool and firmware cards instead.
bool AgentPanelController::approvalPending() const
{
    return approval_.has_value() && !board_;
}

QString AgentPanelController::approvalPrompt() const
{
    return approvalPending() ? approval_->prompt : QString();
}

QVariantList AgentPanelController::todos() const
{
    QVariantList list;
    // The status goes out twice: as a number for the view to test and as a word for it to show.
    for (const AgentTodoItem &item : todos_)
        list.append(QVariantMap{{QStringLiteral("content"), item.content},
                                {QStringLiteral("status"), int(item.status)},
                                {QStringLiteral("statusWord"), AgentPanelTexts::todoStatusWord(item.status)}});
    return list;
}

QString AgentPanelController::todoSummary() const
{
    return AgentPanelTexts::todoSummary(todos_);
}

QVariantList AgentPanelController::runningTasks() const
{
    QVariantList list;
    for (const AgentBackgroundTask &task : runningTasks_)
        list.append(QVariantMap{{QStringLiteral("id"), task.id}, {QStringLiteral("command"), task.command}});
    return list;
}

QString AgentPanelController::backgroundTaskTitle() const
{
    return AgentPanelTexts::backgroundTaskTitle(int(runningTasks_.size()));
}

QVariantList AgentPanelController::restorableGroups() const
{
    QVariantList list;
    for (int group : restorableGroups_)
        list.append(group);
    return list;
}

QString AgentPanelController::currentMatchId() const
{
    const auto current = find_.current();
    return current ? current->messageId : QString();
}

// groupIndexOf knows only ids that start a group, so -1 means either no current match or a match
// whose id starts none.
int AgentPanelController::currentMatchGroup() const
{
    const auto current = find_.current();
    return current ? groupIndexOf(current->messageId) : -1;
}

// Opening moves the card to the front of the order; closing leaves it where it is. The rows are
// loaded on each opening, after railChanged has announced the card.
void AgentPanelController::toggleConversationPanel()
{
    conversationPanelOpen_ = !conversationPanelOpen_;
    if (conversationPanelOpen_) {
        railOrder_.removeAll(QStringLiteral("conversation"));
        railOrder_.prepend(QStringLiteral("conversation"));
    }
    Q_EMIT railChanged();
    if (conversationPanelOpen_)
        conversations_->load();
}

void AgentPanelController::closeConversationPanel()
{
    if (conversationPanelOpen_)
        toggleConversationPanel();
}

QVariantList AgentPanelController::railEntries() const
{
    // The firmware and workspace cards belong to a board's agent; a robot's shows the
    // conversation card alone.
    QVariantList entries;
    // The firmware and workspace entries use the getters that also ask for a board session. Their
    // flags survive a switch to another kind of session, but the cards read as closed there. Any
    // id other than the first two is treated as the workspace card.
    for (const QString &id : railOrder_) {
        const bool open = id == QStringLiteral("conversation") ? conversationPanelOpen_
                          : id == QStringLiteral("firmware")   ? firmwarePanelOpen()
                                                               : workspacePanelOpen();
        entries.append(QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("open"), open}});
    }
    return entries;
}

QString AgentPanelController::pendingFlashRecordId() const
{
    const auto *chat = qobject_cast<const AgentChatSession *>(sessionObject_.data());
    return chat ? chat->pendingFlashRecordId().value_or(QString()) : QString();
}

bool AgentPanelController::railOpen() const
{
    return conversationPanelOpen_ || firmwarePanelOpen() || workspacePanelOpen();
}

// Removing before prepending keeps each id in the order once; an id that was not there is simply
// added.
void AgentPanelController::raiseRailCard(const QString &id)
{
    railOrder_.removeAll(id);
    railOrder_.prepend(id);
}

// Flips the remembered flag, not firmwarePanelOpen(), which is false outside a board session
// whatever the flag says.
void AgentPanelController::toggleFirmwarePanel()
{
    firmwarePanelOpen_ = !firmwarePanelOpen_;
    if (firmwarePanelOpen_)
        raiseRailCard(QStringLiteral("firmware"));
    Q_EMIT railChanged();
}

void AgentPanelController::closeFirmwarePanel()
{
    if (firmwarePanelOpen_)
        toggleFirmwarePanel();
}

void AgentPanelController::openFirmwarePanelInPlace()
{
    if (firmwarePanelOpen_)
        return;
    firmwarePanelOpen_ = true;
    Q_EMIT railChanged();
}

void AgentPanelController::toggleWorkspacePanel()
{
    workspacePanelOpen_ = !workspacePanelOpen_;
    if (workspacePanelOpen_)
        raiseRailCard(QStringLiteral("workspace"));
    Q_EMIT railChanged();
    if (workspacePanelOpen_)
        workspace_->load();
}

void AgentPanelController::closeWorkspacePanel()
{
    if (workspacePanelOpen_)
        toggleWorkspacePanel();
}

// A build that lands while the agent works opens the firmware card on top; a flash the
// agent finished is celebrated on its card.
void AgentPanelController::followFirmwareRecords()
{
    auto *chat = qobject_cast<AgentChatSession *>(sessionObject_.data());
    if (!chat || !chat->isBoardSession())
        return;
    QSet<QString> ids;
    for (const AgentFirmwareRecord &record : chat->firmwareRecords())
        ids.insert(record.id);
    // Stores the new ids and takes out the old ones in one step, on each change, so a record that
    // arrives while the agent is idle or the card is open is not counted as new later.
    const std::optional<QSet<QString>> previous = std::exchange(knownFirmwareIds_, ids);
    // With a known and a and b present, subtracting leaves b, so the card opens. No previous set
    // means this is the first change, which only records the ids. subtract alters ids itself,
    // which is why the copy was stored beforehand.
    if (previous && chat->isRunning() && !firmwarePanelOpen_ && !ids.subtract(*previous).isEmpty()) {
        firmwarePanelOpen_ = true;
        raiseRailCard(QStringLiteral("firmware"));
        Q_EMIT railChanged();
    }
    choreography_->follow(chat->pendingFlashRecordId(), chat->flashingRecordId());
    // Starting the celebration waits for the next pass of the event loop, after this change has
    // been handled. The panel may be disposed of in between while the object still exists, hence
    // the check of disposed_ besides the pointer.
    if (const std::optional<QString> completed = chat->takeCompletedFlash()) {
        const QPointer<AgentPanelController> self(this);
        QTimer::singleShot(0, this, [self, id = *completed] {
            if (self && !self->disposed_)
                self->firmware_->startCelebration(id);
        });
    }
}

void AgentPanelController::setRailResizing(bool resizing)
{
    if (railResizing_ == resizing)
        return;
    railResizing_ = resizing;
    Q_EMIT railChanged();
}

double AgentPanelController::railWidthIn(double bodyWidth) const
{
    return AgentRailLayout::railWidthIn(railWidth_, bodyWidth);
}

// The edge is on the left, so a negative dx widens: from 288, a drag of -20 asks for 308, which
// AgentRailLayout then fits to the body. A result equal to the present width emits nothing.
void AgentPanelController::resizeRail(double dx, double bodyWidth)
{
    const double width = AgentRailLayout::railWidthIn(railWidth_ - dx, bodyWidth);
    if (width == railWidth_)
        return;
    railWidth_ = width;
    Q_EMIT railChanged();
}

void AgentPanelController::setRailOrder(const QStringList &order)
{
    if (order == railOrder_)
        return;
    railOrder_ = order;
    Q_EMIT railChanged();
}

// The hooks are applied at once and again whenever the surface reports a change. Setting null
// takes the same path and removes the directory from the conversation list.
void AgentPanelController::setSurface(AgentEmbeddedSurface *surface)
{
    if (disposed_ || surface == surface_.data())
        return;
    if (surface_)
        disconnect(surface_, nullptr, this, nullptr);
    surface_ = surface;
    if (surface_)
        connect(surface_, &AgentEmbeddedSurface::hooksChanged, this, &AgentPanelController::applySurfaceHooks);
    applySurfaceHooks();
    Q_EMIT surfaceChanged();
}

void AgentPanelController::applySurfaceHooks()
{
    if (surface_)
        conversations_->setDirectory(surface_->conversationDirectory(), surface_->newConversation());
    else
        conversations_->setDirectory(std::nullopt);
}

void AgentPanelController::setFlashScope(AgentFlashProgressScope *scope)
{
    if (disposed_ || scope == flashScope_.data())
        return;
    if (flashScope_)
        disconnect(flashScope_, nullptr, this, nullptr);
    flashScope_ = scope;
    // On each change the scope's check and progress are handed on before flashScopeChanged, so
    // listeners find both already in place. The lines below do the same for the state the scope
    // has now.
    if (flashScope_)
        connect(flashScope_, &AgentFlashProgressScope::changed, this, [this] {
            handFlashCheck();
            firmware_->setProgress(AgentFlashProgressScope::maybeOf(flashScope_));
            Q_EMIT flashScopeChanged();
        });
    handFlashCheck();
    firmware_->setProgress(AgentFlashProgressScope::maybeOf(flashScope_));
    Q_EMIT flashScopeChanged();
}

// The boards screen's check whether a board can be flashed now goes to the session,
// which asks it before every flash the agent starts.
void AgentPanelController::handFlashCheck()
{
    // Called from both setSession and setFlashScope, because either may be set first; the check is
    // handed over once a chat session and a scope that offers one are both there.
    auto *chat = qobject_cast<AgentChatSession *>(sessionObject_.data());
    const AgentFlashProgressScope::FlashUnavailable check = AgentFlashProgressScope::flashUnavailableOf(flashScope_);
    if (chat && check)
        chat->flashUnavailable = *check;
}

void AgentPanelController::followNewest()
{
    setFollowBottom(true);
    Q_EMIT scrollToBottomRequested();
}

// When find is already open, it only asks for the focus again and leaves the matches and the
// current one alone.
bool AgentPanelController::openSearch()
{
    if (groups_.isEmpty())
        return false;
    if (!searchOpen_) {
        searchOpen_ = true;
        refreshSearch(false);
        Q_EMIT searchChanged();
    }
    Q_EMIT searchFocusRequested();
    return true;
}

void AgentPanelController::closeSearch(bool focusComposer)
{
    if (!searchOpen_)
        return;
    // Cleared before the query, whose textChanged would otherwise search again and fill the
    // matches just dropped.
    searchOpen_ = false;
    find_.clear();
    searchQuery_->clear();
    Q_EMIT searchChanged();
    if (focusComposer)
        Q_EMIT composerFocusRequested();
}

// A move that find refuses ends here, so the current match can be read below without a check.
void AgentPanelController::moveSearchMatch(int delta)
{
    if (!find_.move(delta))
        return;
    Q_EMIT searchChanged();
    const auto current = find_.current();
    Q_EMIT revealRequested(groupIndexOf(current->messageId), int(groups_.size()));
}

void AgentPanelController::submitSearch()
{
    moveSearchMatch(1);
}

void AgentPanelController::refreshSearch(bool keepCurrent)
{
    // Matches and index are kept from before the refresh because either can change alone: a new
    // message may add a match while the index stays the same.
    const QList<AgentSearchMatch> before = find_.matches();
    const int indexBefore = find_.index();
    const bool reveal = find_.refresh(groups_, searchQuery_->text(), keepCurrent);
    // Streaming into a conversation seldom changes the matches: the views that read them
    // are left alone then.
    if (reveal || find_.matches() != before || find_.index() != indexBefore)
        Q_EMIT searchChanged();
    if (reveal) {
        const auto current = find_.current();
        Q_EMIT revealRequested(current->groupIndex, current->groupCount);
    }
}

// A running turn refuses only the start of a hover. dragEnded does not ask about it, so the
// overlay still closes when a turn began during the drag.
void AgentPanelController::dragEntered()
{
    if (running_ || dropHovering_)
        return;
    dropHovering_ = true;
    Q_EMIT dropHoveringChanged();
}

void AgentPanelController::dragEnded()
{
    if (!dropHovering_)
        return;
    dropHovering_ = false;
    Q_EMIT dropHoveringChanged();
}

// A scroll that ends 80 from the bottom still follows new output and one that ends at 81 stops it.
// Scrolling back within that distance turns following on again.
void AgentPanelController::userScrolled(double distanceToBottom)
{
    setFollowBottom(std::max(0.0, distanceToBottom) <= kFollowDistance);
}

void AgentPanelController::setFollowBottom(bool follow)
{
    if (followBottom_ == follow)
        return;
    followBottom_ = follow;
    Q_EMIT followBottomChanged();
}

// Trimming only tests for blank text; the message goes out with its spaces as typed. Without a
// composer, plan mode counts as off.
void AgentPanelController::send(const QString &text)
{
    if (!source_ || text.trimmed().isEmpty())
        return;
    setFollowBottom(true);
    Q_EMIT scrollToBottomRequested();
    source_->send(text, {}, composer_ && composer_->planMode());
}

void AgentPanelController::stop()
{
    if (source_)
        source_->stop();
}

// approvalPending is false for a board session, so neither this nor reject answers an approval
// there.
void AgentPanelController::approve()
{
    if (source_ && approvalPending())
        source_->approveTool();
}

void AgentPanelController::reject()
{
    if (source_ && approvalPending())
        source_->rejectTool();
}

// Both the session and the card must still have a question pending, so answers are not sent for
// one that has gone. Cancelling needs no answers and asks only the session.
void AgentPanelController::submitQuestions()
{
    if (!source_ || !source_->pendingQuestion() || !questionCard_->pending())
        return;
    source_->answerQuestions(questionCard_->answers());
}

void AgentPanelController::cancelQuestions()
{
    if (source_ && source_->pendingQuestion())
        source_->cancelQuestions();
}

void AgentPanelController::stopBackgroundTask(const QString &id)
{
    if (source_)
        source_->stopBackgroundTask(id);
}

void AgentPanelController::retryConnection()
{
    if (source_)
        source_->retryConnection();
}

// Sends straight to the source, so text waiting in the composer is not sent along. Plan mode is
// switched off in the composer too, so the user's next message is not sent as a planning one.
void AgentPanelController::executePlan()
{
    if (!source_ || running_ || stage_ != AgentConnectionStage::connected)
        return;
    if (composer_)
        composer_->setPlanMode(false);
    setFollowBottom(true);
    Q_EMIT scrollToBottomRequested();
    source_->send(kExecutePlanPrompt, {}, false);
}

// Sends nothing: it empties the composer, turns plan mode on and moves the focus there, so that
// the user can write what to change in the plan.
void AgentPanelController::continuePlan()
{
    if (!source_ || running_ || stage_ != AgentConnectionStage::connected)
        return;
    if (!composer_)
        return;
    composer_->textController()->clear();
    composer_->setPlanMode(true);
    Q_EMIT composerFocusRequested();
}

// The index comes from the view and is checked against the present groups. The draft is asked for
// again, since the offer dates from an earlier read; if there is none now, the composer is left as
// it is.
void AgentPanelController::restoreFailedInput(int groupIndex)
{
    if (!source_ || !composer_ || groupIndex < 0 || groupIndex >= groups_.size())
        return;
    const std::optional<AgentPromptDraft> draft = source_->draftBeforeMessage(groups_[groupIndex].first().id);
    if (draft)
        composer_->restoreDraft(*draft);
}

// False means the link was not opened and the user has been told why: either the text gave no
// acceptable address or the system could not open it.
bool AgentPanelController::openExternalLink(const QString &text)
{
    const std::optional<QUrl> url = AgentPanelTexts::externalLinkUrl(text);
    if (!url) {
        showNotice(QStringLiteral("仅支持打开 HTTP 或 HTTPS 链接。"), true);
        return false;
    }
    if (!QDesktopServices::openUrl(*url)) {
        showNotice(QStringLiteral("无法打开此链接。"), true);
        return false;
    }
    return true;
}

void AgentPanelController::showNotice(const QString &text, bool error)
{
    if (!disposed_)
        showOrvexToast(text, error ? OrvexToastTone::Error : OrvexToastTone::Neutral);
}

// Runs once, whether called by the owner or by the destructor. Signals from the source and the
// query field are cut before the composer is deleted, so neither can call into a panel that is
// being taken down.
void AgentPanelController::dispose()
{
    if (disposed_)
        return;
    disposed_ = true;
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    disconnect(searchQuery_, nullptr, this, nullptr);
    // The composer goes with the panel (and its dictation, if one was started); the
    // session stays its owner's.
    delete composer_;
    // composer() hands out this pointer and other methods test it, so it must not keep pointing to
    // the deleted object.
    composer_ = nullptr;
}
