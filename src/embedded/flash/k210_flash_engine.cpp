/*
 * Flashes a K210 over a serial port in two stages: the chip's ROM takes a loader into RAM and
 * starts it, then flash requests write the job's segments. K210FlashEngine::flash hands a copy of
 * its settings to makeFlashRun, whose body runK210Flash carries out the steps in their fixed
 * order. Every request goes through K210Session::send, which waits for a successful reply before
 * the next may start. Failures leave the body as exceptions, and the run makes the final event
 * from them.
 */
#include "embedded/flash/k210_flash_engine.h"

#include "device_tools/serial/lib_serial_device_service.h"
#include "embedded/flash/bootloader_image.h"
#include "embedded/flash/flash_run.h"
#include "embedded/flash/k210_command.h"
#include "embedded/flash/serial_input_subscription.h"
#include "embedded/flash/slip_codec.h"

using namespace std::chrono_literals;

QString K210FlashException::className() const { return QStringLiteral("K210FlashException"); }

namespace {

constexpr quint32 loaderAddress = 0x80000000u;
constexpr int loaderChunkSize = 1024;
constexpr int flashChunkSize = 4096;

// The ISP conversation of one flash: frames decoded from the port's input, requests one
// after another, at most one reply awaited. Destroying it stops listening to the port.
class K210Session {
public:
    K210Session(std::shared_ptr<SerialConnection> connection, FlashClock &clock, std::chrono::milliseconds replyTimeout)
        : connection_(std::move(connection)), clock_(clock), replyTimeout_(replyTimeout),
          input_(connection_->input(), &wakeup_, [this](const QByteArray &chunk) { onChunk(chunk); },
                 [this](const QString &message) {
                     // Kept only for a request that waits.
                     if (awaiting_) {
                         inputFailure_ = message;
                         wakeup_.wake();
                     }
                 })
    {
    }

    // The input handlers capture this, so a copied session would leave them pointing at the
    // original.
    K210Session(const K210Session &) = delete;
    K210Session &operator=(const K210Session &) = delete;

    // Sends one request and gives its reply when the status is success.
    QCoro::Task<QByteArray> send(quint16 op, QByteArray payload, std::optional<std::chrono::milliseconds> timeout = {})
    {
        // Raised before the write, because a reply can arrive while the write is still suspended
        // and onChunk would drop it. Leftovers of an earlier request are cleared so that they
        // cannot answer this one.
        awaiting_ = true;
        reply_.reset();
        inputFailure_.reset();
        QByteArray reply;
        try {
            auto writing = writeSerialFully(*connection_, Slip::encode(buildK210Frame(op, payload)),
                                            QStringLiteral("发送 K210 命令时"));
            co_await writing;
            // The timeout is counted from here, after the write has finished, so a slow write does
            // not use it up.
            auto awaiting = awaitReply(timeout.value_or(replyTimeout_));
            reply = co_await awaiting;
        } catch (...) {
            // Lowered on failure too, so input arriving between requests is ignored.
            awaiting_ = false;
            throw;
        }
        awaiting_ = false;
        // A reply too short to hold a status throws InvalidArgumentException here instead of
        // K210FlashException.
        const quint16 status = k210ReplyStatus(reply);
        if (status != K210Status::ok)
            throw K210FlashException(QStringLiteral("设备返回错误：") + k210StatusMessage(status));
        co_return reply;
    }

    QCoro::Task<> nop()
    {
        auto sending = send(K210Op::nop, {});
        co_await sending;
    }

    QCoro::Task<> bootMemory(quint32 address)
    {
        auto sending = send(K210Op::memoryBoot, buildK210MemoryPayload(address, {}));
        co_await sending;
    }

    QCoro::Task<> flashInit()
    {
        auto sending = send(K210Op::flashInit, {});
        co_await sending;
    }

private:
    QCoro::Task<QByteArray> awaitReply(std::chrono::milliseconds timeout)
    {
        // Fixed once, so a wakeup that brings neither reply nor failure does not extend the wait.
        const std::chrono::milliseconds deadline = clock_.now() + timeout;
        while (true) {
            // Looked at before the failure, so a reply that got in before the port failed still
            // counts. The exchange also empties reply_.
            if (reply_)
                co_return *std::exchange(reply_, std::nullopt);
            if (inputFailure_)
                throw SerialConnectionException(*inputFailure_);
            const std::chrono::milliseconds left = deadline - clock_.now();
            if (left < 0ms)
                throw FlashTimeoutError(QStringLiteral("K210 did not answer"));
            auto waiting = wakeup_.wait(clock_, left);
            const bool woken = co_await waiting;
            // The wait may run out just as a reply or failure comes in; in that case the loop goes
            // round once more and picks it up.
            if (!woken && !reply_ && !inputFailure_)
                throw FlashTimeoutError(QStringLiteral("K210 did not answer"));
        }
    }

    void onChunk(const QByteArray &chunk)
    {
        // One chunk may complete no frame, one or several; the decoder is a member so that it
        // lives on from chunk to chunk.
        for (const QByteArray &frame : decoder_.feed(chunk)) {
            // Only the first frame answers the waiting request; any other is dropped.
            if (awaiting_ && !reply_) {
                reply_ = frame;
                wakeup_.wake();
            }
        }
    }

    std::shared_ptr<SerialConnection> connection_;
    // Held by reference, so the clock must outlive the session.
    FlashClock &clock_;
    std::chrono::milliseconds replyTimeout_;
    SlipDecoder decoder_;
    FlashWakeup wakeup_;
    // True from just before a request is written until its reply or failure; both input handlers
    // discard what arrives while it is false.
    bool awaiting_ = false;
    std::optional<QByteArray> reply_;
    std::optional<QString> inputFailure_;
    // Last, so the handlers find every other member constructed.
    SerialInputSubscription input_;
};

// DTR drives the chip's reset and RTS its boot pin: leaving reset with the boot pin held
// starts the ROM's ISP mode.
QCoro::Task<> resetIntoIsp(SerialConnection &connection, FlashClock &clock)
{
    // A connection without control lines still goes through the pauses, but nothing resets the
    // chip.
    auto *lines = dynamic_cast<SerialControlLines *>(&connection);
    // Both lines released, reset held by DTR, reset let go while RTS holds the boot pin, then both
    // released again. The pauses add up to 500 ms.
    const struct {
        bool dtr;
        bool rts;
        std::chrono::milliseconds hold;
    } steps[] = {{false, false, 100ms}, {true, false, 100ms}, {false, true, 100ms}, {false, false, 200ms}};
    for (const auto &step : steps) {
        if (lines) {
            auto setting = lines->setSignals(step.dtr, step.rts);
            co_await setting;
        }
        auto holding = clock.sleep(step.hold);
        co_await holding;
    }
}

// Only a timeout leads to another attempt; an error status or a port failure ends the sync at
// once. When the attempts run out, the timeouts are replaced by the sync message.
QCoro::Task<> syncWithRom(K210Session &session, int attempts)
{
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        try {
            auto nopping = session.nop();
            co_await nopping;
            co_return;
        } catch (const FlashTimeoutError &) {
            // The ROM may not have been listening yet: try again at once.
        }
    }
    throw K210FlashException(K210Messages::syncFailed);
}

QCoro::Task<QString> runK210Flash(K210FlashSettings settings, FlashRunContext &run)
{
    const EmbeddedFlashJob &job = run.job();
    FlashClock &clock = run.clock();
    const qint64 total = run.total();

    // Obtained before the port is opened, so a missing or empty loader fails without the chip
    // having been reset.
    std::optional<QByteArray> loader;
    if (settings.loaderSource) {
        auto obtaining = settings.loaderSource();
        loader = co_await obtaining;
    }
    if (!loader || loader->isEmpty())
        throw K210FlashException(K210Messages::missingLoader);

    auto connecting = run.report(FirmwareFlashStage::connecting, QStringLiteral("正在连接 K210…"));
    co_await connecting;
    SerialConnectionOptions options = bootloaderPortOptions(job.portName, /*no parity*/ 0, 20ms);
    options.baudRate = embeddedChipFamilyBootloaderBaudRate(EmbeddedChipFamily::k210);
    auto opening = run.openSerial(*settings.serialService, options);
    std::shared_ptr<SerialConnection> connection = co_await opening;
    // A local of the body, so it stops listening to the port on every way out, exceptions
    // included.
    K210Session session(connection, clock, settings.replyTimeout);
    auto resetting = resetIntoIsp(*connection, clock);
    co_await resetting;
    auto syncing = syncWithRom(session, settings.syncAttempts);
    co_await syncing;

    auto loading = run.report(FirmwareFlashStage::connecting, QStringLiteral("正在加载烧录引导程序…"));
    co_await loading;
    // A 2500-byte loader goes out as 1024, 1024 and 452 bytes, to 0x80000000, 0x80000400 and
    // 0x80000800.
    for (qsizetype position = 0; position < loader->size(); position += loaderChunkSize) {
        const QByteArray chunk = loader->mid(position, loaderChunkSize);
        auto sending = session.send(K210Op::memoryWrite, buildK210MemoryPayload(loaderAddress + quint32(position), chunk));
        co_await sending;
    }
    auto booting = session.bootMemory(loaderAddress);
    co_await booting;
    // Gives the loader time to start before flashInit, the first request sent after the boot.
    auto starting = clock.sleep(500ms);
    co_await starting;
    auto initialising = session.flashInit();
    co_await initialising;

    // This stage is only reported: no separate erase request is sent, and flashInit has already
    // succeeded.
    auto preparing = run.report(FirmwareFlashStage::erasing, QStringLiteral("正在准备闪存…"));
    co_await preparing;
    const QString writingMessage = QStringLiteral("正在写入 ") + job.label + QStringLiteral("…");
    qint64 written = 0;
    for (const EmbeddedFlashJobSegment &segment : job.segments) {
        for (qsizetype position = 0; position < segment.bytes.size(); position += flashChunkSize) {
            const QByteArray chunk = segment.bytes.mid(position, flashChunkSize);
            // Flash writes have a timeout of their own. A 5000-byte segment at offset 0x10000 is
            // sent as 4096 bytes to 0x10000 and 904 to 0x11000; the last chunk is not padded.
            auto sending = session.send(K210Op::flashWrite,
                                        buildK210FlashPayload(quint32(segment.offset + position), chunk),
                                        settings.flashWriteTimeout);
            co_await sending;
            written += chunk.size();
            // Bytes count only once the device has acknowledged them, and the clamp keeps them
            // within total. Pausing or cancelling takes effect in this call, between two chunks,
            // so a cancelled run can leave the flash partly written.
            auto reporting = run.report(FirmwareFlashStage::writing, writingMessage, std::clamp<qint64>(written, 0, total));
            co_await reporting;
        }
    }
    co_return QStringLiteral("烧录完成，请重新上电。");
}

} // namespace

K210FlashEngine::K210FlashEngine(K210FlashSettings settings) : settings_(std::move(settings))
{
    // The service is a shared instance that this engine does not own, hence the deleter that does
    // nothing.
    if (!settings_.serialService)
        settings_.serialService = std::shared_ptr<SerialDeviceService>(&LibSerialDeviceService::instance(),
                                                                       [](SerialDeviceService *) {});
    if (!settings_.clock)
        settings_.clock = systemFlashClock();
}

std::unique_ptr<FlashProgressStream> K210FlashEngine::flash(EmbeddedFlashJob job)
{
    FlashRunSettings runSettings{settings_.clock, K210Messages::noAnswer, {}};
    // The lambda captures this copy instead of the engine, so the run does not depend on the
    // engine staying alive.
    K210FlashSettings settings = settings_;
    return makeFlashRun(std::move(job), runSettings,
                        [settings](FlashRunContext &run) { return runK210Flash(settings, run); });
}
