/*
 * Drives the firmware workshop panel: it loads the list, filters it for display, and handles
 * likes, deletes, publishing and flashing. firmwares_ holds the whole list, and the cards and the
 * count are worked out from it on each read, so a change to it or to a filter ends in listChanged.
 * A flash passes its checks and confirmations, then download and checksum, then a separate write
 * step that uses an injected hook or the workbench. busyId_ admits one flash or delete at a time
 * and is tested again after waits. Coroutines that touch members after a wait check a QPointer
 * first.
 */
#include "embedded/experience/workshop/embedded_workshop_panel_controller.h"

#include "auth/account_session.h"
#include "auth/client/auth_client_exception.h"
#include "auth/client/auth_http_client.h"
#include "common/file_sha256.h"
#include "embedded/experience/gallery/embedded_firmware_icon.h"
#include "embedded/experience/workbench/embedded_workbench_session.h"
#include "embedded/workshop/workshop_http_client.h"
#include "ui/controls/orvex_action_button_style.h"
#include "ui/controls/orvex_toast_tone.h"
#include "ui/feedback/orvex_toasts.h"
#include "ui/modal/orvex_modal_host.h"


#include <cmath>

namespace {

const QString kWorkshopNetworkFailure = QStringLiteral("网络请求失败，请稍后重试。");

} // namespace

EmbeddedWorkshopPanelController::EmbeddedWorkshopPanelController(QObject *parent)
    : QObject(parent)
{
    // Keeps the finished state visible for kDoneMs after a write, then frees the panel. The test
    // in the handler stops a late timeout from clearing a job that is in another phase.
    doneTimer_.setSingleShot(true);
    doneTimer_.setInterval(kDoneMs);
    connect(&doneTimer_, &QTimer::timeout, this, [this] {
        if (busyId_ && phase_ == Done)
            setBusy(std::nullopt);
    });
    // ask() calls confirm_ without testing it, so it must stay set; toast_ may be empty, in which
    // case showError() shows nothing.
    confirm_ = [](QVariantMap options) { return showOrvexConfirmDialog(options); };
    toast_ = [](QString message) { showOrvexToast(message, OrvexToastTone::Error); };
}

EmbeddedWorkshopPanelController::~EmbeddedWorkshopPanelController() = default;

void EmbeddedWorkshopPanelController::setAppState(AccountSession *state)
{
    if (appState_ == state)
        return;
    appState_ = state;
    Q_EMIT inputsChanged();
}

void EmbeddedWorkshopPanelController::setWorkbench(EmbeddedWorkbenchSession *workbench)
{
    if (workbench_ == workbench)
        return;
    // The old workbench must stop reporting here, or its progress would be mixed with that of the
    // new one.
    if (workbench_)
        workbench_->disconnect(this);
    workbench_ = workbench;
    if (workbench_) {
        // writeProgress() reads the workbench directly and the pill text is built from it, so one
        // change there means two signals here.
        connect(workbench_, &EmbeddedWorkbenchSession::agentFlashProgressChanged, this, [this] {
            Q_EMIT writeProgressChanged();
            Q_EMIT busyPillChanged();
        });
        // Compatibility and the product filter depend on the workbench's product, and this signal
        // tells of a change to it.
        connect(workbench_, &EmbeddedWorkbenchSession::startedChanged, this, &EmbeddedWorkshopPanelController::listChanged);
    }
    Q_EMIT inputsChanged();
    Q_EMIT listChanged();
}

void EmbeddedWorkshopPanelController::setToken(const QString &token)
{
    if (token_ == token)
        return;
    token_ = token;
    Q_EMIT inputsChanged();
    // Once QML has set the other inputs too: the client follows the session's account.
    QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
}

void EmbeddedWorkshopPanelController::setUsername(const QString &username)
{
    if (username_ == username)
        return;
    username_ = username;
    Q_EMIT inputsChanged();
}

void EmbeddedWorkshopPanelController::setSharePath(const QString &path)
{
    if (sharePath_ == path)
        return;
    sharePath_ = path;
    // An empty path only clears the share; it neither opens nor closes the upload. The generation
    // grows even if the upload is already open, so every new share gives a value that differs from
    // the last.
    if (!path.isEmpty()) {
        uploadOpen_ = true;
        ++uploadGeneration_;
        Q_EMIT uploadChanged();
    }
    Q_EMIT shareChanged();
}

void EmbeddedWorkshopPanelController::setShareName(const QString &name)
{
    if (shareName_ == name)
        return;
    shareName_ = name;
    Q_EMIT shareChanged();
}

void EmbeddedWorkshopPanelController::setFlashHooks(FlashCallback flash, AvailabilityCheck availability)
{
    // Each hook, when set, is used in place of the workbench: the first in
    // writeProvidedFirmware(), the second in flash() before the download.
    flashCallback_ = std::move(flash);
    availability_ = std::move(availability);
}

std::shared_ptr<WorkshopApi> EmbeddedWorkshopPanelController::api()
{
    // Created at the first request and reused afterwards, so the account session has to be set
    // before then for its server to be used.
    if (!api_) {
        // The workshop lives on the account service the session signed in with.
        AuthApi *account = authApi();
        const QUrl base = account ? account->baseUri() : authServerBaseUri();
        api_ = std::make_shared<WorkshopHttpClient>(base, orvexApiHttpClient(base));
    }
    return api_;
}

AuthApi *EmbeddedWorkshopPanelController::authApi() const
{
    // A client set directly wins over the session's. With neither the result is null, and api()
    // falls back to the default server address.
    if (authApi_)
        return authApi_;
    return appState_ ? appState_->authClient() : nullptr;
}

EmbeddedProductPtr EmbeddedWorkshopPanelController::product() const
{
    if (product_)
        return product_;
    return workbench_ ? workbench_->product().product() : nullptr;
}

QList<EmbeddedProductPtr> EmbeddedWorkshopPanelController::products() const
{
    // Three sources in order: a list set directly, the workbench's loaded catalog, and last the
    // current product alone. The workbench list is empty until its catalog arrives, so the last
    // step covers that time.
    QList<EmbeddedProductPtr> list = products_;
    if (list.isEmpty() && workbench_)
        list = workbench_->catalogProductList();
    if (list.isEmpty() && product())
        list = {product()};
    return list;
}

WorkshopFirmwareCompatibility EmbeddedWorkshopPanelController::compatibilityOf(const WorkshopFirmware &firmware) const
{
    // With no product there is nothing to compare against, and the firmware counts as a mismatch.
    const EmbeddedProductPtr current = product();
    if (!current)
        return WorkshopFirmwareCompatibility::productMismatch;
    return workshopFirmwareCompatibility(firmware, *current);
}

std::optional<WorkshopFirmware> EmbeddedWorkshopPanelController::firmwareById(const QString &id) const
{
    // The result is a copy, so a coroutine can hold it across a wait while a refresh replaces
    // firmwares_. An unknown id gives nullopt.
    for (const WorkshopFirmware &firmware : firmwares_)
        if (firmware.id == id)
            return firmware;
    return std::nullopt;
}

QList<WorkshopFirmware> EmbeddedWorkshopPanelController::visibleFirmwares() const
{
    const EmbeddedProductPtr current = product();
    // Without a product the all scope shows the list as loaded, with neither search nor sorting
    // applied, and the product scope shows nothing.
    if (!current)
        return scope_ == WorkshopScope::all ? firmwares_ : QList<WorkshopFirmware>{};
    return visibleWorkshopFirmwares(firmwares_, *current, scope_, query_, sort_);
}

QVariantList EmbeddedWorkshopPanelController::cards() const
{
    QVariantList cards;
    for (const WorkshopFirmware &firmware : visibleFirmwares()) {
        // The shown description is used twice: as the card's text and, joined to the name, as the
        // text the icon is picked from. The space between them keeps the last word of the name
        // apart from the first of the description.
        const QString shown = workshopShownDescription(firmware.description);
        cards.append(QVariantMap{
            {QStringLiteral("id"), firmware.id},
            {QStringLiteral("name"), firmware.name},
            {QStringLiteral("description"), shown},
            {QStringLiteral("username"), firmware.username},
            {QStringLiteral("chipLabel"), workshopChipLabel(firmware.chip)},
            {QStringLiteral("likes"), firmware.likes},
            {QStringLiteral("liked"), firmware.likedByMe},
            {QStringLiteral("dimmed"), !isWorkshopFirmwareFlashable(compatibilityOf(firmware))},
            {QStringLiteral("coverId"), firmware.cover ? firmware.cover->id : QString()},
            {QStringLiteral("icon"), embeddedFirmwareIcon(firmware.name + u' ' + shown)},
        });
    }
    return cards;
}

int EmbeddedWorkshopPanelController::visibleCount() const { return int(visibleFirmwares().size()); }

QString EmbeddedWorkshopPanelController::countText() const
{
    // With 3 of 10 entries visible this reads "显示 3 / 10 个固件".
    return QStringLiteral("显示 ") + QString::number(visibleCount()) + QStringLiteral(" / ")
        + QString::number(totalCount()) + QStringLiteral(" 个固件");
}

QString EmbeddedWorkshopPanelController::noMatchesTitle() const
{
    return scope_ == WorkshopScope::thisProduct ? QStringLiteral("本产品还没有匹配的固件") : QStringLiteral("没有匹配的固件");
}

double EmbeddedWorkshopPanelController::writeProgress() const
{
    return workbench_ ? workbench_->agentFlashProgress() : 0.0;
}

QString EmbeddedWorkshopPanelController::busyPillText() const
{
    // The download share is kept by this controller, whereas the write share comes from the
    // workbench.
    switch (phase_) {
    case Downloading: return QStringLiteral("取回 ") + QString::number(workshopPercent(downloadProgress_)) + u'%';
    case Writing: return QStringLiteral("写入 ") + QString::number(workshopPercent(writeProgress())) + u'%';
    case Done: return QStringLiteral("烧录完成");
    }
    return {};
}

QVariantMap EmbeddedWorkshopPanelController::grid(double availableWidth)
{
    const WorkshopGridMetrics metrics = workshopGridMetrics(availableWidth);
    return {{QStringLiteral("columns"), metrics.columns},
            {QStringLiteral("cardWidth"), metrics.cardWidth},
            {QStringLiteral("cardHeight"), metrics.cardHeight},
            {QStringLiteral("gap"), WorkshopGridMetrics::kGap}};
}

QString EmbeddedWorkshopPanelController::failureText(const std::exception &error)
{
    // A message from the service is shown as it is. Any other exception becomes the general
    // network text, so its technical wording does not reach the user.
    if (const auto *service = dynamic_cast<const AuthClientException *>(&error))
        return service->message();
    return kWorkshopNetworkFailure;
}

void EmbeddedWorkshopPanelController::showError(const QString &text)
{
    if (toast_)
        toast_(text);
}

QCoro::Task<bool> EmbeddedWorkshopPanelController::ask(QVariantMap options)
{
    auto asking = confirm_(std::move(options));
    co_return co_await std::move(asking);
}

void EmbeddedWorkshopPanelController::setBusy(std::optional<QString> id)
{
    // Sets only the id: phase_ and downloadProgress_ are left to the caller. An empty id makes
    // room for the next flash or delete.
    busyId_ = std::move(id);
    Q_EMIT flashChanged();
    Q_EMIT busyPillChanged();
}

void EmbeddedWorkshopPanelController::refresh() { refreshList(); }

QCoro::Task<> EmbeddedWorkshopPanelController::refreshList()
{
    // A call during a running load is dropped, not queued. Without a token no request is made.
    if (token_.isEmpty() || loading_)
        co_return;
    loading_ = true;
    errorText_.clear();
    Q_EMIT stateChanged();
    QPointer<EmbeddedWorkshopPanelController> self(this);
    const std::shared_ptr<WorkshopApi> client = api();
    // Optional, so that a workshop with no firmware can be told from a failed request.
    std::optional<QList<WorkshopFirmware>> list;
    QString failure;
    try {
        auto listing = client->listFirmwares(token_);
        list = co_await std::move(listing);
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (!self)
        co_return;
    // On failure the entries loaded earlier stay, and only the error text is set.
    if (list) {
        firmwares_ = *list;
        loaded_ = true;
    } else {
        errorText_ = failure;
    }
    // Cleared before the signals, so a handler that calls refresh() again is not turned away.
    loading_ = false;
    Q_EMIT stateChanged();
    Q_EMIT listChanged();
}

void EmbeddedWorkshopPanelController::chooseScope(int scope)
{
    // 1 means all; every other number selects the current product.
    const auto chosen = scope == 1 ? WorkshopScope::all : WorkshopScope::thisProduct;
    if (chosen == scope_)
        return;
    scope_ = chosen;
    Q_EMIT filtersChanged();
    Q_EMIT listChanged();
}

void EmbeddedWorkshopPanelController::chooseSort(int sort)
{
    // 1 sorts by downloads, 2 by likes, and any other number by newest.
    const WorkshopSort chosen = sort == 1 ? WorkshopSort::downloads : sort == 2 ? WorkshopSort::likes : WorkshopSort::newest;
    if (chosen == sort_)
        return;
    sort_ = chosen;
    Q_EMIT filtersChanged();
    Q_EMIT listChanged();
}

void EmbeddedWorkshopPanelController::setSearchText(const QString &text)
{
    // Normalized before the comparison, so " ESP32 " becomes "esp32" and typing a trailing space
    // does not rebuild the list.
    const QString query = text.trimmed().toLower();
    if (query == query_)
        return;
    query_ = query;
    Q_EMIT filtersChanged();
    Q_EMIT listChanged();
}

void EmbeddedWorkshopPanelController::resetFilters()
{
    // Search and scope go back to their defaults, while the chosen sort order stays.
    query_.clear();
    scope_ = WorkshopScope::thisProduct;
    Q_EMIT filtersChanged();
    Q_EMIT listChanged();
}

void EmbeddedWorkshopPanelController::openUpload()
{
    uploadOpen_ = true;
    ++uploadGeneration_;
    Q_EMIT uploadChanged();
}

void EmbeddedWorkshopPanelController::closeUpload()
{
    uploadOpen_ = false;
    Q_EMIT uploadChanged();
}

void EmbeddedWorkshopPanelController::published(const WorkshopFirmware &firmware)
{
    uploadOpen_ = false;
    Q_EMIT uploadChanged();
    // The new entry is put at the front locally, without asking the service for the list again.
    firmwares_.prepend(firmware);
    loaded_ = true;
    Q_EMIT stateChanged();
    Q_EMIT listChanged();
    if (!firmware.isApproved())
        showOrvexToast(QStringLiteral("发布成功，审核通过后其他用户即可看到。"), OrvexToastTone::Success);
}

void EmbeddedWorkshopPanelController::likeFirmware(const QString &id) { toggleLike(id); }

void EmbeddedWorkshopPanelController::replaceLike(const QString &id, bool liked, qint64 likes)
{
    // Does nothing to the list if the entry was removed while the like request was running.
    for (WorkshopFirmware &firmware : firmwares_)
        if (firmware.id == id)
            firmware = firmware.withLike(liked, likes);
    Q_EMIT listChanged();
}

QCoro::Task<> EmbeddedWorkshopPanelController::toggleLike(QString id)
{
    // One request per firmware at a time: a second click before the answer is ignored, since its
    // saved old values would be the unconfirmed ones. Likes for different firmwares may overlap.
    if (token_.isEmpty() || likesInFlight_.contains(id))
        co_return;
    const std::optional<WorkshopFirmware> current = firmwareById(id);
    if (!current)
        co_return;
    likesInFlight_.insert(id);
    const bool wasLiked = current->likedByMe;
    const qint64 wasLikes = current->likes;
    const bool liking = !wasLiked;
    // Shown at once, before the service answers. An entry with 5 likes goes to 6 when liked, and
    // back to 5 below if the request fails.
    replaceLike(id, liking, wasLikes + (liking ? 1 : -1));

    QPointer<EmbeddedWorkshopPanelController> self(this);
    const std::shared_ptr<WorkshopApi> client = api();
    std::optional<WorkshopLikeState> answer;
    QString failure;
    try {
        auto request = client->setLike(id, liking, token_);
        answer = co_await std::move(request);
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (!self)
        co_return;
    // The service's count replaces the guess, as other users may have liked the firmware
    // meanwhile: the 6 shown may turn into 8.
    if (answer) {
        replaceLike(id, answer->likedByMe, answer->likes);
    } else {
        replaceLike(id, wasLiked, wasLikes);
        showError(failure);
    }
    likesInFlight_.remove(id);
}

void EmbeddedWorkshopPanelController::deleteFirmwareById(const QString &id)
{
    if (const std::optional<WorkshopFirmware> firmware = firmwareById(id))
        deleteFirmware(*firmware);
}

// Takes the firmware by value, because the list entry may be gone by the time the user has
// answered the dialog.
QCoro::Task<> EmbeddedWorkshopPanelController::deleteFirmware(WorkshopFirmware firmware)
{
    if (token_.isEmpty() || busyId_)
        co_return;
    QPointer<EmbeddedWorkshopPanelController> self(this);
    auto asking = ask({{QStringLiteral("title"), QStringLiteral("删除固件")},
                       {QStringLiteral("message"), QStringLiteral("删除后其他用户将无法再下载“") + firmware.name + QStringLiteral("”。")},
                       {QStringLiteral("confirmLabel"), QStringLiteral("删除")},
                       {QStringLiteral("confirmRole"), int(OrvexActionRole::Destructive)},
                       {QStringLiteral("confirmKey"), QStringLiteral("workshop-delete-confirm")}});
    const bool confirmed = co_await std::move(asking);
    // busyId_ is tested again because a flash may have started while the dialog was open.
    if (!confirmed || !self || busyId_)
        co_return;
    setBusy(firmware.id);
    const std::shared_ptr<WorkshopApi> client = api();
    std::optional<QString> failure;
    try {
        auto deleting = client->deleteFirmware(firmware.id, token_);
        co_await std::move(deleting);
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (!self)
        co_return;
    // The entry leaves the list only after the service has deleted it; after a failure it stays
    // and the reason is shown.
    if (!failure)
        firmwares_.removeIf([&](const WorkshopFirmware &entry) { return entry.id == firmware.id; });
    setBusy(std::nullopt);
    Q_EMIT listChanged();
    if (failure)
        showError(*failure);
}

// Returns true once the image is downloaded, checked against its checksum if it has one, and
// handed to the write step, not when the board is written. A later write failure is shown as a
// toast only. The progress callback gets the download share, from 0 to 1.
QCoro::Task<bool> EmbeddedWorkshopPanelController::flash(WorkshopFirmware firmware, std::function<void(double)> progress)
{
    if (token_.isEmpty() || busyId_)
        co_return false;
    const WorkshopFirmwareCompatibility compatibility = compatibilityOf(firmware);
    if (!isWorkshopFirmwareFlashable(compatibility)) {
        showError(QStringLiteral("该固件未明确适配当前产品，不能进入烧录流程。"));
        co_return false;
    }
    QPointer<EmbeddedWorkshopPanelController> self(this);
    const EmbeddedProductPtr current = product();
    // Here only the chip is known to fit, not the product, so the user has to agree. Declining
    // ends the flash with no error message.
    if (compatibility == WorkshopFirmwareCompatibility::legacyCompatible) {
        auto asking = ask({{QStringLiteral("title"), QStringLiteral("固件未标注具体产品")},
                           {QStringLiteral("message"), QStringLiteral("这是历史工坊固件，仅确认芯片型号兼容，无法确认是否适用于“")
                                + (current ? current->title : QString()) + QStringLiteral("”。继续烧录可能导致设备异常。")},
                           {QStringLiteral("confirmLabel"), QStringLiteral("仍要烧录")},
                           {QStringLiteral("confirmRole"), int(OrvexActionRole::Destructive)},
                           {QStringLiteral("confirmKey"), QStringLiteral("workshop-legacy-confirm")}});
        const bool confirmed = co_await std::move(asking);
        if (!confirmed || !self)
            co_return false;
    }
    // The comparison with the digest below is exact, so spaces and capital letters in the
    // published value are removed first.
    const QString expected = firmware.sha256.trimmed().toLower();
    if (expected.isEmpty()) {
        // Without a checksum nothing shows the download is intact: the user decides.
        auto asking = ask({{QStringLiteral("title"), QStringLiteral("固件无法校验")},
                           {QStringLiteral("message"), QStringLiteral("这个固件没有提供 SHA-256 校验值，无法确认下载内容完整无误。继续烧录可能导致设备异常。")},
                           {QStringLiteral("confirmLabel"), QStringLiteral("仍要烧录")},
                           {QStringLiteral("confirmRole"), int(OrvexActionRole::Destructive)},
                           {QStringLiteral("confirmKey"), QStringLiteral("workshop-unverified-confirm")}});
        const bool confirmed = co_await std::move(asking);
        if (!confirmed || !self)
            co_return false;
    }
    // Asked before the download, so that a missing board or target is reported without fetching
    // the image first. With neither a hook nor a workbench the question is skipped.
    if (availability_ || workbench_) {
        std::optional<QString> refusal;
        if (availability_) {
            auto checking = availability_();
            refusal = co_await std::move(checking);
        } else {
            auto checking = workbench_->agentFlashUnavailable();
            refusal = co_await std::move(checking);
        }
        if (!self)
            co_return false;
        if (refusal) {
            showError(*refusal);
            co_return false;
        }
    }
    // The dialogs and the port check above were waits in which another flash or delete could
    // begin. Between this test and the assignment below there is no wait, so only one job can
    // claim the panel.
    if (busyId_)
        co_return false;
    // Id, progress and phase are all set before the signals; through setBusy() a view could read
    // the new id with the phase of the previous job.
    busyId_ = firmware.id;
    downloadProgress_ = 0;
    phase_ = Downloading;
    Q_EMIT flashChanged();
    Q_EMIT busyPillChanged();

    const qint64 fallbackTotal = workshopFallbackDownloadTotal(firmware.size);
    // Captures the QPointer, not this, because the download may still report after the panel is
    // gone. The caller's callback is run in that case too.
    WorkshopApi::DownloadProgress onProgress = [self, progress, fallbackTotal](qint64 received, std::optional<qint64> total) {
        // The total from the transfer is preferred, and the one derived from the listed size is
        // the fallback. If neither is positive there is nothing to divide by, and no progress is
        // reported.
        const qint64 whole = total.value_or(fallbackTotal);
        if (whole <= 0)
            return;
        const double fraction = std::min(1.0, double(received) / double(whole));
        if (progress)
            progress(fraction);
        // Views are told only about steps of at least one percent. Of 2,000,000 bytes, the first
        // 10,000 (0.005) stay silent and 30,000 (0.015) are reported. The caller's callback above
        // gets every step.
        if (self && std::abs(fraction - self->downloadProgress_) >= 0.01) {
            self->downloadProgress_ = fraction;
            Q_EMIT self->flashChanged();
            Q_EMIT self->busyPillChanged();
        }
    };
    const std::shared_ptr<WorkshopApi> client = api();
    std::optional<QByteArray> bytes;
    QString failure;
    try {
        auto downloading = client->download(firmware.id, firmware.size, onProgress, token_);
        bytes = co_await std::move(downloading);
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (!self)
        co_return false;
    // Every exit from here to the write has to release busyId_, or the panel would refuse all
    // later jobs.
    if (!bytes) {
        setBusy(std::nullopt);
        showError(failure);
        co_return false;
    }
    if (!expected.isEmpty()) {
        // An image of several megabytes is hashed off the event loop.
        auto hashing = bytesSha256OnWorker(*bytes);
        const QString digest = co_await std::move(hashing);
        if (!self)
            co_return false;
        // A mismatch ends the flash before a byte reaches the board.
        if (digest != expected) {
            setBusy(std::nullopt);
            showError(QStringLiteral("固件校验失败，文件可能已损坏，请稍后重试。"));
            co_return false;
        }
    }
    phase_ = Writing;
    Q_EMIT flashChanged();
    Q_EMIT busyPillChanged();
    // Started but not awaited: the task goes on by itself and holds its own firmware and bytes, so
    // this coroutine can return now.
    writeProvidedFirmware(firmware, *bytes);
    co_return true;
}

QCoro::Task<> EmbeddedWorkshopPanelController::writeProvidedFirmware(WorkshopFirmware firmware, QByteArray bytes)
{
    QPointer<EmbeddedWorkshopPanelController> self(this);
    std::optional<QString> failure;
    try {
        // The injected hook comes before the workbench. Both follow the same rule: nullopt is
        // success and a text is the reason for failure.
        if (flashCallback_) {
            auto writing = flashCallback_(firmware, bytes);
            failure = co_await std::move(writing);
        } else if (workbench_) {
            EmbeddedWorkshopFlashRequest request;
            request.name = firmware.name;
            request.authorUsername = firmware.username;
            request.chip = firmware.chipFamily();
            // Worked out again at this point, so the verdict is for the product that is current
            // when the write begins.
            request.compatible = isWorkshopFirmwareFlashable(compatibilityOf(firmware));
            request.offset = firmware.offset;
            request.erase = firmware.erase;
            request.bytes = bytes;
            auto writing = workbench_->flashWorkshopFirmware(std::move(request));
            failure = co_await std::move(writing);
        } else {
            failure = QStringLiteral("烧录失败：没有可用的烧录流程");
        }
    } catch (const std::exception &error) {
        // The application's own exceptions carry a message for the user; for others what() is read
        // as UTF-8. Catching here matters because no caller awaits this task.
        const auto *own = dynamic_cast<const OrvexException *>(&error);
        failure = QStringLiteral("烧录失败：") + (own ? own->message() : QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    // busyId_ stays set after a success, so the card shows the finished state and new jobs are
    // refused until doneTimer_ fires.
    if (!failure) {
        phase_ = Done;
        Q_EMIT flashChanged();
        Q_EMIT busyPillChanged();
        doneTimer_.start();
        co_return;
    }
    // A failure frees the panel at once, so the user can try again without waiting for the timer.
    setBusy(std::nullopt);
    showError(*failure);
}
