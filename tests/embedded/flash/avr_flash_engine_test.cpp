/*
 * Runs the AVR flash engine against a fake serial port and checks its progress events, the bytes
 * the host sent and the order of events on the port. A real bootloader executed in simavr covers a
 * full write and the refusal of another chip; a scripted one produces the faults. The fixture's
 * flash() takes a job to its end, while the cancel test holds the stream itself because it has to
 * act in the middle. Page building, HEX resolving and the session's drain are tested directly,
 * without the engine.
 */
#include "embedded/flash/avr_command.h"
#include "embedded/flash/avr_flash_engine.h"
#include "embedded/flash/avr_session.h"

#include "embedded/flash/flash_test_images.h"
#include "fixtures/avr_simavr/simavr_arduino_peer.h"
#include "support/fake_serial_device_service.h"
#include "support/flash_run_recorder.h"
#include "support/task_outcome.h"
#include "support/virtual_flash_clock.h"

#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <map>
#include <optional>
#include <tuple>

using namespace std::chrono_literals;

namespace {

const QString kSyncExhausted = QStringLiteral(
    "未能进入 Arduino 引导程序。请关闭 Arduino IDE/串口监视器，拔下占用 RX/TX 的蓝牙模块，确认串口正确后重试；仍失败时请在开始烧录后按一下 RESET。");
const QString kOutsideApplicationArea = QStringLiteral(
    "固件超出 Arduino Uno 应用程序区。请使用不含 Bootloader 的 .hex 文件，不要选择 with_bootloader.hex。");
// As the last bytes the host sent, this frame proves that the chip was released from programming
// mode and that nothing followed.
const QByteArray kLeave = buildAvrCommand(QByteArray(1, char(AvrStk::leaveProgmode)));
const QByteArray kEnter = buildAvrCommand(QByteArray(1, char(AvrStk::enterProgmode)));

// Only the segments differ between tests; the port name is just a label here, as the fake service
// opens no device.
EmbeddedFlashJob avrJob(QList<EmbeddedFlashJobSegment> segments)
{
    EmbeddedFlashJob job;
    job.portName = QStringLiteral("/dev/ttyACM0");
    job.chip = EmbeddedChipFamily::avr;
    job.label = QStringLiteral("Blink");
    job.segments = std::move(segments);
    return job;
}

// A minimal STK500v1 bootloader for the protocol's edge cases: answers on the port's
// thread, keeps a flash map, and can be told to answer NOSYNC, corrupt a page's read-back,
// go silent after a number of pages or keep printing after its sync answer.
class ScriptedStk500Peer : public FakeSerialPeer {
public:
    bool answerNoSync = false;
    // A byte address, equal to the start of a page. Only the answer is altered, not what `flash`
    // holds.
    std::optional<quint32> corruptPage;
    // Counts pages already programmed: with 10, the tenth page is still acknowledged and the next
    // command is the first without an answer.
    std::optional<int> silentAfterPages;
    bool chatter = false;
    QByteArray signature = QByteArray("\x1E\x95\x0F", 3);

    // Everything received, recorded before any answer is considered, so it also shows commands
    // that got none.
    QByteArray hostBytes;
    std::map<quint32, QByteArray> flash;
    int pagesProgrammed = 0;

    void opened(FakeSerialConnection &connection, const SerialConnectionOptions &) override
    {
        if (!chatter)
            return;
        // A sketch printing as fast as the line allows, as long as the port is open.
        auto *timer = new QTimer(connection.input());
        // The timer lives under the port's input, and a strong pointer in its callback would keep
        // the port alive for as long as the timer runs.
        std::weak_ptr<FakeSerialConnection> weak = connection.shared_from_this();
        QObject::connect(timer, &QTimer::timeout, timer, [weak] {
            if (auto port = weak.lock())
                port->sendToHost(QByteArray(64, 'x'));
        });
        timer->start(1);
    }

    void received(FakeSerialConnection &connection, const QByteArray &bytes) override
    {
        hostBytes += bytes;
        pending_ += bytes;
        // Bytes may arrive in pieces or several commands at once. Complete frames are answered one
        // by one; an incomplete one stays in `pending_` until the rest comes.
        while (!pending_.isEmpty()) {
            const int length = frameLength(quint8(pending_[0]));
            if (pending_.size() < length)
                return;
            const QByteArray frame = pending_.left(length);
            pending_.remove(0, length);
            answer(connection, frame);
        }
    }

private:
    // Length of a whole frame including its end byte. A page write is the command, two size bytes,
    // the memory type, 128 data bytes and the end byte, 133 in all. The page size is fixed, so a
    // host using another one would lose step with this peer.
    static int frameLength(quint8 command)
    {
        switch (command) {
        case AvrStk::loadAddress:
            return 4;
        case AvrStk::progPage:
            return 5 + 128;
        case AvrStk::readPage:
            return 5;
        default:
            return 2;
        }
    }

    void answer(FakeSerialConnection &connection, const QByteArray &frame)
    {
        // Silence comes first, so it also covers the command that leaves programming mode: the
        // engine sends it and gets no answer.
        if (silentAfterPages && pagesProgrammed >= *silentAfterPages)
            return;
        if (answerNoSync) {
            connection.sendToHost(QByteArray(1, char(AvrStk::noSync)));
            return;
        }
        const QByteArray insync(1, char(AvrStk::inSync));
        const QByteArray ok(1, char(AvrStk::ok));
        switch (quint8(frame[0])) {
        case AvrStk::readSign:
            connection.sendToHost(insync + signature + ok);
            return;
        case AvrStk::loadAddress:
            // The protocol addresses words, low byte first: 0x40 0x00 is word 64 and therefore
            // byte address 0x80.
            address_ = (quint32(quint8(frame[1])) | (quint32(quint8(frame[2])) << 8)) * 2;
            break;
        case AvrStk::progPage:
            // The data starts after the command, the two size bytes and the memory type.
            flash[address_] = frame.mid(4, 128);
            ++pagesProgrammed;
            break;
        case AvrStk::readPage: {
            // A page never written reads as 0xFF, like erased flash.
            QByteArray page = flash.count(address_) ? flash[address_] : QByteArray(128, char(0xFF));
            // An unset optional equals no address, so nothing is altered by default. Inverting a
            // byte always makes it differ, whatever the image holds.
            if (corruptPage == address_)
                page[5] = char(~page[5]);
            connection.sendToHost(insync + page + ok);
            return;
        }
        default:
            break;
        }
        connection.sendToHost(insync + ok);
    }

    QByteArray pending_;
    // Set by the last load-address command and not advanced by a page access, so the host has to
    // send an address for each page.
    quint32 address_ = 0;
};

class AvrFlashEngineTest : public ::testing::Test {
protected:
    // Flashes one job and returns its events once the run has ended. Engine and stream are locals,
    // so both are gone before the test looks at the service.
    FlashRunRecord flash(FakeSerialDeviceService &service, EmbeddedFlashJob job, std::shared_ptr<FlashClock> clock)
    {
        AvrFlashEngineSettings settings;
        settings.clock = std::move(clock);
        // The service belongs to the test's stack, so the shared pointer gets a deleter that does
        // nothing.
        AvrFlashEngine engine(std::shared_ptr<FakeSerialDeviceService>(&service, [](auto *) {}), settings);
        auto stream = engine.flash(std::move(job));
        return runFlashToEnd(*stream);
    }

    static bool closedOrNeverOpened(const FakeSerialDeviceService &service)
    {
        const auto connection = service.lastConnection();
        // No connection also counts, so the check holds for a run that failed before opening the
        // port.
        return !connection || connection->isClosed();
    }
};

// --- against a real bootloader in simavr ---------------------------------------------

std::shared_ptr<SimavrArduino> startBoard(const char *bootloader, const char *mcu = "atmega328p")
{
    SimavrArduino::Settings settings;
    settings.bootloaderHex = QString::fromLatin1(bootloader);
    settings.mcu = QString::fromLatin1(mcu);
    auto board = std::make_shared<SimavrArduino>(settings);
    QString error;
    // A fatal assertion cannot be used in a function that returns a value, so the failure is only
    // recorded and the board is returned anyway.
    if (!board->start(&error))
        ADD_FAILURE() << error.toStdString();
    return board;
}

TEST_F(AvrFlashEngineTest, OptibootTakesA30KiBImageAndReadsItBack)
{
    auto board = startBoard(OPTIBOOT_ATMEGA328_HEX);
    FakeSerialDeviceService service;
    auto peer = std::make_shared<SimavrArduinoPeer>(board);
    service.setPeer(peer);
    // 30 * 1024 = 30,720 bytes fill exactly 240 pages of 128, so no padding enters the totals or
    // the comparison below.
    const QByteArray image = randomImage(30 * 1024, 21);
    const auto record = flash(service, avrJob({{0, image}}), nullptr);

    ASSERT_TRUE(record.finished);
    ASSERT_EQ(record.terminalCount(), 1);
    EXPECT_EQ(record.last().stage, FirmwareFlashStage::completed) << record.last().message.toStdString();
    EXPECT_EQ(record.last().message, QStringLiteral("固件写入并校验成功，设备已重启。"));
    EXPECT_EQ(record.last().total, 30 * 1024);
    EXPECT_EQ(record.last().done, 30 * 1024);
    // What the chip holds now, read through simavr rather than the bootloader.
    EXPECT_EQ(board->readFlash(0, image.size()), image);
    EXPECT_TRUE(peer->hostBytes().endsWith(kLeave));
    EXPECT_TRUE(closedOrNeverOpened(service));

    int writing = 0;
    for (const FirmwareFlashProgress &event : record.events)
        writing += event.stage == FirmwareFlashStage::writing;
    // One writing event for each page.
    EXPECT_EQ(writing, 240);
    EXPECT_EQ(record.events[1].message, QStringLiteral("已识别 ATmega328P 引导程序"));

    const SerialConnectionOptions options = service.openedWith().first();
    EXPECT_EQ(options.parity, 0);
    EXPECT_EQ(options.readTimeout, 10ms);
    // The reset pulse: both lines released, asserted, released.
    QList<std::pair<bool, bool>> lines;
    for (const FakeSerialEvent &event : service.events()) {
        if (event.kind == FakeSerialEvent::Kind::lines)
            lines.append({event.dtr, event.rts});
    }
    EXPECT_EQ(lines, (QList<std::pair<bool, bool>>{{false, false}, {true, true}, {false, false}}));
}

TEST_F(AvrFlashEngineTest, AnotherChipIsRefusedByItsSignature)
{
    auto board = startBoard(OPTIBOOT_ATMEGA168_HEX, "atmega168");
    FakeSerialDeviceService service;
    auto peer = std::make_shared<SimavrArduinoPeer>(board);
    service.setPeer(peer);
    // 1000 bytes need 8 pages, so the total reported is 8 * 128 = 1024, padding included.
    const auto record = flash(service, avrJob({{0, randomImage(1000, 22)}}), nullptr);
    ASSERT_EQ(record.terminalCount(), 1);
    EXPECT_EQ(record.last().stage, FirmwareFlashStage::failed);
    EXPECT_EQ(record.last().message,
              QStringLiteral("芯片型号不匹配：检测到签名 1E 94 06，当前 Arduino UNO 主控需要 ATmega328P（1E 95 0F）。请确认选择的是当前产品的 Arduino 主控串口。"));
    EXPECT_EQ(record.last().total, 1024);
    // The signature is compared before programming mode is entered, so there is also nothing to
    // leave.
    EXPECT_FALSE(peer->hostBytes().contains(kEnter));
    EXPECT_FALSE(peer->hostBytes().contains(kLeave));
    EXPECT_TRUE(closedOrNeverOpened(service));
}

// --- page building and early refusals ---------------------------------------------------

TEST(AvrPages, PagesHoldTheirBytesAtTheirPositions)
{
    // From address 100 the first page has room for 128 - 100 = 28 bytes; the other 22 start the
    // second page. Whatever the image does not cover is filled with 0xFF.
    const QByteArray fifty = randomImage(50, 23);
    const QList<AvrPage> pages = buildAvrPages({{100, fifty}});
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].address, 0u);
    EXPECT_EQ(pages[0].data, QByteArray(100, char(0xFF)) + fifty.left(28));
    EXPECT_EQ(pages[1].address, 128u);
    EXPECT_EQ(pages[1].data, fifty.mid(28) + QByteArray(128 - 22, char(0xFF)));

    // Two segments sharing a page, given in descending order: one page, the later byte wins.
    const QList<AvrPage> shared = buildAvrPages({{0x210, QByteArray(4, 'b')}, {0x200, QByteArray(0x12, 'a')}});
    ASSERT_EQ(shared.size(), 1);
    EXPECT_EQ(shared[0].address, 0x200u);
    // 'a' covers 0x200 to 0x211 and 'b' 0x210 to 0x213. At 0x210 and 0x211 the 'a' segment wins
    // because it comes later in the list, not because of its address.
    EXPECT_EQ(shared[0].data.mid(0x0E, 8), QByteArray("aaaabb") + QByteArray(2, char(0xFF)));

    // Pages come out in ascending order whatever the order of the segments.
    const QList<AvrPage> descending = buildAvrPages({{0x400, QByteArray(1, 'z')}, {0, QByteArray(1, 'y')}});
    ASSERT_EQ(descending.size(), 2);
    EXPECT_LT(descending[0].address, descending[1].address);

    // 0x7E00 is 32,256 bytes, or 252 * 128: the whole application area. One byte more is refused,
    // and so is an offset below zero.
    EXPECT_EQ(buildAvrPages({{0, QByteArray(0x7E00, 'x')}}).size(), 252);
    for (const EmbeddedFlashJobSegment &outside :
         {EmbeddedFlashJobSegment{0, QByteArray(0x7E01, 'x')}, EmbeddedFlashJobSegment{-1, QByteArray(1, 'x')}}) {
        try {
            buildAvrPages({outside});
            ADD_FAILURE() << "accepted " << outside.offset << "+" << outside.bytes.size();
        } catch (const AvrFlashException &error) {
            EXPECT_EQ(error.message(), kOutsideApplicationArea);
        }
    }
}

TEST(AvrPages, HexSegmentsAreShiftedByTheirOffset)
{
    // One record of four bytes at address 0 and the end record. The address inside the HEX is
    // added to the segment's offset, giving 0x100; the second segment is not HEX and keeps its
    // bytes and its offset.
    const QByteArray hex = ":0400000001020304F2\r\n:00000001FF\r\n";
    const QList<EmbeddedFlashJobSegment> resolved = resolveAvrSegments({{0x100, hex}, {0x300, QByteArray("raw")}});
    ASSERT_EQ(resolved.size(), 2);
    EXPECT_EQ(resolved[0].offset, 0x100);
    EXPECT_EQ(resolved[0].bytes, QByteArray("\x01\x02\x03\x04", 4));
    EXPECT_EQ(resolved[1].offset, 0x300);
}

// Each of these images is refused while it is being prepared, so the run consists of a single
// failure event and the board is never reset.
TEST_F(AvrFlashEngineTest, ImagesThatCannotBeWrittenFailBeforeThePortOpens)
{
    struct Case {
        const char *name;
        QList<EmbeddedFlashJobSegment> segments;
        QString message;
    };
    // A HEX file that includes the bootloader: a record at 0x7E00.
    const QByteArray withBootloader = ":020000000102FB\r\n:027E000001027D\r\n:00000001FF\r\n";
    // The malformed record adds up to 2 and so needs the checksum FE, but carries FF. The UTF-16
    // bytes are written as separate literals because \0 directly followed by a 0 would be read as
    // one octal escape.
    const QList<Case> cases = {
        {"bootloader records", {{0, withBootloader}}, kOutsideApplicationArea},
        {"no data", {{0, QByteArray()}}, QStringLiteral("固件不包含可烧录的数据。")},
        {"malformed HEX", {{0, QByteArray(":0100000001FF\r\n:00000001FF\r\n")}},
         QStringLiteral("固件 HEX 格式无效：Intel HEX 记录校验和不符。")},
        // Saved as UTF-16 by an editor: not HEX to the sniff, but chosen as a ".hex" file.
        {"file named as HEX that is not HEX", {{0, QByteArray("\xFF\xFE:\0" "0\0" "0\0", 8), true}},
         QStringLiteral("固件 HEX 格式无效：固件文件是 UTF-16 编码的文本，请另存为 ASCII 编码的 Intel HEX 文件后重试。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSerialDeviceService service;
        const EmbeddedFlashJob job = avrJob(c.segments);
        const auto record = flash(service, job, VirtualFlashClock::create());
        ASSERT_EQ(record.terminalCount(), 1);
        ASSERT_EQ(record.events.size(), 1);
        EXPECT_EQ(record.last().stage, FirmwareFlashStage::failed);
        EXPECT_EQ(record.last().message, c.message);
        EXPECT_EQ(record.last().done, 0);
        // No pages exist at this point, so the total is the job's own byte count and not a
        // multiple of 128.
        EXPECT_EQ(record.last().total, job.totalBytes());
        EXPECT_TRUE(service.openedWith().isEmpty());
    }
}

// --- protocol edge cases against a scripted bootloader ------------------------------------

TEST_F(AvrFlashEngineTest, TheResetPulseKeepsItsTimingsBeforeTheFirstSync)
{
    // Released, asserted 50 ms later, released 50 ms after that; the bootloader then gets
    // 200 ms to start before the first GET_SYNC.
    auto clock = VirtualFlashClock::create();
    FakeSerialDeviceService service;
    // Port events are stamped from the clock the engine waits on, so the differences between them
    // are exact.
    service.setClock([clock] { return clock->now(); });
    auto peer = std::make_shared<ScriptedStk500Peer>();
    service.setPeer(peer);
    const auto record = flash(service, avrJob({{0, randomImage(200, 23)}}), clock);
    ASSERT_EQ(record.last().stage, FirmwareFlashStage::completed) << record.last().message.toStdString();

    QList<std::tuple<qint64, bool, bool>> lines;
    std::optional<qint64> firstWrite;
    for (const FakeSerialEvent &event : service.events()) {
        if (event.kind == FakeSerialEvent::Kind::lines)
            lines.append({event.at.count(), event.dtr, event.rts});
        // Only the first write matters here: it is the first GET_SYNC.
        if (event.kind == FakeSerialEvent::Kind::write && !firstWrite)
            firstWrite = event.at.count();
    }
    ASSERT_EQ(lines.size(), 3);
    // Times are taken relative to the first line change, so nothing that happens before it
    // matters.
    const qint64 start = std::get<0>(lines[0]);
    const QList<std::tuple<qint64, bool, bool>> expected = {
        {start, false, false}, {start + 50, true, true}, {start + 100, false, false}};
    EXPECT_EQ(lines, expected);
    // 50 ms until the lines are asserted, 50 ms until they are released and 200 ms for the
    // bootloader make 300.
    EXPECT_EQ(firstWrite, std::optional<qint64>(start + 300));
}

TEST_F(AvrFlashEngineTest, NoSyncAnswersExhaustFiveAttempts)
{
    FakeSerialDeviceService service;
    auto peer = std::make_shared<ScriptedStk500Peer>();
    peer->answerNoSync = true;
    service.setPeer(peer);
    const auto record = flash(service, avrJob({{0, randomImage(200, 24)}}), VirtualFlashClock::create());
    ASSERT_EQ(record.terminalCount(), 1);
    EXPECT_EQ(record.last().message, kSyncExhausted);
    // Exactly five sync requests and nothing else: without sync the engine neither enters
    // programming mode nor sends the command to leave it.
    EXPECT_EQ(peer->hostBytes, buildAvrCommand(QByteArray(1, char(AvrStk::getSync))).repeated(5));
    EXPECT_TRUE(closedOrNeverOpened(service));
}

TEST_F(AvrFlashEngineTest, ReadBackDifferenceNamesThePage)
{
    FakeSerialDeviceService service;
    auto peer = std::make_shared<ScriptedStk500Peer>();
    // The second page, so one page has already compared equal when the difference is found.
    peer->corruptPage = 0x0080;
    service.setPeer(peer);
    const auto record = flash(service, avrJob({{0, randomImage(600, 25)}}), VirtualFlashClock::create());
    ASSERT_EQ(record.terminalCount(), 1);
    EXPECT_EQ(record.last().message,
              QStringLiteral("固件校验失败：地址 0x0080 的回读内容与写入内容不一致，请检查 USB 连接后重试。"));
    // 600 bytes are padded to five pages, 640 bytes.
    EXPECT_EQ(record.last().total, 5 * 128);
    EXPECT_TRUE(peer->hostBytes.endsWith(kLeave));
}

TEST_F(AvrFlashEngineTest, LeavesProgrammingModeOnEveryWayOutAfterEnteringIt)
{
    struct Case {
        const char *name;
        std::function<void(ScriptedStk500Peer &, FakeSerialDeviceService &)> inject;
        QString message;
    };
    const QList<Case> cases = {
        // Each read's own 2 s runs out before the page's 5 s: the silent-device message.
        {"page 10 never acknowledged", [](ScriptedStk500Peer &peer, FakeSerialDeviceService &) {
             peer.silentAfterPages = 10;
         }, QStringLiteral("设备无响应。请关闭 Arduino IDE/串口监视器，拔下蓝牙模块，确认串口正确后重试；仍失败时请在开始烧录后按一下 RESET。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSerialDeviceService service;
        auto peer = std::make_shared<ScriptedStk500Peer>();
        service.setPeer(peer);
        // The fault is set before the run starts, since the peer reads its settings while
        // answering on the port's thread.
        c.inject(*peer, service);
        // 4096 bytes are 32 pages, so the fault falls well inside the writing phase.
        const auto record = flash(service, avrJob({{0, randomImage(4096, 26)}}), VirtualFlashClock::create());
        ASSERT_EQ(record.terminalCount(), 1);
        EXPECT_EQ(record.last().message, c.message);
        // The peer has stopped answering by now, so this shows that the command was sent, not that
        // it was acknowledged.
        EXPECT_TRUE(peer->hostBytes.endsWith(kLeave));
        EXPECT_TRUE(closedOrNeverOpened(service));
    }
}

TEST_F(AvrFlashEngineTest, AWriteFailureAfterPageTenStillLeavesProgrammingMode)
{
    class FailingAfterTen : public ScriptedStk500Peer {
    public:
        void received(FakeSerialConnection &connection, const QByteArray &bytes) override
        {
            // The base class goes first, so the page count already includes the bytes just
            // received.
            ScriptedStk500Peer::received(connection, bytes);
            // The count stays at 10 when later bytes arrive; the flag keeps the failure to a
            // single write. Later writes work again, which is how the leave command can still
            // reach the peer.
            if (pagesProgrammed == 10 && !failed_) {
                failed_ = true;
                connection.failNextWrite(QStringLiteral("串口写入失败：设备已断开"));
            }
        }

    private:
        bool failed_ = false;
    };
    FakeSerialDeviceService service;
    auto peer = std::make_shared<FailingAfterTen>();
    service.setPeer(peer);
    const auto record = flash(service, avrJob({{0, randomImage(4096, 27)}}), VirtualFlashClock::create());
    ASSERT_EQ(record.terminalCount(), 1);
    EXPECT_EQ(record.last().message, QStringLiteral("串口写入失败：设备已断开"));
    EXPECT_EQ(peer->pagesProgrammed, 10);
    EXPECT_TRUE(peer->hostBytes.endsWith(kLeave));
    EXPECT_TRUE(closedOrNeverOpened(service));
}

TEST_F(AvrFlashEngineTest, CancellingWhileWritingLeavesProgrammingModeAndClosesThePort)
{
    // The board holds its answer to the second page until the cancel has been asked
    // for, so the run cannot write every page before the consumer's cancel reaches it.
    class HoldingPeer : public ScriptedStk500Peer {
    public:
        // Set where the progress events are received and read on the port's thread, hence atomic.
        std::atomic_bool cancelAsked{false};
        void received(FakeSerialConnection &connection, const QByteArray &bytes) override
        {
            // Blocks the port's thread before the bytes that follow the second page are handled,
            // so no third page can be programmed until the flag is set.
            if (pagesProgrammed == 2)
                while (!cancelAsked)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ScriptedStk500Peer::received(connection, bytes);
        }
    };
    FakeSerialDeviceService service;
    auto peer = std::make_shared<HoldingPeer>();
    service.setPeer(peer);
    AvrFlashEngineSettings settings;
    settings.clock = VirtualFlashClock::create();
    // Built here and not through the fixture's flash(), which returns only after the run has
    // ended, when there is nothing left to cancel.
    AvrFlashEngine engine(std::shared_ptr<FakeSerialDeviceService>(&service, [](auto *) {}), settings);
    auto stream = engine.flash(avrJob({{0, randomImage(4096, 28)}}));
    auto record = recordFlashRun(*stream);
    std::shared_ptr<TaskOutcome> cancelling;
    QObject::connect(stream.get(), &FlashProgressStream::progress, stream.get(), [&](const FirmwareFlashProgress &event) {
        // Writing events repeat, so the pointer also serves as a mark that the cancel was already
        // requested.
        if (event.stage == FirmwareFlashStage::writing && !cancelling) {
            cancelling = startTask(stream->cancel());
            // Set only after the cancel has been started; the other way round the board could go
            // on before the engine knows of it.
            peer->cancelAsked = true;
        }
    });
    // Listening starts only now, after the recorder and the cancelling handler are connected, so
    // neither misses an event.
    stream->listen();
    // The cancel completes only once the port is closed (the connection itself may be
    // gone by then, so the service's log is what shows the close).
    ASSERT_TRUE(spinUntil([&] { return cancelling && cancelling->finished; }));
    EXPECT_FALSE(cancelling->failed);
    ASSERT_FALSE(service.events().empty());
    EXPECT_EQ(service.events().front().kind, FakeSerialEvent::Kind::opened);
    EXPECT_EQ(service.events().back().kind, FakeSerialEvent::Kind::close);
    // A cancelled run ends without a completed or failed event.
    EXPECT_EQ(record->terminalCount(), 0);
    EXPECT_TRUE(peer->hostBytes.endsWith(kLeave));
    // The image has 32 pages, so a smaller count shows that the cancel took effect during the
    // writing.
    EXPECT_LT(peer->pagesProgrammed, 32);
}

TEST_F(AvrFlashEngineTest, ABoardThatKeepsPrintingIsStillFlashed)
{
    // Without a bound the drain after the sync answer would read the chatter for ever.
    FakeSerialDeviceService service;
    auto peer = std::make_shared<ScriptedStk500Peer>();
    peer->chatter = true;
    service.setPeer(peer);
    // No virtual clock here: the chatter comes from a QTimer, which runs in real time.
    const auto record = flash(service, avrJob({{0, randomImage(256, 29)}}), nullptr);
    ASSERT_EQ(record.terminalCount(), 1);
    // The chatter also lands between the commands' answers, so the flash may fail later
    // with an unexpected reply; what matters is that it ends.
    EXPECT_TRUE(record.finished);
    EXPECT_TRUE(closedOrNeverOpened(service));
}

// What the board sends after its sync answer: bursts of `burst` bytes 10 ms apart
// (`bursts` of them, or for ever when 0).
struct DrainScript {
    int burst;
    int bursts;
};

struct DrainResult {
    // Written last in the drain and atomic, so a thread that sees it true also sees the two plain
    // fields below.
    std::atomic_bool finished{false};
    qint64 endedAfterMs = -1;
    qsizetype sent = 0;
};

// One drain on a fake port, the board sending on the virtual clock.
QCoro::Task<> drainAgainst(std::shared_ptr<VirtualFlashClock> clock, DrainScript script, DrainResult &result)
{
    SerialConnectionOptions options;
    options.portName = QStringLiteral("/dev/ttyACM0");
    auto connection = std::make_shared<FakeSerialConnection>(
        options, nullptr, [clock] { return clock->now(); }, std::make_shared<std::vector<FakeSerialEvent>>());
    AvrSession session(connection, *clock, AvrSession::Limits{});
    // Started before the first burst is due, so the session is already receiving when bytes
    // arrive.
    connection->input()->listen();

    int burstsSent = 0;
    std::vector<std::unique_ptr<FlashClockTimer>> timers;
    // Sends one burst and schedules the next until the script is used up: with 5 bursts they fall
    // at 10, 20, 30, 40 and 50 ms. For an endless script the counter is not touched, and only
    // clearing the timers stops it.
    std::function<void()> sendBurst = [&] {
        connection->sendToHost(QByteArray(script.burst, 'p'));
        result.sent += script.burst;
        if (script.bursts == 0 || ++burstsSent < script.bursts)
            timers.push_back(clock->startTimer(10ms, sendBurst));
    };
    timers.push_back(clock->startTimer(10ms, sendBurst));

    const qint64 start = clock->now().count();
    auto draining = session.drainUntilQuiet();
    co_await draining;
    result.endedAfterMs = clock->now().count() - start;
    // The callbacks refer to locals of this coroutine, so pending timers must go before it ends.
    timers.clear();
    session.dispose();
    result.finished = true;
}

TEST(AvrSessionDrain, EndsAfterSilenceOrAtItsTimeAndByteLimits)
{
    // The drain ends 60 ms after the last byte, or at the latest 1 s after it began or
    // once 4096 bytes came.
    const AvrSession::Limits limits;
    // The rows below are worked out from these three values; changing a limit means recalculating
    // them.
    ASSERT_EQ(limits.quietGap, 60ms);
    ASSERT_EQ(limits.drainLimit, 1000ms);
    ASSERT_EQ(limits.drainByteLimit, 4096);
    struct Row {
        const char *name;
        DrainScript script;
        qint64 earliestEndMs;
        qint64 latestEndMs;
        qsizetype sentAtMost;
    };
    // Five bytes end at 50 ms, and 60 ms of silence make 110. One byte every 10 ms never leaves
    // such a gap, so the 1 s limit ends it after about 100 bytes. Bursts of 64 reach 4096 after 64
    // of them, at 640 ms; the last two rows allow for one burst more.
    const Row rows[] = {
        {"five bytes, then silence", {1, 5}, 50 + 60, 50 + 60, 5},
        {"a sketch printing slowly", {1, 0}, 1000, 1010, 101},
        {"a sketch printing fast", {64, 0}, 640, 650, 4096 + 64},
    };
    for (const Row &row : rows) {
        // Flashes run on workers started after the virtual clock (its plain event dispatcher).
        auto clock = VirtualFlashClock::create();
        QThread worker;
        worker.start();
        // An object living on the worker thread, so that the call queued to it starts the drain
        // there.
        QObject anchor;
        anchor.moveToThread(&worker);
        DrainResult result;
        std::shared_ptr<TaskOutcome> outcome;
        // Blocking, so `outcome` has been assigned before this thread goes on.
        QMetaObject::invokeMethod(&anchor, [&] { outcome = startTask(drainAgainst(clock, row.script, result)); },
                                  Qt::BlockingQueuedConnection);
        const bool ended = spinUntil([&] { return result.finished.load(); }, 10000);
        // The worker is stopped before the assertion, because a failed one returns at once and
        // destroying a running QThread aborts the program.
        worker.quit();
        worker.wait();
        ASSERT_TRUE(ended) << row.name;
        EXPECT_GE(result.endedAfterMs, row.earliestEndMs) << row.name;
        EXPECT_LE(result.endedAfterMs, row.latestEndMs) << row.name;
        EXPECT_LE(result.sent, row.sentAtMost) << row.name;
    }
}

} // namespace
