/*
 * Runs whole flash jobs through the serial ESP engine against a simulated boot ROM and checks both
 * ends: the ROM's flash contents, request log and boot mode, and the progress events the caller
 * receives. EspFlashRig joins engine, fake serial service, clock and ROM; a test plants its faults
 * before calling flash, then reads the record and the ROM's counters. The EspRomSimulator tests
 * drive the ROM without an engine, to pin down the reset timing and framing the other tests lean
 * on. The last tests put the native USB engine around a rig's serial engine and expect the same
 * behaviour.
 */
#include "esp_flash_test_rig.h"

#include "embedded/flash/esp_command.h"
#include "embedded/flash/esp_native_usb_flash_engine.h"
#include "embedded/flash/slip_codec.h"
#include "support/await_task.h"

#include <QtEndian>

using namespace std::chrono_literals;
using Fault = EspRomSimulator::Fault;

namespace {

// Ends the messages for a step that got no answer in time. An error status from the loader does
// not carry it, as the block 17 case below shows.
const QString noAnswerHint =
    QStringLiteral("请确认设备已开机、串口未被占用；部分主板需按住 BOOT 键上电才能进入烧录模式。");

// Decodes up to count little-endian words and stops at the last complete one, so a short request
// yields a shorter list instead of a read past the end. Asking for 5 words of a 16-byte
// FLASH_BEGIN gives 4, which is how one call serves both layouts.
QList<quint32> wordsOf(const QByteArray &data, int count)
{
    QList<quint32> words;
    for (int i = 0; i < count && (i + 1) * 4 <= data.size(); ++i)
        words.append(qFromLittleEndian<quint32>(data.constData() + i * 4));
    return words;
}

// Keeps the order in which the ROM logged the requests over the rig's lifetime, so the log spans
// several flash runs. A retried command appears once per attempt.
QList<EspRomSimulator::Request> requestsOf(const EspRomSimulator &rom, quint8 op)
{
    QList<EspRomSimulator::Request> found;
    for (const auto &request : rom.requests()) {
        if (request.op == op)
            found.append(request);
    }
    return found;
}

QStringList messagesOf(const FlashRunRecord &record)
{
    QStringList messages;
    for (const FirmwareFlashProgress &event : record.events)
        messages.append(event.message);
    return messages;
}

} // namespace

TEST(EspSerialFlashEngine, AMultiSegmentJobLandsByteExactInEveryFamily)
{
    for (EmbeddedChipFamily chip : {EmbeddedChipFamily::esp32, EmbeddedChipFamily::esp32s2, EmbeddedChipFamily::esp32s3,
                                    EmbeddedChipFamily::esp32c3}) {
        SCOPED_TRACE(embeddedChipFamilyId(chip).toStdString());
        EspFlashRig rig({chip});
        // The sizes end differently within the 1024-byte blocks: 3000 bytes need three blocks with
        // 72 bytes of padding, 3072 fill three exactly, and 20000 need 20 with the last
        // part-filled.
        const QByteArray bootloader = EspFlashRig::randomBytes(3000, 1);
        const QByteArray partitions = EspFlashRig::randomBytes(3072, 2);
        const QByteArray application = EspFlashRig::randomBytes(20000, 3);
        const FlashRunRecord record = rig.flash(EspFlashRig::job(
            chip, {{0x1000, bootloader}, {0x8000, partitions}, {0x10000, application}}));

        ASSERT_TRUE(record.finished);
        EXPECT_EQ(record.terminalCount(), 1);
        EXPECT_EQ(record.last().stage, FirmwareFlashStage::completed) << record.last().message.toStdString();
        EXPECT_EQ(record.last().message, QStringLiteral("测试固件 烧录完成"));
        EXPECT_EQ(rig.rom->incompleteFlashEnds(), 0);
        EXPECT_EQ(rig.rom->flash(0x1000, 3000), bootloader);
        EXPECT_EQ(rig.rom->flash(0x1000 + 3000, 72), QByteArray(72, '\xFF')); // the padded last block
        EXPECT_EQ(rig.rom->flash(0x8000, 3072), partitions);
        EXPECT_EQ(rig.rom->flash(0x10000, 20000), application);
        EXPECT_EQ(rig.rom->bootsIntoLoader(), 1);
        EXPECT_EQ(rig.rom->bootMode(), EspRomSimulator::BootMode::running); // reset into the new firmware
        EXPECT_TRUE(rig.portClosed());

        const qint64 total = 3000 + 3072 + 20000;
        EXPECT_EQ(record.events.first().message, QStringLiteral("进入下载模式…"));
        EXPECT_EQ(record.events[1].message, QStringLiteral("已连接 ") + embeddedChipFamilyLabel(chip));
        EXPECT_EQ(record.events[2].message, QStringLiteral("擦除 0x1000 起始的 3000 字节…"));
        EXPECT_TRUE(messagesOf(record).contains(QStringLiteral("擦除 0x10000 起始的 20000 字节…")));
        EXPECT_TRUE(messagesOf(record).contains(QStringLiteral("写入 26072 / 26072 字节")));
        EXPECT_EQ(record.events[record.events.size() - 2].message, QStringLiteral("重启设备…"));
        EXPECT_EQ(record.events[record.events.size() - 2].done, total);
        qint64 lastDone = 0;
        for (const FirmwareFlashProgress &event : record.events) {
            EXPECT_EQ(event.total, total);
            if (event.stage == FirmwareFlashStage::writing) {
                EXPECT_GE(event.done, lastDone);
                lastDone = event.done;
            }
            if (event.stage == FirmwareFlashStage::connecting)
                EXPECT_EQ(event.done, 0);
        }

        // FLASH_BEGIN carries a fifth word for every chip but the ESP32.
        const auto begins = requestsOf(*rig.rom, EspCommand::flashBegin);
        ASSERT_EQ(begins.size(), 3);
        const QList<quint32> expected = chip == EmbeddedChipFamily::esp32
                                            ? QList<quint32>{20000, 20, 1024, 0x10000}
                                            : QList<quint32>{20000, 20, 1024, 0x10000, 0};
        // The byte size is checked as well because wordsOf reads at most five words here, so a
        // sixth would go unnoticed in the next comparison. It must be 16 for the ESP32 and 20 for
        // the others.
        EXPECT_EQ(begins[2].data.size(), expected.size() * 4);
        EXPECT_EQ(wordsOf(begins[2].data, 5), expected);
    }
}

TEST(EspSerialFlashEngine, ASegmentIsSentInPaddedBlocksWithRestartingSequenceNumbers)
{
    EspFlashRig rig;
    const QByteArray image = EspFlashRig::randomBytes(2500, 7);
    const FlashRunRecord record = rig.flash(EspFlashRig::job(EmbeddedChipFamily::esp32, {{0x10000, image}}));
    ASSERT_EQ(record.last().stage, FirmwareFlashStage::completed);

    const auto begins = requestsOf(*rig.rom, EspCommand::flashBegin);
    ASSERT_EQ(begins.size(), 1);
    // Size, block count, block size and offset: 2500 bytes round up to 3 blocks of 1024, while the
    // size word stays unpadded.
    EXPECT_EQ(wordsOf(begins[0].data, 4), (QList<quint32>{2500, 3, 1024, 0x10000}));
    const auto blocks = requestsOf(*rig.rom, EspCommand::flashData);
    ASSERT_EQ(blocks.size(), 3);
    for (int k = 0; k < 3; ++k) {
        // Each block opens with a 16-byte header whose first word is the padded length, 1024 even
        // for the last block, and whose second is the sequence number from 0. The checksum covers
        // what follows those 16 bytes, padding included.
        EXPECT_EQ(wordsOf(blocks[k].data, 4), (QList<quint32>{1024, quint32(k), 0, 0}));
        EXPECT_EQ(blocks[k].checksum, espChecksum(blocks[k].data.mid(16)));
    }
    // 2500 - 2048 leaves 452 image bytes in the last block, and 1024 - 452 = 572 bytes of 0xFF
    // fill it. Erased flash reads as 0xFF, so the padded area still looks erased.
    EXPECT_EQ(blocks[2].data.mid(16, 452), image.mid(2048));
    EXPECT_EQ(blocks[2].data.mid(16 + 452), QByteArray(572, '\xFF'));
    QList<qint64> written;
    for (const FirmwareFlashProgress &event : record.events) {
        if (event.stage == FirmwareFlashStage::writing)
            written.append(event.done);
    }
    // The last step is 452, not 1024: padding is not reported as written, so done ends exactly at
    // the image size.
    EXPECT_EQ(written, (QList<qint64>{1024, 2048, 2500}));
}

TEST(EspSerialFlashEngine, AnnouncedFlashSizeIsThePowerOfTwoAboveTheLastByteAndAtLeastFourMiB)
{
    struct Row {
        const char *name;
        QList<EmbeddedFlashJobSegment> segments;
        qint64 size;
    };
    // In the first row 0x3FFC00 + 1024 = 0x400000, so the last byte is 0x3FFFFF and 4 MiB is still
    // enough; one more byte doubles the size. With no segments the 4 MiB minimum applies.
    const Row rows[] = {
        {"ends at 4 MiB", {{0x1000, QByteArray(10, 'a')}, {0x3FFC00, QByteArray(1024, 'b')}}, 4 * 1024 * 1024},
        {"one byte past 4 MiB", {{0x3FFC00, QByteArray(1025, 'c')}}, 8 * 1024 * 1024},
        {"no segments", {}, 4 * 1024 * 1024},
    };
    for (const Row &row : rows) {
        EspFlashRig rig;
        const FlashRunRecord record = rig.flash(EspFlashRig::job(EmbeddedChipFamily::esp32, row.segments));
        EXPECT_EQ(record.last().stage, FirmwareFlashStage::completed) << row.name;
        EXPECT_EQ(rig.rom->announcedFlashSize(), row.size) << row.name;
        if (row.segments.isEmpty()) {
            // Straight from the SPI set-up to the restart.
            QList<quint8> codes = rig.rom->requestCodes();
            codes.removeAll(EspCommand::sync);
            EXPECT_EQ(codes, (QList<quint8>{EspCommand::readReg, EspCommand::spiAttach, EspCommand::spiSetParams,
                                            EspCommand::flashEnd}));
            EXPECT_EQ(messagesOf(record), (QStringList{QStringLiteral("进入下载模式…"), QStringLiteral("已连接 ESP32"),
                                                       QStringLiteral("重启设备…"), QStringLiteral("测试固件 烧录完成")}));
            for (const FirmwareFlashProgress &event : record.events)
                EXPECT_EQ(event.total, 0);
        }
    }
}

TEST(EspSerialFlashEngine, EraseAllClearsTheWholeFlashBeforeWriting)
{
    EspFlashRig rig({EmbeddedChipFamily::esp32s3});
    const QByteArray old = EspFlashRig::randomBytes(4096, 9);
    // The first run leaves data at 2 MiB, well outside the segment written next, so finding 0xFF
    // there afterwards points to the whole erase.
    ASSERT_EQ(rig.flash(EspFlashRig::job(EmbeddedChipFamily::esp32s3, {{0x200000, old}})).last().stage,
              FirmwareFlashStage::completed);
    ASSERT_EQ(rig.rom->flash(0x200000, 4096), old);

    EmbeddedFlashJob job = EspFlashRig::job(EmbeddedChipFamily::esp32s3, {{0x1000, QByteArray(100, '\x11')}});
    job.eraseAll = true;
    const FlashRunRecord record = rig.flash(job);
    ASSERT_EQ(record.last().stage, FirmwareFlashStage::completed);
    EXPECT_EQ(rig.rom->flash(0x200000, 4096), QByteArray(4096, '\xFF'));
    EXPECT_EQ(rig.rom->flash(0x1000, 100), QByteArray(100, '\x11'));
    EXPECT_TRUE(messagesOf(record).contains(QStringLiteral("擦除整片 Flash…")));
    const auto begins = requestsOf(*rig.rom, EspCommand::flashBegin);
    ASSERT_EQ(begins.size(), 3); // first flash, whole erase, segment
    // The whole erase is a FLASH_BEGIN for 4 MiB at offset 0 with zero blocks announced, so no
    // FLASH_DATA belongs to it. The 4 MiB is the announced minimum, as the job itself ends at
    // 0x1064. The index is 1 because the log still holds the first run's request.
    EXPECT_EQ(wordsOf(begins[1].data, 5), (QList<quint32>{4 * 1024 * 1024, 0, 1024, 0, 0}));
}

TEST(EspSerialFlashEngine, AFasterBaudRateIsAskedAtTheBootRateThenUsedForTheDataPhase)
{
    for (int baudRate : {115200, 921600}) {
        SCOPED_TRACE(baudRate);
        EspFlashRig rig;
        EmbeddedFlashJob job = EspFlashRig::job(EmbeddedChipFamily::esp32, {{0x10000, QByteArray(5000, '\x42')}});
        job.baudRate = baudRate;
        const FlashRunRecord record = rig.flash(job);
        ASSERT_EQ(record.last().stage, FirmwareFlashStage::completed) << record.last().message.toStdString();
        EXPECT_EQ(rig.rom->flash(0x10000, 5000), QByteArray(5000, '\x42'));
        EXPECT_EQ(rig.rom->garbledWrites(), 0);
        EXPECT_EQ(rig.rom->incompleteFlashEnds(), 0);

        const auto changes = requestsOf(*rig.rom, EspCommand::changeBaudRate);
        QList<int> portRates;
        bool flushedAfterSwitch = false;
        for (const FakeSerialEvent &event : rig.service->events()) {
            if (event.kind == FakeSerialEvent::Kind::baudRate)
                portRates.append(event.baudRate);
            // A flush counts only once a baud rate change has been seen, so one made before the
            // switch cannot satisfy the check. Bytes taken in around the switch may be misread,
            // and flushing keeps them out of the next answer.
            if (event.kind == FakeSerialEvent::Kind::flushInput && !portRates.isEmpty())
                flushedAfterSwitch = true;
        }
        if (baudRate == 115200) {
            EXPECT_TRUE(changes.isEmpty());
            EXPECT_TRUE(portRates.isEmpty());
            EXPECT_EQ(rig.service->openedWith().first().baudRate, 115200);
        } else {
            ASSERT_EQ(changes.size(), 1);
            // The change request must still travel at 115200, since the ROM listens at the old
            // rate until it has handled it; the blocks that follow must arrive at the new one.
            // Switching the port first would show up here as a request at 921600.
            EXPECT_EQ(wordsOf(changes[0].data, 2), (QList<quint32>{921600, 0}));
            EXPECT_EQ(changes[0].baudRate, 115200);
            EXPECT_EQ(portRates, QList<int>{921600});
            EXPECT_TRUE(flushedAfterSwitch);
            for (const auto &block : requestsOf(*rig.rom, EspCommand::flashData))
                EXPECT_EQ(block.baudRate, 921600);
        }
    }
}

TEST(EspSerialFlashEngine, WrongOrUnknownChipsFailWithTheirMessages)
{
    struct Row {
        EmbeddedChipFamily romChip;
        std::optional<quint32> magic;
        EmbeddedChipFamily jobChip;
        QString message;
    };
    // The rows cover two known but different chips and two unknown magics. The second row gives an
    // explicit magic that must still be read as an ESP32-C3, and the last shows that the message
    // prints hex in lower case without leading zeros, 0x0000ABCD as 0xabcd.
    const Row rows[] = {
        {EmbeddedChipFamily::esp32, std::nullopt, EmbeddedChipFamily::esp32s3,
         QStringLiteral("芯片不匹配：固件面向 ESP32-S3，检测到 ESP32。请检查烧录目标选择。")},
        {EmbeddedChipFamily::esp32c3, 0x4881606F, EmbeddedChipFamily::esp32s2,
         QStringLiteral("芯片不匹配：固件面向 ESP32-S2，检测到 ESP32-C3。请检查烧录目标选择。")},
        {EmbeddedChipFamily::esp32, 0x12345678, EmbeddedChipFamily::esp32,
         QStringLiteral("无法识别芯片（magic 0x12345678），请确认设备已进入烧录模式。")},
        {EmbeddedChipFamily::esp32, 0x0000ABCD, EmbeddedChipFamily::esp32,
         QStringLiteral("无法识别芯片（magic 0xabcd），请确认设备已进入烧录模式。")},
    };
    for (const Row &row : rows) {
        EspFlashRig rig({row.romChip, row.magic});
        const FlashRunRecord record = rig.flash(EspFlashRig::job(row.jobChip, {{0x10000, QByteArray(10, 'x')}}));
        ASSERT_TRUE(record.finished);
        EXPECT_EQ(record.terminalCount(), 1);
        EXPECT_EQ(record.last().stage, FirmwareFlashStage::failed);
        EXPECT_EQ(record.last().message, row.message);
        EXPECT_EQ(record.last().done, 0);
        EXPECT_TRUE(rig.portClosed());
        // The chip check has to come before the first FLASH_BEGIN, because that command erases: a
        // mismatch must leave the old firmware in place.
        EXPECT_TRUE(requestsOf(*rig.rom, EspCommand::flashBegin).isEmpty());
    }
}

TEST(EspSerialFlashEngine, ABoardThatNeverAnswersSyncFailsAfterSevenAttempts)
{
    EspFlashRig rig;
    // The fault's numbers are the first request of that op it hits, counted from 1, and how many
    // in a row; 1000 is far more than the engine tries. Only the answer is dropped, so each
    // attempt still reaches the request log.
    rig.rom->addFault({Fault::Kind::dropResponse, EspCommand::sync, 1, 1000});
    const FlashRunRecord record = rig.flash(EspFlashRig::job(EmbeddedChipFamily::esp32, {{0, QByteArray(10, 'x')}}));
    EXPECT_EQ(record.terminalCount(), 1);
    EXPECT_EQ(record.last().stage, FirmwareFlashStage::failed);
    EXPECT_EQ(record.last().message, QStringLiteral("设备无响应：") + noAnswerHint);
    EXPECT_EQ(requestsOf(*rig.rom, EspCommand::sync).size(), 7);
    EXPECT_EQ(rig.rom->bootsIntoLoader(), 1); // the reset is not repeated
    // An initial 250 ms plus seven waits of 500 ms gives at least 3750 ms on the rig's clock.
    EXPECT_GE(rig.clock->now(), 250ms + 7 * 500ms);
    EXPECT_TRUE(rig.portClosed());
}

TEST(EspSerialFlashEngine, ALateSyncAnswerIsEnough)
{
    EspFlashRig rig;
    // Six answers are lost, so the seventh attempt, the last one allowed, is the one that
    // succeeds.
    rig.rom->addFault({Fault::Kind::dropResponse, EspCommand::sync, 1, 6});
    const FlashRunRecord record = rig.flash(EspFlashRig::job(EmbeddedChipFamily::esp32, {{0, QByteArray(10, 'x')}}));
    EXPECT_EQ(record.last().stage, FirmwareFlashStage::completed) << record.last().message.toStdString();
    EXPECT_EQ(requestsOf(*rig.rom, EspCommand::sync).size(), 7);
}

TEST(EspSerialFlashEngine, FlashBeginIsRetriedOnceAndOtherCommandsNever)
{
    struct Row {
        const char *name;
        Fault fault;
        bool eraseAll;
        QString message; // empty: completes
        qsizetype begins;
    };
    // A lost FLASH_BEGIN gets one more try, so two losses in a row end the job. The wait named in
    // the message depends on the size erased: 3s for the 3000-byte segment, 120s for the 4 MiB
    // whole erase. Request numbers in a fault start at 1 and block labels at 0, so the second
    // FLASH_DATA is block 1. A corrupted answer gets no message of its own; it ends as a timeout.
    const Row rows[] = {
        {"one lost FLASH_BEGIN answer", {Fault::Kind::dropResponse, EspCommand::flashBegin, 1, 1}, false, {}, 2},
        {"two lost FLASH_BEGIN answers", {Fault::Kind::dropResponse, EspCommand::flashBegin, 1, 2}, false,
         QStringLiteral("擦除无响应（等待 3s 超时）。") + noAnswerHint, 2},
        {"whole erase of 4 MiB unanswered", {Fault::Kind::dropResponse, EspCommand::flashBegin, 1, 2}, true,
         QStringLiteral("擦除无响应（等待 120s 超时）。") + noAnswerHint, 2},
        {"a lost block answer", {Fault::Kind::dropResponse, EspCommand::flashData, 2, 1}, false,
         QStringLiteral("写入数据块 1无响应（等待 3s 超时）。") + noAnswerHint, 1},
        {"silent SPI attach", {Fault::Kind::silence, EspCommand::spiAttach, 1, 1}, false,
         QStringLiteral("SPI 初始化无响应（等待 3s 超时）。") + noAnswerHint, 0},
        {"corrupted READ_REG answer", {Fault::Kind::corruptResponse, EspCommand::readReg, 1, 1}, false,
         QStringLiteral("读取寄存器无响应（等待 3s 超时）。") + noAnswerHint, 0},
    };
    for (const Row &row : rows) {
        EspFlashRig rig;
        rig.rom->addFault(row.fault);
        EmbeddedFlashJob job = EspFlashRig::job(EmbeddedChipFamily::esp32, {{0x10000, QByteArray(3000, 'z')}});
        job.eraseAll = row.eraseAll;
        const FlashRunRecord record = rig.flash(job);
        EXPECT_EQ(record.terminalCount(), 1) << row.name;
        if (row.message.isEmpty()) {
            EXPECT_EQ(record.last().stage, FirmwareFlashStage::completed) << row.name;
            EXPECT_EQ(rig.rom->flash(0x10000, 3000), QByteArray(3000, 'z')) << row.name;
        } else {
            EXPECT_EQ(record.last().stage, FirmwareFlashStage::failed) << row.name;
            EXPECT_EQ(record.last().message, row.message) << row.name;
        }
        EXPECT_EQ(requestsOf(*rig.rom, EspCommand::flashBegin).size(), row.begins) << row.name;
        EXPECT_TRUE(rig.portClosed()) << row.name;
    }
}

TEST(EspSerialFlashEngine, AnErrorStatusFailsWithTheLabelAndTheLoaderCode)
{
    EspFlashRig rig;
    // Request 18 carries block 17, and the trailing 5 is the status code the ROM returns. The
    // image has 30 blocks, so the failure falls mid-run and the count of 18 below shows that no
    // further block was sent.
    rig.rom->addFault({Fault::Kind::errorStatus, EspCommand::flashData, 18, 1, 5});
    const FlashRunRecord record =
        rig.flash(EspFlashRig::job(EmbeddedChipFamily::esp32, {{0x10000, QByteArray(30 * 1024, 'q')}}));
    EXPECT_EQ(record.terminalCount(), 1);
    EXPECT_EQ(record.last().stage, FirmwareFlashStage::failed);
    EXPECT_EQ(record.last().message, QStringLiteral("写入数据块 17失败（错误码 5）。"));
    EXPECT_EQ(requestsOf(*rig.rom, EspCommand::flashData).size(), 18); // a failed block is not retried
    EXPECT_EQ(rig.rom->bootMode(), EspRomSimulator::BootMode::loader); // no reset after a failure
    EXPECT_TRUE(rig.portClosed());
}

TEST(EspSerialFlashEngine, AnUnansweredFlashEndStillResetsAndCompletes)
{
    EspFlashRig rig;
    rig.rom->addFault({Fault::Kind::dropResponse, EspCommand::flashEnd, 1, 1});
    const FlashRunRecord record = rig.flash(EspFlashRig::job(EmbeddedChipFamily::esp32, {{0x10000, QByteArray(10, 'x')}}));
    EXPECT_EQ(record.last().stage, FirmwareFlashStage::completed);
    // The reset over the serial lines starts the firmware whether or not the answer to FLASH_END
    // came back, so losing that answer is no failure, unlike losing one to a data block.
    EXPECT_EQ(rig.rom->bootsIntoFirmware(), 1);
}

TEST(EspSerialFlashEngine, AnswersToOtherCommandsAreDiscardedNotKept)
{
    EspFlashRig rig;
    // A stray FLASH_DATA error answer arrives while SPI_ATTACH waits; were it kept, the
    // first block would fail with it.
    rig.rom->addStrayAnswer(EspCommand::spiAttach, EspCommand::flashData);
    const FlashRunRecord record = rig.flash(EspFlashRig::job(EmbeddedChipFamily::esp32, {{0x10000, QByteArray(10, 'x')}}));
    EXPECT_EQ(record.last().stage, FirmwareFlashStage::completed) << record.last().message.toStdString();
}

TEST(EspSerialFlashEngine, SerialFailuresShowTheirOwnMessages)
{
    {
        EspFlashRig rig;
        // 5000 bytes need five blocks and the link drops at the second. The serial layer's own
        // text must reach the user, with no block label or timeout hint added.
        rig.rom->addFault({Fault::Kind::disconnect, EspCommand::flashData, 2, 1});
        const FlashRunRecord record =
            rig.flash(EspFlashRig::job(EmbeddedChipFamily::esp32, {{0x10000, QByteArray(5000, 'x')}}));
        EXPECT_EQ(record.terminalCount(), 1);
        EXPECT_EQ(record.last().message, QStringLiteral("串口读取失败：设备已断开"));
        EXPECT_TRUE(rig.portClosed());
    }
    {
        EspFlashRig rig;
        rig.service->failNextOpen(QStringLiteral("串口打开失败：Permission denied"));
        const FlashRunRecord record = rig.flash(EspFlashRig::job(EmbeddedChipFamily::esp32, {}));
        // A port that never opened yields a single event: not even the step that enters download
        // mode is announced.
        ASSERT_EQ(record.events.size(), 1);
        EXPECT_EQ(record.last().message, QStringLiteral("串口打开失败：Permission denied"));
    }
}

TEST(EspSerialFlashEngine, CancelAtEveryStageClosesThePortWithoutAFinalEvent)
{
    const EmbeddedFlashJob job = EspFlashRig::job(EmbeddedChipFamily::esp32, {{0x10000, QByteArray(2048, 'x')}});
    int eventsOfAFullRun = 0;
    {
        EspFlashRig rig;
        eventsOfAFullRun = int(rig.flash(job).events.size());
    }
    ASSERT_EQ(eventsOfAFullRun, 7); // connecting ×2, erasing, writing ×2, verifying, completed
    // n is the number of events let through before the cancel: 0 cancels before the first event, 6
    // after the verifying event and before the completed one. The loop stops below 7 because a run
    // that has already completed would have its terminal event.
    for (int n = 0; n < eventsOfAFullRun; ++n) {
        SCOPED_TRACE(n);
        EspFlashRig rig;
        auto stream = rig.engine->flash(job);
        auto cancel = listenAndCancelAt(*stream, n);
        ASSERT_TRUE(spinUntil([&] { return cancel->cancelled && cancel->cancelled->finished; }));
        // One more turn of the event loop gives a late event the chance to arrive, so the size
        // check below can catch one delivered after the cancel.
        QCoreApplication::processEvents();
        EXPECT_TRUE(rig.portClosed());
        EXPECT_EQ(cancel->record->terminalCount(), 0);
        EXPECT_EQ(cancel->record->events.size(), cancel->eventsAtCancel);
        // A cancelled stream does not report itself finished; the end is known from the cancel's
        // own task, which spinUntil waits for.
        EXPECT_FALSE(cancel->record->finished);
    }
}

TEST(EspSerialFlashEngine, ACancelDuringSilentSyncWaitsOutTheAttemptsThenReleases)
{
    EspFlashRig rig;
    // Unlike dropResponse, silence lasts: after the first sync the ROM logs nothing more, so one
    // request is found instead of the seven seen with dropped answers. The cancel at 1 lands after
    // the first connecting event, with sync still unanswered.
    rig.rom->addFault({Fault::Kind::silence, EspCommand::sync, 1, 1});
    auto stream = rig.engine->flash(EspFlashRig::job(EmbeddedChipFamily::esp32, {{0, QByteArray(10, 'x')}}));
    auto cancel = listenAndCancelAt(*stream, 1);
    ASSERT_TRUE(spinUntil([&] { return cancel->cancelled && cancel->cancelled->finished; }));
    EXPECT_TRUE(rig.portClosed());
    EXPECT_EQ(cancel->record->events.size(), 1);
    EXPECT_EQ(requestsOf(*rig.rom, EspCommand::sync).size(), 1); // silent after the first
}

// A ten-byte flash through a board with the given reset circuit, the job naming vendorId.
static std::pair<std::unique_ptr<EspFlashRig>, FlashRunRecord> flashThroughReset(bool nativeRom, std::optional<int> vendorId)
{
    EspRomSimulator::Options options;
    options.nativeUsb = nativeRom;
    // Held by pointer so the rig stays at one address while ownership passes to the caller, who
    // inspects its ROM and line log after the run.
    auto rig = std::make_unique<EspFlashRig>(options);
    EmbeddedFlashJob job = EspFlashRig::job(EmbeddedChipFamily::esp32, {{0x10000, QByteArray(10, 'x')}});
    job.vendorId = vendorId;
    FlashRunRecord record = rig->flash(job);
    return {std::move(rig), std::move(record)};
}

TEST(EspSerialFlashEngine, ResetPatternsFollowTheVendorId)
{
    using Change = std::tuple<qint64, bool, bool>;
    struct Row {
        const char *name;
        std::optional<int> vendorId;
        bool nativeRom;
        QList<Change> intoLoader; // times relative to the first change
        QList<Change> intoFirmware;
    };
    // A change is a time in milliseconds, then DTR, then RTS. Repeated states are not merged: the
    // native pattern sets the same pair twice at 200 ms and both count. A missing vendor id gets
    // the same pattern as the CH340.
    const Row rows[] = {
        {"bridge without vendor id", std::nullopt, false,
         {{0, false, true}, {100, true, false}, {150, false, false}}, {{0, false, true}, {100, false, false}}},
        {"CH340 bridge", 0x1A86, false,
         {{0, false, true}, {100, true, false}, {150, false, false}}, {{0, false, true}, {100, false, false}}},
        {"chip's own USB port", 0x303A, true,
         {{0, false, false}, {100, true, false}, {200, false, true}, {200, false, true}, {300, false, false}},
         {{0, false, true}, {200, false, false}}},
    };
    for (const Row &row : rows) {
        const auto [rigOwner, record] = flashThroughReset(row.nativeRom, row.vendorId);
        const EspFlashRig &rig = *rigOwner;
        ASSERT_EQ(record.last().stage, FirmwareFlashStage::completed) << row.name;
        const QList<Change> changes = rig.lineChanges();
        const qsizetype loaderSteps = row.intoLoader.size();
        // The counts must match before the list is indexed: changes[loaderSteps] is the first step
        // of the reset into the firmware and would lie past the end if that reset were missing.
        ASSERT_EQ(changes.size(), loaderSteps + row.intoFirmware.size()) << row.name;
        const qint64 loaderStart = std::get<0>(changes[0]);
        const qint64 firmwareStart = std::get<0>(changes[loaderSteps]);
        for (qsizetype i = 0; i < changes.size(); ++i) {
            const bool loader = i < loaderSteps;
            const Change &want = loader ? row.intoLoader[i] : row.intoFirmware[i - loaderSteps];
            // Each pattern is timed from its own first step, as the flashing between them is not
            // part of it. For a bridge, index 4 is the second firmware step, so it is measured
            // from index 3 and must give 100 ms.
            const qint64 relative = std::get<0>(changes[i]) - (loader ? loaderStart : firmwareStart);
            EXPECT_EQ(relative, std::get<0>(want)) << row.name << " step " << i;
            EXPECT_EQ(std::get<1>(changes[i]), std::get<1>(want)) << row.name << " DTR at step " << i;
            EXPECT_EQ(std::get<2>(changes[i]), std::get<2>(want)) << row.name << " RTS at step " << i;
        }
        EXPECT_EQ(rig.rom->bootsIntoLoader(), 1) << row.name;
        EXPECT_EQ(rig.rom->bootMode(), EspRomSimulator::BootMode::running) << row.name;
    }
}

TEST(EspSerialFlashEngine, EachResetPatternReachesTheLoaderOnlyOnItsOwnCircuit)
{
    struct Row {
        const char *name;
        bool nativeRom;
        std::optional<int> vendorId;
        bool reachesLoader;
    };
    // Both circuits are crossed with both patterns, so a wrongly chosen pattern cannot pass by
    // working on either board. The vendor id picks the pattern, nativeRom the circuit.
    const Row rows[] = {
        {"bridge pattern on a bridge board", false, 0x10C4, true},
        {"native pattern on the chip's own USB port", true, 0x303A, true},
        // The native pattern releases EN with IO0 high: the firmware boots.
        {"native pattern on a bridge board", false, 0x303A, false},
        // The bridge pattern releases the reset in the step that asks for the loader.
        {"bridge pattern on the chip's own USB port", true, 0x10C4, false},
    };
    for (const Row &row : rows) {
        const auto [rig, record] = flashThroughReset(row.nativeRom, row.vendorId);
        EXPECT_EQ(record.last().stage == FirmwareFlashStage::completed, row.reachesLoader) << row.name;
        EXPECT_EQ(rig->rom->bootsIntoLoader() > 0, row.reachesLoader) << row.name;
    }
}

TEST(EspRomSimulator, ABridgeBoardSamplesIo0OnlyWhileEnIsRising)
{
    // RTS is released first, as the serial library sets the lines one at a time; DTR
    // follows after the given delay.
    struct Row {
        const char *name;
        qint64 dtrAfterReleaseMs;
        EspRomSimulator::BootMode expected;
    };
    // The ROM settles the boot mode a little after EN is released at 100 ms: DTR at 104 still
    // selects the loader, at 120 it is too late. The limit lies somewhere between 4 and 20 ms
    // after the release.
    const Row rows[] = {
        {"DTR in the same instant", 0, EspRomSimulator::BootMode::loader},
        {"DTR within the EN delay", 4, EspRomSimulator::BootMode::loader},
        {"DTR after the chip booted", 20, EspRomSimulator::BootMode::running},
    };
    for (const Row &row : rows) {
        auto rom = std::make_shared<EspRomSimulator>(EspRomSimulator::Options{});
        // The connection's clock reads this variable by reference, so assigning to it moves time
        // on without waiting. It has to outlive the connection.
        qint64 now = 0;
        SerialConnectionOptions options;
        options.portName = QStringLiteral("/dev/ttyUSB0");
        auto connection = std::make_shared<FakeSerialConnection>(
            options, rom, [&now] { return std::chrono::milliseconds(now); },
            std::make_shared<std::vector<FakeSerialEvent>>());
        rom->opened(*connection, options);
        rom->linesChanged(*connection, false, true); // EN low
        EXPECT_EQ(rom->bootMode(), EspRomSimulator::BootMode::inReset) << row.name;
        now = 100;
        rom->linesChanged(*connection, false, false); // EN rising
        now += row.dtrAfterReleaseMs;
        rom->linesChanged(*connection, true, false); // IO0 low
        now = 150;
        rom->linesChanged(*connection, false, false);
        EXPECT_EQ(rom->bootMode(), row.expected) << row.name;
        // One boot in total: releasing DTR at 150 must not start the chip a second time.
        EXPECT_EQ(rom->bootsIntoLoader() + rom->bootsIntoFirmware(), 1) << row.name;
    }
}

TEST(EspRomSimulator, ReadsOnlyAn8N1PortAndRefusesFlashEndBeforeEveryAnnouncedBlock)
{
    struct Framing {
        const char *name;
        int dataBits, parity, stopBits;
    };
    for (const Framing framing : {Framing{"8N1", 8, 0, 1}, Framing{"8E1", 8, 2, 1}, Framing{"7N1", 7, 0, 1},
                                  Framing{"8N2", 8, 0, 2}}) {
        SCOPED_TRACE(framing.name);
        const bool readable = framing.dataBits == 8 && framing.parity == 0 && framing.stopBits == 1;
        auto rom = std::make_shared<EspRomSimulator>(EspRomSimulator::Options{});
        FakeSerialDeviceService service;
        service.setPeer(rom);
        SerialConnectionOptions port;
        port.portName = QStringLiteral("/dev/ttyUSB0");
        port.dataBits = framing.dataBits;
        port.parity = framing.parity;
        port.stopBits = framing.stopBits;
        const std::shared_ptr<SerialConnection> opened = awaitTask(service.open(port));
        const std::shared_ptr<FakeSerialConnection> connection = service.lastConnection();
        ASSERT_NE(connection, nullptr);
        // The bridge's auto-reset: EN low, then IO0 low while EN is released.
        awaitTask(connection->setSignals(false, true));
        // The control lines work apart from the data framing, so the loader is entered under each
        // framing and the counts below differ only in whether the bytes are understood.
        awaitTask(connection->setSignals(true, false));
        ASSERT_EQ(rom->bootMode(), EspRomSimulator::BootMode::loader);

        const QByteArray block(0x400, '\x5A');
        // Each command goes out as one SLIP frame in one write, which is why three commands give
        // three garbled writes on a port with the wrong framing.
        const auto send = [&](quint8 op, const QByteArray &data, quint32 checksum = 0) {
            awaitTask(connection->write(Slip::encode(buildEspCommand(op, data, checksum))));
        };
        // Announces 0x800 bytes as two blocks of 0x400, but one follows. FLASH_END is still logged
        // as the third request and also counted as incomplete, the counter that the engine tests
        // expect to stay at 0.
        send(EspCommand::flashBegin, packWords({0x800, 2, 0x400, 0x10000}));
        send(EspCommand::flashData, packWords({0x400, 0, 0, 0}) + block, espChecksum(block));
        send(EspCommand::flashEnd, packWords({1}));
        EXPECT_EQ(rom->requestCodes().size(), readable ? 3 : 0);
        EXPECT_EQ(rom->garbledWrites(), readable ? 0 : 3);
        EXPECT_EQ(rom->incompleteFlashEnds(), readable ? 1 : 0) << "the second announced block never came";
        awaitTask(connection->close());
    }
}

TEST(EspNativeUsbFlashEngine, ForwardsExactlyTheSerialEnginesEvents)
{
    const EmbeddedFlashJob job =
        EspFlashRig::job(EmbeddedChipFamily::esp32c3, {{0x0, EspFlashRig::randomBytes(4000, 4)}, {0x10000, QByteArray(1500, 'k')}});
    EspFlashRig direct({EmbeddedChipFamily::esp32c3});
    const FlashRunRecord directRecord = direct.flash(job);

    EspFlashRig wrapped({EmbeddedChipFamily::esp32c3});
    EspNativeUsbFlashEngine native(wrapped.engine);
    // Passing the wrapper makes the rig flash through it rather than directly through its own
    // engine, which the wrapper holds.
    const FlashRunRecord wrappedRecord = wrapped.flash(job, &native);

    ASSERT_EQ(wrappedRecord.events.size(), directRecord.events.size());
    for (qsizetype i = 0; i < directRecord.events.size(); ++i) {
        EXPECT_EQ(wrappedRecord.events[i].stage, directRecord.events[i].stage);
        EXPECT_EQ(wrappedRecord.events[i].message, directRecord.events[i].message);
        EXPECT_EQ(wrappedRecord.events[i].done, directRecord.events[i].done);
        EXPECT_EQ(wrappedRecord.events[i].total, directRecord.events[i].total);
    }
    EXPECT_TRUE(wrappedRecord.finished);
    EXPECT_EQ(wrapped.rom->flash(0, 4000), direct.rom->flash(0, 4000));
}

TEST(EspNativeUsbFlashEngine, OpensNothingUntilListenedAndCancelsThroughToThePort)
{
    EspFlashRig rig;
    EspNativeUsbFlashEngine native(rig.engine);
    const EmbeddedFlashJob job = EspFlashRig::job(EmbeddedChipFamily::esp32, {{0x10000, QByteArray(4096, 'x')}});
    {
        // Making the stream is not enough to start work: it is dropped here without listen, and
        // even after a turn of the event loop the port must not have been opened.
        auto idle = native.flash(job);
        QCoreApplication::processEvents();
        EXPECT_TRUE(rig.service->openedWith().isEmpty());
    }
    auto stream = native.flash(job);
    auto cancel = listenAndCancelAt(*stream, 0);
    ASSERT_TRUE(spinUntil([&] { return cancel->cancelled && cancel->cancelled->finished; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(rig.portClosed());
    EXPECT_TRUE(cancel->record->events.isEmpty());

    // Pause and resume reach the serial run.
    auto paused = native.flash(job);
    auto record = recordFlashRun(*paused);
    paused->listen();
    paused->pause();
    paused->resume();
    ASSERT_TRUE(spinUntil([&] { return record->finished; }));
    EXPECT_EQ(record->last().stage, FirmwareFlashStage::completed);
}
