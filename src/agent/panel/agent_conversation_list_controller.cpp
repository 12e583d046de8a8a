/*
 * Feeds the conversation card and carries out its open, new, delete and working-folder actions.
 * Rows and actions go to the host's directory when one is set, otherwise to the chat session.
 * Session changes arrive in sessionChanged(), which caches what the card shows and signals only
 * real differences; load() replaces the rows. The actions are coroutines: the controller, the
 * session or the panel may go away while one waits, so they hold guarded pointers and test them
 * with onScreen() before touching the panel again.
 */
#include "agent/panel/agent_conversation_list_controller.h"

#include "agent/panel/agent_composer_rules.h"
#include "agent/panel/agent_conversation_dates.h"
#include "agent/panel/agent_panel_controller.h"
#include "agent/panel/agent_workspace_picker_model.h"
#include "agent/session/agent_chat_session.h"
#include "ui/controls/orvex_action_button_style.h"
#include "ui/modal/orvex_modal_host.h"

namespace {

// The options are taken by value, so the coroutine keeps its own copy for as long as the dialog is
// open.
QCoro::Task<bool> confirmWithDialog(QVariantMap options)
{
    QCoro::Task<bool> asking = showOrvexConfirmDialog(options);
    co_return co_await std::move(asking);
}

QVariantMap deleteQuestion(const QString &title, const QString &message)
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("message"), message},
            {QStringLiteral("confirmLabel"), QStringLiteral("删除")},
            {QStringLiteral("confirmRole"), int(OrvexActionRole::Destructive)}};
}

} // namespace

// The panel is the QObject parent and so deletes this controller, which is why panel_ is a plain
// pointer while the session is held through a QPointer.
AgentConversationListController::AgentConversationListController(AgentPanelController *panel)
    : QObject(panel), clock([] { return QDateTime::currentDateTime(); }), confirm(confirmWithDialog), panel_(panel)
{
    pickDirectory = [this](AgentChatSession *session, QString from) { return pickWithDialog(session, std::move(from)); };
}

void AgentConversationListController::setPickerView(QQmlComponent *view) { pickerView_ = view; }

QCoro::Task<std::optional<QString>> AgentConversationListController::pickWithDialog(AgentChatSession *session,
                                                                                     QString from)
{
    // With no view handed in, the picker ends as if the user had chosen nothing.
    const QPointer<QQmlComponent> view = pickerView_;
    if (!view)
        co_return std::nullopt;
    // The model may ask for a listing after the session has been destroyed; the guard turns that
    // into an error for the model instead of a call on a dangling pointer.
    const QPointer<AgentChatSession> guarded(session);
    AgentWorkspacePickerModel::Lister lister = [guarded](QString path) -> QCoro::Task<AgentRemoteDirectoryListing> {
        if (!guarded)
            throw std::runtime_error("设备 SSH 尚未连接。");
        QCoro::Task<AgentRemoteDirectoryListing> listing = guarded->listWorkingDirectories(path);
        co_return co_await std::move(listing);
    };
    // Owned here, not by the view: a listing still running when the dialog closes finds
    // it gone through its guard.
    auto *model = new AgentWorkspacePickerModel(from, std::move(lister));
    const QPointer<AgentWorkspacePickerModel> guard(model);
    model->open(from);
    const QVariantMap options{{QStringLiteral("properties"),
                               QVariantMap{{QStringLiteral("model"), QVariant::fromValue<QObject *>(model)}}}};
    QCoro::Task<QVariant> showing = showOrvexDialog(view, options);
    const QVariant result = co_await std::move(showing);
    std::optional<QString> chosen;
    // A folder counts as chosen only when the dialog was accepted and the model holds a listing;
    // accepting before that gives none.
    if (guard && result.toBool() && guard->hasListing())
        chosen = guard->chosenPath();
    // Reached on acceptance and cancellation alike. The model was made without a parent, so
    // nothing else here would free it.
    if (guard)
        guard->deleteLater();
    co_return chosen;
}

void AgentConversationListController::setSession(AgentChatSession *session)
{
    // A null session holds no connection, so that call goes on to sessionChanged(), which itself
    // ignores a state that has not changed.
    if (session == session_ && sessionConnection_)
        return;
    disconnect(sessionConnection_);
    session_ = session;
    if (session)
        sessionConnection_ = connect(session, &AgentChatSession::changed, this, &AgentConversationListController::sessionChanged);
    sessionChanged();
}

void AgentConversationListController::setDirectory(std::optional<AgentConversationDirectory> directory,
                                                   std::function<QCoro::Task<>()> newConversation)
{
    directory_ = std::move(directory);
    newConversation_ = std::move(newConversation);
    sessionChanged();
}

// Works out the busy flag, the folder permission and the current id afresh, then compares them
// with the cached ones. A change that leaves all three alone, such as more text in a running
// reply, emits nothing.
void AgentConversationListController::sessionChanged()
{
    const bool busy = session_ && session_->isRunning();
    const bool connected = session_ && session_->connectionStage() == AgentConnectionStage::connected;
    const bool canChange = !directory_ && connected && !busy;
    QString current;
    // The directory's own current id comes first; when it names none, the session's active
    // conversation marks the row.
    if (directory_ && directory_->currentId)
        current = *directory_->currentId;
    else if (session_)
        current = session_->activeConversationId();
    if (busy == busy_ && canChange == canChangeWorkspace_ && current == currentId_)
        return;
    const bool currentMoved = current != currentId_;
    // Stored before the signals go out, so a handler that reads the properties gets the new
    // values.
    busy_ = busy;
    canChangeWorkspace_ = canChange;
    currentId_ = current;
    Q_EMIT stateChanged();
    // Each row carries its "current" mark, so a new current id changes the rows although the
    // summaries stay the same.
    if (currentMoved)
        Q_EMIT itemsChanged();
}

bool AgentConversationListController::busy() const { return busy_; }
bool AgentConversationListController::canChangeWorkspace() const { return canChangeWorkspace_; }
QString AgentConversationListController::currentId() const { return currentId_; }

bool AgentConversationListController::onScreen() const { return !panel_->disposed(); }

QVariantList AgentConversationListController::items() const
{
    // The rows are built on each read with one reading of the clock, so their dates are relative
    // to the same moment.
    const QDateTime now = clock();
    QVariantList list;
    for (const AgentConversationSummary &summary : summaries_)
        list.append(QVariantMap{{QStringLiteral("id"), summary.id},
                                {QStringLiteral("title"), summary.title},
                                {QStringLiteral("detail"), agentConversationDetailLine(summary, now)},
                                {QStringLiteral("current"), summary.id == currentId_}});
    return list;
}

QCoro::Task<> AgentConversationListController::load()
{
    QPointer<AgentConversationListController> self(this);
    QList<AgentConversationSummary> rows;
    if (directory_) {
        // A directory that cannot list leaves the present rows as they are. With neither directory
        // nor session, the empty list below replaces them.
        if (!directory_->listSummaries)
            co_return;
        QCoro::Task<QList<AgentConversationSummary>> listing = directory_->listSummaries();
        rows = co_await std::move(listing);
    } else if (session_) {
        rows = session_->conversations();
    }
    // The directory's listing may finish after the controller was destroyed or the panel disposed;
    // its rows are then dropped.
    if (!self || !onScreen())
        co_return;
    summaries_ = rows;
    Q_EMIT itemsChanged();
}

QCoro::Task<> AgentConversationListController::openFromRail(QString id)
{
    QPointer<AgentConversationListController> self(this);
    if (directory_) {
        if (busy() || !directory_->openById)
            co_return;
        QCoro::Task<> opening = directory_->openById(id);
        co_await std::move(opening);
        co_return;
    }
    QCoro::Task<> opening = openConversation(id);
    co_await std::move(opening);
    if (!self || !onScreen())
        co_return;
    // Runs even when openConversation() turned the request down, for instance because that
    // conversation was already current, so a click still refreshes the rows.
    QCoro::Task<> loading = load();
    co_await std::move(loading);
}

QCoro::Task<> AgentConversationListController::openConversation(QString id)
{
    QPointer<AgentConversationListController> self(this);
    const QPointer<AgentChatSession> session = session_;
    // The running state is asked of the session itself here, not taken from the cached busy_.
    // Opening the current conversation again does nothing.
    if (!session || session->isRunning() || id == currentId_)
        co_return;
    panel_->closeSearch(false);
    QCoro::Task<> switching = session->switchConversation(id);
    co_await std::move(switching);
    if (!self || !onScreen())
        co_return;
    // Another conversation keeps the composer's text and attachments, not plan mode.
    if (AgentComposerController *composer = panel_->composer())
        composer->setPlanMode(false);
    panel_->followNewest();
}

QCoro::Task<> AgentConversationListController::newConversation()
{
    QPointer<AgentConversationListController> self(this);
    const QPointer<AgentChatSession> session = session_;
    // Either a session or the host's own step is enough. When both exist the host's step wins, and
    // the composer is then left untouched here.
    if (busy_ || (!session && !newConversation_))
        co_return;
    panel_->closeSearch(false);
    if (newConversation_) {
        QCoro::Task<> creating = newConversation_();
        co_await std::move(creating);
        co_return;
    }
    QCoro::Task<> creating = session->createConversation();
    co_await std::move(creating);
    if (!self || !onScreen())
        co_return;
    // Unlike a switch between conversations, a new one starts with an empty composer.
    if (AgentComposerController *composer = panel_->composer()) {
        composer->startOver();
        composer->textController()->clear();
    }
    panel_->focusComposer();
}

QCoro::Task<> AgentConversationListController::deleteFromRail(QString id)
{
    QPointer<AgentConversationListController> self(this);
    const auto found = std::find_if(summaries_.cbegin(), summaries_.cend(),
                                    [&id](const AgentConversationSummary &row) { return row.id == id; });
    if (busy_ || found == summaries_.cend())
        co_return;
    // Copied, because load() may replace summaries_ while the question is open and leave the
    // iterator dangling.
    const AgentConversationSummary summary = *found;
    if (directory_) {
        QCoro::Task<bool> asking = confirm(
            deleteQuestion(QStringLiteral("删除会话「") + summary.title + QStringLiteral("」？"),
                           QStringLiteral("这个会话的源码工程、编译产物，以及它保留的全部固件都会一并删除，无法恢复。")));
        const bool confirmed = co_await std::move(asking);
        if (!self || !onScreen() || !confirmed)
            co_return;
        // The directory is tested again after the wait, since setDirectory() may have removed or
        // replaced it while the question was open.
        if (directory_ && directory_->deleteById) {
            QCoro::Task<> deleting = directory_->deleteById(summary.id);
            co_await std::move(deleting);
        }
    } else {
        QCoro::Task<> deleting = deleteConversation(summary);
        co_await std::move(deleting);
    }
    if (!self || !onScreen())
        co_return;
    QCoro::Task<> loading = load();
    co_await std::move(loading);
}

QCoro::Task<> AgentConversationListController::deleteConversation(AgentConversationSummary summary)
{
    QPointer<AgentConversationListController> self(this);
    if (!session_ || session_->isRunning())
        co_return;
    QCoro::Task<bool> asking =
        confirm(deleteQuestion(QStringLiteral("删除这段对话？"), QStringLiteral("“") + summary.title
                                                                      + QStringLiteral("”的本机记录将被删除，设备文件不会受到影响。")));
    const bool confirmed = co_await std::move(asking);
    // The session is read only after the answer and its running state tested a second time, as a
    // turn may have begun while the dialog was up.
    const QPointer<AgentChatSession> session = session_;
    if (!self || !confirmed || !session || session->isRunning())
        co_return;
    QCoro::Task<> deleting = session->deleteConversation(summary.id);
    co_await std::move(deleting);
}

QCoro::Task<> AgentConversationListController::openWorkspace()
{
    QPointer<AgentConversationListController> self(this);
    const QPointer<AgentChatSession> session = session_;
    if (!session || session->isRunning() || session->connectionStage() != AgentConnectionStage::connected
        || !onScreen() || !pickDirectory)
        co_return;
    // A session without a working folder starts the picker at "~".
    const QString from = session->workingDirectory().isEmpty() ? QStringLiteral("~") : session->workingDirectory();
    QCoro::Task<std::optional<QString>> picking = pickDirectory(session, from);
    const std::optional<QString> chosen = co_await std::move(picking);
    // No chosen folder means the picker was cancelled or could not be shown; the session's folder
    // then stays and no notice appears.
    if (!self || !onScreen() || !chosen || !session)
        co_return;
    // A failed change becomes an error notice and leaves the composer's text in place. The picker
    // runs before this block, so its exceptions are not caught here.
    try {
        QCoro::Task<bool> changing = session->changeWorkingDirectory(*chosen);
        const bool startedNew = co_await std::move(changing);
        if (!self || !onScreen())
            co_return;
        panel_->showNotice(startedNew ? QStringLiteral("已切换工作目录并新建对话。") : QStringLiteral("已切换工作目录。"),
                           false);
        // The composer is emptied after either successful outcome, whether or not the change began
        // a new conversation.
        if (AgentComposerController *composer = panel_->composer()) {
            composer->startOver();
            composer->textController()->clear();
        }
    } catch (...) {
        if (self && onScreen())
            panel_->showNotice(agentFailureText(std::current_exception()), true);
    }
}
