/*
 * Copies the controller's state, getter by getter, into one plain value. The copy runs in one pass
 * without returning to the event loop, so its fields belong together, and later controller changes
 * do not reach it. A field added to the struct must be copied here as well, or it keeps its
 * default.
 */
#include "embedded/experience/flash/embedded_flash_snapshot.h"

EmbeddedFlashSnapshot EmbeddedFlashSnapshot::of(const EmbeddedFlashController &controller)
{
    EmbeddedFlashSnapshot snapshot;
    snapshot.product = controller.product();
    snapshot.step = controller.step();
    snapshot.port = controller.selectedPort();
    snapshot.target = controller.selectedTarget();
    snapshot.firmware = controller.selectedFirmware();
    snapshot.localPath = controller.localFirmwarePath();
    snapshot.localChip = controller.localChip();
    snapshot.localOffset = controller.localOffset();
    snapshot.provided = controller.providedFirmware();
    // The controller's own answer is copied, not worked out again from the chip fields beside it.
    snapshot.effectiveChip = controller.effectiveChip();
    snapshot.baudRate = controller.transferBaudRate();
    snapshot.flashing = controller.isFlashing();
    snapshot.stage = controller.stage();
    snapshot.lastActiveStage = controller.lastActiveStage();
    snapshot.progress = controller.progress();
    snapshot.error = controller.errorMessage();
    snapshot.ports = controller.ports();
    snapshot.scanning = controller.isLoadingPorts();
    snapshot.portError = controller.portError();
    snapshot.canAdvance = controller.canAdvance();
    snapshot.logs = controller.logs();
    return snapshot;
}
