/*
 * Programs an STM32 through its serial bootloader in one coroutine: resolve the segments, lay them
 * out as word-aligned blocks, open the port, sync, identify the chip, erase, write and start the
 * firmware. Stm32Session carries out the exchanges, while runStm32Flash sets their order and
 * reports progress. The image is laid out before the port opens, so a failure there leaves the
 * chip untouched. A shared FlashTotal passes the padded size from the coroutine to the stream that
 * flash() returns.
 */
#include "embedded/flash/stm32_flash_engine.h"

#include "embedded/flash/bootloader_image.h"
#include "embedded/flash/flash_run.h"
#include "embedded/flash/flash_total.h"
#include "embedded/flash/stm32_command.h"
#include "embedded/flash/stm32_session.h"

#include <QUnhandledException>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

using namespace std::chrono_literals;

namespace {

const QString kStm32TimeoutMessage = QStringLiteral("设备无响应，请确认 BOOT0 已拨到 1 并重新上电。");
const QString kStm32SyncExhausted = QStringLiteral("未能进入 STM32 引导程序。请将 BOOT0 跳线拨到 1、重新上电后再试。");
constexpr auto kWritingEventInterval = 50ms;

QCoro::Task<> syncWithBootloader(Stm32Session &session, const Stm32FlashEngineSettings &settings)
{
    // Only a timeout leads to another attempt; any other exception leaves the loop and ends the
    // flash. With syncAttempts at 0 nothing is sent and the exhausted message follows directly.
    for (int attempt = 0; attempt < settings.syncAttempts; ++attempt) {
        try {
            auto syncing = session.sync(settings.syncTimeout);
            co_await syncing;
            co_return;
        } catch (const FlashTimeoutError &) {
            // No answer yet: the next 0x7F goes out at once.
        }
    }
    throw Stm32FlashException(kStm32SyncExhausted);
}

QCoro::Task<QString> runStm32Flash(std::shared_ptr<SerialDeviceService> service, Stm32FlashEngineSettings settings,
                                   std::shared_ptr<FlashTotal> total, FlashRunContext &run)
{
    auto resolving = settings.segmentResolver(run.job().segments);
    const QList<EmbeddedFlashJobSegment> segments = co_await resolving;
    // The bootloader takes only word-aligned addresses and lengths.
    QList<Stm32Image> images;
    for (const EmbeddedFlashJobSegment &segment : segments) {
        // An offset below the flash start is taken as relative to it, anything else as an absolute
        // address: 0x2000 becomes 0x08002000, while 0x08004000 stays as it is.
        const quint32 address = segment.offset < qint64(Stm32Bootloader::flashStart)
                                    ? quint32(Stm32Bootloader::flashStart + segment.offset)
                                    : quint32(segment.offset);
        images.append(Stm32Image{address, segment.bytes});
    }
    const QList<Stm32WriteBlock> blocks = alignStm32WriteBlocks(images);
    // Counts the fill bytes too, because written below counts them: a lone 10-byte segment at an
    // aligned address adds 12. With the unpadded size, progress would pass the total.
    qint64 paddedTotal = 0;
    for (const Stm32WriteBlock &block : blocks)
        paddedTotal += block.bytes.size();
    total->set(paddedTotal);

    auto announcing = run.report(FirmwareFlashStage::connecting, QStringLiteral("正在连接 STM32 引导程序…"));
    co_await announcing;
    auto opening = run.openSerial(*service, bootloaderPortOptions(run.job().portName, /*even parity*/ 2, 20ms));
    std::shared_ptr<SerialConnection> connection = co_await opening;
    Stm32Session session(connection, run.clock(), settings.replyTimeout);

    auto syncing = syncWithBootloader(session, settings);
    co_await syncing;
    // Must come before the erase, which is given the list of commands this bootloader supports.
    auto readingInfo = session.readBootloaderInfo();
    const Stm32BootloaderInfo info = co_await readingInfo;
    auto readingId = session.readChipId();
    const quint32 chipId = co_await readingId;
    // The ID is padded to at least three hex digits, so 0x41 shows as 041.
    auto connected = run.report(FirmwareFlashStage::connecting,
                                QStringLiteral("已连接 STM32（芯片 ID 0x") + QStringLiteral("%1").arg(chipId, 3, 16, QLatin1Char('0'))
                                    + QStringLiteral("，Bootloader ") + info.versionLabel() + QStringLiteral("）"));
    co_await connected;

    auto erasingReport = run.report(FirmwareFlashStage::erasing, QStringLiteral("正在擦除芯片…"));
    co_await erasingReport;
    // Clears the whole flash, including areas that no segment covers. It has to precede the
    // writes, since flash cells must be erased before they are programmed.
    auto erasing = session.massErase(info.commands);
    co_await erasing;

    const QString writingMessage = QStringLiteral("正在写入 ") + run.job().label + QStringLiteral("…");
    qint64 written = 0;
    bool firstChunk = true;
    std::chrono::milliseconds lastWritingEvent = run.clock().now();
    for (const Stm32WriteBlock &block : blocks) {
        // A block of 600 bytes goes out as 256, 256 and 88. Blocks start and end on word
        // boundaries and 256 is a multiple of 4, so each chunk keeps an aligned address and
        // length.
        for (qsizetype i = 0; i < block.bytes.size(); i += Stm32Bootloader::maxWriteBlock) {
            const QByteArray chunk = block.bytes.mid(i, Stm32Bootloader::maxWriteBlock);
            auto writing = session.writeMemory(block.address + quint32(i), chunk);
            co_await writing;
            written += chunk.size();
            // At most one writing event per interval; the first chunk and the one that
            // reaches the total always show.
            const auto now = run.clock().now();
            // With the first event at 0 ms, chunks finished at 20 and 40 ms stay silent and the
            // one at 60 ms is reported. Only the report is skipped; the chunk is already written
            // and counted.
            if (!firstChunk && written < paddedTotal && now - lastWritingEvent < kWritingEventInterval)
                continue;
            firstChunk = false;
            lastWritingEvent = now;
            auto reporting = run.report(FirmwareFlashStage::writing, writingMessage, std::clamp(written, qint64(0), paddedTotal));
            co_await reporting;
        }
    }

    auto starting = run.report(FirmwareFlashStage::verifying, QStringLiteral("正在启动已烧录的固件…"), paddedTotal);
    co_await starting;
    // Comes last because Go makes the chip leave the bootloader and run the new firmware, after
    // which it no longer answers these commands.
    auto going = session.go(settings.goTimeout);
    co_await going;
    co_return QStringLiteral("烧录完成，请将 BOOT0 拨回并重启设备。");
}

} // namespace

QList<EmbeddedFlashJobSegment> resolveStm32Segments(QList<EmbeddedFlashJobSegment> segments)
{
    // HEX records carry absolute addresses: the segment's offset is not added.
    return decodeHexSegments(std::move(segments), HexRegionPlacement::absolute);
}

QCoro::Task<QList<EmbeddedFlashJobSegment>> resolveSegmentsInBackground(QList<EmbeddedFlashJobSegment> segments)
{
    // Decoding a large HEX file takes time, so it runs on a pool thread and the coroutine only
    // waits for it.
    QFuture<QList<EmbeddedFlashJobSegment>> resolving = QtConcurrent::run(resolveStm32Segments, std::move(segments));
    try {
        // Awaiting the future gives its result, or rethrows what the worker threw.
        QList<EmbeddedFlashJobSegment> resolved = co_await resolving;
        co_return resolved;
    } catch (const QUnhandledException &wrapped) {
        // QtConcurrent wraps what is not a QException; hand on the decoder's own failure.
        if (wrapped.exception())
            std::rethrow_exception(wrapped.exception());
        throw;
    }
}

Stm32FlashEngine::Stm32FlashEngine(std::shared_ptr<SerialDeviceService> service, Stm32FlashEngineSettings settings)
    : service_(std::move(service)), settings_(std::move(settings))
{
    // A resolver given by the caller is kept; the default decodes in the background.
    if (!settings_.segmentResolver)
        settings_.segmentResolver = resolveSegmentsInBackground;
}

std::unique_ptr<FlashProgressStream> Stm32FlashEngine::flash(EmbeddedFlashJob job)
{
    // Events carry the total of the resolved, padded image; 0 when resolving failed.
    auto total = std::make_shared<FlashTotal>(0);
    FlashRunSettings runSettings{settings_.clock, kStm32TimeoutMessage, {}};
    // The lambda captures these copies and not the engine, so the run does not need the engine to
    // outlive it.
    auto service = service_;
    auto settings = settings_;
    auto run = makeFlashRun(std::move(job), runSettings, [service, settings, total](FlashRunContext &context) {
        return runStm32Flash(service, settings, total, context);
    });
    // The wrapper and the coroutine share one FlashTotal, so the size set during the run is
    // visible to the stream.
    return withFlashTotal(std::move(run), total);
}
