/*
 * Turns controller state into the rows, texts and indexes the flash views bind to, and passes user
 * actions back. A controller signal starts a short timer; when it fires, publishNow() takes a new
 * snapshot and emits changed, and QML rereads the getters. These read that snapshot and the target
 * list filled at construction, so they agree with one another between two publishes. Actions go
 * straight to the live controller, and their effect shows after a later publish.
 */
#include "embedded/experience/flash/embedded_flash_state.h"

#include "embedded/experience/flash/embedded_flash_status_texts.h"
#include "embedded/experience/flash/embedded_flash_wizard_texts.h"
#include "embedded/experience/gallery/embedded_firmware_icon.h"
#include "embedded/flash/flash_engine.h"

#include <algorithm>

namespace {

// An empty optional equals none of these values, so an unknown chip gives false. A further ESP
// family has to be listed here before espChip() turns true for it.
bool isEspFamily(const std::optional<EmbeddedChipFamily> &chip)
{
    return chip == EmbeddedChipFamily::esp32 || chip == EmbeddedChipFamily::esp32s2 || chip == EmbeddedChipFamily::esp32s3
        || chip == EmbeddedChipFamily::esp32c3;
}

} // namespace

EmbeddedFlashState::EmbeddedFlashState(EmbeddedFlashController *controller, QObject *parent)
    : QObject(parent),
      controller_(controller)
{
    // The controller must not be null here, as it is dereferenced without a check. Taking the
    // snapshot now lets QML read real values before the first changed signal.
    snapshot_ = EmbeddedFlashSnapshot::of(*controller);
    // Filled once, from the product the controller has at this moment, which is why one state
    // object serves one product. Without a product the list stays empty.
    if (snapshot_.product)
        supportedTargets_ = embeddedFlashSupportedTargets(*snapshot_.product);
    frameTimer_.setSingleShot(true);
    connect(&frameTimer_, &QTimer::timeout, this, &EmbeddedFlashState::publishNow);
    connect(controller, &EmbeddedFlashController::changed, this, &EmbeddedFlashState::scheduleChange);
    // elapsed() has no defined result before the timer is started, and scheduleChange() relies on
    // it from the first signal on.
    sinceLastChange_.start();
}

EmbeddedFlashState::~EmbeddedFlashState() = default;

void EmbeddedFlashState::scheduleChange()
{
    // A publish is already due and will read the controller afresh, so this change is included.
    // Restarting the timer instead would push the publish back again and again under a steady
    // stream of progress events.
    if (frameTimer_.isActive())
        return;
    // The first change after a quiet frame goes out at once; later ones wait for the
    // next frame and go out together.
    const qint64 wait = std::max<qint64>(0, kFrameMs - sinceLastChange_.elapsed());
    // With 5 ms since the last publish the wait is 11 ms; with 40 ms it is max(0, -24) = 0. Even a
    // wait of 0 goes through the event loop, so several changes made in one call are read
    // together.
    frameTimer_.start(int(wait));
}

void EmbeddedFlashState::publishNow()
{
    // A direct call can come while the timer runs; stopping it avoids a second publish of the same
    // change.
    frameTimer_.stop();
    // Once the controller is destroyed, the last snapshot stays and the getters go on answering
    // from it.
    if (!controller_)
        return;
    // The snapshot has to be replaced before the signal, because directly connected slots read the
    // getters at once and would otherwise see the old values.
    snapshot_ = EmbeddedFlashSnapshot::of(*controller_);
    sinceLastChange_.restart();
    Q_EMIT changed();
}

QList<EmbeddedFlashTargetPtr> EmbeddedFlashState::supportedTargets() const
{
    return supportedTargets_;
}

// ---- Connect step ------------------------------------------------------------------

QVariantList EmbeddedFlashState::ports() const
{
    QVariantList rows;
    for (const SerialPortInfo &port : snapshot_.ports) {
        const std::optional<QString> subtitle = embeddedPortSubtitle(port);
        // Selection is matched by port name alone; with no port chosen, "selected" is false in
        // each row.
        rows.append(QVariantMap({
            {QStringLiteral("name"), port.name},
            {QStringLiteral("subtitle"), subtitle.value_or(QString())},
            {QStringLiteral("likely"), isLikelyEmbeddedUsbPort(port)},
            {QStringLiteral("selected"), snapshot_.port && snapshot_.port->name == port.name},
        }));
    }
    return rows;
}

QVariantMap EmbeddedFlashState::connectIntro(bool showDriverHint) const
{
    const EmbeddedStepIntroText intro = embeddedConnectIntro(productId(), showDriverHint);
    return QVariantMap({{QStringLiteral("body"), intro.body}, {QStringLiteral("hint"), intro.hint}});
}

// ---- Firmware step -----------------------------------------------------------------

QVariantList EmbeddedFlashState::targets() const
{
    QVariantList rows;
    for (const EmbeddedFlashTargetPtr &target : supportedTargets_)
        rows.append(QVariantMap({{QStringLiteral("label"), target->title}, {QStringLiteral("icon"), EmbeddedIcons::chip}}));
    return rows;
}

int EmbeddedFlashState::selectedTargetIndex() const
{
    // The pointers are compared, not the targets' contents, so the selection has to be the same
    // object as in the list. No target, or one outside the list, gives -1.
    return int(supportedTargets_.indexOf(snapshot_.target));
}

int EmbeddedFlashState::targetSegmentWidth(double availableWidth) const
{
    QStringList titles;
    for (const EmbeddedFlashTargetPtr &target : supportedTargets_)
        titles << target->title;
    return embeddedTargetSegmentWidth(productId(), titles, availableWidth);
}

EmbeddedStepIntroText EmbeddedFlashState::firmwareStepIntro() const
{
    // flashSupported() is the record's own test here, not the offersFlashing() test behind the QML
    // property of that name on EmbeddedProductValue. Without a product the argument is false.
    return embeddedFirmwareStepIntro(productTitle(), supportedTargets_.size(),
                                     snapshot_.product && snapshot_.product->flashSupported());
}

QString EmbeddedFlashState::firmwareStepBody() const { return firmwareStepIntro().body; }

QString EmbeddedFlashState::firmwareStepHint() const { return firmwareStepIntro().hint; }

QString EmbeddedFlashState::sourceHeader() const
{
    return embeddedFirmwareSourceHeader(snapshot_.provided.has_value(), snapshot_.localPath.has_value());
}

QString EmbeddedFlashState::noFirmwareNotice() const
{
    // The target goes over as a raw pointer because there may be none, and the notice has to cope
    // with that.
    return embeddedNoFirmwareNotice(snapshot_.target.get(), snapshot_.provided.has_value(), snapshot_.localPath.has_value());
}

QVariantList EmbeddedFlashState::firmwareCards() const
{
    QVariantList cards;
    // The dereference below depends on this return; without a target the view gets an empty list.
    if (!snapshot_.target)
        return cards;
    const EmbeddedFlashTarget &target = *snapshot_.target;
    // Display order may differ from the target's own list: selectFirmware() looks a card up by its
    // id, not by its position.
    for (const EmbeddedFirmwarePtr &firmware : embeddedFirmwaresInDisplayOrder(target)) {
        // "selected" compares pointers, like the target index. Firmware "Blink" without notes
        // sends "Blink " to the icon lookup, with the joining blank left at the end.
        cards.append(QVariantMap({
            {QStringLiteral("id"), firmware->id},
            {QStringLiteral("icon"), embeddedFirmwareIcon(firmware->name + QLatin1Char(' ') + firmware->notes.value_or(QString()))},
            {QStringLiteral("badge"), embeddedFirmwareBadge(target)},
            {QStringLiteral("caption"), embeddedFirmwareCaption(target, *firmware)},
            {QStringLiteral("title"), firmware->name},
            {QStringLiteral("subtitle"), embeddedFirmwareSubtitle(*firmware).value_or(QString())},
            {QStringLiteral("selected"), firmware == snapshot_.firmware},
            {QStringLiteral("semanticLabel"), QStringLiteral("选择固件 ") + firmware->name},
        }));
    }
    return cards;
}

QVariantMap EmbeddedFlashState::localFirmware() const
{
    if (!snapshot_.localPath)
        return {};
    const QString name = embeddedPathBasename(*snapshot_.localPath);
    // chipIndex is a position in allEmbeddedChipFamilies(), the numbering chipEntries() puts in
    // "value" and setLocalChip() takes back. An offset of 65536 is written in base 16, so the text
    // ends in 0x10000.
    return QVariantMap({
        {QStringLiteral("path"), *snapshot_.localPath},
        {QStringLiteral("name"), name},
        {QStringLiteral("chipLabel"), embeddedChipFamilyLabel(snapshot_.localChip)},
        {QStringLiteral("chipIndex"), int(allEmbeddedChipFamilies().indexOf(snapshot_.localChip))},
        {QStringLiteral("offsetText"), QStringLiteral("当前 0x") + QString::number(snapshot_.localOffset, 16)},
        {QStringLiteral("semanticLabel"), QStringLiteral("已选择本地固件 ") + name},
    });
}

QVariantList EmbeddedFlashState::chipEntries() const
{
    QVariantList entries;
    const QList<EmbeddedChipFamily> &families = allEmbeddedChipFamilies();
    for (qsizetype i = 0; i < families.size(); ++i) {
        entries.append(QVariantMap({
            {QStringLiteral("value"), int(i)},
            {QStringLiteral("label"), embeddedChipFamilyLabel(families[i])},
            {QStringLiteral("icon"), EmbeddedIcons::chip},
            {QStringLiteral("selected"), families[i] == snapshot_.localChip},
        }));
    }
    return entries;
}

QVariantMap EmbeddedFlashState::providedFirmware() const
{
    if (!snapshot_.provided)
        return {};
    const EmbeddedProvidedFirmware &firmware = *snapshot_.provided;
    QVariantList segments;
    for (const EmbeddedFlashSegmentRow &row : embeddedFlashSegmentRows(firmware))
        segments.append(QVariantMap({{QStringLiteral("offset"), row.offset}, {QStringLiteral("size"), row.size}}));
    return QVariantMap({
        {QStringLiteral("label"), firmware.label},
        {QStringLiteral("sourceLabel"), firmware.sourceLabel},
        {QStringLiteral("chipLabel"), embeddedChipFamilyLabel(firmware.chip)},
        {QStringLiteral("segments"), segments},
        {QStringLiteral("summary"), embeddedFlashSegmentsSummary(firmware)},
        {QStringLiteral("semanticLabel"), QStringLiteral("已选择创意工坊固件 ") + firmware.label},
    });
}

// ---- Flash step --------------------------------------------------------------------

bool EmbeddedFlashState::espChip() const
{
    return isEspFamily(snapshot_.effectiveChip);
}

int EmbeddedFlashState::speedIndex() const
{
    return embeddedSpeedSegmentIndex(snapshot_.baudRate);
}

QString EmbeddedFlashState::fixedBaudText() const
{
    return embeddedFixedBaudText(snapshot_.effectiveChip, snapshot_.baudRate);
}

QVariantList EmbeddedFlashState::summaryRows() const
{
    QVariantList rows;
    for (const EmbeddedSummaryRow &row : embeddedFlashSummaryRows(snapshot_))
        rows.append(QVariantMap({{QStringLiteral("label"), row.label}, {QStringLiteral("value"), row.value}}));
    return rows;
}

QVariant EmbeddedFlashState::preflight() const
{
    const std::optional<EmbeddedKeyedText> preflight = embeddedFlashPreflight(productId(), snapshot_.targetId());
    // This returns an invalid QVariant, not an empty map. QML sees undefined, which a plain truth
    // test rejects, while an empty map would pass as an object.
    if (!preflight)
        return {};
    return QVariantMap({{QStringLiteral("key"), preflight->key}, {QStringLiteral("text"), preflight->text}});
}

QString EmbeddedFlashState::warningText() const
{
    return embeddedFlashWarning(productId(), snapshot_.targetId());
}

QString EmbeddedFlashState::stageLabel() const
{
    return embeddedFlashStageLabel(snapshot_.stage);
}

QString EmbeddedFlashState::failureText() const
{
    return snapshot_.error.value_or(QString());
}

QVariantList EmbeddedFlashState::guidedSteps() const
{
    QVariantList steps;
    for (const EmbeddedGuidedStep &step : embeddedFlashGuidedSteps(snapshot_.stage, snapshot_.lastActiveStage, snapshot_.progress)) {
        steps.append(QVariantMap({
            {QStringLiteral("title"), step.title},
            {QStringLiteral("description"), step.description},
            {QStringLiteral("state"), int(step.state)},
        }));
    }
    return steps;
}

QString EmbeddedFlashState::successText() const
{
    return embeddedFlashSuccessText(productId());
}

QString EmbeddedFlashState::troubleshootingText() const
{
    return embeddedFlashTroubleshooting(productId());
}

QString EmbeddedFlashState::primaryLabel() const
{
    return embeddedFlashPrimaryLabel(snapshot_.stage);
}

int EmbeddedFlashState::cardState() const
{
    // Failure is judged by the presence of an error message and not by the stage, so the card
    // follows the same field as failed() and failureText().
    return int(embeddedFlashCardState(failed(), snapshot_.stage == FirmwareFlashStage::completed, snapshot_.flashing));
}

QString EmbeddedFlashState::cardTitle() const
{
    // Casts back the number cardState() has just made from this enum, so title and state come from
    // one decision.
    return embeddedFlashCardTitle(EmbeddedFlashCardState(cardState()));
}

// ---- Actions -----------------------------------------------------------------------

void EmbeddedFlashState::goToStep(int step)
{
    // QML passes a plain int, so the range is checked before the cast. The upper bound relies on
    // flash having the highest value of the steps.
    if (controller_ && step >= 0 && step <= int(EmbeddedFlashStep::flash))
        controller_->goToStep(EmbeddedFlashStep(step));
}

void EmbeddedFlashState::nextStep()
{
    if (controller_)
        controller_->nextStep();
}

void EmbeddedFlashState::previousStep()
{
    if (controller_)
        controller_->previousStep();
}

void EmbeddedFlashState::refreshPorts()
{
    if (controller_)
        controller_->refreshPorts();
}

void EmbeddedFlashState::selectPort(const QString &name)
{
    if (!controller_)
        return;
    // Searches the controller's current ports and not the snapshot's, so a row still on screen for
    // a port that has since gone selects nothing. An unknown name is ignored.
    for (const SerialPortInfo &port : controller_->ports()) {
        if (port.name == name) {
            controller_->selectPort(port);
            return;
        }
    }
}

void EmbeddedFlashState::selectTarget(int index)
{
    // The index counts in the list targets() shows, so row 1 on screen is element 1 here. An index
    // of -1, meaning no selection, is dropped.
    if (controller_ && index >= 0 && index < supportedTargets_.size())
        controller_->selectTarget(supportedTargets_[index]);
}

void EmbeddedFlashState::selectFirmware(const QString &firmwareId)
{
    // The live target is used, which may be newer than the one on screen. The id is looked up
    // among its firmwares alone, so a card left over from another target has no effect unless the
    // ids match.
    if (!controller_ || !controller_->selectedTarget())
        return;
    for (const EmbeddedFirmwarePtr &firmware : controller_->selectedTarget()->firmwares) {
        if (firmware->id == firmwareId) {
            controller_->selectFirmware(firmware);
            return;
        }
    }
}

void EmbeddedFlashState::useLocalFirmware(const QString &path)
{
    // EmbeddedBoardsFormat::localFilePath() gives an empty path for a URL that is not a local
    // file; such a path stops here and the current choice stays.
    if (controller_ && !path.isEmpty())
        controller_->useLocalFirmware(path);
}

void EmbeddedFlashState::clearLocalFirmware()
{
    if (controller_)
        controller_->clearLocalFirmware();
}

void EmbeddedFlashState::setLocalChip(int index)
{
    const QList<EmbeddedChipFamily> &families = allEmbeddedChipFamilies();
    // The index is the "value" of a chipEntries() row, so both must go by the same family list.
    if (controller_ && index >= 0 && index < families.size())
        controller_->setLocalChip(families[index]);
}

bool EmbeddedFlashState::setLocalOffsetText(const QString &text)
{
    const std::optional<qint64> offset = parseEmbeddedFlashOffset(text);
    if (!offset)
        return false;
    if (controller_)
        controller_->setLocalOffset(*offset);
    // True reports that the text could be read. It is returned even when the controller is gone
    // and no offset was set.
    return true;
}

void EmbeddedFlashState::clearProvidedFirmware()
{
    if (controller_)
        controller_->clearProvidedFirmware();
}

void EmbeddedFlashState::setTransferBaudRate(int rate)
{
    // The rate goes on unchecked; the views show whichever rate the controller then reports.
    if (controller_)
        controller_->setTransferBaudRate(rate);
}

void EmbeddedFlashState::startFlash()
{
    // No publish is needed first: the controller works from its own state, which may be newer than
    // the snapshot on screen.
    if (controller_)
        controller_->startFlash();
}
