/*
 * Runs the STM32 flash engine against a simulated bootloader behind a fake serial service, and
 * checks the events it reports, the bytes that reach the simulated flash and whether the port ends
 * up closed. The fixture holds the virtual clock and the service; a test installs a peer, runs a
 * job and then inspects the peer's simulator and the recorded events. The peer has to be in place
 * before the run starts, because it gives the answers. Faults come from switches on the service or
 * from peers subclassed to change their state as bytes arrive.
 */
#include "embedded/flash/stm32_flash_engine.h"

#include "embedded/flash/intel_hex.h"
#include "embedded/flash/stm32_command.h"

#include "embedded/flash/flash_test_images.h"
#include "fixtures/stm32_bootloader/stm32_simulator_peer.h"
#include "support/fake_serial_device_service.h"
#include "support/flash_run_recorder.h"
#include "support/intel_hex_writer.h"
#include "support/task_outcome.h"
#include "support/virtual_flash_clock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Intel HEX text for bytes at an absolute address (16-byte data records, linear address records).
QByteArray hexText(quint32 address, const QByteArray &bytes)
{
    return IntelHexWriter::encode({{address, bytes}}, 16, "\r\n");
}

class Stm32FlashEngineTest : public ::testing::Test {
protected:
    // Also called by hand inside some looping tests: a new service forgets earlier connections and
    // opens, so portClosed() speaks for the current case alone.
    void SetUp() override
    {
        clock_ = VirtualFlashClock::create();
        service_ = std::make_shared<FakeSerialDeviceService>();
    }

    // The default settings describe a chip that completes a whole run. The returned pointer is the
    // same object the service uses, so its simulator can be read after the run.
    std::shared_ptr<Stm32SimulatorPeer> usePeer(Stm32SimulatorSettings settings = {})
    {
        auto peer = std::make_shared<Stm32SimulatorPeer>(settings);
        service_->setPeer(peer);
        return peer;
    }

    Stm32FlashEngine engine()
    {
        Stm32FlashEngineSettings settings;
        // Timeouts and waits run on this clock, so a silent board costs virtual seconds, not real
        // ones.
        settings.clock = clock_;
        return Stm32FlashEngine(service_, settings);
    }

    FlashRunRecord flash(QList<EmbeddedFlashJobSegment> segments)
    {
        EmbeddedFlashJob job;
        job.portName = QStringLiteral("/dev/ttyUSB0");
        job.chip = EmbeddedChipFamily::stm32;
        job.label = QStringLiteral("固件");
        job.segments = std::move(segments);
        // The engine is a temporary that is gone after this statement, while the stream runs on in
        // the next one, so a stream must not lean on the engine object that made it.
        auto stream = engine().flash(job);
        return runFlashToEnd(*stream);
    }

    bool portClosed() const
    {
        const auto connection = service_->lastConnection();
        // A run that ended before the port was opened has no connection and counts as closed.
        return !connection || connection->isClosed();
    }

    std::shared_ptr<VirtualFlashClock> clock_;
    std::shared_ptr<FakeSerialDeviceService> service_;
};

TEST_F(Stm32FlashEngineTest, WritesRawAndHexSegmentsByteExactAndStartsTheFirmware)
{
    auto peer = usePeer();
    const QByteArray raw = randomImage(1001, 1);
    const QByteArray hexPayload = randomImage(3000, 2);
    const auto record = flash({{0, raw}, {0x1234, hexText(0x08004000, hexPayload)}});

    ASSERT_TRUE(record.finished);
    ASSERT_EQ(record.terminalCount(), 1);
    EXPECT_EQ(record.last().stage, FirmwareFlashStage::completed) << record.last().message.toStdString();
    EXPECT_EQ(record.last().message, QStringLiteral("烧录完成，请将 BOOT0 拨回并重启设备。"));
    // The 1001 raw bytes are padded to whole words, 1004; 3000 is already a multiple of 4. Each
    // event carries this padded total, even those sent before the first write.
    const qint64 total = 1004 + 3000;
    for (const FirmwareFlashProgress &event : record.events)
        EXPECT_EQ(event.total, total);
    EXPECT_EQ(record.last().done, total);

    const Stm32BootloaderSimulator &chip = peer->simulator();
    EXPECT_EQ(chip.flashAt(0x08000000, 1001), raw);
    EXPECT_EQ(chip.flashAt(0x08000000 + 1001, 3), QByteArray(3, char(0xFF)));
    // HEX records carry absolute addresses: the segment's offset has no effect.
    EXPECT_EQ(chip.flashAt(0x08004000, 3000), hexPayload);
    EXPECT_EQ(chip.counters().massErases, 1);
    EXPECT_EQ(chip.counters().writesOverUnerasedFlash, 0);
    // Blocks hold at most 256 bytes: 1004 bytes need 4 of them (3 × 256 = 768, rest 236) and 3000
    // bytes need 12 (11 × 256 = 2816, rest 184).
    EXPECT_EQ(chip.counters().writes, 4 + 12);
    EXPECT_TRUE(chip.jumped());
    EXPECT_EQ(chip.jumpAddress(), 0x08000000u);

    ASSERT_EQ(service_->openedWith().size(), 1);
    const SerialConnectionOptions options = service_->openedWith().first();
    EXPECT_EQ(options.baudRate, 115200);
    EXPECT_EQ(options.parity, 2);
    EXPECT_EQ(options.dataBits, 8);
    EXPECT_EQ(options.stopBits, 1);
    EXPECT_EQ(options.readTimeout, 20ms);
    for (const FakeSerialEvent &event : service_->events())
        EXPECT_NE(event.kind, FakeSerialEvent::Kind::lines) << "the engine never drives DTR or RTS";
    EXPECT_TRUE(portClosed());

    QList<FirmwareFlashStage> stages;
    for (const FirmwareFlashProgress &event : record.events) {
        // Repeated events of one stage are folded into one entry, so the check fixes the order of
        // stages and not how many events each sends. A return to an earlier stage would show as an
        // extra entry.
        if (stages.isEmpty() || stages.last() != event.stage)
            stages.append(event.stage);
    }
    EXPECT_EQ(stages, (QList<FirmwareFlashStage>{FirmwareFlashStage::connecting, FirmwareFlashStage::erasing,
                                                 FirmwareFlashStage::writing, FirmwareFlashStage::verifying,
                                                 FirmwareFlashStage::completed}));
    EXPECT_EQ(record.events[1].message, QStringLiteral("已连接 STM32（芯片 ID 0x410，Bootloader 3.1）"));
}

TEST_F(Stm32FlashEngineTest, OffsetsBelowMainFlashAreRelativeToIt)
{
    auto peer = usePeer();
    const QByteArray low = randomImage(256, 3);
    const QByteArray absolute = randomImage(8, 4);
    // 0x4000 is below 0x08000000 and has the base added, giving 0x08004000. 0x08010000 is already
    // inside main flash and is taken as it stands; adding the base again would give 0x10010000.
    const auto record = flash({{0x4000, low}, {0x08010000, absolute}});
    ASSERT_EQ(record.last().stage, FirmwareFlashStage::completed) << record.last().message.toStdString();
    EXPECT_EQ(peer->simulator().flashAt(0x08004000, 256), low);
    EXPECT_EQ(peer->simulator().flashAt(0x08010000, 8), absolute);
}

TEST_F(Stm32FlashEngineTest, UnalignedImagesAreWrittenAsWholeWordsPaddedWithFF)
{
    struct Case {
        const char *name;
        QList<EmbeddedFlashJobSegment> segments;
        quint32 address; // where the image's first byte must land
        QByteArray image;
        qint64 total;    // the bytes written, whole words
    };
    const QByteArray five = randomImage(5, 7);
    const QByteArray hexPayload = randomImage(37, 8);
    // Worked totals: five bytes at 0x08004002 touch the words at 0x08004000 and 0x08004004, so 8
    // bytes; 37 bytes from 0x08000101 end at 0x08000125 and cover 0x08000100 to 0x08000127, so 40.
    // In the last row the first word holds bytes of both segments, so they have to be joined
    // before writing; written apart, that word would be programmed twice.
    const Case cases[] = {
        {"raw segment at an odd offset", {{0x4002, five}}, 0x08004002, five, 8},
        {"HEX region at an odd address", {{0, hexText(0x08000101, hexPayload)}}, 0x08000101, hexPayload, 40},
        {"two segments sharing a word", {{0x200, five.left(2)}, {0x202, five.mid(2)}}, 0x08000200, five, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new peer brings an erased chip, so data of the previous case can't satisfy or spoil
        // this one.
        auto peer = usePeer();
        const auto record = flash(c.segments);
        ASSERT_EQ(record.last().stage, FirmwareFlashStage::completed) << record.last().message.toStdString();
        EXPECT_EQ(record.last().total, c.total);
        const Stm32BootloaderSimulator &chip = peer->simulator();
        EXPECT_EQ(chip.counters().unalignedWrites, 0);
        EXPECT_EQ(chip.counters().nacks, 0);
        EXPECT_EQ(chip.counters().writesOverUnerasedFlash, 0);
        EXPECT_EQ(chip.flashAt(c.address, int(c.image.size())), c.image);
        // The padding around the image is erased flash.
        const quint32 wordStart = c.address & ~3u;
        // For 0x08004002 the word starts 2 bytes earlier, so 2 bytes of FF are expected; for
        // 0x08000200 the length is 0 and both sides are empty.
        EXPECT_EQ(chip.flashAt(wordStart, int(c.address - wordStart)), QByteArray(int(c.address - wordStart), char(0xFF)));
    }
}

TEST_F(Stm32FlashEngineTest, ASegmentNamedAsHexThatDoesNotDecodeIsRefusedNotWrittenRaw)
{
    // A ".hex" file saved as UTF-16 text by an editor: it does not look like HEX to the
    // sniff, but it was chosen as HEX and must not reach the chip as raw bytes.
    const QString text = QStringLiteral(":020000040800F2\r\n:00000001FF\r\n");
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    // Guards the premise: if the sniff ever recognised this text, the case would no longer
    // exercise the explicit HEX flag set below.
    ASSERT_FALSE(looksLikeIntelHex(utf16));

    auto peer = usePeer();
    // The third field, true, says the segment was chosen as HEX. Without it the sniff alone
    // decides, and this text would pass for a raw image.
    const auto record = flash({{0, utf16, true}});
    ASSERT_EQ(record.terminalCount(), 1);
    EXPECT_EQ(record.last().stage, FirmwareFlashStage::failed);
    EXPECT_EQ(record.last().message, QStringLiteral("固件 HEX 格式无效：固件文件是 UTF-16 编码的文本，请另存为 ASCII 编码的 Intel HEX 文件后重试。"));
    EXPECT_TRUE(service_->openedWith().isEmpty());
    EXPECT_EQ(peer->simulator().counters().writes, 0);

    // An extended address whose data runs past 4 GiB is refused with its line, before
    // any port opens (it would otherwise wrap into the chip's flash).
    const QByteArray beyond(":02000004FFFFFC\r\n:10FFF800000102030405060708090A0B0C0D0E0F81\r\n:00000001FF\r\n");
    // The records build the address 0xFFFFFFF8 and carry 16 bytes, so 8 fit below 4 GiB and 8 run
    // past it. The expected 2 is the line of the data record.
    const auto refused = flash({{0, beyond, true}});
    ASSERT_EQ(refused.terminalCount(), 1);
    EXPECT_EQ(refused.last().message, QStringLiteral("固件 HEX 格式无效：") + IntelHexMessages::beyondAddressSpace(2));
    EXPECT_TRUE(service_->openedWith().isEmpty());
}

// The simulator's own strictness is checked here, since the alignment test above relies on it: a
// simulator that took partial words would let an unpadded image pass.
TEST(Stm32BootloaderSimulator, RefusesWriteAddressesAndLengthsThatAreNotWholeWords)
{
    struct Case {
        const char *name;
        quint32 address;
        int length;
        QByteArray replies; // sync, command, address, data: ACK 0x79 or NACK 0x1F
        bool accepted;
    };
    const Case cases[] = {
        {"aligned", 0x08000000, 8, QByteArray("\x79\x79\x79\x79"), true},
        {"unaligned address", 0x08000002, 8, QByteArray("\x79\x79\x1F"), false},
        {"unaligned length", 0x08000000, 6, QByteArray("\x79\x79\x79\x1F"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Stm32BootloaderSimulator chip;
        QByteArray replies;
        chip.setReply([&](const QByteArray &bytes) { replies += bytes; });
        chip.feed(QByteArray(1, char(0x7F)));
        chip.feed(buildStm32Command(0x31));
        chip.feed(buildStm32Address(c.address));
        // The data block is sent when the sync, the command and the address were all acknowledged;
        // after a refused address the chip expects no data, and the extra bytes could bring extra
        // replies.
        if (replies.size() == 3 && replies.endsWith(char(0x79)))
            chip.feed(buildStm32WriteBlock(QByteArray(c.length, char(0x5A))));
        EXPECT_EQ(replies, c.replies);
        EXPECT_EQ(chip.counters().unalignedWrites, c.accepted ? 0 : 1);
        // A refused write has to leave the flash as it was, so the fill byte 5A is found if and
        // only if the row was accepted.
        EXPECT_EQ(chip.flashAt(0x08000000, 1) == QByteArray(1, char(0x5A)), c.accepted);
    }
}

TEST_F(Stm32FlashEngineTest, EraseFormFollowsTheOfferedCommands)
{
    struct Case {
        const char *name;
        // Given with explicit lengths in the rows, because the lists start with a zero byte and a
        // plain C string would end there.
        QByteArray commands;
        int extended;
        int standard;
        QString failure;
    };
    const QList<Case> cases = {
        {"both offered", QByteArray("\x00\x02\x21\x31\x43\x44", 6), 1, 0, {}},
        {"only Erase", QByteArray("\x00\x02\x21\x31\x43", 5), 0, 1, {}},
        {"neither", QByteArray("\x00\x02\x21\x31", 4), 0, 0,
         QStringLiteral("该 STM32 Bootloader 不支持全片擦除（缺少 0x43/0x44 命令）。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Stm32SimulatorSettings settings;
        settings.commands = c.commands;
        auto peer = usePeer(settings);
        const auto record = flash({{0, randomImage(64, 5)}});
        ASSERT_EQ(record.terminalCount(), 1);
        // massErases counts the extended form, 0x44, and standardMassErases the standard form,
        // 0x43. With both offered the extended one has to be chosen, and just one of them may run.
        EXPECT_EQ(peer->simulator().counters().massErases, c.extended);
        EXPECT_EQ(peer->simulator().counters().standardMassErases, c.standard);
        if (c.failure.isEmpty()) {
            EXPECT_EQ(record.last().stage, FirmwareFlashStage::completed) << record.last().message.toStdString();
        } else {
            EXPECT_EQ(record.last().stage, FirmwareFlashStage::failed);
            EXPECT_EQ(record.last().message, c.failure);
            EXPECT_EQ(peer->simulator().counters().writes, 0);
        }
        EXPECT_TRUE(portClosed());
    }
}

TEST_F(Stm32FlashEngineTest, RefusalsNameTheStepAndTheLikelyCause)
{
    struct Case {
        const char *name;
        std::function<void(Stm32SimulatorSettings &)> configure;
        QString message;
    };
    // The reported list length is the number of commands plus one for the version byte: no
    // commands give 1, 64 give 65. The second row leaves out 0x02, so the run already stops at the
    // chip ID.
    const QList<Case> cases = {
        {"write protection ends the erase", [](Stm32SimulatorSettings &s) { s.writeProtected = true; },
         QStringLiteral("执行全片擦除时被设备拒绝。芯片可能启用了写保护。")},
        {"a command the bootloader does not offer",
         [](Stm32SimulatorSettings &s) { s.commands = QByteArray("\x00\x21\x31\x44", 4); },
         QStringLiteral("读取芯片 ID 时被设备拒绝。请确认设备仍处于 STM32 系统引导程序模式。")},
        {"an empty capability list", [](Stm32SimulatorSettings &s) { s.commands = QByteArray(); },
         QStringLiteral("Bootloader 返回了无效的能力列表长度 1。")},
        {"a capability list of 65", [](Stm32SimulatorSettings &s) { s.commands = QByteArray(64, char(0x44)); },
         QStringLiteral("Bootloader 返回了无效的能力列表长度 65。")},
        {"a chip id of five bytes", [](Stm32SimulatorSettings &s) { s.chipId = QByteArray(5, char(4)); },
         QStringLiteral("Bootloader 返回了无效的芯片 ID 长度 5。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Stm32SimulatorSettings settings;
        c.configure(settings);
        usePeer(settings);
        const auto record = flash({{0, randomImage(512, 6)}});
        ASSERT_EQ(record.terminalCount(), 1);
        EXPECT_EQ(record.last().stage, FirmwareFlashStage::failed);
        EXPECT_EQ(record.last().message, c.message);
        EXPECT_EQ(record.last().done, 0);
        EXPECT_TRUE(portClosed());
    }
}

TEST_F(Stm32FlashEngineTest, WriteProtectedWriteCarriesTheProtectionHint)
{
    // Protection that only refuses writes (the erase already went through).
    class RefusingWrites : public Stm32SimulatorPeer {
    public:
        void received(FakeSerialConnection &connection, const QByteArray &bytes) override
        {
            // The check comes before the call to the base class, so the erase itself runs
            // unprotected; protection starts with the first bytes that arrive after it.
            if (simulator().counters().massErases > 0)
                simulator().setWriteProtected(true);
            Stm32SimulatorPeer::received(connection, bytes);
        }
    };
    service_->setPeer(std::make_shared<RefusingWrites>());
    const auto record = flash({{0, randomImage(16, 7)}});
    EXPECT_EQ(record.last().message, QStringLiteral("发送写入地址 0x08000000 时被设备拒绝。芯片可能启用了写保护。"));
}

TEST_F(Stm32FlashEngineTest, CapabilityListOf64IsAccepted)
{
    Stm32SimulatorSettings settings;
    // 5 + 58 = 63 commands, which with the version byte make 64, the longest list accepted; one
    // more is refused above as 65.
    settings.commands = QByteArray("\x00\x02\x21\x31\x44", 5) + QByteArray(58, char(0x63));
    ASSERT_EQ(settings.commands.size(), 63);
    usePeer(settings);
    const auto record = flash({{0, randomImage(4, 8)}});
    EXPECT_EQ(record.last().stage, FirmwareFlashStage::completed) << record.last().message.toStdString();
}

TEST_F(Stm32FlashEngineTest, GoWithoutAcknowledgementStillCompletes)
{
    Stm32SimulatorSettings settings;
    settings.acknowledgeGo = false;
    auto peer = usePeer(settings);
    const auto record = flash({{0, randomImage(100, 9)}});
    ASSERT_EQ(record.terminalCount(), 1);
    // A missing acknowledgement of Go is no failure: the image is already written and verified by
    // then.
    EXPECT_EQ(record.last().stage, FirmwareFlashStage::completed) << record.last().message.toStdString();
    EXPECT_TRUE(peer->simulator().jumped());
}

TEST_F(Stm32FlashEngineTest, ABootloaderSynchronisedEarlierIsAccepted)
{
    auto peer = usePeer();
    peer->simulator().feed(QByteArray(1, char(0x7F))); // an earlier run synchronised it
    const auto record = flash({{0, randomImage(32, 10)}});
    EXPECT_EQ(record.last().stage, FirmwareFlashStage::completed) << record.last().message.toStdString();
    // One sync came from the byte fed before the run and one from the engine, so its first attempt
    // was enough.
    EXPECT_EQ(peer->simulator().counters().syncs, 2);
}

TEST_F(Stm32FlashEngineTest, ASilentBoardGetsSixSyncAttempts)
{
    auto peer = usePeer();
    peer->setSilent(true);
    const auto started = clock_->now();
    const auto record = flash({{0, randomImage(32, 11)}});
    ASSERT_EQ(record.terminalCount(), 1);
    EXPECT_EQ(record.last().message, QStringLiteral("未能进入 STM32 引导程序。请将 BOOT0 跳线拨到 1、重新上电后再试。"));
    EXPECT_EQ(peer->hostBytes(), QByteArray(6, char(0x7F)));
    // Six attempts of 3 s each on the virtual clock.
    EXPECT_EQ(clock_->now() - started, 18s);
    EXPECT_TRUE(portClosed());
}

TEST_F(Stm32FlashEngineTest, ABoardThatStopsAnsweringGivesTheDeviceMessage)
{
    class FallsSilent : public Stm32SimulatorPeer {
    public:
        void received(FakeSerialConnection &connection, const QByteArray &bytes) override
        {
            // Checked before the bytes are passed on, so the third block is still acknowledged and
            // the silence begins at the next command. The sync has long succeeded, which is why
            // the message differs from that of a board silent from the start.
            if (simulator().counters().writes >= 3)
                setSilent(true);
            Stm32SimulatorPeer::received(connection, bytes);
        }
    };
    service_->setPeer(std::make_shared<FallsSilent>());
    const auto record = flash({{0, randomImage(2048, 12)}});
    ASSERT_EQ(record.terminalCount(), 1);
    EXPECT_EQ(record.last().message, QStringLiteral("设备无响应，请确认 BOOT0 已拨到 1 并重新上电。"));
    EXPECT_TRUE(portClosed());
}

TEST_F(Stm32FlashEngineTest, AnEmptyJobStillErasesAndStarts)
{
    auto peer = usePeer();
    const auto record = flash({});
    ASSERT_EQ(record.last().stage, FirmwareFlashStage::completed);
    EXPECT_EQ(record.last().done, 0);
    EXPECT_EQ(record.last().total, 0);
    EXPECT_EQ(peer->simulator().counters().massErases, 1);
    EXPECT_TRUE(peer->simulator().jumped());
}

TEST_F(Stm32FlashEngineTest, MalformedHexFailsBeforeThePortOpens)
{
    // The first record's bytes sum to 02, so a valid checksum would be FE and not FF. No peer is
    // installed because the run has to end before a port is needed.
    const auto record = flash({{0, QByteArray(":0100000001FF\r\n:00000001FF\r\n")}});
    ASSERT_EQ(record.terminalCount(), 1);
    EXPECT_EQ(record.last().stage, FirmwareFlashStage::failed);
    EXPECT_EQ(record.last().message, QStringLiteral("固件 HEX 格式无效：Intel HEX 记录校验和不符。"));
    EXPECT_EQ(record.last().total, 0);
    EXPECT_TRUE(service_->openedWith().isEmpty());
}

TEST_F(Stm32FlashEngineTest, WritingEventsAreThrottledButTheLastOneShows)
{
    // Each data frame takes 10 ms on the (virtual) line: about one writing event in five.
    class TimedLine : public Stm32SimulatorPeer {
    public:
        explicit TimedLine(std::shared_ptr<VirtualFlashClock> clock) : clock_(std::move(clock)) {}
        void received(FakeSerialConnection &connection, const QByteArray &bytes) override
        {
            // A full block with its length and checksum is 258 bytes, while commands and addresses
            // are far shorter, so the clock moves for data frames alone.
            if (bytes.size() > 200)
                clock_->advance(10ms);
            Stm32SimulatorPeer::received(connection, bytes);
        }

    private:
        std::shared_ptr<VirtualFlashClock> clock_;
    };
    service_->setPeer(std::make_shared<TimedLine>(clock_));
    const int blocks = 100;
    const auto record = flash({{0, randomImage(blocks * 256, 13)}});
    ASSERT_EQ(record.last().stage, FirmwareFlashStage::completed) << record.last().message.toStdString();
    QList<qint64> writingDone;
    for (const FirmwareFlashProgress &event : record.events) {
        if (event.stage == FirmwareFlashStage::writing)
            writingDone.append(event.done);
    }
    // 1 s of writing: the first block, then one event per 50 ms, and the last block.
    EXPECT_GE(writingDone.size(), 19);
    // At 10 ms a block, events fall on blocks 1, 6, 11 and so on to 96, which is 20, and the last
    // block makes 21. The bounds leave a little room around that.
    EXPECT_LE(writingDone.size(), 22);
    EXPECT_EQ(writingDone.first(), 256);
    EXPECT_EQ(writingDone.last(), blocks * 256);
    EXPECT_TRUE(std::is_sorted(writingDone.begin(), writingDone.end()));
}

TEST_F(Stm32FlashEngineTest, InjectedFaultsEndWithOneFailedEventAndAClosedPort)
{
    struct Case {
        const char *name;
        std::function<void(FakeSerialDeviceService &, Stm32SimulatorPeer &)> inject;
        QString message;
    };
    class ScriptedPeer : public Stm32SimulatorPeer {
    public:
        std::function<void(FakeSerialConnection &, Stm32SimulatorPeer &)> onReceive;
        void received(FakeSerialConnection &connection, const QByteArray &bytes) override
        {
            // The base class goes first, so the write count already includes this block and an
            // injected fault strikes the engine's next step.
            Stm32SimulatorPeer::received(connection, bytes);
            if (onReceive)
                onReceive(connection, *this);
        }
    };
    const QString writeFailure = QStringLiteral("串口写入失败：设备已断开");
    const QList<Case> cases = {
        {"open fails", [](FakeSerialDeviceService &service, Stm32SimulatorPeer &) {
             service.failNextOpen(QStringLiteral("串口打开失败：权限不足"));
         }, QStringLiteral("串口打开失败：权限不足")},
        {"a write fails mid-flash", [writeFailure](FakeSerialDeviceService &, Stm32SimulatorPeer &peer) {
             static_cast<ScriptedPeer &>(peer).onReceive = [writeFailure](FakeSerialConnection &connection,
                                                                          Stm32SimulatorPeer &self) {
                 if (self.simulator().counters().writes == 2)
                     connection.failNextWrite(writeFailure);
             };
         }, QStringLiteral("启动写入时：") + writeFailure},
        {"the input fails mid-flash", [](FakeSerialDeviceService &, Stm32SimulatorPeer &peer) {
             static_cast<ScriptedPeer &>(peer).onReceive = [](FakeSerialConnection &connection, Stm32SimulatorPeer &self) {
                 if (self.simulator().counters().writes == 2) {
                     self.setSilent(true);
                     connection.failInput(QStringLiteral("设备已拔出"));
                 }
             };
         }, QStringLiteral("串口读取失败：设备已拔出")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto peer = std::make_shared<ScriptedPeer>();
        service_->setPeer(peer);
        c.inject(*service_, *peer);
        const auto record = flash({{0, randomImage(2048, 14)}});
        ASSERT_TRUE(record.finished);
        ASSERT_EQ(record.terminalCount(), 1);
        EXPECT_EQ(record.last().stage, FirmwareFlashStage::failed);
        EXPECT_EQ(record.last().message, c.message);
        // The failed event reports 0 even when two blocks were already written.
        EXPECT_EQ(record.last().done, 0);
        EXPECT_TRUE(portClosed());
    }
}

TEST_F(Stm32FlashEngineTest, CancellingWhileWritingEndsWithoutAFinalEventAndClosesThePort)
{
    usePeer();
    EmbeddedFlashJob job;
    job.portName = QStringLiteral("/dev/ttyUSB0");
    job.label = QStringLiteral("固件");
    job.segments = {{0, randomImage(8192, 15)}};
    auto stream = engine().flash(job);
    auto record = recordFlashRun(*stream);
    bool cancelled = false;
    // Connected before listen() is called, so the first writing event can't slip by. The flag
    // keeps later writing events from cancelling again.
    QObject::connect(stream.get(), &FlashProgressStream::progress, stream.get(),
                     [&](const FirmwareFlashProgress &event) {
                         if (event.stage != FirmwareFlashStage::writing || cancelled)
                             return;
                         cancelled = true;
                         startTask(stream->cancel());
                     });
    stream->listen();
    // Cancellation sends no final event to wait for, so the closed port is the sign that the run
    // is over.
    ASSERT_TRUE(spinUntil([&] { return cancelled && portClosed(); }));
    EXPECT_EQ(record->terminalCount(), 0);
}

} // namespace
