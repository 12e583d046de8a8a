/*
 * Drives the agent panel from its inputs (token, build server, product, target) to a working
 * conversation surface. Input changes are gathered into one queued evaluation, which either fails
 * with a notice or lists the sessions of the matching source package. Opening a session prepares
 * its cloud project and then shows the surface, whose callbacks lead back here for titles,
 * discards, new conversations and flashing. Coroutines check a QPointer to the panel after waiting
 * before they touch it again, and preparation_ marks which cloud preparation still counts. The
 * view reads the result through view(), the notice texts and sessionRows().
 */
#include "embedded/experience/agent/embedded_agent_panel_controller.h"

#include "agent/board_tools/agent_build_service.h"
#include "agent/board_tools/agent_cloud_embedded_tools.h"
#include "agent/board_tools/agent_cloud_workspace_exception.h"
#include "agent/board_tools/agent_embedded_tool_exception.h"
#include "agent/board_tools/embedded_workspace_export.h"
#include "agent/board_tools/embedded_workspace_export_exception.h"
#include "agent/panel/agent_image_save_dialog.h"
#include "code/code_local_download.h"
#include "common/relative_time_text.h"
#include "embedded/experience/workbench/embedded_agent_flash_exception.h"
#include "embedded/experience/workbench/embedded_workbench_session.h"
#include "ui/controls/orvex_action_button_style.h"
#include "ui/controls/orvex_toast_tone.h"
#include "ui/feedback/orvex_toasts.h"
#include "ui/modal/orvex_modal_host.h"

#include <QDateTime>
#include <QFileInfo>
#include <QQmlEngine>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {

const QString kNotConfigured =
    QStringLiteral("此构建未配置云端构建服务（ORVEXDECK_BUILD_SERVER_URL），OrvexCode AI 仅支持云端模式。");
const QString kSignInFirst =
    QStringLiteral("OrvexCode AI 已迁移到云端编译，需要登录后使用。\n请先在右上角登录账号，再回到这里。");

// A step started from the view: a store failure ends it where it happened, and
// nothing is shown for it.
QCoro::Task<> runQuietly(QCoro::Task<> step)
{
    // The step is a parameter, so it lives in this coroutine's frame until it ends. Callers drop
    // the returned task, which leaves the step running detached; an exception caught here has
    // nobody left to receive it.
    try {
        co_await std::move(step);
    } catch (const std::exception &) {
    }
}

QString panelFailureText(const std::exception &error)
{
    // The application's own exceptions supply their text through toString(); others fall back to
    // what(), read as UTF-8.
    if (const auto *orvex = dynamic_cast<const OrvexException *>(&error))
        return orvex->toString();
    return QString::fromUtf8(error.what());
}

// The date of a session time as read in its own zone (local for the stored times).
QDate dateOf(const AgentDateTime &time)
{
    // Microseconds are rounded down, also before 1970: -1 gives -1 ms and -1001 gives -2 ms. Plain
    // integer division would round -1 to 0 and move a time just before midnight onto the next day.
    const qint64 micros = time.microsecondsSinceEpoch();
    const qint64 millis = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
    return time.isUtc() ? QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc()).date()
                        : QDateTime::fromMSecsSinceEpoch(millis).date();
}

// Deletes a session whose conversation stayed empty; the list is shown again only
// while the panel is still there and shows it. Runs also when the panel has gone.
QCoro::Task<> discardFromStore(QPointer<EmbeddedAgentPanelController> panel,
                               std::shared_ptr<EmbeddedAgentSessionStore> sessions, QString sessionId)
{
    // The shared pointer in this frame keeps the store alive until the deletion ends, even if the
    // panel is destroyed meanwhile.
    auto deleting = sessions->deleteSession(sessionId);
    co_await std::move(deleting);
    if (!panel || panel->stage() != EmbeddedAgentPanelController::choosingSession)
        co_return;
    auto showing = panel->showSessions();
    co_await std::move(showing);
}

} // namespace

EmbeddedAgentPanelController::EmbeddedAgentPanelController(QObject *parent) : QObject(parent)
{
    // The three helpers are children of the panel and are deleted with it. The scope is tied to
    // the progress object once; later workbench changes only alter the value and the availability
    // check.
    surfaceHolder_ = new AgentEmbeddedSurfaceHolder(this);
    flashProgress_ = new AgentFlashProgress(this);
    flashScope_ = new AgentFlashProgressScope(this);
    flashScope_->setProgress(flashProgress_);
    // Confirmation and toasts go through replaceable functions; these are the defaults, which use
    // the application's dialog and toasts.
    confirm_ = [](QVariantMap options) { return showOrvexConfirmDialog(options); };
    toast_ = [](QString message, int tone) { showOrvexToast(message, tone); };
}

EmbeddedAgentPanelController::~EmbeddedAgentPanelController()
{
    // The surface goes first, while its discard can still reach the store.
    surfaceHolder_->clear();
}

void EmbeddedAgentPanelController::setWorkbench(EmbeddedWorkbenchSession *workbench)
{
    if (workbench_ == workbench)
        return;
    workbench_ = workbench;
    // The progress link moves to the new workbench before listeners are told, so a listener that
    // reads the progress no longer sees the old board's value.
    followWorkbenchProgress();
    Q_EMIT inputsChanged();
    inputsUpdated();
}

void EmbeddedAgentPanelController::followWorkbenchProgress()
{
    // Without this, the previous workbench would keep writing its progress into the same object.
    disconnect(progressLink_);
    QPointer<EmbeddedWorkbenchSession> board = workbench_;
    flashProgress_->setValue(board ? board->agentFlashProgress() : 0.0);
    if (board)
        progressLink_ = connect(board, &EmbeddedWorkbenchSession::agentFlashProgressChanged, this,
                                [this, board] { flashProgress_->setValue(board ? board->agentFlashProgress() : 0.0); });
    // The check is replaced along with the workbench, because the closure is bound to the board it
    // captured. With no board, or one since destroyed, it answers with a reason instead of asking.
    flashScope_->setFlashUnavailable(AgentFlashUnavailable([board]() -> QCoro::Task<std::optional<QString>> {
        // The captured pointer belongs to the closure, which may be replaced while the coroutine
        // is suspended. The copy lives in the coroutine's own frame.
        QPointer<EmbeddedWorkbenchSession> here = board;
        if (!here)
            co_return QStringLiteral("当前烧录目标未选择或芯片不受支持");
        auto asking = here->agentFlashUnavailable();
        co_return co_await std::move(asking);
    }));
}

void EmbeddedAgentPanelController::setToken(const QString &token)
{
    if (token_ == token)
        return;
    token_ = token;
    Q_EMIT inputsChanged();
    inputsUpdated();
}

void EmbeddedAgentPanelController::setBuildServerUrl(const QString &address)
{
    // A blank address counts as no address, so "  " leads evaluate() to the not-configured notice
    // rather than to a request with an empty URL.
    std::optional<QUrl> url = address.trimmed().isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl(address.trimmed()));
    if (address_ == url)
        return;
    address_ = std::move(url);
    Q_EMIT inputsChanged();
    inputsUpdated();
}

void EmbeddedAgentPanelController::setProduct(EmbeddedProductPtr product)
{
    // No comparison is needed here: the queued evaluation compares package ids and does nothing
    // when the new product yields the same package.
    product_ = std::move(product);
    inputsUpdated();
}

void EmbeddedAgentPanelController::setTargetId(std::optional<QString> targetId)
{
    targetId_ = std::move(targetId);
    // From now on the given target wins over the workbench's selection, even when it is nullopt.
    targetGiven_ = true;
    inputsUpdated();
}

std::optional<QString> EmbeddedAgentPanelController::selectedTargetId() const
{
    // The workbench's selection is followed only while no target was given explicitly and the
    // workbench has a controller with a selected target.
    if (targetGiven_ || !workbench_ || !workbench_->controller() || !workbench_->controller()->selectedTarget())
        return targetId_;
    return workbench_->controller()->selectedTarget()->id;
}

EmbeddedProductPtr EmbeddedAgentPanelController::product() const
{
    // A product set explicitly takes precedence over the workbench's; null means that neither
    // source has one yet.
    if (product_)
        return product_;
    return workbench_ && workbench_->product().valid() ? workbench_->product().product() : nullptr;
}

std::optional<EmbeddedSourcePackage> EmbeddedAgentPanelController::package() const
{
    const EmbeddedProductPtr shown = product();
    if (!shown)
        return std::nullopt;
    // The target may be nullopt, and the package found may belong to another target;
    // otherTargetNoticeShown() deals with that case.
    const std::optional<QString> target = selectedTargetId();
    return sourcePackageForTarget(shown->sourcePackages, target);
}

EmbeddedAgentSessionStore &EmbeddedAgentPanelController::store() { return *sharedStore(); }

std::shared_ptr<EmbeddedAgentSessionStore> EmbeddedAgentPanelController::sharedStore()
{
    // Bound to the first product for the panel's life.
    if (!store_)
        store_ = std::make_shared<EmbeddedAgentSessionStore>(product() ? product()->id : QString(), root_);
    // The pointer is shared so that a discard callback can finish its work on the store after the
    // panel has gone.
    return store_;
}

EmbeddedAgentPanelController::Inputs EmbeddedAgentPanelController::currentInputs() const
{
    const std::optional<EmbeddedSourcePackage> shown = package();
    // The package is represented by its id alone, so a change of target that still resolves to the
    // same package counts as no change.
    return Inputs{token_, address_, shown ? std::optional<QString>(shown->id) : std::nullopt};
}

void EmbeddedAgentPanelController::inputsUpdated()
{
    // The view sets its inputs one by one: they are evaluated together, once.
    if (evaluationQueued_)
        return;
    // Setting token, address and product in one turn of the event loop thus causes one evaluation,
    // made with the final values.
    evaluationQueued_ = true;
    // The panel is the context object, so the queued call is dropped if the panel is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is cleared first, so an input changed during the evaluation can queue
            // another one.
            evaluationQueued_ = false;
            const Inputs now = currentInputs();
            // Inputs that were changed and then changed back end here, and the open session is
            // left undisturbed.
            if (evaluated_ && evaluated_->token == now.token && evaluated_->address == now.address
                && evaluated_->packageId == now.packageId)
                return;
            // A workspace belongs to the package it was opened for and must not outlive a switch
            // to another one.
            if (evaluated_ && evaluated_->packageId != now.packageId)
                workspace_.reset();
            runQuietly(evaluate());
        },
        Qt::QueuedConnection);
}

QCoro::Task<> EmbeddedAgentPanelController::evaluate()
{
    // The inputs are recorded before the first wait, so the same values do not start a second
    // evaluation while this one runs, nor after it failed.
    evaluated_ = currentInputs();
    // A missing address is reported ahead of a missing token, since signing in would not help
    // without a build server. Raising preparation_ makes a cloud preparation under way discard its
    // answer.
    if (!address_ || token_.isEmpty()) {
        // A failure of the evaluation has no session: "重试" then does nothing.
        ++preparation_;
        current_.reset();
        workspace_.reset();
        setStage(failed, !address_ ? kNotConfigured : kSignInFirst);
        co_return;
    }
    // With no package the stage stays as it is; view() reports NoPackageView whatever the stage.
    if (package()) {
        auto showing = showSessions();
        co_await std::move(showing);
    }
}

void EmbeddedAgentPanelController::setStage(Stage stage, QString message)
{
    stage_ = stage;
    // Stage and message are both stored before changed() fires, so the view does not read a new
    // stage with an old message.
    message_ = std::move(message);
    Q_EMIT changed();
    if (stage == ready)
        return;
    // The surface goes once the call that left it has returned: that call may be the
    // surface's own (a new conversation, a row of its list).
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The stage is read again when the queued call runs: if a session became ready in
            // between, its new surface must stay.
            if (stage_ != ready)
                surfaceHolder_->clear();
        },
        Qt::QueuedConnection);
}

QCoro::Task<> EmbeddedAgentPanelController::showSessions()
{
    const std::optional<EmbeddedSourcePackage> shown = package();
    if (!shown)
        co_return;
    // The listing can outlast the panel, so its members are touched only after this pointer has
    // been checked.
    QPointer<EmbeddedAgentPanelController> self(this);
    auto listing = store().listFor(shown->id);
    QList<EmbeddedAgentSession> sessions = co_await std::move(listing);
    if (!self)
        co_return;
    // Returning to the list abandons a preparation under way: its answer finds a different number
    // and is ignored. This happens after the listing succeeded, so a store failure leaves the open
    // session in place.
    ++preparation_;
    sessions_ = std::move(sessions);
    current_.reset();
    workspace_.reset();
    // The earlier message is carried over unchanged; noticeMessage() shows it only in FailedView.
    setStage(choosingSession, message_);
}

QCoro::Task<> EmbeddedAgentPanelController::openSession(EmbeddedAgentSession session)
{
    QPointer<EmbeddedAgentPanelController> self(this);
    auto touching = store().touch(session.id);
    co_await std::move(touching);
    if (!self)
        co_return;
    // The session becomes current only once the store has recorded the opening. If touch() throws,
    // the previously open session remains current.
    current_ = session;
    auto preparing = prepareCloud();
    co_await std::move(preparing);
}

QCoro::Task<> EmbeddedAgentPanelController::createSession()
{
    const std::optional<EmbeddedSourcePackage> shown = package();
    if (!shown)
        co_return;
    // Titles count the list as last loaded; after deletions a number can repeat.
    const QString title = QStringLiteral("会话 ") + QString::number(sessions_.size() + 1);
    QPointer<EmbeddedAgentPanelController> self(this);
    // The session must exist in the store before it is opened, because openSession() starts by
    // touching its record. With three sessions loaded, the new title ends in 4.
    auto creating = store().create(shown->id, title);
    const EmbeddedAgentSession created = co_await std::move(creating);
    if (!self)
        co_return;
    auto opening = openSession(created);
    co_await std::move(opening);
}

QCoro::Task<> EmbeddedAgentPanelController::prepareCloud()
{
    const std::optional<EmbeddedSourcePackage> shown = package();
    const EmbeddedProductPtr board = product();
    // Without a package, session, product or address there is nothing to prepare, and the stage is
    // left alone. This is also where a retry after a sign-in or configuration failure ends.
    if (!shown || !current_ || !board || !address_)
        co_return;
    // A package without a URL exists only as a local directory, which the build service cannot
    // fetch.
    if (shown->url.isEmpty()) {
        setStage(failed, QStringLiteral("本机为该产品启用了本地源码覆盖（目录包），云端模式无法使用它。\n移除 ~/.orvexdeck/embedded/sources/")
                             + board->id + QStringLiteral(" 后重试，或发布该源码包。"));
        co_return;
    }
    setStage(preparing, QStringLiteral("正在云端准备工程"));
    // The number identifies this attempt. A later attempt, a return to the list or a failed
    // evaluation raises preparation_ and so makes this one stale.
    const quint64 preparation = ++preparation_;
    // Session, target, product id and root are copied before the first wait, so a selection
    // changed meanwhile cannot mix two sessions or targets.
    const EmbeddedAgentSession session = *current_;
    // A package for one target builds for it; one for every target, for the target
    // selected now.
    const std::optional<QString> buildTargetId = shown->target ? shown->target : selectedTargetId();
    const QString productId = board->id;
    const QString root = root_;
    QPointer<EmbeddedAgentPanelController> self(this);

    // A failure is kept as text and shown only after the staleness check below, so an abandoned
    // attempt cannot put an error over the current screen.
    std::optional<QString> failure;
    std::optional<AgentEmbeddedWorkspace> opened;
    try {
        AgentBuildService service(*address_, token_);
        const AgentCloudSessionPackage request{shown->url, shown->sha256, shown->toolchain, shown->board};
        // The session is created on the service first, and its local mirror is opened after that;
        // a refusal therefore leaves no workspace opened by this attempt.
        auto creating = createAgentCloudSession(service, session.id, productId, request);
        co_await std::move(creating);
        auto opening = openCloudMirror(productId, session.id, root);
        opened = co_await std::move(opening);
    } catch (const AgentCloudSessionRefusedException &refusal) {
        // Handlers are tried in order, so the refusal is named ahead of the general one to get its
        // own wording.
        failure = QStringLiteral("Exception: ") + refusal.message();
    } catch (const std::exception &error) {
        failure = panelFailureText(error);
    }
    // A late answer counts only for the preparation still waited for, of its own session.
    if (!self || preparation != preparation_ || !current_ || current_->id != session.id)
        co_return;
    if (failure) {
        setStage(failed, QStringLiteral("云端工程准备失败：") + *failure);
        co_return;
    }
    // The workspace is stored before the surface is built, because showSurface() dereferences it.
    workspace_ = std::move(opened);
    try {
        showSurface(*shown, buildTargetId);
    } catch (const std::exception &error) {
        // current_ stays set on this path, so the retry action can prepare the same session again.
        setStage(failed, QStringLiteral("云端工程准备失败：") + panelFailureText(error));
        co_return;
    }
    // The stage turns ready last. A clearing still queued from the preparing stage then finds
    // ready and leaves the surface alone.
    setStage(ready, QString());
}

// Builds the surface's inputs for the current session. current_, address_ and workspace_ must hold
// values, which prepareCloud() has ensured. The callbacks capture guarded pointers and copied ids,
// so they keep meaning this session and this board after the panel moves on.
void EmbeddedAgentPanelController::showSurface(const EmbeddedSourcePackage &package, std::optional<QString> buildTargetId)
{
    QPointer<EmbeddedAgentPanelController> self(this);
    QPointer<EmbeddedWorkbenchSession> board = workbench_;
    const std::shared_ptr<EmbeddedAgentSessionStore> sessions = sharedStore();
    const QString sessionId = current_->id;
    AgentEmbeddedSurfaceInputs inputs{
        .board = package.board,
        .cloud = AgentCloudBuildSession{*address_, sessionId, token_},
        .conversationDirectory = conversationDirectory(),
        .conversationKey = conversationKey(),
        .onTitleChanged =
            [self](QString title) {
                if (self)
                    self->followConversationTitle(title);
            },
        .onDiscard = [self, sessions, sessionId] { runQuietly(discardFromStore(self, sessions, sessionId)); },
        .onFlashBuild = [board, buildTargetId](QList<AgentBuildArtifact> artifacts) -> QCoro::Task<QString> {
            // As with the availability check, board and target are copied into the coroutine's
            // frame, since the closure may be destroyed with the surface while flashing goes on.
            QPointer<EmbeddedWorkbenchSession> workbench = board;
            const std::optional<QString> target = buildTargetId;
            // A board that has closed gives the same message as a run cut short by closing the
            // flow.
            if (!workbench)
                throw AgentEmbeddedToolException(EmbeddedFlashController::cancelledMessage());
            // The agent reads its own failure type; the workbench raises the boards' one.
            try {
                // The target is the one chosen when the session was prepared, not the one selected
                // at the moment of flashing.
                auto flashing = workbench->flashAgentBuild(std::move(artifacts), target);
                co_return co_await std::move(flashing);
            } catch (const EmbeddedAgentFlashException &refusal) {
                throw AgentEmbeddedToolException(refusal.message());
            }
        },
        .onNewConversation = [self]() -> QCoro::Task<> {
            // After the agent panel's own step has returned: the new session replaces it.
            if (self)
                QMetaObject::invokeMethod(self.data(), &EmbeddedAgentPanelController::newSession, Qt::QueuedConnection);
            co_return;
        },
        .onShareFirmware = [board](QString path, QString label) -> QCoro::Task<> {
            if (board)
                board->shareToWorkshop(path, label);
            co_return;
        },
        .workspace = *workspace_,
        .sessionOptions = sessionOptions_,
    };
    surfaceHolder_->show(std::move(inputs));
}

QCoro::Task<> EmbeddedAgentPanelController::deleteSession(EmbeddedAgentSession session)
{
    QPointer<EmbeddedAgentPanelController> self(this);
    // The dialog is awaited before anything is deleted; a refusal leaves both the store and the
    // screen as they were.
    auto asking = confirm_(QVariantMap{
        {QStringLiteral("title"), QStringLiteral("删除会话「") + session.title + QStringLiteral("」？")},
        {QStringLiteral("message"), QStringLiteral("这个会话的源码工程、编译产物，以及它保留的全部固件都会一并删除，无法恢复。")},
        {QStringLiteral("confirmLabel"), QStringLiteral("删除")},
        {QStringLiteral("confirmRole"), int(OrvexActionRole::Destructive)},
        {QStringLiteral("dialogKey"), QStringLiteral("embedded-session-delete-confirm")},
        {QStringLiteral("confirmKey"), QStringLiteral("embedded-session-delete-confirm-button")}});
    const bool confirmed = co_await std::move(asking);
    // Closing the panel while the dialog is open counts as a refusal, even if the user confirmed.
    if (!confirmed || !self)
        co_return;
    auto deleting = store().deleteSession(session.id);
    co_await std::move(deleting);
    if (!self)
        co_return;
    // The list is loaded again from the store, which also resets the current session and its
    // workspace.
    auto showing = showSessions();
    co_await std::move(showing);
}

QCoro::Task<> EmbeddedAgentPanelController::discardSession(QString sessionId)
{
    QPointer<EmbeddedAgentPanelController> self(this);
    // The store is obtained before the first wait, while the panel certainly exists; from there
    // the deletion no longer depends on the panel.
    std::shared_ptr<EmbeddedAgentSessionStore> sessions = sharedStore();
    auto discarding = discardFromStore(std::move(self), std::move(sessions), std::move(sessionId));
    co_await std::move(discarding);
}

QString EmbeddedAgentPanelController::exportSizeText(qint64 bytes)
{
    // The units are binary: 1023 gives "1023 B", 1536 is rounded to "2 KB", and 1572864 gives "1.5
    // MB". A value just under the limit, 1048575, still reads "1024 KB".
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1048576)
        return QString::number(qRound64(double(bytes) / 1024.0)) + QStringLiteral(" KB");
    return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
}

QCoro::Task<qint64> EmbeddedAgentPanelController::exportFromService(EmbeddedAgentSession session, QString path)
{
    // The caller must have checked address_, which is dereferenced below. A missing product or
    // package is tolerated and becomes an empty string.
    const EmbeddedProductPtr board = product();
    const std::optional<EmbeddedSourcePackage> shown = package();
    // The same firmware folder the session's agent keeps; only the archive is asked for.
    AgentCloudEmbeddedTools cloud(*address_, shown ? shown->board : QString(),
                                  store().sessionFolder(session.id) + QStringLiteral("/.orvexdeck-firmwares"),
                                  AgentEmbeddedWorkspace(store().sessionFolder(QStringLiteral("cloud-") + session.id),
                                                         board ? board->id : QString()),
                                  AgentFlashBuild(), session.id, token_);
    auto fetching = cloud.exportWorkspaceArchive();
    const QByteArray archive = co_await std::move(fetching);
    // The file is written on a pool thread to keep the interface responsive. Path and archive are
    // captured by value, so the worker does not depend on this frame.
    QFuture<void> writing = QtConcurrent::run([path, archive] { CodeLocalFiles::writeFileAtomically(path, archive); });
    co_await writing;
    // The size of the downloaded archive is what the toast reports as the exported size.
    co_return qint64(archive.size());
}

QCoro::Task<> EmbeddedAgentPanelController::exportSession(EmbeddedAgentSession session)
{
    QPointer<EmbeddedAgentPanelController> self(this);
    // An injected dialog takes precedence over the one belonging to the panel's QML engine.
    std::shared_ptr<AgentImageSaveDialog> dialog =
        saveDialog_ ? saveDialog_ : AgentImageSaveDialogs::forEngine(qmlEngine(this), nullptr);
    const QString suggested = EmbeddedWorkspaceExport::suggestedFileName(session.title, QDateTime::currentDateTime());
    QString title = QStringLiteral("导出工程");
    QString extension = QStringLiteral("zip");
    auto choosing = dialog->chooseSavePath(std::move(title), suggested, std::move(extension));
    const std::optional<QString> path = co_await std::move(choosing);
    // A cancelled dialog ends here, before the session is marked as exporting.
    if (!path || !self)
        co_return;
    // The session is marked while its export runs. Success and failure both reach the reset at the
    // end, as long as the panel still exists.
    exportingId_ = session.id;
    Q_EMIT changed();

    // At the end, size means success, exportMessage an explanation from packing the folder, and
    // failure an unexpected error. Only exportMessage leads to the attempt through the build
    // service.
    std::optional<qint64> size;
    std::optional<QString> failure;
    std::optional<QString> exportMessage;
    try {
        // Named first: GCC 12 mishandles temporaries handed to a coroutine from another.
        QString output = *path;
        QString rootName = QFileInfo(output).completeBaseName();
        QString folder = store().sessionFolder(session.id);
        auto writing = EmbeddedWorkspaceExport::writeZip(std::move(output), std::move(rootName), std::move(folder));
        size = co_await std::move(writing);
    } catch (const EmbeddedWorkspaceExportException &error) {
        exportMessage = error.message();
    } catch (const std::exception &error) {
        failure = panelFailureText(error);
    }
    // A cloud session keeps its project on the build service: with nothing to pack here,
    // the service's archive of the session is saved instead. When the service has none
    // either, the user reads why the folder gave nothing.
    if (exportMessage && self && address_ && !token_.isEmpty()) {
        try {
            auto fetching = exportFromService(session, *path);
            size = co_await std::move(fetching);
            // The archive replaced the folder export, so its explanation is dropped. If the
            // service fails too, the message survives the empty handler and is shown.
            exportMessage.reset();
        } catch (const std::exception &) {
        }
    }
    if (!self)
        co_return;
    // Size is tested first. For a 1536-byte archive the toast reports "2 KB" and the chosen path.
    if (size)
        showToast(QStringLiteral("已导出 ") + exportSizeText(*size) + QStringLiteral(" 到 ") + *path, OrvexToastTone::Neutral);
    else if (exportMessage)
        showToast(*exportMessage, OrvexToastTone::Error);
    else if (failure)
        showToast(QStringLiteral("导出失败：") + *failure, OrvexToastTone::Error);
    exportingId_.reset();
    Q_EMIT changed();
}

void EmbeddedAgentPanelController::showToast(const QString &text, int tone)
{
    if (toast_)
        toast_(text, tone);
}

QCoro::Task<QList<AgentConversationSummary>> EmbeddedAgentPanelController::conversationSummaries()
{
    const std::optional<EmbeddedSourcePackage> shown = package();
    if (!shown)
        co_return QList<AgentConversationSummary>();
    QPointer<EmbeddedAgentPanelController> self(this);
    auto listing = store().listFor(shown->id);
    const QList<EmbeddedAgentSession> sessions = co_await std::move(listing);
    // The panel's own list is refreshed in passing. If the panel has gone, the caller still gets
    // its summaries from the local copy.
    if (self) {
        sessions_ = sessions;
        Q_EMIT changed();
    }
    QList<AgentConversationSummary> summaries;
    for (const EmbeddedAgentSession &session : sessions)
        summaries.append(AgentConversationSummary{session.id, session.title, QString(), session.lastOpenedAt, QString()});
    co_return summaries;
}

QCoro::Task<> EmbeddedAgentPanelController::openSessionWithId(QString id)
{
    const std::optional<EmbeddedSourcePackage> shown = package();
    // Choosing the conversation already open does nothing, so its surface is not torn down and
    // prepared anew.
    if (!shown || (current_ && current_->id == id))
        co_return;
    QPointer<EmbeddedAgentPanelController> self(this);
    // The store is asked again rather than sessions_, so a session added since the last listing is
    // found as well.
    auto listing = store().listFor(shown->id);
    const QList<EmbeddedAgentSession> sessions = co_await std::move(listing);
    if (!self)
        co_return;
    // An id that is no longer in the store matches nothing, and the current session stays open.
    for (const EmbeddedAgentSession &session : sessions) {
        if (session.id == id) {
            auto opening = openSession(session);
            co_await std::move(opening);
            co_return;
        }
    }
}

QCoro::Task<> EmbeddedAgentPanelController::deleteSessionWithId(QString id)
{
    // The agent panel has asked already.
    const bool shownNow = current_ && current_->id == id;
    QPointer<EmbeddedAgentPanelController> self(this);
    auto deleting = store().deleteSession(id);
    co_await std::move(deleting);
    // Deleting another session leaves the open surface untouched. shownNow was read before the
    // wait, so it tells what was open when the deletion was asked for.
    if (!self || !shownNow)
        co_return;
    auto showing = showSessions();
    co_await std::move(showing);
}

AgentConversationDirectory EmbeddedAgentPanelController::conversationDirectory()
{
    QPointer<EmbeddedAgentPanelController> self(this);
    AgentConversationDirectory directory;
    // This is a snapshot: the directory keeps the id of the session it was built for and is
    // rebuilt with the next surface.
    directory.currentId = current_ ? std::optional<QString>(current_->id) : std::nullopt;
    // These closures read self only before their first wait, so they need no copy of it in the
    // coroutine's frame.
    directory.listSummaries = [self]() -> QCoro::Task<QList<AgentConversationSummary>> {
        if (!self)
            co_return QList<AgentConversationSummary>();
        auto listing = self->conversationSummaries();
        co_return co_await std::move(listing);
    };
    directory.openById = [self](QString id) -> QCoro::Task<> {
        if (!self)
            co_return;
        auto opening = self->openSessionWithId(std::move(id));
        co_await std::move(opening);
    };
    directory.deleteById = [self](QString id) -> QCoro::Task<> {
        if (!self)
            co_return;
        auto deleting = self->deleteSessionWithId(std::move(id));
        co_await std::move(deleting);
    };
    return directory;
}

void EmbeddedAgentPanelController::followConversationTitle(const QString &title)
{
    if (!current_ || title == current_->title)
        return;
    // The title in memory changes first, so the same title arriving again during the write is
    // ignored. The rename itself runs detached, and a store failure leaves the new title in
    // memory.
    current_ = current_->copyWith({.title = title});
    runQuietly(store().rename(current_->id, title));
}

void EmbeddedAgentPanelController::discardEmptySession(const QString &sessionId) { runQuietly(discardSession(sessionId)); }

void EmbeddedAgentPanelController::openSessionById(const QString &id)
{
    // The id is looked up in the list as last loaded, which is what the rows on screen were made
    // from; an unknown id is ignored.
    for (const EmbeddedAgentSession &session : sessions_) {
        if (session.id == id) {
            // The session is passed by value, so the coroutine keeps its copy when sessions_ is
            // replaced during the opening.
            runQuietly(openSession(session));
            return;
        }
    }
}

// Also reached through a queued call from the surface, whose own step has then returned before the
// surface is replaced.
void EmbeddedAgentPanelController::newSession() { runQuietly(createSession()); }

void EmbeddedAgentPanelController::deleteSessionById(const QString &id)
{
    for (const EmbeddedAgentSession &session : sessions_) {
        if (session.id == id) {
            // This path asks for confirmation, unlike deleteSessionWithId().
            runQuietly(deleteSession(session));
            return;
        }
    }
}

void EmbeddedAgentPanelController::exportSessionById(const QString &id)
{
    for (const EmbeddedAgentSession &session : sessions_) {
        if (session.id == id) {
            runQuietly(exportSession(session));
            return;
        }
    }
}

void EmbeddedAgentPanelController::runNoticeAction()
{
    if (view() == OtherTargetView) {
        // Accepting the other target's package hides the notice from now on, and view() goes on to
        // report the stage underneath.
        otherTargetChosen_ = true;
        Q_EMIT changed();
    } else if (view() == FailedView) {
        // Retries the session still held in current_. After a sign-in or configuration failure
        // there is none, and prepareCloud() returns at once.
        runQuietly(prepareCloud());
    }
}

QString EmbeddedAgentPanelController::targetTitle(const std::optional<QString> &id) const
{
    const EmbeddedProductPtr shown = product();
    // An empty title stands for no id, no product or an unknown id; callers replace it with the id
    // or the package name.
    if (!id || !shown)
        return QString();
    for (const EmbeddedFlashTargetPtr &target : shown->targets) {
        if (target->id == *id)
            return target->title;
    }
    return QString();
}

bool EmbeddedAgentPanelController::otherTargetNoticeShown() const
{
    const std::optional<EmbeddedSourcePackage> shown = package();
    const std::optional<QString> target = selectedTargetId();
    // True when the package is made for one target and a different one is selected. A package
    // without a target serves whichever is selected, so it raises no notice.
    return !otherTargetChosen_ && shown && target && shown->target && *shown->target != *target;
}

int EmbeddedAgentPanelController::view() const
{
    // The order sets the priority: a missing package hides the rest, and the target notice hides
    // the stage, even a failed or ready one.
    if (!package())
        return NoPackageView;
    if (otherTargetNoticeShown())
        return OtherTargetView;
    switch (stage_) {
    case choosingSession: return ChoosingSessionView;
    case preparing: return PreparingView;
    case ready: return ReadyView;
    case failed: return FailedView;
    }
    // Reached only if stage_ holds a value outside the enumeration.
    return PreparingView;
}

QString EmbeddedAgentPanelController::noticeTitle() const
{
    switch (view()) {
    case NoPackageView:
        return QStringLiteral("该产品尚未提供可定制的源码");
    case OtherTargetView: {
        const std::optional<QString> target = selectedTargetId();
        const QString title = targetTitle(target);
        // A target unknown to the product is shown by its id, so the heading still names
        // something.
        return (title.isEmpty() ? target.value_or(QString()) : title) + QStringLiteral("：暂无可定制源码");
    }
    case FailedView:
        return QStringLiteral("无法准备工程");
    default:
        return QString();
    }
}

QString EmbeddedAgentPanelController::noticeMessage() const
{
    switch (view()) {
    case NoPackageView:
        return QStringLiteral("源码上架后即可在此提出需求，由 Agent 修改并编译烧录。");
    case OtherTargetView: {
        // Dereferencing is valid because view() gives OtherTargetView only when a package was
        // found.
        const EmbeddedSourcePackage shown = *package();
        const std::optional<QString> target = selectedTargetId();
        const QString given = targetTitle(target).isEmpty() ? target.value_or(QString()) : targetTitle(target);
        // The package's own target is named by its title, or by the package name when the product
        // does not list that target.
        const QString own = targetTitle(shown.target).isEmpty() ? shown.name : targetTitle(shown.target);
        return QStringLiteral("本产品目前只发布了「") + own + QStringLiteral("」的源码（") + shown.name + QStringLiteral("）。") + given
               + QStringLiteral(" 的固件源码上架后，在此提出需求即可由 Agent 修改并编译烧录。");
    }
    case FailedView:
        return message_;
    default:
        return QString();
    }
}

QString EmbeddedAgentPanelController::noticeAction() const
{
    switch (view()) {
    case OtherTargetView: {
        const EmbeddedSourcePackage shown = *package();
        // The same fallback as in the message, so the button and the text name the target alike.
        const QString own = targetTitle(shown.target).isEmpty() ? shown.name : targetTitle(shown.target);
        return QStringLiteral("改为开发「") + own + QStringLiteral("」");
    }
    case FailedView:
        return QStringLiteral("重试");
    default:
        return QString();
    }
}

QVariantList EmbeddedAgentPanelController::sessionRows() const
{
    // The clock is read once, so the rows are measured against the same moment. Both times are
    // microseconds since the epoch.
    const qint64 now = AgentDateTime::now().microsecondsSinceEpoch();
    QVariantList rows;
    for (const EmbeddedAgentSession &session : sessions_) {
        rows.append(QVariantMap{
            {QStringLiteral("id"), session.id},
            {QStringLiteral("title"), session.title},
            {QStringLiteral("ago"), relativeTimeText(now - session.lastOpenedAt.microsecondsSinceEpoch(), dateOf(session.lastOpenedAt))},
        });
    }
    return rows;
}

QString EmbeddedAgentPanelController::conversationKey() const
{
    const EmbeddedProductPtr shown = product();
    // Without a session or a product the key is empty; with both, it is derived from the session
    // and the product id.
    return current_ && shown ? current_->conversationKey(shown->id) : QString();
}

QString EmbeddedAgentPanelController::board() const
{
    const std::optional<EmbeddedSourcePackage> shown = package();
    return shown ? shown->board : QString();
}
