/*
 * Checks the K210 wire format on its own, then runs the flash engine against a simulated chip and
 * compares what the chip received with what the run reported. K210Rig joins the two ends: the
 * engine talks to a fake serial service, the service passes the traffic to the simulator, and
 * engine and service share one virtual clock, so long waits can be checked to the millisecond. A
 * run is usually driven to its end and comes back as a record of progress events, which is matched
 * against the simulator's list of requests. Faults are scripted on the simulator or the service
 * before the run starts.
 */
#include "common/invalid_argument_exception.h"
#include "embedded/flash/k210_command.h"
#include "embedded/flash/k210_flash_engine.h"
#include "k210_isp/k210_isp_simulator.h"
#include "support/fake_serial_device_service.h"
#include "support/flash_run_recorder.h"
#include "support/intel_hex_writer.h"
#include "support/task_outcome.h"
#include "support/virtual_flash_clock.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Stage = FirmwareFlashStage;

// The same seed gives the same bytes on each run, so a failure can be repeated. Different seeds
// keep loader, genuine loader and application images distinct, so one cannot pass for another.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    // bounded(256) excludes its upper limit and yields 0 to 255, so zero bytes and bytes above
    // 0x7F occur in the images too.
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

TEST(K210Command, FramesPayloadsAndStatusTexts)
{
    // A frame is a 16-bit operation, two zero bytes, a 32-bit CRC and the payload, with numbers in
    // little-endian order. The CRC covers the payload only: for "123456789" it is 0xCBF43926 and
    // appears as 2639f4cb, and for an empty payload it is 0. Memory and flash payloads put a
    // 32-bit address and a 32-bit length before the data, so 0x12000 becomes 00200100.
    EXPECT_EQ(k210Crc32("123456789"), 0xCBF43926u); // the standard check value
    EXPECT_EQ(k210Crc32({}), 0u);
    EXPECT_EQ(buildK210Frame(0xC2, {}).toHex(), QByteArray("c200000000000000"));
    EXPECT_EQ(buildK210Frame(0xD4, "123456789").toHex(), QByteArray("d40000002639f4cb313233343536373839"));
    EXPECT_EQ(buildK210MemoryPayload(0x80000000u, "\x01\x02\x03").toHex(), QByteArray("0000008003000000010203"));
    EXPECT_EQ(buildK210FlashPayload(0x12000, {}).toHex(), QByteArray("0020010000000000"));

    // The status is the little-endian number in bytes 2 and 3: 34 12 reads as 0x1234. Bytes after
    // it are ignored, while a reply of three bytes cannot hold a status and throws.
    EXPECT_EQ(k210ReplyStatus(QByteArray::fromHex("c300e000")), 0xE0);
    EXPECT_EQ(k210ReplyStatus(QByteArray::fromHex("c3003412ffff")), 0x1234);
    EXPECT_THROW(k210ReplyStatus(QByteArray::fromHex("c300e0")), InvalidArgumentException);

    // Codes outside 0xE0 to 0xE4 fall back to a text with the code in lower-case hex without
    // padding, hence 0xab.
    const struct {
        quint16 status;
        const char *text;
    } statuses[] = {{0xE0, "成功"},           {0xE1, "数据长度不被接受"}, {0xE2, "数据校验失败"},
                    {0xE3, "设备不支持该命令"}, {0xE4, "设备初始化失败"},   {0x1234, "未知错误 0x1234"},
                    {0xAB, "未知错误 0xab"}};
    for (const auto &s : statuses)
        EXPECT_EQ(k210StatusMessage(s.status), QString::fromUtf8(s.text)) << s.status;
}

// A K210 engine on a virtual clock, talking to the ISP simulator through the fake serial
// service, with an injected loader that the simulator recognises as genuine.
class K210Rig {
public:
    // By default the simulator accepts the very loader the engine sends. Passing a different
    // genuine image makes the board boot code that it does not recognise, and passing an empty
    // optional as the loader makes the source yield nothing.
    explicit K210Rig(std::optional<QByteArray> loader = randomBytes(2500, 1), std::optional<QByteArray> genuine = {})
    {
        simulator = std::make_shared<K210IspSimulator>(genuine.value_or(loader.value_or(QByteArray())));
        service->setPeer(simulator);
        // Serial events are stamped with the time of the engine's own clock. Without this the
        // exact gaps between line changes and writes could not be compared.
        service->setClock([clock = clock] { return clock->now(); });
        K210FlashSettings settings;
        settings.serialService = service;
        settings.clock = clock;
        // A copy: co_return of a captured value would move from the capture.
        settings.loaderSource = [loader]() -> QCoro::Task<std::optional<QByteArray>> {
            co_return std::optional<QByteArray>(loader);
        };
        engine = std::make_shared<K210FlashEngine>(settings);
    }

    // Static, so that a job can also be built for an engine that has no rig. The total a run
    // reports is the sum of the segment sizes.
    static EmbeddedFlashJob job(QList<EmbeddedFlashJobSegment> segments)
    {
        EmbeddedFlashJob job;
        job.portName = QStringLiteral("/dev/ttyUSB0");
        job.chip = EmbeddedChipFamily::k210;
        job.label = QStringLiteral("测试固件");
        job.segments = std::move(segments);
        return job;
    }

    // Blocks until the run has ended. The stream is owned by the local variable, so it stays alive
    // while its events are being recorded.
    FlashRunRecord flash(EmbeddedFlashJob job)
    {
        auto stream = engine->flash(std::move(job));
        return runFlashToEnd(*stream);
    }

    // Also true when no connection was ever made, so that runs whose open is refused can use the
    // same check. Tests that care about the difference look at openedWith() as well.
    bool portClosed() const { return !service->lastConnection() || service->lastConnection()->isClosed(); }

    std::shared_ptr<VirtualFlashClock> clock = VirtualFlashClock::create();
    std::shared_ptr<FakeSerialDeviceService> service = std::make_shared<FakeSerialDeviceService>();
    std::shared_ptr<K210IspSimulator> simulator;
    std::shared_ptr<K210FlashEngine> engine;
};

// Checks that a run ended with exactly one terminal event and that this was the failure. The
// ASSERT lines return from this helper only, not from the calling test; they stop last() from
// being read on an empty list.
void expectOneFailure(const FlashRunRecord &record, const QString &message, qint64 total)
{
    ASSERT_TRUE(record.finished);
    EXPECT_EQ(record.terminalCount(), 1);
    ASSERT_FALSE(record.events.isEmpty());
    EXPECT_EQ(record.last().stage, Stage::failed);
    EXPECT_EQ(record.last().message, message);
    EXPECT_EQ(record.last().done, 0);
    EXPECT_EQ(record.last().total, total);
}

// The loader is fetched before anything else is reported or opened: the failure is the only event,
// with no connecting event ahead of it, and the board is not reset for a run that cannot succeed.
TEST(K210FlashEngine, WithoutALoaderFailsAtOnceAndNeverOpensThePort)
{
    const EmbeddedFlashJob job = K210Rig::job({{0x0, QByteArray(100, 'x')}});
    // No source, a source that yields nothing, a source that yields an empty image.
    K210FlashEngine bare(K210FlashSettings{std::make_shared<FakeSerialDeviceService>()});
    auto stream = bare.flash(job);
    const FlashRunRecord withoutSource = runFlashToEnd(*stream);
    ASSERT_EQ(withoutSource.events.size(), 1);
    expectOneFailure(withoutSource, K210Messages::missingLoader, 100);

    // The genuine image is given separately here, because the loader under test has no bytes for
    // the simulator to compare with.
    for (const std::optional<QByteArray> &loader : {std::optional<QByteArray>(), std::optional<QByteArray>(QByteArray())}) {
        K210Rig rig(loader, randomBytes(10, 2));
        const FlashRunRecord record = rig.flash(job);
        ASSERT_EQ(record.events.size(), 1);
        expectOneFailure(record, K210Messages::missingLoader, 100);
        EXPECT_TRUE(rig.service->openedWith().isEmpty());
    }
}

TEST(K210FlashEngine, LoadsTheLoaderAndWritesSegmentsInFourKilobyteChunks)
{
    K210Rig rig;
    const QByteArray application = randomBytes(10000, 3);
    // Intel HEX text is written as it is: this engine does not decode it.
    const QByteArray hexText = IntelHexWriter::encode({{0, QByteArray(40, 'h')}});
    const FlashRunRecord record = rig.flash(K210Rig::job({{0x10000, application}, {0x200000, hexText}}));
    // Progress counts bytes across segments, not within one. The HEX text counts with its full
    // text length, since it is stored undecoded.
    const qint64 total = application.size() + hexText.size();

    ASSERT_TRUE(record.finished);
    ASSERT_EQ(record.terminalCount(), 1);
    EXPECT_EQ(record.last().stage, Stage::completed) << record.last().message.toStdString();
    EXPECT_EQ(record.last().message, QStringLiteral("烧录完成，请重新上电。"));
    EXPECT_EQ(record.last().done, total);
    EXPECT_TRUE(rig.portClosed());
    EXPECT_EQ(rig.simulator->flash(0x10000, application.size()), application);
    EXPECT_EQ(rig.simulator->flash(0x200000, hexText.size()), hexText);
    EXPECT_EQ(rig.simulator->crcFailures(), 0);

    // The loader: 2,500 bytes as 1,024 + 1,024 + 452 at 0x80000000 upwards, then boot.
    const auto loaderWrites = rig.simulator->requestsOf(K210Op::memoryWrite);
    ASSERT_EQ(loaderWrites.size(), 3);
    const quint32 loaderAddresses[] = {0x80000000u, 0x80000400u, 0x80000800u};
    const qsizetype loaderLengths[] = {1024, 1024, 452};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(loaderWrites[i].address, loaderAddresses[i]);
        EXPECT_EQ(loaderWrites[i].length, loaderLengths[i]);
    }
    ASSERT_EQ(rig.simulator->requestsOf(K210Op::memoryBoot).size(), 1);
    EXPECT_EQ(rig.simulator->requestsOf(K210Op::memoryBoot)[0].address, 0x80000000u);
    EXPECT_EQ(rig.simulator->requestsOf(K210Op::flashInit).size(), 1);

    // 10,000 bytes at 0x10000 as 4,096 + 4,096 + 1,808, then the HEX text in one write.
    const auto flashWrites = rig.simulator->requestsOf(K210Op::flashWrite);
    ASSERT_EQ(flashWrites.size(), 4);
    const quint32 flashAddresses[] = {0x10000, 0x11000, 0x12000, 0x200000};
    const qsizetype flashLengths[] = {4096, 4096, 1808, hexText.size()};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(flashWrites[i].address, flashAddresses[i]);
        EXPECT_EQ(flashWrites[i].length, flashLengths[i]);
    }

    // Every chunk is reported; stages in order; every event carries the total.
    QList<std::pair<Stage, qint64>> seen;
    for (const FirmwareFlashProgress &event : record.events) {
        seen.append({event.stage, event.done});
        EXPECT_EQ(event.total, total);
    }
    // Connecting appears twice, once for the port and once for the loader upload, and the loader's
    // bytes are not counted in done. The second segment continues from 10,000 rather than starting
    // again at 0.
    const QList<std::pair<Stage, qint64>> expected = {
        {Stage::connecting, 0}, {Stage::connecting, 0},   {Stage::erasing, 0},      {Stage::writing, 4096},
        {Stage::writing, 8192}, {Stage::writing, 10000}, {Stage::writing, total}, {Stage::completed, total}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(record.events[0].message, QStringLiteral("正在连接 K210…"));
    EXPECT_EQ(record.events[1].message, QStringLiteral("正在加载烧录引导程序…"));
    EXPECT_EQ(record.events[2].message, QStringLiteral("正在准备闪存…"));
    EXPECT_EQ(record.events[3].message, QStringLiteral("正在写入 测试固件…"));
}

TEST(K210FlashEngine, OpensThePortPlainAndResetsIntoIsp)
{
    K210Rig rig;
    const FlashRunRecord record = rig.flash(K210Rig::job({{0, QByteArray(10, 'a')}}));
    ASSERT_EQ(record.last().stage, Stage::completed);

    ASSERT_EQ(rig.service->openedWith().size(), 1);
    const SerialConnectionOptions options = rig.service->openedWith().first();
    EXPECT_EQ(options.portName, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(options.baudRate, 115200);
    EXPECT_EQ(options.dataBits, 8);
    EXPECT_EQ(options.parity, 0);
    EXPECT_EQ(options.stopBits, 1);
    EXPECT_EQ(options.flowControl, 0);
    EXPECT_EQ(options.readMode, SerialReadMode::eventDriven);
    EXPECT_EQ(options.readTimeout, 20ms);
    EXPECT_EQ(options.writeTimeout, 1200ms);

    // DTR/RTS: off/off, on/off, off/on, off/off, 100 ms apart, then 200 ms before the first NOP.
    QList<std::tuple<qint64, bool, bool>> lines;
    std::optional<qint64> firstWrite;
    for (const FakeSerialEvent &event : rig.service->events()) {
        if (event.kind == FakeSerialEvent::Kind::lines)
            lines.append({event.at.count(), event.dtr, event.rts});
        if (event.kind == FakeSerialEvent::Kind::write && !firstWrite)
            firstWrite = event.at.count();
    }
    ASSERT_EQ(lines.size(), 4);
    // Times are compared relative to the first line change, so the test does not depend on where
    // the virtual clock starts.
    const qint64 start = std::get<0>(lines[0]);
    const QList<std::tuple<qint64, bool, bool>> expected = {
        {start, false, false}, {start + 100, true, false}, {start + 200, false, true}, {start + 300, false, false}};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(firstWrite, std::optional<qint64>(start + 500));
    EXPECT_EQ(rig.simulator->ispEntries(), 1);

    // The same pulse as the chip saw it.
    const K210IspSimulator::IspReset seen = rig.simulator->lastIspReset();
    const struct {
        const char *what;
        qint64 seenMs;
        qint64 expectedMs;
    } pulse[] = {
        {"reset held", seen.resetHeldMs, 100},
        {"boot pin held after the release", seen.bootPinHeldMs, 100},
        {"release to the first NOP", seen.firstFrameAfterMs, 300},
    };
    for (const auto &row : pulse)
        EXPECT_EQ(row.seenMs, row.expectedMs) << row.what;
}

TEST(K210FlashEngine, SynchronisesWithinEightNops)
{
    {
        K210Rig rig;
        // Ignored requests are still recorded, so seven unanswered NOPs and the answered one make
        // eight. This is the last attempt that can succeed.
        rig.simulator->ignore(K210Op::nop, 7);
        const FlashRunRecord record = rig.flash(K210Rig::job({{0, QByteArray(10, 'a')}}));
        EXPECT_EQ(record.last().stage, Stage::completed);
        EXPECT_EQ(rig.simulator->requestsOf(K210Op::nop).size(), 8);
    }
    {
        K210Rig rig;
        rig.simulator->ignore(K210Op::nop, 100);
        const auto started = rig.clock->now();
        const FlashRunRecord record = rig.flash(K210Rig::job({{0, QByteArray(10, 'a')}}));
        expectOneFailure(record, K210Messages::syncFailed, 10);
        EXPECT_EQ(rig.simulator->requestsOf(K210Op::nop).size(), 8);
        // A lower bound, because the reset pulse before the first NOP takes time on the same
        // clock. The eight waits alone make 40 s.
        EXPECT_GE(rig.clock->now() - started, 8 * 5000ms); // eight waits of 5 s on the run's clock
        EXPECT_TRUE(rig.portClosed());
    }
}

TEST(K210FlashEngine, EveryFailureEndsWithOneFailedEventAndAClosedPort)
{
    using Script = std::function<void(K210Rig &)>;
    const QString tooShort = QStringLiteral("烧录失败：K210 reply frame is too short");
    // Each row arms one fault and names the message the user sees. The 9,000 bytes would take
    // three writes (4,096 + 4,096 + 808), so a count of 1 proves that the engine neither repeats
    // the failed chunk nor goes on to the next, and 0 proves that the run stopped before any chunk
    // reached the chip.
    const struct {
        const char *what;
        Script script;
        QString message;
        int flashWrites; // how many flash writes the simulator saw
    } cases[] = {
        {"bad checksum status on a flash write", [](K210Rig &rig) { rig.simulator->answerWithStatus(K210Op::flashWrite, 0xE2, 1); },
         QStringLiteral("设备返回错误：数据校验失败"), 1},
        {"unknown status on a loader chunk", [](K210Rig &rig) { rig.simulator->answerWithStatus(K210Op::memoryWrite, 0x1234, 1); },
         QStringLiteral("设备返回错误：未知错误 0x1234"), 0},
        {"error status ends the sync at once", [](K210Rig &rig) { rig.simulator->answerWithStatus(K210Op::nop, 0xE3); },
         QStringLiteral("设备返回错误：设备不支持该命令"), 0},
        {"too-short reply", [](K210Rig &rig) { rig.simulator->answerTooShort(K210Op::flashInit); }, tooShort, 0},
        {"too-short reply during the sync", [](K210Rig &rig) { rig.simulator->answerTooShort(K210Op::nop); }, tooShort, 0},
        {"silent flash write", [](K210Rig &rig) { rig.simulator->ignore(K210Op::flashWrite, 1); }, K210Messages::noAnswer, 1},
        {"silent boot", [](K210Rig &rig) { rig.simulator->ignore(K210Op::memoryBoot, 1); }, K210Messages::noAnswer, 0},
        {"open refused", [](K210Rig &rig) { rig.service->failNextOpen(QStringLiteral("串口打开失败：Permission denied")); },
         QStringLiteral("串口打开失败：Permission denied"), 0},
        {"lines cannot be set",
         [](K210Rig &rig) {
             // The connection does not exist yet when the script runs, so the fault is armed from
             // the hook that fires once the port is open.
             rig.simulator->onOpened = [](FakeSerialConnection &connection) {
                 connection.failNextConfiguration(QStringLiteral("串口配置失败：I/O error"));
             };
         },
         QStringLiteral("串口配置失败：I/O error"), 0},
        {"write fails mid-flash",
         [](K210Rig &rig) {
             // Armed while the chip handles the flash set-up, so the fault hits the write after
             // it. That is the first flash chunk, which therefore never reaches the simulator and
             // leaves the count at 0.
             rig.simulator->onRequest = [](FakeSerialConnection &connection, quint16 op) {
                 if (op == K210Op::flashInit)
                     connection.failNextWrite(QStringLiteral("串口写入失败：Input/output error"));
             };
         },
         QStringLiteral("串口写入失败：Input/output error"), 0},
        {"read fails while a reply is awaited",
         [](K210Rig &rig) { rig.simulator->failInputOn(K210Op::flashWrite, QStringLiteral("device gone")); },
         QStringLiteral("串口读取失败：device gone"), 1},
    };
    for (const auto &c : cases) {
        // A new rig for each case, since scripted faults and recorded requests would otherwise
        // carry over into the next row.
        K210Rig rig;
        c.script(rig);
        const FlashRunRecord record = rig.flash(K210Rig::job({{0x1000, randomBytes(9000, 4)}}));
        SCOPED_TRACE(c.what);
        expectOneFailure(record, c.message, 9000);
        EXPECT_EQ(rig.simulator->requestsOf(K210Op::flashWrite).size(), c.flashWrites);
        EXPECT_TRUE(rig.portClosed());
    }
}

TEST(K210FlashEngine, ALoaderTheBoardCannotRunLeavesItSilent)
{
    // The board boots whatever it was given; not the genuine loader, so nothing answers
    // the flash commands.
    K210Rig rig(randomBytes(3000, 5), randomBytes(3000, 6));
    const FlashRunRecord record = rig.flash(K210Rig::job({{0, QByteArray(10, 'a')}}));
    expectOneFailure(record, K210Messages::noAnswer, 10);
    // The boot itself was accepted. The failure shows only when the flash command that follows
    // gets no answer.
    EXPECT_EQ(rig.simulator->mode(), K210IspSimulator::Mode::application);
    EXPECT_TRUE(rig.portClosed());
}

TEST(K210FlashEngine, CancellingDuringTheWriteEndsWithoutAFinalEventAndClosesThePort)
{
    K210Rig rig;
    // The board holds the second flash write until the cancel has been asked for, so the
    // run cannot finish before the consumer's cancel reaches it.
    std::atomic_bool cancelAsked{false};
    // Touched only by the hook below, so it needs no atomic. The flag above is set by the progress
    // slot and read by the hook.
    int flashWrites = 0;
    rig.simulator->onRequest = [&](FakeSerialConnection &, quint16 op) {
        if (op == K210Op::flashWrite && ++flashWrites == 2) {
            // This blocks the thread that delivers the request. It must not be the thread that
            // runs the progress slot, or the flag would never be set and the test would hang.
            while (!cancelAsked)
                std::this_thread::sleep_for(1ms);
        }
    };
    // 40,000 bytes make ten chunks, so plenty of work is left when the cancel arrives after the
    // first one.
    auto stream = rig.engine->flash(K210Rig::job({{0, randomBytes(40000, 7)}}));
    auto record = recordFlashRun(*stream);
    std::shared_ptr<TaskOutcome> cancelled;
    QObject::connect(stream.get(), &FlashProgressStream::progress, stream.get(), [&](const FirmwareFlashProgress &event) {
        if (event.stage == Stage::writing && !cancelled) {
            // The cancel is started before the flag is set. In the other order the board could
            // answer the second write and let the run go on before the cancel was asked for. The
            // check on cancelled keeps a later writing event from starting it twice.
            cancelled = startTask(cancelFlash(stream.get()));
            cancelAsked = true;
        }
    });
    stream->listen();
    ASSERT_TRUE(spinUntil([&] { return cancelled && cancelled->finished; }));
    EXPECT_FALSE(cancelled->failed);
    // A cancelled run reports neither completed nor failed; the consumer learns of the end from
    // the cancel task. The second write was already on its way, and no third one may follow it.
    EXPECT_EQ(record->terminalCount(), 0);
    EXPECT_EQ(record->last().stage, Stage::writing);
    EXPECT_TRUE(rig.portClosed());
    EXPECT_EQ(rig.simulator->requestsOf(K210Op::flashWrite).size(), 2);
}

} // namespace
