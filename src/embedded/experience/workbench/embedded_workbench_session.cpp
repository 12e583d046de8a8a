/*
 * Runs the workbench of one board: it builds the flash controller for a product, holds the current
 * section, and passes firmware from the code agent or the workshop to that controller. The
 * product, catalog source and flash setup are taken only before start(), which makes the engines,
 * then the controller, then the state object over it. After that the controller's changed signal
 * feeds the mirrored flashing and progress values, and a running flash blocks chooseSection().
 * Both flash entry points go through flashProvidedHere(), which tells a completed flash from a
 * refused one. Coroutines that touch members after a wait check a QPointer first.
 */
#include "embedded/experience/workbench/embedded_workbench_session.h"

#include "common/file_system_exception.h"
#include "embedded/experience/agent/embedded_build_server_address.h"
#include "embedded/experience/workbench/embedded_agent_flash_exception.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {

// The answer of agentFlashUnavailable() when there is no controller, the session went away during
// the wait, no target is selected, or the target has no known chip.
const QString kNoTarget = QStringLiteral("当前烧录目标未选择或芯片不受支持");

// Brings a read failure back from the worker thread as data, so that flashAgentBuild() can raise
// the exception itself. When failedPath is set, segments holds only the files before the failing
// one and must not be flashed.
struct ReadArtifacts {
    QList<EmbeddedFlashJobSegment> segments;
    std::optional<QString> failedPath;
    QString osMessage;
};

// Every artifact's whole file, in the given order; stops at the first unreadable one.
ReadArtifacts readArtifacts(const QList<AgentBuildArtifact> &artifacts)
{
    ReadArtifacts read;
    for (const AgentBuildArtifact &artifact : artifacts) {
        QFile file(artifact.file);
        if (!file.open(QIODevice::ReadOnly)) {
            read.failedPath = artifact.file;
            read.osMessage = file.errorString();
            return read;
        }
        read.segments.append(EmbeddedFlashJobSegment{artifact.offset, file.readAll()});
    }
    return read;
}

} // namespace

EmbeddedWorkbenchSession::EmbeddedWorkbenchSession(QObject *parent)
    : QObject(parent)
{
    if (const std::optional<QUrl> address = embeddedBuildServerAddress())
        buildServerUrl_ = address->toString();
}

EmbeddedWorkbenchSession::~EmbeddedWorkbenchSession()
{
    // Disconnecting comes first, so that a change emitted during dispose() cannot call
    // syncFromController() on a session that is being destroyed. There is no controller when
    // start() never got past its check.
    if (controller_) {
        controller_->disconnect(this);
        controller_->dispose();
    }
}

void EmbeddedWorkbenchSession::setProduct(const EmbeddedProductValue &product)
{
    // After start() a new value is ignored, since the sections and the controller were built from
    // the old one; the two setters below keep the same rule. startedChanged is the notify signal
    // of these properties, so it is emitted before the start too.
    if (started_ || product_ == product)
        return;
    product_ = product;
    Q_EMIT startedChanged();
}

void EmbeddedWorkbenchSession::setCatalogSource(EmbeddedCatalogSourceHandle *source)
{
    if (started_ || catalogSource_ == source)
        return;
    catalogSource_ = source;
    Q_EMIT startedChanged();
}

void EmbeddedWorkbenchSession::setFlashSetup(EmbeddedFlashSetup *setup)
{
    if (started_ || flashSetup_ == setup)
        return;
    flashSetup_ = setup;
    Q_EMIT startedChanged();
}

void EmbeddedWorkbenchSession::start()
{
    // A second call does nothing. Without a valid product the session stays unstarted, so start()
    // can be called again once a product is set.
    if (started_ || !product_.valid())
        return;
    started_ = true;
    if (!catalogSource_) {
        ownSource_ = new EmbeddedCatalogSourceHandle(this);
        catalogSource_ = ownSource_;
    }
    const EmbeddedProductPtr product = product_.product();
    // Worked out once from hosted_ as it is now; widening the hosted set later does not change the
    // list.
    sections_ = embeddedWorkspaceSections(*product, hosted_);
    section_ = product->overview ? EmbeddedWorkspaceSection::overview : EmbeddedWorkspaceSection::flash;

    serialService_ = flashSetup_ ? flashSetup_->serialService() : productionSerialDeviceService();
    // A setup may bring its own engines. Otherwise they are built on the same serial service that
    // the controller gets, with the setup's clock if there is a setup.
    if (flashSetup_ && flashSetup_->engines())
        engines_ = flashSetup_->engines();
    else
        engines_ = buildEmbeddedFlashEngines(serialService_, flashSetup_ ? flashSetup_->clock() : nullptr);
    controller_ = std::make_unique<EmbeddedFlashController>(catalogSource_->source(), serialService_, engines_, product);
    flashState_ = new EmbeddedFlashState(controller_.get(), this);
    connect(controller_.get(), &EmbeddedFlashController::changed, this, &EmbeddedWorkbenchSession::syncFromController);
    // Ports are watched from the start only when the flash section opens first; otherwise
    // applySection() begins it when the user goes there.
    if (section_ == EmbeddedWorkspaceSection::flash)
        controller_->startPortMonitor();
    // Emitted after everything is built, so a view that reads flash or sections in its handler
    // gets the finished values.
    Q_EMIT startedChanged();
    Q_EMIT sectionChanged();
    // Not awaited: the workbench is usable at once, and the product list follows with
    // catalogProductsChanged.
    loadCatalogProducts();
}

void EmbeddedWorkbenchSession::syncFromController()
{
    if (!controller_)
        return;
    // The controller has one signal for every kind of change, so each mirrored value is compared
    // first and announced only when it differs. It is stored before its signal, so handlers read
    // the new value.
    if (flashing_ != controller_->isFlashing()) {
        flashing_ = controller_->isFlashing();
        Q_EMIT flashingChanged();
    }
    if (agentFlashProgress_ != controller_->progress()) {
        agentFlashProgress_ = controller_->progress();
        Q_EMIT agentFlashProgressChanged();
    }
}

QVariantList EmbeddedWorkbenchSession::sections() const
{
    QVariantList entries;
    for (const EmbeddedWorkspaceSection section : sections_) {
        const QString name = embeddedWorkspaceSectionName(section);
        // The name is what chooseSection() expects back, and it also ends the key: the flash
        // section gets "embedded-nav-flash".
        entries.append(QVariantMap{
            {QStringLiteral("name"), name},
            {QStringLiteral("label"), embeddedWorkspaceSectionTitle(section)},
            {QStringLiteral("icon"), embeddedWorkspaceSectionIcon(section)},
            {QStringLiteral("key"), QStringLiteral("embedded-nav-") + name},
        });
    }
    return entries;
}

bool EmbeddedWorkbenchSession::chooseSection(const QString &name)
{
    // Without a controller applySection() would dereference null, so nothing can be chosen before
    // start(). Choosing the section already shown applies it again and returns true.
    if (!controller_ || flashing_)
        return false;
    for (const EmbeddedWorkspaceSection section : sections_) {
        if (embeddedWorkspaceSectionName(section) == name) {
            applySection(section);
            return true;
        }
    }
    return false;
}

void EmbeddedWorkbenchSession::applySection(EmbeddedWorkspaceSection section)
{
    section_ = section;
    // The port monitor runs only while the flash section is shown at its connect step. Leaving the
    // section, or coming back to it at another step, stops the monitor.
    if (section == EmbeddedWorkspaceSection::flash && controller_->step() == EmbeddedFlashStep::connect)
        controller_->startPortMonitor();
    else
        controller_->stopPortMonitor();
    Q_EMIT sectionChanged();
}

void EmbeddedWorkbenchSession::shareToWorkshop(const QString &path, const QString &name)
{
    // Kept even when no workshop section is shown, which includes the time before start(), when
    // sections_ is still empty.
    pendingSharePath_ = path;
    pendingShareName_ = name;
    Q_EMIT shareChanged();
    // The port monitor is left as it is; the share is not blocked by a running flash.
    if (sections_.contains(EmbeddedWorkspaceSection::workshop)) {
        section_ = EmbeddedWorkspaceSection::workshop;
        Q_EMIT sectionChanged();
    }
}

QVariantList EmbeddedWorkbenchSession::catalogProducts() const
{
    QVariantList products;
    // Until the catalog has loaded, or if it fails to load, the list is the current product alone,
    // and it is empty when that product is invalid.
    const QList<EmbeddedProductPtr> list = catalogProducts_.isEmpty() && product_.valid()
        ? QList<EmbeddedProductPtr>{product_.product()}
        : catalogProducts_;
    for (const EmbeddedProductPtr &product : list)
        products.append(QVariant::fromValue(EmbeddedProductValue(product)));
    return products;
}

QCoro::Task<> EmbeddedWorkbenchSession::loadCatalogProducts()
{
    QPointer<EmbeddedWorkbenchSession> self(this);
    // The shared pointer keeps the source alive during the load, even if the handle it came from
    // is deleted.
    const std::shared_ptr<EmbeddedCatalogSource> source = catalogSource_->source();
    EmbeddedCatalogPtr catalog;
    try {
        auto loading = source->loadCatalog();
        catalog = co_await std::move(loading);
    } catch (const OrvexException &) {
        co_return; // the workshop then gets the current product alone
    }
    if (!self || !catalog)
        co_return;
    catalogProducts_ = catalog->allProducts();
    Q_EMIT catalogProductsChanged();
}

QCoro::Task<std::pair<QString, bool>> EmbeddedWorkbenchSession::flashProvidedHere(EmbeddedProvidedFirmware firmware)
{
    // Only a flash this call started counts: a refusal leaves an earlier flash's
    // completed stage in place.
    auto started = std::make_shared<bool>(false);
    EmbeddedFlashController *controller = controller_.get();
    // Connected before flashProvided() is called, so the start of the flash is not missed. The
    // flag is shared because the lambda and this coroutine both hold it. If an earlier flash ended
    // completed and this one is refused, the flag stays false and so does the result.
    const QMetaObject::Connection watch = connect(controller, &EmbeddedFlashController::changed, this, [controller, started] {
        if (controller->isFlashing())
            *started = true;
    });
    QPointer<EmbeddedWorkbenchSession> self(this);
    auto flashing = controller->flashProvided(std::move(firmware));
    const QString text = co_await std::move(flashing);
    // The connection went away with the session, and controller_ can no longer be read, so only
    // the text is passed on.
    if (!self)
        co_return std::pair<QString, bool>(text, false);
    disconnect(watch);
    const bool completed = *started && controller_->stage() == FirmwareFlashStage::completed;
    co_return std::pair<QString, bool>(text, completed);
}

// Checks run from cheap to costly: artifacts present, chip known, build made for the selected
// target, files readable. A build with no target id equals no target's id, so it is refused as
// well.
QCoro::Task<QString> EmbeddedWorkbenchSession::flashAgentBuild(QList<AgentBuildArtifact> artifacts,
                                                               std::optional<QString> buildTargetId)
{
    if (artifacts.isEmpty())
        co_return QStringLiteral("没有可烧录的产物。");
    const EmbeddedFlashTargetPtr target = controller_ ? controller_->selectedTarget() : nullptr;
    const std::optional<EmbeddedChipFamily> chip = target ? target->chipFamily() : std::nullopt;
    if (!chip)
        co_return QStringLiteral("当前烧录目标未选择或芯片不受支持，无法烧录。");
    // The images carry no chip: flashing them for another target's chip could brick it.
    if (buildTargetId != target->id)
        throw EmbeddedAgentFlashException(QStringLiteral("构建产物不是为当前烧录目标「") + target->title
                                          + QStringLiteral("」生成的，无法烧录。请在「固件烧录」中选回构建时的目标，或为当前目标重新构建。"));

    QPointer<EmbeddedWorkbenchSession> self(this);
    // Files are read on a pool thread to keep the event loop free. The lambda has its own copy of
    // the list and does not touch the session.
    QFuture<ReadArtifacts> reading = QtConcurrent::run([artifacts] { return readArtifacts(artifacts); });
    const ReadArtifacts read = co_await reading;
    if (read.failedPath)
        throw FileSystemException::cannotRead(*read.failedPath, read.osMessage);
    // The session may have been destroyed during the read, which is reported as a cancelled flash.
    if (!self || !controller_)
        throw EmbeddedAgentFlashException(EmbeddedFlashController::cancelledMessage());

    EmbeddedProvidedFirmware firmware;
    firmware.label = QStringLiteral("OrvexCode AI 构建");
    firmware.segments = read.segments;
    firmware.chip = *chip;
    firmware.erase = true;
    // With three artifacts the label reads "来自 OrvexCode AI · 3 段".
    firmware.sourceLabel = QStringLiteral("来自 OrvexCode AI · ") + QString::number(artifacts.size()) + QStringLiteral(" 段");
    auto flashing = flashProvidedHere(std::move(firmware));
    const auto [text, completed] = co_await std::move(flashing);
    // The same text is the result after a completed flash and the reason after any other outcome,
    // so completed decides whether it is returned or thrown.
    if (!completed)
        throw EmbeddedAgentFlashException(text);
    co_return text;
}

QCoro::Task<std::optional<QString>> EmbeddedWorkbenchSession::agentFlashUnavailable()
{
    if (!controller_)
        co_return kNoTarget;
    QPointer<EmbeddedWorkbenchSession> self(this);
    try {
        // The ports are refreshed first, so that a board plugged in or removed a moment ago is
        // counted.
        auto refreshing = controller_->refreshPorts();
        co_await std::move(refreshing);
    } catch (const OrvexException &) {
        // Answered from the selection the controller still holds.
    }
    if (!self || !controller_)
        co_return kNoTarget;
    const EmbeddedFlashTargetPtr target = controller_->selectedTarget();
    if (!target || !target->chipFamily())
        co_return kNoTarget;
    // Asked after the target, so with both missing the user hears about the target first.
    if (!controller_->selectedPort())
        co_return QStringLiteral("未检测到已连接的开发板（没有可用的串口设备）");
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> EmbeddedWorkbenchSession::flashWorkshopFirmware(EmbeddedWorkshopFlashRequest request)
{
    // The chip is dereferenced below, so this check has to come first.
    if (!request.chip || !request.compatible)
        co_return QStringLiteral("该固件未适配当前产品，不能烧录。");
    if (!controller_ || controller_->isFlashing())
        co_return QStringLiteral("正在烧录中，请等待当前任务结束。");
    EmbeddedProvidedFirmware firmware = EmbeddedProvidedFirmware::single(
        request.bytes, *request.chip, request.erase, request.name,
        QStringLiteral("来自创意工坊 · @") + request.authorUsername, request.offset);
    auto flashing = flashProvidedHere(std::move(firmware));
    const auto [text, completed] = co_await std::move(flashing);
    // The reverse of flashAgentBuild(): success is nullopt here, and any text means failure.
    if (completed)
        co_return std::nullopt;
    co_return text;
}
