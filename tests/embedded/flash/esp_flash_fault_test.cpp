/*
 * Drives the ESP flash engine through 200 randomly built runs against a simulated chip and checks
 * how each one ends. A run builds its own rig, puts up to two faults on the simulator, builds a
 * job and listens to its stream, perhaps cancelling once a drawn number of events has arrived.
 * Cancelled runs are judged by their event counts, the others by their last event, and completed
 * ones also by reading the flash back. All draws come from one generator, so the inputs of a run
 * depend on the draws made before it.
 */
#include "esp_flash_test_rig.h"

#include "embedded/flash/esp_command.h"
#include "embedded/flash/esp_native_usb_flash_engine.h"

using Fault = EspRomSimulator::Fault;

// Random faults on random commands, random jobs and random cancels: whatever happens,
// every run ends with exactly one final event (none once cancelled, and nothing after
// the cancel), its port closed, and a completed run's image in the flash.
TEST(EspFlashRandomFaults, EveryRunEndsOnceWithItsPortClosed)
{
    // The fixed seed makes the inputs repeatable. Adding, removing or moving a draw in the loop
    // changes the inputs of the runs after it, so the run number in a failure trace only holds for
    // an unchanged loop.
    const quint32 seed = 20261214;
    QRandomGenerator random(seed);
    const EmbeddedChipFamily chips[] = {EmbeddedChipFamily::esp32, EmbeddedChipFamily::esp32s2,
                                        EmbeddedChipFamily::esp32s3, EmbeddedChipFamily::esp32c3};
    const Fault::Kind kinds[] = {Fault::Kind::dropRequest,  Fault::Kind::dropResponse, Fault::Kind::corruptResponse,
                                 Fault::Kind::errorStatus,  Fault::Kind::silence,      Fault::Kind::disconnect};
    const quint8 ops[] = {0,
                          EspCommand::sync,
                          EspCommand::readReg,
                          EspCommand::spiAttach,
                          EspCommand::spiSetParams,
                          EspCommand::changeBaudRate,
                          EspCommand::flashBegin,
                          EspCommand::flashData,
                          EspCommand::flashEnd};
    int completed = 0;
    int failed = 0;
    int cancelled = 0;
    for (int run = 0; run < 200; ++run) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " run " << run);
        EspRomSimulator::Options options;
        options.chip = chips[random.bounded(4)];
        options.nativeUsb = random.bounded(2) == 1;
        EspFlashRig rig(options);
        const int faultCount = int(random.bounded(3));
        for (int f = 0; f < faultCount; ++f) {
            Fault fault{kinds[random.bounded(int(std::size(kinds)))]};
            fault.op = ops[random.bounded(int(std::size(ops)))];
            // The fault starts at the 1st to 4th occurrence, covers 1 to 3, and carries an error
            // code from 5 to 9.
            fault.occurrence = 1 + int(random.bounded(4));
            fault.count = 1 + int(random.bounded(3));
            fault.errorCode = quint8(5 + random.bounded(5));
            rig.rom->addFault(fault);
        }

        // One run in ten draws the job's chip from the full list, so the job can name a chip other
        // than the simulated one. That draw can also hit the same chip.
        const EmbeddedChipFamily jobChip = random.bounded(10) == 0 ? chips[random.bounded(4)] : options.chip;
        QList<EmbeddedFlashJobSegment> segments;
        qint64 offset = 0x1000 * qint64(random.bounded(4));
        const int segmentCount = int(random.bounded(4));
        for (int s = 0; s < segmentCount; ++s) {
            const qsizetype size = 1 + random.bounded(6000);
            segments.append({offset, EspFlashRig::randomBytes(size, random.generate())});
            // Rounds the size up to whole 0x1000 blocks and adds one more, so segments stay
            // aligned and never overlap. A size of 1 moves the offset by 0x2000, a size of 6000 by
            // 0x3000.
            offset += ((size + 0xFFF) / 0x1000 + 1) * 0x1000;
        }
        EmbeddedFlashJob job = EspFlashRig::job(jobChip, segments);
        job.vendorId = options.nativeUsb ? std::optional<int>(0x303A) : std::nullopt;
        job.baudRate = random.bounded(2) == 1 ? 921600 : 115200;
        job.eraseAll = random.bounded(4) == 0;

        EspNativeUsbFlashEngine native(rig.engine);
        // The engine is drawn separately from options.nativeUsb, so either engine can meet either
        // kind of simulated port.
        auto stream = random.bounded(2) == 1 ? native.flash(job) : rig.engine->flash(job);
        const bool cancels = random.bounded(3) == 0;
        // A cancelling run stops at event 0 to 11, where 0 means straight after listen. The large
        // value stands for no cancel, being far more events than a run should produce.
        const int cancelAt = cancels ? int(random.bounded(12)) : 1000000;
        auto cancel = listenAndCancelAt(*stream, cancelAt);
        ASSERT_TRUE(spinUntil([&] {
            return cancel->record->finished || (cancel->cancelled && cancel->cancelled->finished);
        }, 60000));
        // Anything still on its way would arrive now.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();

        EXPECT_TRUE(rig.portClosed());
        if (cancel->cancelled) {
            // The wait above also ends when the record finishes first, so the cancel may still be
            // under way here and must complete before the events are counted.
            ASSERT_TRUE(spinUntil([&] { return cancel->cancelled->finished; }));
            EXPECT_TRUE(rig.portClosed());
            // Nothing after the cancel; a final event can only be the one the cancel reacted to.
            EXPECT_EQ(cancel->record->events.size(), cancel->eventsAtCancel);
            EXPECT_LE(cancel->record->terminalCount(), 1);
            if (cancel->record->terminalCount() == 1) {
                EXPECT_TRUE(cancel->record->last().stage == FirmwareFlashStage::completed
                            || cancel->record->last().stage == FirmwareFlashStage::failed);
            }
            ++cancelled;
            continue;
        }
        ASSERT_TRUE(cancel->record->finished);
        EXPECT_EQ(cancel->record->terminalCount(), 1);
        const FirmwareFlashProgress &last = cancel->record->last();
        EXPECT_TRUE(last.stage == FirmwareFlashStage::completed || last.stage == FirmwareFlashStage::failed);
        EXPECT_FALSE(last.message.isEmpty());
        if (last.stage == FirmwareFlashStage::completed) {
            ++completed;
            // A job without segments can complete too, and then there is nothing to compare.
            for (const EmbeddedFlashJobSegment &segment : job.segments)
                EXPECT_EQ(rig.rom->flash(segment.offset, segment.bytes.size()), segment.bytes);
        } else {
            ++failed;
        }
    }
    std::printf("random fault runs: %d completed, %d failed, %d cancelled\n", completed, failed, cancelled);
    // Without these three checks the test could pass while one of the outcomes, and the checks
    // that belong to it, never came up.
    EXPECT_GT(completed, 0);
    EXPECT_GT(failed, 0);
    EXPECT_GT(cancelled, 0);
}
