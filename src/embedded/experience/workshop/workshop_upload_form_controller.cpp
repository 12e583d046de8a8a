/*
 * Collects a firmware file, its texts, chip, products and pictures, and publishes them through the
 * panel's client. Picked pictures are checked and their bytes kept in memory; the first one starts
 * a cover crop, and a new framing or the removal of the cover picture starts another. Publishing
 * checks the whole form, locks it, copies the fields into a request, and then reads the firmware
 * file and sends it. The crop and the publish suspend, so both test a guarded pointer to the form
 * before they touch it again. Edits to the form go out through one shared change signal.
 */
#include "embedded/experience/workshop/workshop_upload_form_controller.h"

#include "auth/client/auth_client_exception.h"
#include "embedded/experience/flash/embedded_flash_wizard_texts.h"
#include "embedded/experience/workshop/embedded_workshop_panel_controller.h"
#include "embedded/experience/workshop/workshop_upload_payload.h"
#include "embedded/workshop/workshop_cover_crop.h"
#include "embedded/workshop/workshop_publish_request.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// None means that the file could not be opened; an empty file gives an empty array.
std::optional<QByteArray> readUploadPicture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

WorkshopUploadFormController::WorkshopUploadFormController(QObject *parent)
    : QObject(parent)
{
}

WorkshopUploadFormController::~WorkshopUploadFormController() = default;

void WorkshopUploadFormController::setPanel(EmbeddedWorkshopPanelController *panel)
{
    if (panel_ == panel)
        return;
    panel_ = panel;
    if (panel_) {
        // The panel's shared path replaces the form's path even when it is empty, while the shared
        // name replaces the form's name only when it has text. Setting a null panel leaves the
        // fields as they are.
        payloadPath_ = panel_->sharePath();
        if (!panel_->shareName().isEmpty())
            nameText_ = panel_->shareName();
    }
    Q_EMIT changed();
}

QString WorkshopUploadFormController::fileTitle() const
{
    return payloadPath_.isEmpty() ? QStringLiteral("选择固件文件（.bin）") : workshopFileBaseName(payloadPath_);
}

void WorkshopUploadFormController::setNameText(const QString &text)
{
    if (nameText_ != text) {
        nameText_ = text;
        Q_EMIT changed();
    }
}

void WorkshopUploadFormController::setDescriptionText(const QString &text)
{
    if (descriptionText_ != text) {
        descriptionText_ = text;
        Q_EMIT changed();
    }
}

void WorkshopUploadFormController::setOffsetText(const QString &text)
{
    if (offsetText_ != text) {
        offsetText_ = text;
        Q_EMIT changed();
    }
}

void WorkshopUploadFormController::setErase(bool erase)
{
    if (erase_ != erase) {
        erase_ = erase;
        Q_EMIT changed();
    }
}

bool WorkshopUploadFormController::canAddImage() const { return imagePaths_.size() < kWorkshopMaxPictures; }

// Fills the chip and the product selection once. After that the form's own values hold, even if
// the panel's product changes.
void WorkshopUploadFormController::ensureDefaults() const
{
    // Set on first use with a panel: before it, QML may read them without one.
    if ((chip_ && selectedProductIds_) || !panel_)
        return;
    const EmbeddedProductPtr product = panel_->product();
    if (!chip_) {
        // The first target of the panel's product decides the starting chip; a chip text that
        // names no family falls back to esp32.
        const QString first = product && !product->targets.isEmpty() ? product->targets.first()->chip : QString();
        chip_ = tryParseEmbeddedChipFamily(first).value_or(EmbeddedChipFamily::esp32);
    }
    // Tests for unset, not for empty: once the user has cleared the selection, the empty set is a
    // choice and is not filled again.
    if (!selectedProductIds_)
        selectedProductIds_ = product ? QSet<QString>{product->id} : QSet<QString>{};
}

EmbeddedChipFamily WorkshopUploadFormController::chip() const
{
    ensureDefaults();
    // Without a panel this answers esp32 but stores nothing, so the real default can still be set
    // later.
    return chip_.value_or(EmbeddedChipFamily::esp32);
}

int WorkshopUploadFormController::chipIndex() const { return int(allEmbeddedChipFamilies().indexOf(chip())); }

QString WorkshopUploadFormController::chipId() const { return embeddedChipFamilyId(chip()); }

QVariantList WorkshopUploadFormController::chipEntries() const
{
    QVariantList entries;
    for (const EmbeddedChipFamily family : allEmbeddedChipFamilies())
        entries.append(QVariantMap{{QStringLiteral("label"), embeddedChipFamilyLabel(family)},
                                   {QStringLiteral("value"), embeddedChipFamilyId(family)}});
    return entries;
}

QList<EmbeddedProductPtr> WorkshopUploadFormController::compatibleProducts() const
{
    QList<EmbeddedProductPtr> compatible;
    if (!panel_)
        return compatible;
    const QString id = chipId();
    for (const EmbeddedProductPtr &product : panel_->products()) {
        // One fitting target is enough. Only the target's chip is lower-cased, so the comparison
        // relies on family ids being lower case.
        const bool fits = std::any_of(product->targets.begin(), product->targets.end(),
                                      [&](const EmbeddedFlashTargetPtr &target) { return target->chip.toLower() == id; });
        if (fits)
            compatible.append(product);
    }
    return compatible;
}

QVariantList WorkshopUploadFormController::compatibleProductEntries() const
{
    ensureDefaults();
    QVariantList entries;
    if (!selectedProductIds_)
        return entries;
    for (const EmbeddedProductPtr &product : compatibleProducts())
        entries.append(QVariantMap{{QStringLiteral("id"), product->id},
                                   {QStringLiteral("title"), product->title},
                                   {QStringLiteral("selected"), selectedProductIds_->contains(product->id)}});
    return entries;
}

// The stored set may hold products that do not fit the chip, such as the panel's own product taken
// as the default. Filtering through compatibleProducts() leaves these out and gives the ids in the
// panel's order, which a set does not have.
QStringList WorkshopUploadFormController::selectedProductIds() const
{
    ensureDefaults();
    QStringList ids;
    if (!selectedProductIds_)
        return ids;
    for (const EmbeddedProductPtr &product : compatibleProducts())
        if (selectedProductIds_->contains(product->id))
            ids.append(product->id);
    return ids;
}

void WorkshopUploadFormController::chooseChip(int index)
{
    const QList<EmbeddedChipFamily> &families = allEmbeddedChipFamilies();
    if (publishing_ || !panel_ || index < 0 || index >= families.size())
        return;
    ensureDefaults();
    // The new chip must be stored before the loop, because compatibleProducts() reads it through
    // chipId().
    chip_ = families.at(index);
    QSet<QString> kept;
    for (const EmbeddedProductPtr &product : compatibleProducts())
        if (selectedProductIds_->contains(product->id))
            kept.insert(product->id);
    // Products that do not fit the new chip are dropped for good: switching back to the former
    // chip does not select them again.
    selectedProductIds_ = kept;
    Q_EMIT changed();
}

void WorkshopUploadFormController::setProductSelected(const QString &productId, bool selected)
{
    if (publishing_ || !panel_)
        return;
    // With a panel present this surely fills the optional, which the two calls below use without a
    // test.
    ensureDefaults();
    if (selected)
        selectedProductIds_->insert(productId);
    else
        selectedProductIds_->remove(productId);
    Q_EMIT changed();
}

// Passing none clears the message.
void WorkshopUploadFormController::setError(std::optional<QString> text)
{
    errorText_ = std::move(text);
    Q_EMIT changed();
}

void WorkshopUploadFormController::filePicked(const QString &path)
{
    if (path.isEmpty() || publishing_)
        return;
    payloadPath_ = path;
    // A name that is already filled in wins over the file name. For "blink.BIN" the suffix is
    // found regardless of case and the name becomes "blink".
    if (nameText_.trimmed().isEmpty()) {
        QString base = workshopFileBaseName(path);
        if (base.endsWith(QStringLiteral(".bin"), Qt::CaseInsensitive))
            base.chop(4);
        nameText_ = base;
    }
    Q_EMIT changed();
}

void WorkshopUploadFormController::imagesPicked(const QStringList &paths)
{
    // The task is not awaited: it runs on its own, with its own copy of the paths.
    if (!paths.isEmpty() && !publishing_)
        addImages(paths);
}

QCoro::Task<> WorkshopUploadFormController::addImages(QStringList paths)
{
    QStringList accepted;
    QHash<QString, QByteArray> acceptedBytes;
    for (const QString &path : paths) {
        // Counts pictures already in the form and those accepted in this pass, so one large pick
        // cannot exceed the limit. Paths beyond it are ignored without a message.
        if (imagePaths_.size() + accepted.size() >= kWorkshopMaxPictures)
            break;
        // Checks both lists, since a path may be in the form already or occur twice in the same
        // pick.
        if (imagePaths_.contains(path) || accepted.contains(path))
            continue;
        const QFileInfo info(path);
        if (!info.isFile())
            continue;
        // Looking at the length first avoids reading a large file into memory only to refuse it.
        if (info.size() > kWorkshopPictureMaxBytes) {
            errorText_ = QStringLiteral("单张展示图不能超过 3 MB。");
            continue;
        }
        const std::optional<QByteArray> bytes = readUploadPicture(path);
        if (!bytes)
            continue;
        // The file may have grown since its length was read.
        if (bytes->size() > kWorkshopPictureMaxBytes) {
            errorText_ = QStringLiteral("单张展示图不能超过 3 MB。");
            continue;
        }
        if (const std::optional<QString> refusal = workshopImageSizeError(*bytes)) {
            errorText_ = *refusal;
            continue;
        }
        accepted.append(path);
        acceptedBytes.insert(path, *bytes);
    }
    // With nothing accepted, the signal is still needed to show a refusal stored in the loop.
    if (accepted.isEmpty()) {
        Q_EMIT changed();
        co_return;
    }
    // One accepted picture is enough to clear the message, including a refusal from this same
    // pass.
    errorText_.reset();
    imagePaths_.append(accepted);
    // Cropping and publishing use these bytes, so later changes to the files on disk have no
    // effect on them.
    imageBytes_.insert(acceptedBytes);
    Q_EMIT changed();
    // Only a form without a cover gets one here; adding more pictures leaves the present cover and
    // its framing alone.
    if (!coverPath_) {
        auto rebuilding = rebuildCover(accepted.first(), WorkshopCoverSelection{});
        co_await std::move(rebuilding);
    }
}

void WorkshopUploadFormController::removeImage(const QString &path)
{
    if (publishing_ || !imagePaths_.contains(path))
        return;
    // The path and its bytes go together: a path left without bytes would be published as an empty
    // image.
    imagePaths_.removeAll(path);
    imageBytes_.remove(path);
    // Dropping the bytes as well keeps publishNow() from sending the cover of a removed picture;
    // it refuses until a new cover is ready.
    if (coverPath_ == path) {
        coverPath_.reset();
        coverBytes_.reset();
        coverSelection_ = WorkshopCoverSelection{};
    }
    Q_EMIT changed();
    // The next picture in order takes over with the default framing. This also gives a cover to a
    // form that had none.
    if (!coverPath_ && !imagePaths_.isEmpty())
        rebuildCover(imagePaths_.first(), WorkshopCoverSelection{});
}

QVariantMap WorkshopUploadFormController::cropStartFor(const QString &path) const
{
    // Reopening the present cover starts from its last framing; another picture starts from the
    // default one.
    const WorkshopCoverSelection start = coverPath_ == path ? coverSelection_ : WorkshopCoverSelection{};
    return {{QStringLiteral("focusX"), start.focusX}, {QStringLiteral("focusY"), start.focusY}, {QStringLiteral("zoom"), start.zoom}};
}

void WorkshopUploadFormController::coverFramed(const QString &path, double focusX, double focusY, double zoom)
{
    if (!publishing_ && imagePaths_.contains(path))
        rebuildCover(path, WorkshopCoverSelection{focusX, focusY, zoom});
}

QCoro::Task<> WorkshopUploadFormController::rebuildCover(QString path, WorkshopCoverSelection selection)
{
    coverGenerating_ = true;
    // Set before the first suspension, so addImages() sees that a cover is already on its way and
    // does not start a second one.
    coverPath_ = path;
    coverSelection_ = selection;
    Q_EMIT changed();
    QPointer<WorkshopUploadFormController> self(this);
    std::optional<QByteArray> cover;
    // This copy stays valid even if the picture is removed while the crop runs.
    const QByteArray source = imageBytes_.value(path);
    try {
        auto cropping = cropWorkshopCover(source, selection);
        cover = co_await std::move(cropping);
    } catch (const std::exception &) {
    }
    // The form may have been destroyed during the crop, so no member may be touched before this
    // test.
    if (!self)
        co_return;
    if (cover) {
        // A newer pick or framing owns the cover now: this result is stale.
        if (coverPath_ != path)
            co_return;
        coverBytes_ = *cover;
        coverGenerating_ = false;
        Q_EMIT changed();
        co_return;
    }
    coverGenerating_ = false;
    setError(QStringLiteral("封面生成失败，请换一张图片试试。"));
}

double WorkshopUploadFormController::draggedFocus(double focus, double delta, double zoom, double extent)
{
    // An extent of zero or less has no scale to drag against and would break the division.
    if (extent <= 0)
        return focus;
    // Dragging by a positive delta lowers the focus, and a higher zoom makes the same drag count
    // for less. With focus 0.5, delta 50, zoom 2 and extent 200 the result is 0.5 - 50 / 400 =
    // 0.375. Zooms below 1 count as 1, and the result stays between 0 and 1.
    return std::clamp(focus - delta / (std::max(1.0, zoom) * extent), 0.0, 1.0);
}

void WorkshopUploadFormController::cancel()
{
    // Does nothing during a publish, so the form cannot be cancelled while its request is under
    // way.
    if (!publishing_ && panel_)
        panel_->closeUpload();
}

void WorkshopUploadFormController::publish() { publishNow(); }

QCoro::Task<> WorkshopUploadFormController::publishNow()
{
    // Stops a second publish while one runs. The checks below then go in order, and only the first
    // failure is shown.
    if (publishing_ || !panel_)
        co_return;
    if (payloadPath_.isEmpty()) {
        setError(QStringLiteral("请先选择固件文件。"));
        co_return;
    }
    if (nameText_.trimmed().isEmpty()) {
        setError(QStringLiteral("请填写固件名称。"));
        co_return;
    }
    const std::optional<qint64> offset = parseEmbeddedFlashOffset(offsetText_);
    if (!offset || *offset < 0) {
        setError(QStringLiteral("烧录偏移无效，可填 0x1000 或十进制数。"));
        co_return;
    }
    const QStringList productIds = selectedProductIds();
    // An empty selection is accepted only when no product of the panel fits the chip, since there
    // is then nothing to choose.
    if (productIds.isEmpty() && !compatibleProducts().isEmpty()) {
        setError(QStringLiteral("请至少选择一个适用产品。"));
        co_return;
    }
    if (imagePaths_.isEmpty()) {
        setError(QStringLiteral("请至少添加一张展示图。"));
        co_return;
    }
    // Both tests are needed: during a new framing coverBytes_ still holds the former cover.
    if (!coverBytes_ || coverGenerating_) {
        setError(QStringLiteral("封面还在生成，请稍候。"));
        co_return;
    }
    // Set before the first suspension, so the setters and pickers that test it refuse changes from
    // here on.
    publishing_ = true;
    errorText_.reset();
    Q_EMIT changed();

    QPointer<WorkshopUploadFormController> self(this);
    QPointer<EmbeddedWorkshopPanelController> panel = panel_;
    WorkshopPublishRequest request;
    request.name = nameText_.trimmed();
    request.description = descriptionText_.trimmed();
    request.chip = chip();
    request.offset = *offset;
    request.erase = erase_;
    request.productIds = productIds;
    request.cover = WorkshopImageUpload{QStringLiteral("image/jpeg"), *coverBytes_};
    // The images are sent in the form's order.
    for (const QString &path : imagePaths_)
        request.images.append(WorkshopImageUpload{workshopImageContentType(path), imageBytes_.value(path)});
    // The shared pointer and the token copy are taken up front, so the client lives through both
    // waits even if the panel goes away.
    const std::shared_ptr<WorkshopApi> api = panel_->api();
    const QString token = panel_->token();
    std::optional<WorkshopFirmware> published;
    QString failure;
    try {
        auto reading = readWorkshopUploadPayload(payloadPath_);
        request.payload = co_await std::move(reading);
        auto publishing = api->publish(request, token);
        published = co_await std::move(publishing);
    } catch (const AuthClientException &error) {
        failure = error.message();
    } catch (const std::exception &) {
        failure = QStringLiteral("发布失败，请稍后重试。");
    }
    // The form may have been closed during either wait; the result is then dropped before any
    // member is read.
    if (!self)
        co_return;
    // After success publishing_ stays set, so this form cannot publish again. The panel has its
    // own guarded pointer because it can go away independently of the form.
    if (published) {
        if (panel)
            panel->published(*published);
        co_return;
    }
    // Unlocks the form with its fields intact for another try. It comes before setError(), whose
    // signal announces both changes.
    publishing_ = false;
    setError(failure);
}
