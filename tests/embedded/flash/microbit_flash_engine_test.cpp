/*
 * Runs the micro:bit flash engine against a folder that stands for the board's USB drive, and
 * checks the order of events, the copied file and the message of each failure. The fixture points
 * the engine at a mount folder inside a temporary directory; the drive simulator creates the drive
 * there, takes the copied file and plays the unmount and remount. The engine looks at the folder
 * every 20 ms, and its wait for the remount is limited to 4 s. The drive has to exist before
 * flash() is called, otherwise the run ends with the not-found message.
 */
#include "embedded/flash/microbit_flash_engine.h"
#include "microbit_drive/microbit_drive_simulator.h"
#include "support/flash_run_recorder.h"
#include "support/task_outcome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

using namespace std::chrono_literals;
using Stage = FirmwareFlashStage;
using Behaviour = MicrobitDriveSimulator::Behaviour;

// The engine over a temporary mount folder, on real time (the drive is played by a
// thread), with a short remount time-out.
class MicrobitFlash : public ::testing::Test {
protected:
    MicrobitFlash()
    {
        // root_ is declared before engine_ and is ready when this body runs, so mounts() already
        // gives a valid path. The folder itself need not exist yet: a missing mount folder simply
        // means that no drive is found.
        MicrobitFlashSettings settings{MicrobitVolumeLocator({mounts()}, 20ms), 4000ms};
        engine_ = std::make_unique<MicrobitFlashEngine>(settings);
    }

    QString mounts() const { return root_.filePath(QStringLiteral("media/user")); }
    QString driveFolder() const { return mounts() + QStringLiteral("/MICROBIT"); }

    static EmbeddedFlashJob job(QList<EmbeddedFlashJobSegment> segments)
    {
        EmbeddedFlashJob job;
        job.portName = QStringLiteral("ignored");
        job.chip = EmbeddedChipFamily::microbit;
        job.label = QStringLiteral("MicroPython");
        job.segments = std::move(segments);
        return job;
    }

    FlashRunRecord flash(EmbeddedFlashJob job)
    {
        auto stream = engine_->flash(std::move(job));
        return runFlashToEnd(*stream);
    }

    QTemporaryDir root_;
    std::unique_ptr<MicrobitFlashEngine> engine_;
};

// One data record and the end record. The first holds the bytes 00 to 0F at address 0: 0x10 + 0x78
// = 0x88, and 0x100 - 0x88 gives its checksum 78. The engine copies the text byte for byte, so
// totals are the length of this text, not 16.
const QByteArray image = ":10000000000102030405060708090A0B0C0D0E0F78\n:00000001FF\n";

// The failed event sets done back to 0, even where the verifying event before it had already
// reported the whole image.
void expectOneFailure(const FlashRunRecord &record, const QString &message)
{
    ASSERT_TRUE(record.finished);
    EXPECT_EQ(record.terminalCount(), 1);
    EXPECT_EQ(record.last().stage, Stage::failed);
    EXPECT_EQ(record.last().message, message);
    EXPECT_EQ(record.last().done, 0);
}

TEST_F(MicrobitFlash, CopiesTheImageAndCompletesWhenTheDriveComesBack)
{
    MicrobitDriveSimulator drive(driveFolder(), Behaviour{});
    // The segment address has no effect on the result: the image arrives unchanged, as the
    // addresses are part of the HEX text itself.
    const FlashRunRecord record = flash(job({{0x1234, image}}));

    ASSERT_TRUE(record.finished);
    QList<std::tuple<Stage, QString, qint64>> seen;
    for (const FirmwareFlashProgress &event : record.events) {
        seen.append({event.stage, event.message, event.done});
        EXPECT_EQ(event.total, image.size());
    }
    // The copy is reported as a single step, so done jumps from 0 to the full size when verifying
    // starts. Completed follows only after the drive has gone and returned.
    const QList<std::tuple<Stage, QString, qint64>> expected = {
        {Stage::connecting, QStringLiteral("正在查找 micro:bit 驱动器…"), 0},
        {Stage::writing, QStringLiteral("正在写入 MicroPython…"), 0},
        {Stage::verifying, QStringLiteral("正在写入设备并重启…"), image.size()},
        {Stage::completed, QStringLiteral("烧录完成，设备已重启。"), image.size()},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(drive.copied(), std::optional<QByteArray>(image));
    EXPECT_TRUE(drive.wentAway() && drive.cameBack());
}

TEST_F(MicrobitFlash, EveryWayItCanGoWrongEndsWithOneFailedEvent)
{
    // The Behaviour fields used here are, in order, whether the drive goes away, whether it comes
    // back, a delay, and the text of the failure file that the board leaves behind.
    const struct {
        const char *what;
        Behaviour behaviour;
        QString message;
    } cases[] = {
        {"board refuses the image", Behaviour{true, true, 100ms, QByteArray("The hex file cannot be decoded.")},
         MicrobitMessages::boardReportedFailure(QStringLiteral("The hex file cannot be decoded."))},
        {"drive never goes away", Behaviour{false}, MicrobitMessages::neverWentAway},
        {"drive never comes back", Behaviour{true, false}, MicrobitMessages::neverCameBack},
    };
    for (const auto &c : cases) {
        // Clears what the previous case left, above all its failure file. This has to happen
        // before the simulator is constructed, because that puts the new drive in place.
        QDir(mounts()).removeRecursively();
        MicrobitDriveSimulator drive(driveFolder(), c.behaviour);
        SCOPED_TRACE(c.what);
        const FlashRunRecord record = flash(job({{0, image}}));
        expectOneFailure(record, c.message);
        // In each of these cases the copy itself succeeded, and the failure was found only while
        // waiting for the board.
        EXPECT_EQ(drive.copied(), std::optional<QByteArray>(image));
    }
}

TEST_F(MicrobitFlash, ChecksTheDriveAndTheSegmentCountBeforeWriting)
{
    // No drive: the not-found message comes first, even for two segments.
    const FlashRunRecord noDrive = flash(job({{0, image}, {0x100, image}}));
    ASSERT_EQ(noDrive.events.size(), 2);
    EXPECT_EQ(noDrive.events[0].stage, Stage::connecting);
    expectOneFailure(noDrive, MicrobitMessages::driveNotFound);

    // Nothing plays a remount for a drive made this way, so a run that did reach the wait would
    // end with a different message. Two events, connecting and failed, show that the segment count
    // is checked before writing starts.
    MicrobitDriveSimulator::populate(driveFolder());
    const FlashRunRecord twoSegments = flash(job({{0, image}, {0x100, image}}));
    ASSERT_EQ(twoSegments.events.size(), 2);
    expectOneFailure(twoSegments, QStringLiteral("micro:bit 固件应为单个文件，当前固件包含 2 个分段。"));
    EXPECT_FALSE(QFile::exists(driveFolder() + QStringLiteral("/firmware.hex")));
}

TEST_F(MicrobitFlash, AFileThatCannotBeWrittenGivesTheSystemsReason)
{
    // A folder in the file's place: the open fails with the system's "Is a directory".
    MicrobitDriveSimulator::populate(driveFolder());
    QDir().mkpath(driveFolder() + QStringLiteral("/firmware.hex"));
    const FlashRunRecord record = flash(job({{0, image}}));
    // The expected text is built from the error number, so the test holds whatever wording the
    // system uses.
    expectOneFailure(record, QStringLiteral("写入 micro:bit 失败：") + qt_error_string(EISDIR));
}

TEST_F(MicrobitFlash, CancellingWhileWaitingForTheBoardEndsWithoutAFinalEvent)
{
    // A drive that never goes away keeps the engine in its wait, which leaves the cancel up to 4 s
    // to take effect. If it did not, the time-out would add a failed event and the terminal count
    // would be 1.
    MicrobitDriveSimulator drive(driveFolder(), Behaviour{false});
    auto stream = engine_->flash(job({{0, image}}));
    auto record = recordFlashRun(*stream);
    std::shared_ptr<TaskOutcome> cancelled;
    QObject::connect(stream.get(), &FlashProgressStream::progress, stream.get(), [&](const FirmwareFlashProgress &event) {
        if (event.stage == Stage::verifying && !cancelled)
            cancelled = startTask(cancelFlash(stream.get()));
    });
    stream->listen();
    ASSERT_TRUE(spinUntil([&] { return cancelled && cancelled->finished; }, 20000));
    EXPECT_EQ(record->terminalCount(), 0);
    EXPECT_EQ(record->last().stage, Stage::verifying);
}

} // namespace
