/*
 * Holds the state of one firmware's detail view: a copy of the record looked up in the panel, the
 * texts derived from it, its comments, and the send, like, flash and delete actions. The copy is
 * taken by setFirmwareId and renewed by followPanel when the panel's list changes. Comments go
 * straight through the panel's API, while likes, flashing and deleting the firmware go through the
 * panel itself. The coroutines check a QPointer to this object after waiting, because the view may
 * close first.
 */
#include "embedded/experience/workshop/workshop_firmware_detail_controller.h"

#include "embedded/experience/workshop/embedded_workshop_panel_controller.h"
#include "embedded/experience/workshop/workshop_gallery_rules.h"

WorkshopFirmwareDetailController::WorkshopFirmwareDetailController(QObject *parent)
    : QObject(parent)
{
}

WorkshopFirmwareDetailController::~WorkshopFirmwareDetailController() = default;

void WorkshopFirmwareDetailController::setPanel(EmbeddedWorkshopPanelController *panel)
{
    if (panel_ == panel)
        return;
    panel_ = panel;
    if (panel_)
        connect(panel_, &EmbeddedWorkshopPanelController::listChanged, this, &WorkshopFirmwareDetailController::followPanel);
    Q_EMIT firmwareChanged();
    // Completes an id that arrived before the panel and could not be looked up then.
    if (!requestedId_.isEmpty() && !firmware_)
        setFirmwareId(requestedId_);
}

void WorkshopFirmwareDetailController::setFirmwareId(const QString &id)
{
    // QML may set the id before the panel.
    requestedId_ = id;
    // Without a panel the id is only remembered. Setting the id already shown keeps the record and
    // its comments without a new request.
    if (!panel_ || (firmware_ && firmware_->id == id))
        return;
    // An id the panel does not know clears the record: the texts turn empty and no comments are
    // requested.
    firmware_ = panel_->firmwareById(id);
    Q_EMIT firmwareChanged();
    if (firmware_)
        loadComments();
}

void WorkshopFirmwareDetailController::followPanel()
{
    if (!panel_ || !firmware_)
        return;
    // A firmware that has left the panel's list keeps its last copy, so the open view does not go
    // blank.
    if (const std::optional<WorkshopFirmware> current = panel_->firmwareById(firmware_->id)) {
        firmware_ = *current;
        Q_EMIT firmwareChanged();
    }
}

QString WorkshopFirmwareDetailController::name() const { return firmware_ ? firmware_->name : QString(); }

QString WorkshopFirmwareDetailController::byline() const
{
    if (!firmware_)
        return {};
    const QList<EmbeddedProductPtr> products = panel_ ? panel_->products() : QList<EmbeddedProductPtr>{};
    return workshopByline(firmware_->username, workshopProductNames(firmware_->productIds, products));
}

QString WorkshopFirmwareDetailController::description() const
{
    return firmware_ ? workshopShownDescription(firmware_->description) : QString();
}

QString WorkshopFirmwareDetailController::chipLabel() const { return firmware_ ? workshopChipLabel(firmware_->chip) : QString(); }

QString WorkshopFirmwareDetailController::downloadsText() const
{
    return firmware_ ? QString::number(firmware_->downloads) + QStringLiteral(" 次") : QString();
}

QString WorkshopFirmwareDetailController::sizeText() const { return firmware_ ? formatWorkshopSize(firmware_->size) : QString(); }

QString WorkshopFirmwareDetailController::dateText() const
{
    return firmware_ ? formatWorkshopDate(firmware_->createdAt) : QString();
}

bool WorkshopFirmwareDetailController::flashable() const
{
    return firmware_ && panel_ && isWorkshopFirmwareFlashable(panel_->compatibilityOf(*firmware_));
}

QString WorkshopFirmwareDetailController::compatibilityText() const
{
    if (!firmware_ || !panel_)
        return {};
    return workshopCompatibilityText(panel_->compatibilityOf(*firmware_)).value_or(QString());
}

QString WorkshopFirmwareDetailController::statusText() const
{
    if (!firmware_)
        return {};
    const std::optional<WorkshopPill> pill = workshopStatusPill(firmware_->status);
    return pill ? pill->text : QString();
}

int WorkshopFirmwareDetailController::statusTone() const
{
    if (!firmware_)
        return 0;
    const std::optional<WorkshopPill> pill = workshopStatusPill(firmware_->status);
    // 0 is also the answer when there is no pill, so the number alone does not tell that one
    // exists.
    return pill ? int(pill->tone) : 0;
}

bool WorkshopFirmwareDetailController::owner() const
{
    // The empty check keeps a user without a name from matching a record whose username is empty
    // too.
    return firmware_ && panel_ && !panel_->username().isEmpty() && panel_->username() == firmware_->username;
}

bool WorkshopFirmwareDetailController::signedIn() const { return panel_ && panel_->signedIn(); }

QStringList WorkshopFirmwareDetailController::mediaIds() const
{
    QStringList ids;
    if (!firmware_ || !signedIn())
        return ids;
    for (const WorkshopMedia &media : firmware_->images)
        ids.append(media.id);
    // The cover is only a fallback: images a and b with cover c give a, b, while no images give c.
    if (ids.isEmpty() && firmware_->cover)
        ids.append(firmware_->cover->id);
    return ids;
}

QString WorkshopFirmwareDetailController::downloadText() const
{
    return progress_ ? QStringLiteral("正在取回固件 ") + QString::number(workshopPercent(*progress_)) + u'%' : QString();
}

QString WorkshopFirmwareDetailController::commentsTitle() const
{
    // Unset means no listing has finished yet, so no count is shown. An empty list is a finished
    // one and reads "评论 0".
    if (!comments_)
        return QStringLiteral("评论");
    return QStringLiteral("评论 ") + QString::number(comments_->size());
}

QVariantList WorkshopFirmwareDetailController::comments() const
{
    QVariantList rows;
    if (!comments_)
        return rows;
    const QString me = panel_ ? panel_->username() : QString();
    for (const WorkshopComment &comment : *comments_) {
        rows.append(QVariantMap{
            {QStringLiteral("id"), comment.id},
            {QStringLiteral("username"), comment.username},
            {QStringLiteral("body"), comment.body},
            {QStringLiteral("date"), formatWorkshopDate(comment.createdAt)},
            {QStringLiteral("mine"), !me.isEmpty() && comment.username == me},
        });
    }
    return rows;
}

QCoro::Task<> WorkshopFirmwareDetailController::loadComments()
{
    if (!panel_ || !firmware_)
        co_return;
    // Signed out, no request is made. The empty list still counts as finished, so the view is not
    // left waiting.
    if (!panel_->signedIn()) {
        comments_ = QList<WorkshopComment>{};
        commentsError_.clear();
        Q_EMIT commentsChanged();
        co_return;
    }
    QPointer<WorkshopFirmwareDetailController> self(this);
    const std::shared_ptr<WorkshopApi> api = panel_->api();
    std::optional<QList<WorkshopComment>> loaded;
    try {
        auto listing = api->listComments(firmware_->id, panel_->token());
        loaded = co_await std::move(listing);
    } catch (const std::exception &) {
    }
    if (!self)
        co_return;
    // A failed listing also ends as an empty list; commentsError_ is what tells it from a firmware
    // without comments.
    comments_ = loaded.value_or(QList<WorkshopComment>{});
    commentsError_ = loaded ? QString() : QStringLiteral("评论暂时加载不出来，稍后再试。");
    Q_EMIT commentsChanged();
}

// A QCoro task starts at once and runs on after the returned object is dropped, so the caller need
// not wait.
void WorkshopFirmwareDetailController::sendComment(const QString &text) { sendCommentNow(text); }

QCoro::Task<> WorkshopFirmwareDetailController::sendCommentNow(QString text)
{
    const QString body = text.trimmed();
    // Text of blanks only is dropped, and sending_ lets one post run at a time, so a double tap
    // does not post twice.
    if (!panel_ || !firmware_ || !panel_->signedIn() || body.isEmpty() || sending_)
        co_return;
    sending_ = true;
    Q_EMIT sendingChanged();
    QPointer<WorkshopFirmwareDetailController> self(this);
    // Remembers the panel the request began with, so a failure is reported there even if another
    // one is set during the wait.
    QPointer<EmbeddedWorkshopPanelController> panel = panel_;
    const std::shared_ptr<WorkshopApi> api = panel_->api();
    std::optional<WorkshopComment> posted;
    QString failure;
    try {
        auto posting = api->postComment(body, firmware_->id, panel_->token());
        posted = co_await std::move(posting);
    } catch (const std::exception &error) {
        failure = EmbeddedWorkshopPanelController::failureText(error);
    }
    if (!self)
        co_return;
    // Cleared before the outcome is looked at, so sending is possible again after a failure as
    // well.
    sending_ = false;
    Q_EMIT sendingChanged();
    if (posted) {
        // The server's record is appended without a new listing. If no listing has finished yet,
        // the list starts with this one comment.
        QList<WorkshopComment> list = comments_.value_or(QList<WorkshopComment>{});
        list.append(*posted);
        comments_ = list;
        Q_EMIT commentsChanged();
        // Emitted only on success, so a listener can tell a stored comment from a failed one.
        Q_EMIT commentSent();
    } else if (panel) {
        panel->notifyFailure(failure);
    }
}

void WorkshopFirmwareDetailController::deleteComment(const QString &commentId) { deleteCommentNow(commentId); }

QCoro::Task<> WorkshopFirmwareDetailController::deleteCommentNow(QString commentId)
{
    // One request per comment: a second tap while it runs would delete twice.
    if (!panel_ || !panel_->signedIn() || deletingComments_.contains(commentId))
        co_return;
    deletingComments_.insert(commentId);
    QPointer<WorkshopFirmwareDetailController> self(this);
    QPointer<EmbeddedWorkshopPanelController> panel = panel_;
    const std::shared_ptr<WorkshopApi> api = panel_->api();
    // The request returns no value, so an unset failure is what marks success.
    std::optional<QString> failure;
    try {
        auto deleting = api->deleteComment(commentId, panel_->token());
        co_await std::move(deleting);
    } catch (const std::exception &error) {
        failure = EmbeddedWorkshopPanelController::failureText(error);
    }
    if (!self)
        co_return;
    deletingComments_.remove(commentId);
    if (!failure && comments_) {
        // Matched by id in the list as it is now, since it may have been replaced during the wait.
        comments_->removeIf([&](const WorkshopComment &comment) { return comment.id == commentId; });
        Q_EMIT commentsChanged();
    } else if (failure && panel) {
        panel->notifyFailure(*failure);
    }
}

void WorkshopFirmwareDetailController::like() { likeNow(); }

QCoro::Task<> WorkshopFirmwareDetailController::likeNow()
{
    if (!panel_ || !firmware_)
        co_return;
    QPointer<WorkshopFirmwareDetailController> self(this);
    // The task runs up to its first wait before this call returns. The followPanel right after it
    // therefore shows what the panel has already changed, ahead of the reply, and the one after
    // the wait picks up the final state.
    auto liking = panel_->toggleLike(firmware_->id);
    followPanel();
    co_await std::move(liking);
    if (self)
        followPanel();
}

void WorkshopFirmwareDetailController::flash() { flashNow(); }

QCoro::Task<> WorkshopFirmwareDetailController::flashNow()
{
    // A second tap during the download is ignored.
    if (!panel_ || !firmware_ || downloading_)
        co_return;
    downloading_ = true;
    progress_ = 0.0;
    Q_EMIT downloadChanged();
    QPointer<WorkshopFirmwareDetailController> self(this);
    // The panel holds this callback while it downloads and may outlast this object, hence the
    // guarded pointer instead of a plain this.
    std::function<void(double)> onProgress = [self](double fraction) {
        if (!self)
            return;
        self->progress_ = fraction;
        Q_EMIT self->downloadChanged();
    };
    auto flashing = panel_->flash(*firmware_, onProgress);
    const bool handedOver = co_await std::move(flashing);
    if (!self)
        co_return;
    // The write runs on in the panel, so the view can close now. downloading_ stays set, so a
    // further flash() here does nothing. Nothing may touch members after the signal, as a listener
    // may destroy this object.
    if (handedOver) {
        Q_EMIT closeRequested();
        co_return;
    }
    // Not handed over: the progress is unset, which empties downloadText, and flashing can be
    // tried again.
    downloading_ = false;
    progress_.reset();
    Q_EMIT downloadChanged();
}

void WorkshopFirmwareDetailController::deleteFirmware()
{
    if (!panel_ || !firmware_)
        return;
    // Record and panel are copied to locals first, because closeRequested may lead to this object
    // being destroyed before the deletion starts.
    const WorkshopFirmware firmware = *firmware_;
    QPointer<EmbeddedWorkshopPanelController> panel = panel_;
    Q_EMIT closeRequested();
    if (panel)
        panel->deleteFirmware(firmware);
}
