/*
 * Mirrors a board session's firmware records into card rows and runs the actions started from
 * those cards. Each change signal of the session rebuilds the rows, while the pending and
 * agent-flashing ids are read from the session on demand. Flash, save and delete are coroutines
 * that may outlive this object, so they hold guarded pointers and test them after waiting before
 * touching members. Sharing and downloading use one save path that differs only in where the file
 * goes and what follows. Results reach the user as panel notices, unless the panel has been
 * disposed of.
 */
#include "agent/panel/agent_firmware_rail_controller.h"

#include "agent/board_tools/agent_embedded_tool_exception.h"
#include "agent/panel/agent_composer_rules.h"
#include "agent/panel/agent_firmware_card_texts.h"
#include "agent/panel/agent_panel_controller.h"
#include "agent/panel/agent_share_folder.h"
#include "agent/session/agent_chat_session.h"
#include "code/code_local_download.h"
#include "ui/controls/orvex_action_button_style.h"
#include "ui/modal/orvex_modal_host.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>

namespace {

QCoro::Task<bool> confirmFirmwareDelete(QVariantMap options)
{
    QCoro::Task<bool> asking = showOrvexConfirmDialog(options);
    co_return co_await std::move(asking);
}

} // namespace

AgentFirmwareRailController::AgentFirmwareRailController(AgentPanelController *panel)
    : QObject(panel), clock([] { return QDateTime::currentDateTime(); }), confirm(confirmFirmwareDelete), panel_(panel)
{
    // The engine is looked up on each call, not now, so the dialog belongs to whatever engine the
    // panel has by then.
    saveDialog = [this] { return AgentImageSaveDialogs::forEngine(qmlEngine(panel_), nullptr); };
    celebrationTimer_.setSingleShot(true);
    celebrationTimer_.setInterval(kCelebrationMs);
    connect(&celebrationTimer_, &QTimer::timeout, this, [this] {
        if (!celebratingRecordId_ || !onScreen())
            return;
        celebratingRecordId_.reset();
        Q_EMIT stateChanged();
    });
}

// Reads panel_, so a coroutine that has waited must test its self pointer before calling this.
bool AgentFirmwareRailController::onScreen() const { return !panel_->disposed(); }

void AgentFirmwareRailController::setSession(AgentChatSession *session)
{
    if (session == session_.data())
        return;
    // Without this the previous session would go on triggering readSession for a session no longer
    // shown.
    disconnect(sessionConnection_);
    session_ = session;
    // The mark names a record of the previous session and would keep the new one's cards busy.
    flashingRecordId_.reset();
    if (session_)
        sessionConnection_ = connect(session_, &AgentChatSession::changed, this, &AgentFirmwareRailController::readSession);
    // Also runs for a null session, which empties the rows.
    readSession();
}

void AgentFirmwareRailController::setProgress(AgentFlashProgress *progress)
{
    if (progress == progress_.data())
        return;
    progress_ = progress;
    Q_EMIT progressChanged();
}

// The card rows change only when the records do, so a streamed reply does not redraw them.
void AgentFirmwareRailController::readSession()
{
    QStringList ids;
    QVariantList rows;
    if (session_ && session_->isBoardSession()) {
        const QDateTime now = clock();
        for (const AgentFirmwareRecord &record : session_->firmwareRecords()) {
            ids << record.id;
            rows.append(QVariantMap{{QStringLiteral("id"), record.id},
                                    {QStringLiteral("label"), record.label},
                                    {QStringLiteral("sizeText"), AgentFirmwareCardTexts::size(record.totalBytes)},
                                    {QStringLiteral("timeText"), AgentFirmwareCardTexts::buildTime(record.createdAt, now)}});
        }
    }
    // The time text is part of the comparison, so a build from yesterday changes from "09:05" to
    // its dated form at the first session change after midnight. ids_ is replaced together with
    // the rows, which keeps count in step with them.
    if (rows != records_) {
        records_ = rows;
        ids_ = ids;
        Q_EMIT recordsChanged();
    }
    // Sent even when the rows are equal, because the pending and agent-flashing ids come straight
    // from the session and may have changed alone.
    Q_EMIT stateChanged();
}

QVariantList AgentFirmwareRailController::records() const { return records_; }

QString AgentFirmwareRailController::pendingRecordId() const
{
    return session_ ? session_->pendingFlashRecordId().value_or(QString()) : QString();
}

QString AgentFirmwareRailController::agentFlashingRecordId() const
{
    return session_ ? session_->flashingRecordId().value_or(QString()) : QString();
}

// Searches the rows on display. No value means the id is not listed, which differs from a record
// whose label is empty.
std::optional<QString> AgentFirmwareRailController::labelOf(const QString &id) const
{
    for (const QVariant &row : records_) {
        const QVariantMap map = row.toMap();
        if (map.value(QStringLiteral("id")).toString() == id)
            return map.value(QStringLiteral("label")).toString();
    }
    return std::nullopt;
}

void AgentFirmwareRailController::approve()
{
    // approveTool takes no record id, so it is called only while a firmware flash is what waits
    // for an answer.
    if (session_ && session_->pendingFlashRecordId())
        session_->approveTool();
}

void AgentFirmwareRailController::reject()
{
    if (session_ && session_->pendingFlashRecordId())
        session_->rejectTool();
}

void AgentFirmwareRailController::startCelebration(const QString &id)
{
    // Restarting gives the latest success its full time: successes at 0 ms and 1500 ms end the
    // celebration at 3500 ms, not 2000 ms.
    celebrationTimer_.stop();
    celebratingRecordId_ = id;
    celebrationTimer_.start();
    Q_EMIT stateChanged();
}

QCoro::Task<> AgentFirmwareRailController::flash(QString id)
{
    const QPointer<AgentChatSession> session = session_;
    if (!session || flashingRecordId_)
        co_return;
    QPointer<AgentFirmwareRailController> self(this);
    // Set before the first wait, so a second click during the flash is turned away by the check
    // above.
    flashingRecordId_ = id;
    Q_EMIT stateChanged();
    std::optional<QString> notice;
    bool error = false;
    try {
        QCoro::Task<QString> flashing = session->flashFirmwareRecord(id);
        notice = co_await std::move(flashing);
    } catch (const AgentEmbeddedToolException &e) {
        notice = e.message();
        error = true;
    } catch (...) {
        notice = QStringLiteral("烧录失败：") + agentFailureText(std::current_exception());
        error = true;
    }
    // The object may have been destroyed during the flash, so self is tested before onScreen()
    // reads a member.
    if (!self || !onScreen())
        co_return;
    // The success path and both handlers fill notice, so it holds a value here.
    panel_->showNotice(*notice, error);
    if (!error) {
        startCelebration(id);
        Q_EMIT flashSucceeded(id);
    }
    // Cleared last, so listeners to the success signal still see the record as flashing.
    flashingRecordId_.reset();
    Q_EMIT stateChanged();
}

QCoro::Task<> AgentFirmwareRailController::share(QString id)
{
    QCoro::Task<> saving = saveImage(std::move(id), true);
    co_await std::move(saving);
}

QCoro::Task<> AgentFirmwareRailController::download(QString id)
{
    QCoro::Task<> saving = saveImage(std::move(id), false);
    co_await std::move(saving);
}

// The record's images merged into one file, written for the workshop's form (then
// handed to it) or where the user picks.
QCoro::Task<> AgentFirmwareRailController::saveImage(QString id, bool toWorkshop)
{
    QPointer<AgentFirmwareRailController> self(this);
    // A copy, so the hook chosen at the start is the one called, even if the panel's changes while
    // the image is merged.
    const AgentShareFirmware hook = panel_->shareFirmware();
    if (toWorkshop && !hook) {
        panel_->showNotice(QStringLiteral("当前页面没有接入创意工坊。"), true);
        co_return;
    }
    const QPointer<AgentChatSession> session = session_;
    // Taken before any wait: the file name and the hook use this label even if the record leaves
    // the list meanwhile.
    const std::optional<QString> label = labelOf(id);
    if (!session || !label)
        co_return;
    // A label "v1:test" is offered as "v1_test.bin".
    const QString fileName = AgentFirmwareCardTexts::shareFileStem(*label) + QStringLiteral(".bin");
    std::exception_ptr failure;
    try {
        QCoro::Task<QByteArray> merging = session->mergedFirmwareImage(id);
        const QByteArray image = co_await std::move(merging);
        // saveDialog below is a member, so the object must still exist after the merge.
        if (!self)
            co_return;
        std::optional<QString> path;
        if (toWorkshop) {
            // The name comes from the label alone, so sharing an equal label again replaces the
            // earlier file.
            path = QDir(agentPrivateShareFolder()).filePath(fileName);
        } else {
            const std::shared_ptr<AgentImageSaveDialog> dialog = saveDialog();
            QCoro::Task<std::optional<QString>> choosing =
                dialog->chooseSavePath(QStringLiteral("保存固件"), fileName, QStringLiteral("bin"));
            path = co_await std::move(choosing);
            // Cancelling the dialog is not a failure and ends without a notice.
            if (!path || !self)
                co_return;
        }
        // A failed write leaves whatever file was there whole.
        CodeLocalFiles::writeFileAtomically(*path, image);
        if (toWorkshop) {
            // The hook and its arguments are locals, so the hand-over needs nothing from this
            // object. A failure inside it is reported as a failed share.
            QCoro::Task<> handing = hook(*path, *label);
            // No wait lies between the last self test and this branch, so onScreen() may be called
            // directly.
            co_await std::move(handing);
        } else if (onScreen()) {
            panel_->showNotice(QStringLiteral("固件已保存：") + *path, false);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure may come from a wait that outlived the object, so self is tested again before
    // the panel is used.
    if (failure && self && onScreen())
        panel_->showNotice((toWorkshop ? QStringLiteral("分享失败：") : QStringLiteral("下载失败：")) + agentFailureText(failure),
                           true);
}

QCoro::Task<> AgentFirmwareRailController::remove(QString id)
{
    QPointer<AgentFirmwareRailController> self(this);
    const std::optional<QString> label = labelOf(id);
    // An id that is no longer listed ends here, before the user is asked anything.
    if (!session_ || !label)
        co_return;
    QCoro::Task<bool> asking = confirm(QVariantMap{{QStringLiteral("title"), QStringLiteral("删除固件")},
                                                   {QStringLiteral("message"), QStringLiteral("删除「") + *label
                                                                                   + QStringLiteral("」后无法恢复。")},
                                                   {QStringLiteral("confirmLabel"), QStringLiteral("删除")},
                                                   {QStringLiteral("confirmRole"), int(OrvexActionRole::Destructive)}});
    const bool confirmed = co_await std::move(asking);
    // While the dialog was open the controller, the panel or the session may have gone, so the
    // earlier checks no longer count.
    if (!confirmed || !self || !onScreen() || !session_)
        co_return;
    // The session tells the panel when the record is gone; a record that could not be
    // removed simply stays in the list.
    try {
        QCoro::Task<> deleting = session_->deleteFirmwareRecord(id);
        co_await std::move(deleting);
    } catch (...) {
    }
}
