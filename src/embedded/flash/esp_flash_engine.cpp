/*
 * Flashes an ESP chip over a serial port through its ROM loader. The engine starts a run whose
 * coroutine resets the chip into the loader, syncs, checks the chip family, optionally raises the
 * speed, then erases and writes each segment in 1024-byte blocks and restarts the chip. A session
 * object carries the conversation: port input passes through the SLIP decoder into a response
 * queue, and each command writes its packet and waits for a response with its own op code. Silence
 * and an error status are kept apart, since only silence can lead to another attempt.
 */
#include "embedded/flash/esp_flash_engine.h"

#include "device_tools/serial/lib_serial_device_service.h"
#include "embedded/flash/esp_chips.h"
#include "embedded/flash/esp_command.h"
#include "embedded/flash/bootloader_image.h"
#include "embedded/flash/flash_run.h"
#include "embedded/flash/serial_input_subscription.h"
#include "embedded/flash/slip_codec.h"

#include <cmath>
#include <cstring>
#include <deque>

using namespace std::chrono_literals;

QString EspFlashException::className() const { return QStringLiteral("EspFlashException"); }

namespace {

// Every data block is sent at this size, and flashBeginData announces the same size, so the two
// must stay equal.
constexpr int espBlockSize = 1024;
constexpr int classicBaudRate = 115200;
constexpr int espressifVendorId = 0x303A;

// The loader conversation of one flash: a queue of parsed responses fed by the port's
// input, at most one command outstanding and one waiter.
class EspRomSession {
public:
    EspRomSession(std::shared_ptr<SerialConnection> connection, FlashClock &clock,
                  std::chrono::milliseconds commandTimeout)
        : connection_(std::move(connection)), clock_(clock), commandTimeout_(commandTimeout),
          input_(connection_->input(), &wakeup_, [this](const QByteArray &chunk) { onChunk(chunk); },
                 [this](const QString &message) {
                     // The handler only records the failure; awaitResponse throws it inside the
                     // waiting coroutine, which has to be woken to see it.
                     inputFailure_ = message;
                     wakeup_.wake();
                 })
    {
    }

    // Sends one request and returns its response. A time-out leads to a resend up to retries
    // times, so retries = 1 means at most two sends; an error status throws at once. Both end as
    // EspFlashException with the label in the message, while port failures pass through unchanged.
    QCoro::Task<EspResponse> command(quint8 op, QByteArray data, QString label, quint32 checksum = 0, int retries = 0,
                                     std::optional<std::chrono::milliseconds> timeout = std::nullopt)
    {
        const std::chrono::milliseconds wait = timeout.value_or(commandTimeout_);
        const QByteArray packet = Slip::encode(buildEspCommand(op, data, checksum));
        for (int attempt = 0;; ++attempt) {
            bool timedOut = false;
            EspResponse response;
            try {
                auto writing = writeAll(packet);
                co_await writing;
                auto awaiting = awaitResponse(op, wait);
                response = co_await awaiting;
            } catch (const FlashTimeoutError &) {
                timedOut = true;
            }
            if (timedOut) {
                if (attempt < retries) {
                    // Half a frame or a late response from the failed attempt must not be mixed
                    // into the next one.
                    resetInput();
                    continue;
                }
                // The wait is shown in whole seconds, rounded down, so 2500 ms reads as 2.
                throw EspFlashException(label + QStringLiteral("无响应（等待 ")
                                        + QString::number(std::chrono::duration_cast<std::chrono::seconds>(wait).count())
                                        + QStringLiteral("s 超时）。请确认设备已开机、串口未被占用；部分主板需按住 BOOT 键上电才能进入烧录模式。"));
            }
            if (response.hasErrorStatus())
                throw EspFlashException(label + QStringLiteral("失败（错误码 ") + QString::number(response.errorCode())
                                        + QStringLiteral("）。"));
            co_return response;
        }
    }

    // Does not go through command, so a time-out leaves as FlashTimeoutError, which syncWithLoader
    // catches to try again.
    QCoro::Task<> sync(std::chrono::milliseconds syncTimeout)
    {
        queue_.clear();
        auto writing = writeAll(Slip::encode(buildEspCommand(EspCommand::sync, espSyncPayload())));
        co_await writing;
        auto awaiting = awaitResponse(EspCommand::sync, syncTimeout);
        co_await awaiting;
        // The loader answers one SYNC several times.
        auto settling = clock_.sleep(50ms);
        co_await settling;
        // Drops the repeated answers that came in during the pause, so the next command starts
        // with an empty queue.
        queue_.clear();
    }

    QCoro::Task<quint32> readRegister(quint32 address)
    {
        auto reading = command(EspCommand::readReg, packWords({address}), QStringLiteral("读取寄存器"));
        const EspResponse response = co_await reading;
        co_return response.value;
    }

    QCoro::Task<> changeBaudRate(int baudRate)
    {
        auto changing = command(EspCommand::changeBaudRate, packWords({quint32(baudRate), 0}), QStringLiteral("切换波特率"));
        co_await changing;
    }

    QCoro::Task<> spiAttach()
    {
        auto attaching = command(EspCommand::spiAttach, packWords({0, 0}), QStringLiteral("SPI 初始化"));
        co_await attaching;
    }

    QCoro::Task<> spiSetParams(qint64 totalSize)
    {
        // The flash size travels as a 32-bit word, so it has to stay below 4 GiB.
        auto setting = command(EspCommand::spiSetParams, packWords({0, quint32(totalSize), 65536, 4096, 256, 0xFFFF}),
                               QStringLiteral("配置 Flash 参数"));
        co_await setting;
    }

    // Uses FLASH_BEGIN over the whole size from offset 0 with a block count of 0, so no data
    // blocks follow. The wait grows with the size, and one time-out is tolerated.
    QCoro::Task<> eraseWholeFlash(EmbeddedChipFamily chip, qint64 totalSize)
    {
        auto erasing = command(EspCommand::flashBegin, flashBeginData(chip, totalSize, 0, 0), QStringLiteral("擦除"), 0, 1,
                               EspSerialFlashEngine::eraseTimeout(totalSize));
        co_await erasing;
    }

    // The size is the segment's exact byte count, while blockCount is rounded up; flashData must
    // then send that many blocks, numbered from 0.
    QCoro::Task<> flashBegin(int blockCount, EmbeddedChipFamily chip, qint64 size, qint64 offset)
    {
        auto beginning = command(EspCommand::flashBegin, flashBeginData(chip, size, blockCount, offset),
                                 QStringLiteral("擦除"), 0, 1, EspSerialFlashEngine::eraseTimeout(size));
        co_await beginning;
    }

    QCoro::Task<> flashData(QByteArray block, int sequence)
    {
        // Four words precede the block, so a full block makes 16 + 1024 = 1040 data bytes. The
        // checksum covers the block alone, not these words.
        const QByteArray data = packWords({quint32(block.size()), quint32(sequence), 0, 0}) + block;
        auto writing = command(EspCommand::flashData, data, QStringLiteral("写入数据块 ") + QString::number(sequence),
                               espChecksum(block));
        co_await writing;
    }

    QCoro::Task<> flashEnd()
    {
        try {
            // Silence for 2 s and an error status both reach the handler below as
            // EspFlashException, so neither fails a flash whose data is already written.
            auto ending = command(EspCommand::flashEnd, packWords({0}), QStringLiteral("结束烧录"), 0, 0, 2s);
            co_await ending;
        } catch (const EspFlashException &) {
            // The chip may restart before it answers.
        }
    }

    // Clears the decoder as well as the queue, because a partly received frame would otherwise
    // swallow the start of the next response.
    void resetInput()
    {
        decoder_.reset();
        queue_.clear();
    }

    void discardPending() { queue_.clear(); }

private:
    static QByteArray flashBeginData(EmbeddedChipFamily chip, qint64 size, int blockCount, qint64 offset)
    {
        // An esp32 gets four words (16 bytes), the other families a fifth one (20 bytes).
        QList<quint32> words{quint32(size), quint32(blockCount), quint32(espBlockSize), quint32(offset)};
        if (chip != EmbeddedChipFamily::esp32)
            words.append(0);
        return packWords(words);
    }

    // The port may accept only part of the data: if it takes 1000 of 1050 bytes, the loop offers
    // the last 50 again. A write that accepts nothing throws, since the loop would otherwise never
    // end.
    QCoro::Task<> writeAll(QByteArray bytes)
    {
        while (!bytes.isEmpty()) {
            auto writing = connection_->write(bytes);
            const int accepted = co_await writing;
            if (accepted < 1)
                throw SerialConnectionException(QStringLiteral("串口未写入任何数据。"));
            bytes.remove(0, accepted);
        }
    }

    // Takes responses from the queue until one carries the wanted op; those with another op are
    // dropped for good. Only one caller may wait at a time, as a second would lose its responses
    // to the first.
    QCoro::Task<EspResponse> awaitResponse(quint8 op, std::chrono::milliseconds timeout)
    {
        // The deadline is fixed once, so unrelated responses that wake the loop do not extend the
        // wait.
        const std::chrono::milliseconds deadline = clock_.now() + timeout;
        while (true) {
            // The queue is searched before inputFailure_ is looked at, so a response that arrived
            // just before the port failed still counts.
            while (!queue_.empty()) {
                EspResponse response = std::move(queue_.front());
                queue_.pop_front();
                if (response.op == op)
                    co_return response;
            }
            // A port that stopped delivering (unplugged, read error) will not answer.
            if (inputFailure_)
                throw SerialConnectionException(*inputFailure_);
            const std::chrono::milliseconds left = deadline - clock_.now();
            if (left < 0ms)
                throw timeoutError(op);
            // Being woken does not mean the right response has come; the loop goes back to search
            // the queue and check for a failure.
            auto waiting = wakeup_.wait(clock_, left);
            const bool woken = co_await waiting;
            if (!woken)
                throw timeoutError(op);
        }
    }

    static FlashTimeoutError timeoutError(quint8 op)
    {
        return FlashTimeoutError(QStringLiteral("等待 0x") + QString::number(op, 16) + QStringLiteral(" 应答超时"));
    }

    // One chunk may complete several frames or none. Frames that are not valid responses are
    // skipped, and the waiter is woken once, after the whole chunk is queued.
    void onChunk(const QByteArray &chunk)
    {
        bool queued = false;
        for (const QByteArray &frame : decoder_.feed(chunk)) {
            if (std::optional<EspResponse> response = EspResponse::tryParse(frame)) {
                queue_.push_back(std::move(*response));
                queued = true;
            }
        }
        if (queued)
            wakeup_.wake();
    }

    std::shared_ptr<SerialConnection> connection_;
    FlashClock &clock_;
    std::chrono::milliseconds commandTimeout_;
    SlipDecoder decoder_;
    std::deque<EspResponse> queue_;
    FlashWakeup wakeup_;
    // Never cleared once set, not even by resetInput, so later waits fail too instead of running
    // into their time-outs.
    std::optional<QString> inputFailure_;
    // Last, so the handlers find every other member constructed.
    SerialInputSubscription input_;
};

// One step of a reset pattern: the lines to set (a line not given keeps its state), then
// how long to hold them.
struct LineStep {
    std::optional<bool> dtr;
    std::optional<bool> rts;
    std::chrono::milliseconds hold{0};
};

// On a port without control lines the signals are skipped but the holds still run, so the sequence
// takes the same time.
QCoro::Task<> runLineSteps(SerialConnection &connection, FlashClock &clock, QList<LineStep> steps)
{
    auto *lines = dynamic_cast<SerialControlLines *>(&connection);
    for (const LineStep &step : steps) {
        if (lines) {
            auto setting = lines->setSignals(step.dtr, step.rts);
            co_await setting;
        }
        if (step.hold > 0ms) {
            auto holding = clock.sleep(step.hold);
            co_await holding;
        }
    }
}

bool isNativeUsb(const EmbeddedFlashJob &job) { return job.vendorId == espressifVendorId; }

// Into the loader. On the usual auto-reset circuit RTS on holds the chip in reset and DTR
// on pulls its boot pin low; the chip's own USB serial/JTAG port reads the lines itself
// and wants its own pattern.
QList<LineStep> bootloaderResetSteps(const EmbeddedFlashJob &job)
{
    if (isNativeUsb(job))
        return {{false, false, 100ms}, {true, false, 100ms}, {false, true, 0ms}, {std::nullopt, true, 100ms},
                {false, false, 200ms}};
    // Reset is held for 100 ms, then released with DTR on so that the chip starts with its boot
    // pin low; 50 ms later DTR lets go of the pin while RTS keeps its state.
    return {{false, true, 100ms}, {true, false, 50ms}, {false, std::nullopt, 100ms}};
}

// Into the new firmware.
QList<LineStep> firmwareResetSteps(const EmbeddedFlashJob &job)
{
    if (isNativeUsb(job))
        return {{false, true, 200ms}, {std::nullopt, false, 200ms}};
    // A 100 ms reset pulse with DTR off throughout, so the boot pin is not pulled low and the chip
    // starts the firmware rather than the loader.
    return {{false, true, 100ms}, {std::nullopt, false, 0ms}};
}

// Attempts count from 1: with syncAttempts at 5, the fifth time-out is rethrown. Other failures,
// such as a lost port, end the loop immediately.
QCoro::Task<> syncWithLoader(EspRomSession &session, const EspSerialFlashSettings &settings)
{
    for (int attempt = 1;; ++attempt) {
        try {
            auto syncing = session.sync(settings.syncTimeout);
            co_await syncing;
            co_return;
        } catch (const FlashTimeoutError &) {
            // The reset is not repeated; the loader may just have missed the first SYNCs.
            if (attempt >= settings.syncAttempts)
                throw;
        }
    }
}

QString segmentEraseMessage(const EmbeddedFlashJobSegment &segment)
{
    return QStringLiteral("擦除 0x") + QString::number(segment.offset, 16) + QStringLiteral(" 起始的 ")
           + QString::number(segment.bytes.size()) + QStringLiteral(" 字节…");
}

QString writtenMessage(qint64 written, qint64 total)
{
    return QStringLiteral("写入 ") + QString::number(written) + QStringLiteral(" / ") + QString::number(total)
           + QStringLiteral(" 字节");
}

// The steps depend on their order: no command is answered before the sync, the chip is identified
// before anything is erased, and the flash is attached and sized before the first FLASH_BEGIN. An
// exception from a step leaves the coroutine and skips the rest, including the final restart.
QCoro::Task<QString> runEspFlash(EspSerialFlashSettings settings, FlashRunContext &run)
{
    const EmbeddedFlashJob &job = run.job();
    FlashClock &clock = run.clock();
    const qint64 total = run.total();

    SerialConnectionOptions options = bootloaderPortOptions(job.portName, /*no parity*/ 0, 20ms);
    // Tied to the constant that job.baudRate is compared with below, so that comparison refers to
    // the speed the port really has.
    options.baudRate = classicBaudRate;
    auto opening = run.openSerial(*settings.serialService, options);
    std::shared_ptr<SerialConnection> connection = co_await opening;

    // Created before the reset, so its input handlers are already in place when the loader starts
    // to talk.
    EspRomSession session(connection, clock, settings.commandTimeout);
    auto entering = run.report(FirmwareFlashStage::connecting, QStringLiteral("进入下载模式…"));
    co_await entering;
    auto resetting = runLineSteps(*connection, clock, bootloaderResetSteps(job));
    co_await resetting;
    auto syncing = syncWithLoader(session, settings);
    co_await syncing;

    auto reading = session.readRegister(espChipDetectRegister);
    const quint32 magic = co_await reading;
    const std::optional<EmbeddedChipFamily> found = espChipFromMagic(magic);
    if (!found)
        throw EspFlashException(QStringLiteral("无法识别芯片（magic 0x") + QString::number(magic, 16)
                                + QStringLiteral("），请确认设备已进入烧录模式。"));
    // Firmware for another family stops here, with the flash still untouched.
    if (*found != job.chip)
        throw EspFlashException(QStringLiteral("芯片不匹配：固件面向 ") + embeddedChipFamilyLabel(job.chip)
                                + QStringLiteral("，检测到 ") + embeddedChipFamilyLabel(*found)
                                + QStringLiteral("。请检查烧录目标选择。"));
    auto connected = run.report(FirmwareFlashStage::connecting, QStringLiteral("已连接 ") + embeddedChipFamilyLabel(*found));
    co_await connected;

    auto *baudControl = dynamic_cast<SerialBaudRateControl *>(connection.get());
    // If the port cannot change its speed, the loader is not asked to either, and the whole flash
    // runs at 115200.
    if (job.baudRate != classicBaudRate && baudControl) {
        // Asked and answered at 115200; the loader listens at the new rate afterwards.
        auto asking = session.changeBaudRate(job.baudRate);
        co_await asking;
        auto switching = baudControl->setBaudRate(job.baudRate);
        co_await switching;
        auto settling = clock.sleep(150ms);
        co_await settling;
        // Bytes received around the switch may be garbled, so the port's buffer is emptied first
        // and then the session's decoder and queue.
        if (auto *buffer = dynamic_cast<SerialBufferControl *>(connection.get())) {
            auto flushing = buffer->flushInput();
            co_await flushing;
        }
        session.resetInput();
    }

    auto attaching = session.spiAttach();
    co_await attaching;
    // The size has to cover the highest segment end, whatever the segments' order. A segment of
    // 0x100000 bytes at 0x10000 ends at 0x110000, which rounds up to 0x200000, unless
    // minimumFlashSize is larger.
    qint64 flashEndAddress = 0;
    for (const EmbeddedFlashJobSegment &segment : job.segments)
        flashEndAddress = std::max(flashEndAddress, segment.offset + segment.bytes.size());
    const qint64 flashSize = std::max(EspSerialFlashEngine::nextPowerOfTwo(flashEndAddress), settings.minimumFlashSize);
    auto sizing = session.spiSetParams(flashSize);
    co_await sizing;

    // This comes on top of the FLASH_BEGIN sent for each segment below, which is still needed to
    // announce its blocks.
    if (job.eraseAll) {
        auto announcing = run.report(FirmwareFlashStage::erasing, QStringLiteral("擦除整片 Flash…"));
        co_await announcing;
        auto erasing = session.eraseWholeFlash(job.chip, flashSize);
        co_await erasing;
    }

    qint64 written = 0;
    for (const EmbeddedFlashJobSegment &segment : job.segments) {
        const qint64 length = segment.bytes.size();
        auto announcing = run.report(FirmwareFlashStage::erasing, segmentEraseMessage(segment), written);
        co_await announcing;
        // Rounds up: 2500 bytes give 3523 / 1024 = 3 blocks. An empty segment gives 0, so the loop
        // below sends nothing for it.
        const int blockCount = int((length + espBlockSize - 1) / espBlockSize);
        auto beginning = session.flashBegin(blockCount, job.chip, length, segment.offset);
        co_await beginning;
        for (int k = 0; k < blockCount; ++k) {
            // The last block is padded with 0xFF, the erased state.
            const qint64 start = qint64(k) * espBlockSize;
            // For 2500 bytes the third block starts at 2048 and takes 452 bytes, leaving 572 bytes
            // of padding. Progress adds only the 452, so padding is not counted as written.
            const qint64 count = std::min<qint64>(espBlockSize, length - start);
            QByteArray block(espBlockSize, '\xFF');
            std::memcpy(block.data(), segment.bytes.constData() + start, size_t(count));
            auto sending = session.flashData(block, k);
            co_await sending;
            written += count;
            auto progressing = run.report(FirmwareFlashStage::writing, writtenMessage(written, total), written);
            co_await progressing;
        }
    }

    auto restarting = run.report(FirmwareFlashStage::verifying, QStringLiteral("重启设备…"), total);
    co_await restarting;
    auto ending = session.flashEnd();
    co_await ending;
    // Runs whether or not the loader answered the end command, so the restart does not depend on
    // that answer.
    auto rebooting = runLineSteps(*connection, clock, firmwareResetSteps(job));
    co_await rebooting;
    co_return job.label + QStringLiteral(" 烧录完成");
}

} // namespace

EspSerialFlashEngine::EspSerialFlashEngine(EspSerialFlashSettings settings) : settings_(std::move(settings))
{
    // The default service is a singleton, so the shared pointer gets a deleter that does nothing;
    // the usual one would try to delete an object it does not own.
    if (!settings_.serialService)
        settings_.serialService = std::shared_ptr<SerialDeviceService>(&LibSerialDeviceService::instance(),
                                                                       [](SerialDeviceService *) {});
    if (!settings_.clock)
        settings_.clock = systemFlashClock();
}

QString EspSerialFlashEngine::timeoutMessage()
{
    return QStringLiteral("设备无响应：请确认设备已开机、串口未被占用；部分主板需按住 BOOT 键上电才能进入烧录模式。");
}

// Gives the smallest power of two not below n: 3000000 becomes 4194304, an exact power stays as it
// is, and 0 gives 1.
qint64 EspSerialFlashEngine::nextPowerOfTwo(qint64 n)
{
    qint64 power = 1;
    while (power < n)
        power <<= 1;
    return power;
}

std::chrono::milliseconds EspSerialFlashEngine::eraseTimeout(qint64 size)
{
    // Allows 30 s per MiB, rounded up to whole seconds, and never less than 3 s: 4 MiB gives 120
    // s, while 64 KiB gives 1.875, then 2, and is raised to 3.
    const auto seconds = qint64(std::ceil(double(size) / 1048576.0 * 30.0));
    return std::max<std::chrono::milliseconds>(3s, std::chrono::seconds(seconds));
}

std::unique_ptr<FlashProgressStream> EspSerialFlashEngine::flash(EmbeddedFlashJob job)
{
    FlashRunSettings runSettings{settings_.clock, timeoutMessage(), {}};
    // The lambda captures this copy rather than the engine, so a run does not rely on the engine's
    // settings staying alive.
    EspSerialFlashSettings settings = settings_;
    return makeFlashRun(std::move(job), runSettings,
                        [settings](FlashRunContext &run) { return runEspFlash(settings, run); });
}
