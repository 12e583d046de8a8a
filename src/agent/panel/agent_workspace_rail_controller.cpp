/*
 * Connects the workspace card to the chat session: it lists the files, reads one, and saves the
 * whole workspace as a zip. Each operation takes its own guarded pointer to the session before it
 * waits, so a later setSession() does not redirect work under way. load() and downloadArchive()
 * also check after waiting that this object still exists and the panel is not disposed before they
 * touch any state.
 */
#include "agent/panel/agent_workspace_rail_controller.h"

#include "agent/board_tools/embedded_workspace_export.h"
#include "agent/panel/agent_composer_rules.h"
#include "agent/panel/agent_panel_controller.h"
#include "agent/session/agent_chat_session.h"
#include "agent/session/agent_session_exception.h"
#include "code/code_local_download.h"

#include <QQmlEngine>

AgentWorkspaceRailController::AgentWorkspaceRailController(AgentPanelController *panel)
    : QObject(panel), clock([] { return QDateTime::currentDateTime(); }), panel_(panel)
{
    // The engine is looked up when a dialog is needed, not now, as the panel may not belong to one
    // yet.
    saveDialog = [this] { return AgentImageSaveDialogs::forEngine(qmlEngine(panel_), nullptr); };
}

bool AgentWorkspaceRailController::onScreen() const { return !panel_->disposed(); }

void AgentWorkspaceRailController::setSession(AgentChatSession *session)
{
    // Does not list anything; files() keeps the previous session's list until load() is called.
    session_ = session;
}

const QList<AgentWorkspaceFile> &AgentWorkspaceRailController::files() const
{
    // The result is a reference, so the empty list must outlive the call. Not loaded and loaded
    // but empty look alike here.
    static const QList<AgentWorkspaceFile> none;
    return files_ ? *files_ : none;
}

QCoro::Task<> AgentWorkspaceRailController::load()
{
    QPointer<AgentWorkspaceRailController> self(this);
    const int generation = ++loadGeneration_;
    files_.reset();
    error_.reset();
    Q_EMIT filesChanged();
    const QPointer<AgentChatSession> session = session_;
    std::optional<QList<AgentWorkspaceFile>> listed;
    std::optional<QString> failure;
    try {
        // Thrown inside the try so that a missing session is reported through error_ like a failed
        // listing.
        if (!session)
            throw AgentSessionException(QStringLiteral("a workspace tree exists only for embedded sessions"));
        QCoro::Task<QList<AgentWorkspaceFile>> listing = session->listWorkspaceFiles();
        listed = co_await std::move(listing);
    } catch (...) {
        failure = agentFailureText(std::current_exception());
    }
    // A newer load() has raised the counter, and its result must not be overwritten by this one.
    if (!self || !onScreen() || generation != loadGeneration_)
        co_return;
    // A failure stores an empty list, so files_ is unset only until a load has ended, whether or
    // not it succeeded.
    files_ = listed.value_or(QList<AgentWorkspaceFile>{});
    error_ = failure;
    Q_EMIT filesChanged();
}

QCoro::Task<QString> AgentWorkspaceRailController::readFile(QString path)
{
    const QPointer<AgentChatSession> session = session_;
    // In a coroutine this reaches the caller at its co_await, not at the call. Failures are passed
    // on; AgentWorkspacePreview::open() turns them into its error text.
    if (!session)
        throw AgentSessionException(QStringLiteral("a workspace tree exists only for embedded sessions"));
    QCoro::Task<QString> reading = session->readWorkspaceFile(std::move(path));
    co_return co_await std::move(reading);
}

void AgentWorkspaceRailController::setArchiveBusy(bool busy)
{
    if (busy == archiveBusy_)
        return;
    archiveBusy_ = busy;
    Q_EMIT archiveBusyChanged();
}

QCoro::Task<> AgentWorkspaceRailController::downloadArchive()
{
    if (archiveBusy_)
        co_return;
    QPointer<AgentWorkspaceRailController> self(this);
    const QPointer<AgentChatSession> session = session_;
    if (!session)
        co_return;
    const QString name = EmbeddedWorkspaceExport::suggestedFileName(session->activeConversationTitle(), clock());
    // Held here so that the dialog lives until the user has answered.
    const std::shared_ptr<AgentImageSaveDialog> dialog = saveDialog();
    QCoro::Task<std::optional<QString>> choosing = dialog->chooseSavePath(QStringLiteral("保存工程"), name, QStringLiteral("zip"));
    const std::optional<QString> path = co_await std::move(choosing);
    // No path means the dialog was cancelled, which ends quietly, without a notice.
    if (!self || !path || !onScreen())
        co_return;
    setArchiveBusy(true);
    std::optional<QString> notice;
    bool error = false;
    try {
        // The session may have been destroyed while the dialog was open, so the pointer is checked
        // a second time; now the user has chosen a path and gets a failure notice.
        if (!session)
            throw AgentSessionException(QStringLiteral("a workspace tree exists only for embedded sessions"));
        QCoro::Task<QByteArray> exporting = session->exportWorkspaceArchive();
        const QByteArray archive = co_await std::move(exporting);
        // A failed write leaves the file that was there, never a cut-off archive.
        CodeLocalFiles::writeFileAtomically(*path, archive);
        notice = QStringLiteral("工程已保存：") + *path;
    } catch (...) {
        notice = QStringLiteral("打包失败：") + agentFailureText(std::current_exception());
        error = true;
    }
    if (!self || !onScreen())
        co_return;
    // Both the try and the catch set notice, so it always has a value here.
    panel_->showNotice(*notice, error);
    setArchiveBusy(false);
}
