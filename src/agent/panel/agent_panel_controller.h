#pragma once

#include "agent/panel/agent_composer_controller.h"
#include "agent/panel/agent_conversation_find.h"
#include "agent/panel/agent_conversation_list_controller.h"
#include "agent/panel/agent_embedded_surface.h"
#include "agent/panel/agent_firmware_rail_controller.h"
#include "agent/panel/agent_flash_choreography.h"
#include "agent/panel/agent_flash_progress_scope.h"
#include "agent/panel/agent_workspace_rail_controller.h"
#include "agent/panel/agent_panel_session_source.h"
#include "agent/panel/agent_question_card_state.h"
#include "ui/text/orvex_text_editing_controller.h"

#include <QHash>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The state of the agent panel over one conversation session: what the panel remembers
// between frames (find, following the newest output, plan mode, the composer's notice,
// the side rail's layout) and what it reads of the session on every change (groups,
// strips, pending question and approval, the empty state). Handing it another session
// resets what belongs to a conversation and keeps the layout; it never disposes of a
// session, which belongs to the workbench or the board surface.
class AgentPanelController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *session READ session WRITE setSession NOTIFY sessionChanged)
    // The real chat session behind the panel (null for a stand-in): the timeline reads it.
    Q_PROPERTY(QObject *chatSession READ chatSession NOTIFY sessionChanged)

    Q_PROPERTY(int connectionStage READ connectionStage NOTIFY stateChanged)
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)
    Q_PROPERTY(bool boardSession READ boardSession NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(bool hasMessages READ hasMessages NOTIFY stateChanged)
    Q_PROPERTY(int groupCount READ groupCount NOTIFY stateChanged)
    Q_PROPERTY(bool awaitingFirstReply READ awaitingFirstReply NOTIFY stateChanged)
    Q_PROPERTY(double promptStartedAt READ promptStartedAt NOTIFY stateChanged)
    Q_PROPERTY(QString emptyInvitation READ emptyInvitation NOTIFY stateChanged)
    Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY stateChanged)
    Q_PROPERTY(QString connectionFailureText READ connectionFailureText NOTIFY stateChanged)
    // Why the session fell back to the robot user's home folder ("" when it did not).
    Q_PROPERTY(QString workspaceWarning READ workspaceWarning NOTIFY stateChanged)

    Q_PROPERTY(bool approvalPending READ approvalPending NOTIFY stateChanged)
    Q_PROPERTY(QString approvalPrompt READ approvalPrompt NOTIFY stateChanged)
    Q_PROPERTY(AgentQuestionCardState *questionCard READ questionCard CONSTANT)
    Q_PROPERTY(QVariantList todos READ todos NOTIFY stateChanged)
    Q_PROPERTY(QString todoSummary READ todoSummary NOTIFY stateChanged)
    Q_PROPERTY(QVariantList runningTasks READ runningTasks NOTIFY stateChanged)
    Q_PROPERTY(QString backgroundTaskTitle READ backgroundTaskTitle NOTIFY stateChanged)
    // The groups of failed turns whose prompt the session can hand back.
    // Its own signal: every row reads it, and it seldom changes while a reply streams.
    Q_PROPERTY(QVariantList restorableGroups READ restorableGroups NOTIFY restorableGroupsChanged)

    Q_PROPERTY(bool searchOpen READ searchOpen NOTIFY searchChanged)
    Q_PROPERTY(OrvexTextEditingController *searchQuery READ searchQuery CONSTANT)
    Q_PROPERTY(int matchCount READ matchCount NOTIFY searchChanged)
    Q_PROPERTY(int searchIndex READ searchIndex NOTIFY searchChanged)
    Q_PROPERTY(QString searchCounter READ searchCounter NOTIFY searchChanged)
    Q_PROPERTY(QString currentMatchId READ currentMatchId NOTIFY searchChanged)
    Q_PROPERTY(int currentMatchGroup READ currentMatchGroup NOTIFY searchChanged)

    Q_PROPERTY(bool followBottom READ followBottom NOTIFY followBottomChanged)
    // The composer at the panel's foot (text, attachments, their notice, plan mode): made
    // for the first chat session and handed each later one; none for a stand-in.
    Q_PROPERTY(AgentComposerController *composer READ composer NOTIFY composerChanged)

    Q_PROPERTY(QStringList railOrder READ railOrder NOTIFY railChanged)
    Q_PROPERTY(double railWidth READ railWidth NOTIFY railChanged)
    Q_PROPERTY(bool conversationPanelOpen READ conversationPanelOpen NOTIFY railChanged)
    // A board session's firmware and workspace cards.
    Q_PROPERTY(bool firmwarePanelOpen READ firmwarePanelOpen NOTIFY railChanged)
    Q_PROPERTY(bool workspacePanelOpen READ workspacePanelOpen NOTIFY railChanged)
    Q_PROPERTY(AgentFirmwareRailController *firmware READ firmware CONSTANT)
    Q_PROPERTY(AgentWorkspaceRailController *workspace READ workspace CONSTANT)
    Q_PROPERTY(AgentFlashChoreography *choreography READ choreography CONSTANT)
    // The record the agent waits on for the user's answer to its flash ("" when none).
    Q_PROPERTY(QString pendingFlashRecordId READ pendingFlashRecordId NOTIFY stateChanged)
    // The side rail's cards in its order: [{ id, open }]; and whether any is open.
    Q_PROPERTY(QVariantList railEntries READ railEntries NOTIFY railChanged)
    Q_PROPERTY(bool railOpen READ railOpen NOTIFY railChanged)
    // The rail's left edge is being dragged: the conversation's edge follows at once.
    Q_PROPERTY(bool railResizing READ railResizing WRITE setRailResizing NOTIFY railChanged)
    Q_PROPERTY(AgentConversationListController *conversations READ conversations CONSTANT)
    // A board agent's surface (its conversation directory, new-conversation step and
    // workshop hook) and the boards screen's flash scope; none on a robot.
    Q_PROPERTY(AgentEmbeddedSurface *surface READ surface WRITE setSurface NOTIFY surfaceChanged)
    Q_PROPERTY(AgentFlashProgressScope *flashScope READ flashScope WRITE setFlashScope NOTIFY flashScopeChanged)
    // Files are being dragged over the panel (the drop overlay shows).
    Q_PROPERTY(bool dropHovering READ dropHovering NOTIFY dropHoveringChanged)

public:
    // How far from the bottom a scroll may end and still follow new output.
    static constexpr double kFollowDistance = 80;

    explicit AgentPanelController(QObject *parent = nullptr);
    ~AgentPanelController() override;

    QObject *session() const { return sessionObject_; }
    void setSession(QObject *session);
    QObject *chatSession() const;
    AgentPanelSessionSource *source() const { return source_; }

    int connectionStage() const { return int(stage_); }
    bool running() const { return running_; }
    bool boardSession() const { return board_; }
    QString title() const { return title_; }
    bool hasMessages() const { return !groups_.isEmpty(); }
    int groupCount() const { return int(groups_.size()); }
    const QList<QList<AgentChatMessage>> &groups() const { return groups_; }
    bool awaitingFirstReply() const;
    double promptStartedAt() const;
    QString emptyInvitation() const;
    QString emptyHint() const;
    QString connectionFailureText() const;
    QString workspaceWarning() const { return workspaceWarning_; }

    bool approvalPending() const;
    QString approvalPrompt() const;
    AgentQuestionCardState *questionCard() const { return questionCard_; }
    QVariantList todos() const;
    QString todoSummary() const;
    QVariantList runningTasks() const;
    QString backgroundTaskTitle() const;

    bool searchOpen() const { return searchOpen_; }
    OrvexTextEditingController *searchQuery() const { return searchQuery_; }
    int matchCount() const { return int(find_.matches().size()); }
    int searchIndex() const { return find_.index(); }
    QString searchCounter() const { return find_.counterText(); }
    QString currentMatchId() const;
    int currentMatchGroup() const;
    // The group index of a message group by its first message id; -1 when none starts one.
    int groupIndexOf(const QString &firstMessageId) const { return groupKeys_.value(firstMessageId, -1); }

    bool followBottom() const { return followBottom_; }
    AgentComposerController *composer() const { return composer_; }
    // What the composer reads files, the clipboard and speech with; the application's
    // own unless a test sets them before the first session.
    std::function<AgentComposerServices()> composerServices;

    QStringList railOrder() const { return railOrder_; }
    double railWidth() const { return railWidth_; }
    bool conversationPanelOpen() const { return conversationPanelOpen_; }
    QVariantList railEntries() const;
    bool railOpen() const;
    bool firmwarePanelOpen() const { return board_ && firmwarePanelOpen_; }
    bool workspacePanelOpen() const { return board_ && workspacePanelOpen_; }
    AgentFirmwareRailController *firmware() const { return firmware_; }
    AgentWorkspaceRailController *workspace() const { return workspace_; }
    AgentFlashChoreography *choreography() const { return choreography_; }
    QString pendingFlashRecordId() const;
    bool railResizing() const { return railResizing_; }
    void setRailResizing(bool resizing);
    // The conversation card opens on top (and reads its rows) or closes.
    Q_INVOKABLE void toggleConversationPanel();
    Q_INVOKABLE void closeConversationPanel();
    // The firmware card opens on top or closes; the workspace card opens on top (and
    // reads the project's files) or closes.
    Q_INVOKABLE void toggleFirmwarePanel();
    Q_INVOKABLE void closeFirmwarePanel();
    Q_INVOKABLE void toggleWorkspacePanel();
    Q_INVOKABLE void closeWorkspacePanel();
    // The firmware card opens where it is in the rail (the agent waits on one of its cards).
    Q_INVOKABLE void openFirmwarePanelInPlace();
    // The rail's width on a body this wide, and a drag of its left edge by dx (to the
    // left widens it).
    Q_INVOKABLE double railWidthIn(double bodyWidth) const;
    Q_INVOKABLE void resizeRail(double dx, double bodyWidth);
    // The rail's cards were dragged into this order.
    Q_INVOKABLE void setRailOrder(const QStringList &order);
    AgentConversationListController *conversations() const { return conversations_; }

    AgentEmbeddedSurface *surface() const { return surface_; }
    void setSurface(AgentEmbeddedSurface *surface);
    AgentFlashProgressScope *flashScope() const { return flashScope_; }
    void setFlashScope(AgentFlashProgressScope *scope);
    // The workshop hook of the board surface, when there is one.
    AgentShareFirmware shareFirmware() const { return surface_ ? surface_->shareFirmware() : AgentShareFirmware(); }

    // Find: opens only over a conversation with messages (answers whether it is open).
    Q_INVOKABLE bool openSearch();
    Q_INVOKABLE void closeSearch(bool focusComposer = true);
    Q_INVOKABLE void closeSearchIfOpen() { closeSearch(true); }
    Q_INVOKABLE void moveSearchMatch(int delta);
    // Enter in the query field: the next match, when there is one.
    Q_INVOKABLE void submitSearch();

    // A drag of files over the panel: it offers to attach them unless a turn is running.
    bool dropHovering() const { return dropHovering_; }
    Q_INVOKABLE void dragEntered();
    Q_INVOKABLE void dragEnded();

    // The list reports where a scroll of the user's ended.
    Q_INVOKABLE void userScrolled(double distanceToBottom);

    Q_INVOKABLE void send(const QString &text);
    Q_INVOKABLE void stop();
    Q_INVOKABLE void approve();
    Q_INVOKABLE void reject();
    Q_INVOKABLE void submitQuestions();
    Q_INVOKABLE void cancelQuestions();
    Q_INVOKABLE void stopBackgroundTask(const QString &id);
    Q_INVOKABLE void retryConnection();
    Q_INVOKABLE void executePlan();
    Q_INVOKABLE void continuePlan();
    // A failed turn's group offers its prompt back while the session still knows it.
    QVariantList restorableGroups() const;
    Q_INVOKABLE void restoreFailedInput(int groupIndex);
    // Opens http and https links in the system browser; anything else gets a notice.
    Q_INVOKABLE bool openExternalLink(const QString &text);

    // Follows the newest output again and scrolls to it.
    void followNewest();
    void focusComposer() { Q_EMIT composerFocusRequested(); }
    // A toast while the panel is shown.
    void showNotice(const QString &text, bool error);

    // The panel leaves the screen: releases what the panel made, leaves the session running.
    void dispose();
    bool disposed() const { return disposed_; }
    // The recogniser is made on the first dictation only; a panel that never listened
    // made none.
    bool speechRecognizerCreated() const { return speechRecognizerCreated_; }

Q_SIGNALS:
    void sessionChanged();
    void stateChanged();
    void restorableGroupsChanged();
    void searchChanged();
    void followBottomChanged();
    void composerChanged();
    void railChanged();
    void surfaceChanged();
    void flashScopeChanged();
    void dropHoveringChanged();
    // The list scrolls to its end (after the next frame).
    void scrollToBottomRequested();
    // The list brings this group into view at 32 % of its height.
    void revealRequested(int groupIndex, int groupCount);
    void searchFocusRequested();
    void composerFocusRequested();
    // A message goes out while no turn runs: the strands fly to it.
    void strandsFlightRequested();

private:
    void sessionChangedNotification();
    void readSession();
    void refreshSearch(bool keepCurrent);
    void setFollowBottom(bool follow);
    void handComposer(AgentChatSession *session);
    void applySurfaceHooks();
    void handFlashCheck();
    void raiseRailCard(const QString &id);
    void followFirmwareRecords();

    QPointer<QObject> sessionObject_;
    QPointer<AgentPanelSessionSource> source_;
    std::unique_ptr<AgentPanelSessionSource> ownedSource_;
    AgentQuestionCardState *questionCard_ = nullptr;
    OrvexTextEditingController *searchQuery_ = nullptr;

    // Read from the session on every change.
    QList<QList<AgentChatMessage>> groups_;
    QHash<QString, int> groupKeys_;
    QList<int> restorableGroups_;
    QList<AgentTodoItem> todos_;
    QList<AgentBackgroundTask> runningTasks_;
    std::optional<AgentToolApprovalRequest> approval_;
    AgentConnectionStage stage_ = AgentConnectionStage::idle;
    QString connectionError_;
    QString title_;
    QString compactionNoteId_;
    QString workspaceWarning_;
    bool running_ = false;
    bool board_ = false;

    // The panel's own.
    AgentConversationFind find_;
    bool searchOpen_ = false;
    bool followBottom_ = true;
    AgentComposerController *composer_ = nullptr;
    bool speechRecognizerCreated_ = false;
    QStringList railOrder_{QStringLiteral("firmware"), QStringLiteral("conversation"), QStringLiteral("workspace")};
    double railWidth_ = 288;
    bool railResizing_ = false;
    bool conversationPanelOpen_ = false;
    bool firmwarePanelOpen_ = false;
    bool workspacePanelOpen_ = false;
    AgentFirmwareRailController *firmware_ = nullptr;
    AgentWorkspaceRailController *workspace_ = nullptr;
    AgentFlashChoreography *choreography_ = nullptr;
    // The record ids of the last change, none before the first: records that exist when
    // the panel opens do not open the firmware card.
    std::optional<QSet<QString>> knownFirmwareIds_;
    AgentConversationListController *conversations_ = nullptr;
    QPointer<AgentEmbeddedSurface> surface_;
    QPointer<AgentFlashProgressScope> flashScope_;
    bool dropHovering_ = false;
    bool disposed_ = false;
};
