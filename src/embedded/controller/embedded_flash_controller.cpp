/*
 * Drives a flashing flow of three steps, connect, firmware and flash, and holds its state for a
 * view, which notify informs. On the connect step a timer relists serial ports; the firmware step
 * picks a catalog firmware, a local file or one provided by a caller. startFlash turns the choice
 * into a job through buildJob, and followRun passes the engine's events to applyProgress.
 * isFlashing_ locks the choices during a run, and runEnd_ ends its waits on completion or on
 * dispose. Coroutines that read members after a suspension first test a QPointer, since the
 * controller may be gone.
 */
#include "embedded/controller/embedded_flash_controller.h"

#include "device_tools/serial/serial_connection.h"
#include "embedded/catalog/embedded_firmware_blob_cache.h"
#include "embedded/catalog/embedded_firmware_unavailable_exception.h"
#include "embedded/flash/flash_failure.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace {

constexpr int kDefaultBaud = 460800;
// Applied to each known chip outside the ESP families, whatever speed was selected.
constexpr int kBootloaderBaud = 115200;

bool isFinal(const std::optional<FirmwareFlashStage> &stage)
{
    // An empty stage equals neither value, so a run that has not reported anything counts as not
    // final.
    return stage == FirmwareFlashStage::completed || stage == FirmwareFlashStage::failed;
}

// Gives the ports once the service answers, or fails at the time limit.
QCoro::Task<> listInto(std::shared_ptr<SerialDeviceService> service,
                       std::shared_ptr<SharedOutcome<QList<SerialPortInfo>>> outcome)
{
    // Nobody awaits this task, so an exception has to travel through the outcome or it would be
    // lost.
    try {
        QList<SerialPortInfo> ports = co_await service->listPorts();
        outcome->succeed(std::move(ports));
    } catch (...) {
        outcome->fail(std::current_exception());
    }
}

QCoro::Task<QList<SerialPortInfo>> listPortsWithin(std::shared_ptr<SerialDeviceService> service,
                                                   std::chrono::milliseconds limit)
{
    // The listing and the timer race to settle this outcome, and the wait ends with the first of
    // them. It is shared because a slow listing can still be running after this coroutine has
    // failed with the timeout; its late result then reaches nobody.
    auto outcome = std::make_shared<SharedOutcome<QList<SerialPortInfo>>>();
    QTimer timer;
    timer.setSingleShot(true);
    // The timer is a local, so leaving this coroutine destroys it and the timeout cannot fire
    // after a listing that came in time.
    QObject::connect(&timer, &QTimer::timeout, [outcome] {
        outcome->fail(std::make_exception_ptr(SerialConnectionException(QStringLiteral("扫描串口超时。"))));
    });
    timer.start(limit);
    // Deliberately not awaited: a QCoro task starts at once and runs on when its handle is
    // dropped, which lets the timer count alongside it.
    listInto(service, outcome);
    QList<SerialPortInfo> ports = co_await SharedOutcome<QList<SerialPortInfo>>::wait(outcome);
    co_return ports;
}

QCoro::Task<> loadInto(std::shared_ptr<EmbeddedCatalogSource> source, EmbeddedFirmwareSegment segment,
                       std::shared_ptr<SharedOutcome<QByteArray>> outcome)
{
    try {
        QByteArray bytes = co_await source->loadFirmwareSegment(segment);
        outcome->succeed(std::move(bytes));
    } catch (...) {
        outcome->fail(std::current_exception());
    }
}

QCoro::Task<> failWhenRunEnds(std::shared_ptr<SharedOutcome<NoValue>> runEnd,
                              std::shared_ptr<SharedOutcome<QByteArray>> outcome, QString message)
{
    // This wait lasts until the run ends, even when the segment arrived long before. One such task
    // per loaded segment therefore stays suspended until runEnd is settled.
    co_await SharedOutcome<NoValue>::wait(runEnd);
    outcome->fail(std::make_exception_ptr(EmbeddedFirmwareUnavailableException(message)));
}

// A segment's bytes, unless the run is abandoned first (the flow closed while a
// download was under way): then the wait ends at once with the cancellation.
QCoro::Task<QByteArray> loadSegmentUnlessAbandoned(std::shared_ptr<EmbeddedCatalogSource> source,
                                                   EmbeddedFirmwareSegment segment,
                                                   std::shared_ptr<SharedOutcome<NoValue>> runEnd)
{
    auto outcome = std::make_shared<SharedOutcome<QByteArray>>();
    // Neither of these two tasks is awaited. Abandoning the run ends only the wait below; the load
    // itself continues, kept alive by its own references to source and outcome.
    loadInto(source, segment, outcome);
    failWhenRunEnds(runEnd, outcome, EmbeddedFlashController::cancelledMessage());
    QByteArray bytes = co_await SharedOutcome<QByteArray>::wait(outcome);
    co_return bytes;
}

QCoro::Task<> cancelInBackground(std::unique_ptr<FlashProgressStream> stream)
{
    QCoro::Task<> cancelling = stream->cancel();
    co_await cancelling;
}

// A firmware named as Intel HEX must decode as such (engines that read HEX refuse it
// otherwise) rather than be written as raw bytes.
bool namedAsIntelHex(const QString &path)
{
    // Only the ending counts, in any letter case: "APP.HEX" matches, "app.hex.bin" does not.
    return path.endsWith(QLatin1String(".hex"), Qt::CaseInsensitive);
}

QString lastPathElement(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // For "esp/boot.bin" the slash is at 3, so mid(4) gives "boot.bin"; a path without a slash is
    // returned whole.
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace

QString embeddedFlashStepText(EmbeddedFlashStep step)
{
    switch (step) {
    case EmbeddedFlashStep::connect: return QStringLiteral("EmbeddedFlashStep.connect");
    case EmbeddedFlashStep::firmware: return QStringLiteral("EmbeddedFlashStep.firmware");
    case EmbeddedFlashStep::flash: return QStringLiteral("EmbeddedFlashStep.flash");
    }
    // Reached only with a value outside the listed steps. Leaving out a default case lets
    // compilers warn when a new step is not handled.
    return {};
}

// Chooses an initial target so that the flow starts with a usable selection. The product must not
// be null, since its targets are read at once.
EmbeddedFlashController::EmbeddedFlashController(std::shared_ptr<EmbeddedCatalogSource> catalogSource,
                                                 std::shared_ptr<SerialDeviceService> serialDeviceService,
                                                 std::shared_ptr<EmbeddedFlashEngineRegistry> flashEngines,
                                                 EmbeddedProductPtr product, QObject *parent)
    : QObject(parent),
      product_(std::move(product)),
      catalogSource_(std::move(catalogSource)),
      serialDeviceService_(std::move(serialDeviceService)),
      flashEngines_(std::move(flashEngines))
{
    // The first flashable target in catalog order and its first firmware (catalog
    // order, not display order).
    for (const EmbeddedFlashTargetPtr &target : product_->targets) {
        if (target->flashSupported()) {
            selectedTarget_ = target;
            // value(0) gives a null pointer for an empty list, where at(0) would be invalid.
            selectedFirmware_ = target->firmwares.value(0);
            // Relies on flashSupported() being true only for targets whose chip family is known,
            // as the optional is dereferenced untested.
            localChip_ = *target->chipFamily();
            break;
        }
    }
    // No catalog firmware for any target: the first known chip, for a local file.
    for (const EmbeddedFlashTargetPtr &target : product_->targets) {
        // Skips this loop when the one above found a target, and also ends it after its own first
        // match.
        if (selectedTarget_)
            break;
        if (target->chipFamily()) {
            selectedTarget_ = target;
            localChip_ = *target->chipFamily();
        }
    }
}

EmbeddedFlashController::~EmbeddedFlashController()
{
    // Covers an owner that never called dispose: a run still suspended is released instead of
    // waiting forever. After an earlier dispose this returns at once.
    dispose();
}

QString EmbeddedFlashController::cancelledMessage()
{
    return QStringLiteral("烧录已取消：烧录窗口已关闭。请重新打开后再烧录。");
}

// ---- Ports -------------------------------------------------------------------------

void EmbeddedFlashController::startPortMonitor()
{
    // Ports are watched only on the connect step and never during a run, when the engine needs the
    // port.
    if (disposed_ || step_ != EmbeddedFlashStep::connect || isFlashing_)
        return;
    // A repeated call keeps the running timer and its rhythm and only asks for an immediate
    // refresh.
    if (!portMonitor_) {
        portMonitor_ = std::make_unique<QTimer>();
        portMonitor_->setInterval(kPortMonitorInterval);
        connect(portMonitor_.get(), &QTimer::timeout, this, [this] { refreshPorts(); });
        portMonitor_->start();
    }
    refreshPorts();
}

void EmbeddedFlashController::stopPortMonitor()
{
    portMonitor_.reset();
    // Makes a listing under way outdated: if it started as generation 5, the counter is now 6 and
    // refreshPortsOnce drops its result.
    ++portRefreshGeneration_;
    // The outdated refresh returns without touching this flag, so it has to be cleared here or the
    // view would show loading for good.
    if (isLoadingPorts_) {
        isLoadingPorts_ = false;
        notify();
    }
}

QCoro::Task<> EmbeddedFlashController::refreshPorts()
{
    // Overlapping callers, such as a timer tick and flashProvided, join the refresh in flight
    // instead of starting a second scan.
    std::shared_ptr<SharedOutcome<NoValue>> outcome = refreshInFlight_;
    if (!outcome) {
        outcome = std::make_shared<SharedOutcome<NoValue>>();
        // Stored before runRefresh is called, because that task runs at once up to its first
        // suspension and may already clear the member if it finishes without one.
        refreshInFlight_ = outcome;
        runRefresh(outcome);
    }
    co_await SharedOutcome<NoValue>::wait(outcome);
}

QCoro::Task<> EmbeddedFlashController::runRefresh(std::shared_ptr<SharedOutcome<NoValue>> outcome)
{
    QPointer<EmbeddedFlashController> self(this);
    try {
        co_await refreshPortsOnce();
        outcome->succeed(NoValue{});
    } catch (...) {
        outcome->fail(std::current_exception());
    }
    // Clearing the member lets the next refreshPorts call start a new listing; until then callers
    // receive this outcome.
    if (self && self->refreshInFlight_ == outcome)
        self->refreshInFlight_.reset();
}

QCoro::Task<> EmbeddedFlashController::refreshPortsOnce()
{
    QPointer<EmbeddedFlashController> self(this);
    const quint64 generation = ++portRefreshGeneration_;
    // Loading is announced only while there are no ports to show, so the periodic rescans do not
    // make a filled list flicker.
    if (!isLoadingPorts_ && ports_.isEmpty()) {
        isLoadingPorts_ = true;
        notify();
    }
    QList<SerialPortInfo> listed;
    try {
        const std::shared_ptr<SerialDeviceService> service = serialDeviceService_;
        const std::chrono::milliseconds limit = kPortListingLimit;
        listed = co_await listPortsWithin(service, limit);
    } catch (const OrvexException &error) {
        // The controller was destroyed or monitoring stopped during the listing. self must be
        // tested first, since the generation is a member.
        if (!self || self->portRefreshGeneration_ != generation)
            co_return;
        const auto *serial = dynamic_cast<const SerialConnectionException *>(&error);
        const QString message = serial ? serial->message() : QStringLiteral("扫描串口失败：") + error.toString();
        // With a cable problem the same error returns on each tick; only a new text or the end of
        // loading informs the view. The ports listed earlier are kept.
        const bool shouldNotify = message != portError_ || isLoadingPorts_;
        portError_ = message;
        isLoadingPorts_ = false;
        if (shouldNotify)
            notify();
        co_return;
    }
    // The same test as for failures, because a successful listing can be just as late.
    if (!self || self->portRefreshGeneration_ != generation)
        co_return;

    // Likely boards come first, then names in plain text order, where "COM10" precedes "COM3". A
    // fixed order also matters to samePorts, which compares by position, and to autoSelectPort,
    // which takes the first likely port.
    std::stable_sort(listed.begin(), listed.end(), [](const SerialPortInfo &a, const SerialPortInfo &b) {
        const bool aLikely = isLikelyEmbeddedUsbPort(a);
        const bool bLikely = isLikelyEmbeddedUsbPort(b);
        if (aLikely != bLikely)
            return aLikely;
        return a.name < b.name;
    });
    // Must be computed before the assignments below overwrite the old error, flag and list it
    // compares with.
    const bool changed = portError_.has_value() || isLoadingPorts_ || !samePorts(ports_, listed);
    portError_.reset();
    isLoadingPorts_ = false;
    ports_ = listed;
    // The selection is matched by name alone and dropped when that name is no longer listed, for
    // example after unplugging.
    if (selectedPort_) {
        const bool stillThere = std::any_of(ports_.begin(), ports_.end(),
                                            [&](const SerialPortInfo &port) { return port.name == selectedPort_->name; });
        if (!stillThere)
            selectedPort_.reset();
    }
    // Runs after the removal above, so a port that has vanished can be replaced by another likely
    // one in the same refresh.
    const bool autoSelected = autoSelectPort();
    if (changed || autoSelected)
        notify();
}

bool EmbeddedFlashController::samePorts(const QList<SerialPortInfo> &a, const QList<SerialPortInfo> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // The ids are compared too, so a different device that appears under the same port name
        // counts as a change.
        if (a[i].name != b[i].name || a[i].description != b[i].description || a[i].vendorId != b[i].vendorId
            || a[i].productId != b[i].productId)
            return false;
    }
    return true;
}

// Selects the first likely port and tells whether the selection changed; the caller does the
// notifying.
bool EmbeddedFlashController::autoSelectPort()
{
    if (isFlashing_)
        return false;
    // A likely port already selected stays, so plugging in a second board does not take over the
    // selection.
    if (selectedPort_ && isLikelyEmbeddedUsbPort(*selectedPort_))
        return false;
    const auto likely = std::find_if(ports_.begin(), ports_.end(),
                                     [](const SerialPortInfo &port) { return isLikelyEmbeddedUsbPort(port); });
    if (likely == ports_.end())
        return false;
    if (selectedPort_ && selectedPort_->name == likely->name)
        return false;
    selectedPort_ = *likely;
    return true;
}

void EmbeddedFlashController::selectPort(const SerialPortInfo &port)
{
    if (isFlashing_)
        return;
    if (selectedPort_ && selectedPort_->name == port.name)
        return;
    selectedPort_ = port;
    notify();
}

// ---- Firmware choice ---------------------------------------------------------------

void EmbeddedFlashController::selectTarget(const EmbeddedFlashTargetPtr &target)
{
    if (isFlashing_ || !target || target == selectedTarget_)
        return;
    selectedTarget_ = target;
    selectedFirmware_ = target->firmwares.value(0);
    // A target with an unknown chip leaves localChip_ at its former value, as a local file always
    // needs some chip.
    if (const std::optional<EmbeddedChipFamily> family = target->chipFamily())
        localChip_ = *family;
    // The speed was chosen for the former target. The local and provided firmware must go as well,
    // since either would take precedence over the new target's firmware in buildJob.
    selectedTransferBaudRate_.reset();
    localFirmwarePath_.reset();
    providedFirmware_.reset();
    notify();
}

void EmbeddedFlashController::selectFirmware(const EmbeddedFirmwarePtr &firmware)
{
    if (isFlashing_)
        return;
    // Choosing the firmware that is already selected still has an effect while a local or provided
    // one overrides it: it brings the catalog choice back.
    if (firmware == selectedFirmware_ && !localFirmwarePath_ && !providedFirmware_)
        return;
    selectedFirmware_ = firmware;
    localFirmwarePath_.reset();
    providedFirmware_.reset();
    notify();
}

void EmbeddedFlashController::useLocalFirmware(const QString &path)
{
    if (isFlashing_)
        return;
    // The path is only stored here; whether the file exists and can be read is tested by buildJob
    // when the run starts.
    localFirmwarePath_ = path;
    // A provided firmware outranks a local file and would otherwise hide the new choice.
    providedFirmware_.reset();
    if (selectedTarget_) {
        // The chip goes back to that of the selected target, which undoes an earlier setLocalChip.
        if (const std::optional<EmbeddedChipFamily> family = selectedTarget_->chipFamily())
            localChip_ = *family;
    }
    selectedTransferBaudRate_.reset();
    notify();
}

void EmbeddedFlashController::clearLocalFirmware()
{
    if (isFlashing_ || !localFirmwarePath_)
        return;
    // selectedFirmware_ was left untouched by useLocalFirmware, so the catalog choice applies
    // again without being reselected.
    localFirmwarePath_.reset();
    notify();
}

void EmbeddedFlashController::setLocalOffset(qint64 offset)
{
    if (isFlashing_ || offset < 0 || offset == localOffset_)
        return;
    localOffset_ = offset;
    notify();
}

void EmbeddedFlashController::setLocalChip(EmbeddedChipFamily chip)
{
    if (isFlashing_ || chip == localChip_)
        return;
    localChip_ = chip;
    // A speed picked for the former chip may not suit the new one, so the default applies again.
    selectedTransferBaudRate_.reset();
    notify();
}

void EmbeddedFlashController::clearProvidedFirmware()
{
    if (isFlashing_ || !providedFirmware_)
        return;
    providedFirmware_.reset();
    notify();
}

// ---- Chip and transfer speed -------------------------------------------------------

std::optional<EmbeddedChipFamily> EmbeddedFlashController::effectiveChip() const
{
    // The order of precedence must stay the same as in buildJob: provided, then local, then
    // catalog. Otherwise the transfer speed would be worked out for a different chip than the one
    // being flashed.
    if (providedFirmware_)
        return providedFirmware_->chip;
    if (localFirmwarePath_)
        return localChip_;
    if (selectedTarget_)
        return selectedTarget_->chipFamily();
    return std::nullopt;
}

bool EmbeddedFlashController::isEspChip(std::optional<EmbeddedChipFamily> chip) const
{
    // An empty chip gives false as well, so callers that must tell unknown from non-ESP test the
    // optional first.
    return chip == EmbeddedChipFamily::esp32 || chip == EmbeddedChipFamily::esp32s2 || chip == EmbeddedChipFamily::esp32s3
        || chip == EmbeddedChipFamily::esp32c3;
}

int EmbeddedFlashController::transferBaudRate() const
{
    const std::optional<EmbeddedChipFamily> chip = effectiveChip();
    // Only a known non-ESP chip is held to 115200. An ESP chip takes the selected speed, or
    // without one the default: the target's own for catalog firmware, 460800 for a local or
    // provided file.
    if (chip && !isEspChip(chip))
        return kBootloaderBaud;
    return selectedTransferBaudRate_.value_or(defaultTransferBaudRate());
}

int EmbeddedFlashController::defaultTransferBaudRate() const
{
    const std::optional<EmbeddedChipFamily> chip = effectiveChip();
    if (chip && !isEspChip(chip))
        return kBootloaderBaud;
    if (providedFirmware_ || localFirmwarePath_)
        return kDefaultBaud;
    return selectedTarget_ ? selectedTarget_->baud : kDefaultBaud;
}

void EmbeddedFlashController::setTransferBaudRate(int rate)
{
    // The comparison uses the effective speed, so picking the current default stores nothing and
    // the speed keeps following the default.
    if (isFlashing_ || !isEspChip(effectiveChip()) || rate == transferBaudRate())
        return;
    selectedTransferBaudRate_ = rate;
    notify();
}

// ---- Steps -------------------------------------------------------------------------

bool EmbeddedFlashController::canAdvance() const
{
    switch (step_) {
    case EmbeddedFlashStep::connect: return selectedPort_.has_value();
    // Mirrors the three sources buildJob accepts; any one of them is enough.
    case EmbeddedFlashStep::firmware: return providedFirmware_ || localFirmwarePath_ || selectedFirmware_;
    case EmbeddedFlashStep::flash: return false;
    }
    return false;
}

void EmbeddedFlashController::goToStep(EmbeddedFlashStep step)
{
    if (isFlashing_ || step == step_)
        return;
    // Leaving the flash step clears the result of the last run, so returning to it does not show
    // an old failure. The log stays until the next run starts.
    if (step_ == EmbeddedFlashStep::flash) {
        stage_.reset();
        progress_ = 0.0;
        errorMessage_.reset();
    }
    // Set before the monitor is started, because startPortMonitor returns at once unless step_ is
    // already connect.
    step_ = step;
    if (step == EmbeddedFlashStep::connect)
        startPortMonitor();
    else
        stopPortMonitor();
    notify();
}

void EmbeddedFlashController::nextStep()
{
    if (!canAdvance())
        return;
    if (step_ == EmbeddedFlashStep::connect)
        goToStep(EmbeddedFlashStep::firmware);
    else if (step_ == EmbeddedFlashStep::firmware)
        goToStep(EmbeddedFlashStep::flash);
}

void EmbeddedFlashController::previousStep()
{
    if (step_ == EmbeddedFlashStep::flash)
        goToStep(EmbeddedFlashStep::firmware);
    else
        goToStep(EmbeddedFlashStep::connect);
}

// ---- The run -----------------------------------------------------------------------

QCoro::Task<EmbeddedFlashJob> EmbeddedFlashController::buildJob(SerialPortInfo port)
{
    QPointer<EmbeddedFlashController> self(this);
    EmbeddedFlashJob job;
    job.portName = port.name;
    job.vendorId = port.vendorId;
    // Read before any suspension, from the same choice that the branches below turn into segments.
    job.baudRate = transferBaudRate();

    if (providedFirmware_) {
        const EmbeddedProvidedFirmware firmware = *providedFirmware_;
        // Both tests are needed: there may be no segments at all, or only segments without bytes.
        if (firmware.segments.isEmpty() || firmware.totalBytes() == 0)
            throw EmbeddedFirmwareUnavailableException(QStringLiteral("固件内容为空。"));
        for (const EmbeddedFlashJobSegment &segment : firmware.segments)
            logSegment(firmware.label, segment.offset, segment.bytes);
        job.chip = firmware.chip;
        job.eraseAll = firmware.erase;
        job.label = firmware.label;
        job.segments = firmware.segments;
        co_return job;
    }

    if (localFirmwarePath_) {
        const QString path = *localFirmwarePath_;
        if (!QFileInfo(path).isFile())
            throw EmbeddedFirmwareUnavailableException(QStringLiteral("固件文件不存在：") + path);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw EmbeddedFirmwareUnavailableException(QStringLiteral("读取固件失败：%1（%2）。").arg(path, file.errorString()));
        const QByteArray bytes = file.readAll();
        if (bytes.isEmpty())
            throw EmbeddedFirmwareUnavailableException(QStringLiteral("固件文件为空：") + path);
        const QString name = QFileInfo(path).fileName();
        logSegment(name, localOffset_, bytes);
        job.chip = localChip_;
        // The provided and catalog branches take eraseAll from their firmware; a bare file carries
        // no such setting.
        job.eraseAll = false;
        job.label = name;
        // The whole file becomes a single segment at the chosen offset.
        job.segments.append(EmbeddedFlashJobSegment{localOffset_, bytes, namedAsIntelHex(path)});
        co_return job;
    }

    if (!selectedTarget_ || !selectedFirmware_)
        throw EmbeddedFirmwareUnavailableException(QStringLiteral("请先选择固件。"));
    // Local copies, so that the loop can go on after each suspension without reading the selection
    // through this object.
    const EmbeddedFlashTargetPtr target = selectedTarget_;
    const EmbeddedFirmwarePtr firmware = selectedFirmware_;
    const std::optional<EmbeddedChipFamily> family = target->chipFamily();
    if (!family)
        throw EmbeddedFirmwareUnavailableException(QStringLiteral("当前版本暂不支持烧录 ") + target->chip + QStringLiteral("。"));
    const std::shared_ptr<EmbeddedCatalogSource> source = catalogSource_;
    const std::shared_ptr<SharedOutcome<NoValue>> runEnd = runEnd_;
    // Segments are loaded one after another and all held in memory before the job is returned, so
    // a failed download ends the run before an engine is started.
    for (const EmbeddedFirmwareSegment &segment : firmware->segments) {
        const QByteArray bytes = co_await loadSegmentUnlessAbandoned(source, segment, runEnd);
        // Tested after each load, before logSegment touches the log. self covers destruction,
        // disposed_ a controller that was closed but still exists.
        if (!self || self->disposed_)
            throw EmbeddedFirmwareUnavailableException(cancelledMessage());
        if (bytes.isEmpty())
            throw EmbeddedFirmwareUnavailableException(QStringLiteral("固件内容为空：") + segment.path);
        logSegment(lastPathElement(segment.path), segment.offset, bytes);
        job.segments.append(EmbeddedFlashJobSegment{segment.offset, bytes, namedAsIntelHex(segment.path)});
    }
    job.chip = *family;
    job.eraseAll = firmware->erase;
    job.label = firmware->name;
    co_return job;
}

QCoro::Task<> EmbeddedFlashController::startFlash()
{
    // Without a selected port this returns silently; flashProvided therefore checks the port
    // itself to be able to explain.
    if (disposed_ || isFlashing_ || !selectedPort_)
        co_return;
    QPointer<EmbeddedFlashController> self(this);
    const SerialPortInfo port = *selectedPort_;

    // Comes first so that a listing still under way is outdated and cannot drop or replace the
    // selected port during the run.
    stopPortMonitor();
    const auto runEnd = std::make_shared<SharedOutcome<NoValue>>();
    // Has to be in place before buildJob, which copies it for the segment loads, and before the
    // first suspension, as dispose settles the run through it.
    runEnd_ = runEnd;
    isFlashing_ = true;
    errorMessage_.reset();
    progress_ = 0.0;
    logs_.clear();
    stage_ = FirmwareFlashStage::preparing;
    // Kept apart from stage_ so that after a failure the last stage that was still in progress
    // remains known.
    lastActiveStage_ = FirmwareFlashStage::preparing;
    log(QStringLiteral("读取固件…"));
    notify();

    // An unexpected exception is held here until the run's state has been reset, then rethrown at
    // the end; otherwise isFlashing_ would stay true and lock the controller.
    std::exception_ptr programmingError;
    try {
        EmbeddedFlashJob job = co_await buildJob(port);
        // No member may be read from here on. runEnd needs no settling, since the destructor did
        // that through dispose.
        if (!self)
            co_return;
        if (disposed_)
            throw EmbeddedFirmwareUnavailableException(cancelledMessage());

        stage_ = FirmwareFlashStage::connecting;
        log(QStringLiteral("连接 ") + port.name + QStringLiteral("（") + embeddedChipFamilyLabel(job.chip) + QStringLiteral("，")
            + QString::number(job.baudRate / 1000) + QStringLiteral(" kbps）…"));
        notify();

        std::shared_ptr<EmbeddedFlashEngine> engine = flashEngines_->engineFor(job.chip);
        if (!engine)
            throw EmbeddedFirmwareUnavailableException(QStringLiteral("当前版本暂不支持烧录 ") + embeddedChipFamilyLabel(job.chip)
                                                       + QStringLiteral("。"));
        co_await followRun(engine, std::move(job), runEnd);
        if (!self)
            co_return;
        // An engine that reported its own result keeps it. Only a stream that ended without a
        // final stage, or was abandoned by dispose, gets a message here.
        if (!isFinal(stage_))
            failFlash(disposed_ ? cancelledMessage() : QStringLiteral("烧录意外中断，请重试。"));
    } catch (const EmbeddedFirmwareUnavailableException &error) {
        // These messages are shown unchanged, whereas other application errors are first worded by
        // flashFailureText.
        if (self)
            failFlash(error.message());
    } catch (const OrvexException &error) {
        if (self)
            failFlash(flashFailureText(error));
    } catch (...) {
        programmingError = std::current_exception();
    }
    runEnd->succeed(NoValue{}); // lets every watcher of this run go
    if (!self)
        co_return;
    runEnd_.reset();
    // Reset before notify, so a view reacting to it already finds the choices unlocked.
    isFlashing_ = false;
    notify();
    if (programmingError)
        std::rethrow_exception(programmingError);
}

void EmbeddedFlashController::applyProgress(const FirmwareFlashProgress &event)
{
    // Must be taken before stage_ is overwritten in the next statement.
    const bool stageChanged = stage_ != event.stage;
    stage_ = event.stage;
    progress_ = event.fraction();
    if (event.stage == FirmwareFlashStage::failed)
        errorMessage_ = event.message;
    else
        lastActiveStage_ = event.stage;
    // Block-by-block write progress keeps one line.
    if (event.stage == FirmwareFlashStage::writing && !stageChanged && !logs_.isEmpty()
        && logs_.last().startsWith(QStringLiteral("写入 "))) {
        // With "写入 40%" as the last line, a following "写入 41%" replaces it instead of adding a
        // line. A last line that begins differently is kept, and the event is logged below.
        logs_.last() = event.message;
        notify();
        return;
    }
    // Within one stage a repeated message is logged once; a stage change logs it even when the
    // text is the same.
    if (stageChanged || logs_.isEmpty() || logs_.last() != event.message)
        log(event.message);
    notify();
}

void EmbeddedFlashController::failFlash(const QString &message)
{
    stage_ = FirmwareFlashStage::failed;
    errorMessage_ = message;
    log(message);
    notify();
}

void EmbeddedFlashController::log(const QString &line)
{
    logs_.append(line);
    // Bounds the log by dropping the oldest lines, so the end of a long run is what remains.
    while (logs_.size() > kMaxLogLines)
        logs_.removeFirst();
}

void EmbeddedFlashController::logSegment(const QString &name, qint64 offset, const QByteArray &bytes)
{
    // The first 12 of the 64 hex digits are enough to recognise a file by eye; no check relies on
    // this shortened form.
    const QString digest = EmbeddedFirmwareBlobCache::digestOf(bytes).left(12);
    log(name + QStringLiteral("：") + QString::number(bytes.size()) + QStringLiteral(" 字节 @ 0x")
        + QString::number(offset, 16) + QStringLiteral("（SHA-256 ") + digest + QStringLiteral("…）"));
}

// Flashes a caller's firmware in place of the current selection and returns a text telling how it
// went. Expected failures become that text, while unexpected exceptions are rethrown after the
// selection is restored.
QCoro::Task<QString> EmbeddedFlashController::flashProvided(EmbeddedProvidedFirmware firmware)
{
    if (isFlashing_)
        co_return QStringLiteral("正在烧录中，请等待当前任务结束。");
    QPointer<EmbeddedFlashController> self(this);
    if (!selectedPort_) {
        // One refresh may select a likely port through autoSelectPort, so this works without a
        // visit to the connect step.
        co_await refreshPorts();
        if (!self)
            co_return cancelledMessage();
    }
    if (!selectedPort_)
        co_return QStringLiteral("没有找到可用的串口。请插好数据线，或先在「固件烧录」里连接开发板。");
    // Asked again because another run may have started while the refresh was suspended.
    if (isFlashing_)
        co_return QStringLiteral("正在烧录中，请等待当前任务结束。");

    // The user's own choice is set aside, since the provided firmware has to take its place for
    // startFlash to pick it up.
    const std::optional<EmbeddedProvidedFirmware> previousProvided = providedFirmware_;
    const std::optional<QString> previousLocal = localFirmwarePath_;
    providedFirmware_ = firmware;
    localFirmwarePath_.reset();
    const QString portName = selectedPort_->name;

    std::exception_ptr programmingError;
    try {
        co_await startFlash();
    } catch (...) {
        // Held back so that the selection below is restored even when startFlash throws.
        programmingError = std::current_exception();
    }
    if (!self)
        co_return cancelledMessage();

    QString result;
    if (stage_ == FirmwareFlashStage::completed) {
        QStringList offsets;
        // Segments at 0 and 65536 are listed as "0x0" and "0x10000".
        for (const EmbeddedFlashJobSegment &segment : firmware.segments)
            offsets << QStringLiteral("0x") + QString::number(segment.offset, 16);
        result = QStringLiteral("已烧录 ") + firmware.label + QStringLiteral(" 到 ") + portName + QStringLiteral("：")
            + QString::number(firmware.segments.size()) + QStringLiteral(" 段（") + offsets.join(QStringLiteral("、"))
            + QStringLiteral("），共 ") + QString::number(firmware.totalBytes()) + QStringLiteral(" 字节。");
    } else {
        // After a failure the message left by failFlash or by the engine's failed event becomes
        // the result.
        result = errorMessage_.value_or(QStringLiteral("烧录未完成。"));
    }
    providedFirmware_ = previousProvided;
    localFirmwarePath_ = previousLocal;
    notify();
    if (programmingError)
        std::rethrow_exception(programmingError);
    co_return result;
}

void EmbeddedFlashController::dispose()
{
    if (disposed_)
        return;
    // Set before the run is released, because the resumed coroutines read it to tell a
    // cancellation from an interruption.
    disposed_ = true;
    stopPortMonitor();
    // Ends the wait of a run under way; the run then reports the cancellation.
    if (const std::shared_ptr<SharedOutcome<NoValue>> runEnd = runEnd_)
        runEnd->succeed(NoValue{});
}

QCoro::Task<> EmbeddedFlashController::followRun(std::shared_ptr<EmbeddedFlashEngine> engine, EmbeddedFlashJob job,
                                                 std::shared_ptr<SharedOutcome<NoValue>> runEnd)
{
    // The engine parameter keeps the engine alive for as long as this coroutine waits on its
    // stream.
    std::unique_ptr<FlashProgressStream> stream = engine->flash(std::move(job));
    // With this object as context, Qt drops the connection when the controller is destroyed, so
    // the lambda cannot run on a dead one.
    connect(stream.get(), &FlashProgressStream::progress, this,
            [this](const FirmwareFlashProgress &event) { applyProgress(event); });
    // Completion settles the same outcome that dispose does, so the single wait below covers both
    // endings. The lambda holds only runEnd and does not depend on the controller.
    connect(stream.get(), &FlashProgressStream::finished, stream.get(), [runEnd] { runEnd->succeed(NoValue{}); });
    // Called only after both connections are made, so that no early event is missed.
    stream->listen();
    co_await SharedOutcome<NoValue>::wait(runEnd);

    // Abandoned (the flow closed): stop listening and let the engine release the port
    // in the background; the stream lives until its cancel has completed.
    if (!stream->isEnded()) {
        // A disposed controller may still exist, and late events would otherwise go on changing
        // its state through applyProgress.
        stream->disconnect(this);
        cancelInBackground(std::move(stream));
    }
}
