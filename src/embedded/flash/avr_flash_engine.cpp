/*
 * Turns a flash job into 128-byte pages, then drives the bootloader through reset,
 * synchronisation, signature check, writing and read-back. flash() wraps this sequence in a run
 * that yields progress, and a shared total lets the run replace the job's byte count with the
 * padded page count. Each step relies on the one before: the bootloader answers only after the
 * reset, and nothing is written until the signature matches. The serial conversation itself is
 * left to AvrSession.
 */
#include "embedded/flash/avr_flash_engine.h"

#include "embedded/flash/bootloader_image.h"
#include "embedded/flash/flash_run.h"
#include "embedded/flash/flash_total.h"
#include "embedded/flash/intel_hex.h"

#include <map>

using namespace std::chrono_literals;

namespace {

const QString kTimeoutMessage = QStringLiteral(
    "设备无响应。请关闭 Arduino IDE/串口监视器，拔下蓝牙模块，确认串口正确后重试；仍失败时请在开始烧录后按一下 RESET。");
const QString kSyncExhausted = QStringLiteral(
    "未能进入 Arduino 引导程序。请关闭 Arduino IDE/串口监视器，拔下占用 RX/TX 的蓝牙模块，确认串口正确后重试；仍失败时请在开始烧录后按一下 RESET。");
const QString kOutsideApplicationArea = QStringLiteral(
    "固件超出 Arduino Uno 应用程序区。请使用不含 Bootloader 的 .hex 文件，不要选择 with_bootloader.hex。");
const QByteArray kAtmega328pSignature("\x1E\x95\x0F", 3);

// The board's USB serial chip drives RESET through a capacitor on DTR; RTS goes along for
// boards wired to it.
QCoro::Task<> resetIntoBootloader(SerialConnection &connection, FlashClock &clock)
{
    auto *lines = dynamic_cast<SerialControlLines *>(&connection);
    if (!lines)
        throw SerialConnectionException(SerialMessages::failure(QStringLiteral("串口配置失败"),
                                                                QStringLiteral("串口不支持 DTR/RTS 控制")));
    // Releasing the lines first guarantees that the next call is a real transition whatever state
    // the port opened in; through a capacitor only a transition reaches RESET, not a steady level.
    auto released = lines->setSignals(false, false);
    co_await released;
    auto settling = clock.sleep(50ms);
    co_await settling;
    auto asserted = lines->setSignals(true, true);
    co_await asserted;
    auto pulsing = clock.sleep(50ms);
    co_await pulsing;
    auto releasedAgain = lines->setSignals(false, false);
    co_await releasedAgain;
    // The board needs a moment to start its bootloader after the pulse before the first sync is
    // sent.
    auto booting = clock.sleep(200ms);
    co_await booting;
}

// Tries to sync up to syncAttempts times, pausing between attempts but not after the last: with
// the default 5 there are at most 4 pauses. A time-out or a wrong answer counts as a failed
// attempt; any other exception ends the loop at once. When all attempts are used up, the
// individual causes give way to one message telling the user what to check.
QCoro::Task<> syncWithBootloader(AvrSession &session, FlashClock &clock, const AvrFlashEngineSettings &settings)
{
    for (int attempt = 1; attempt <= settings.syncAttempts; ++attempt) {
        bool synced = false;
        try {
            auto syncing = session.sync(settings.syncTimeout);
            co_await syncing;
            // Late answers to earlier attempts may still be arriving. Left unread, they would be
            // taken as the answer to the next command and shift every reply after it.
            auto draining = session.drainUntilQuiet();
            co_await draining;
            synced = true;
        } catch (const FlashTimeoutError &) {
        } catch (const AvrFlashException &) {
        }
        // The outcome is carried out of the try block in a flag because the pause below needs
        // co_await, which a catch handler does not allow.
        if (synced)
            co_return;
        if (attempt < settings.syncAttempts) {
            auto pausing = clock.sleep(settings.syncPause);
            co_await pausing;
        }
    }
    throw AvrFlashException(kSyncExhausted);
}

QString signatureText(const QByteArray &signature)
{
    QStringList bytes;
    // The cast to quint8 matters where char is signed: 0x95 would otherwise be a negative number
    // and print as a long run of F digits.
    for (const char byte : signature)
        bytes.append(QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0')).toUpper());
    return bytes.join(QLatin1Char(' '));
}

// Steps 7 to 9: write every page, then read every page back and compare.
QCoro::Task<> writeAndVerify(AvrSession &session, const QList<AvrPage> &pages, qint64 total, FlashRunContext &run)
{
    const QString writingMessage = QStringLiteral("正在写入 ") + run.job().label + QStringLiteral("…");
    qint64 written = 0;
    // The address is loaded for every page because the pages need not be adjacent; gaps in the
    // firmware have no page at all.
    for (const AvrPage &page : pages) {
        auto addressing = session.loadAddress(page.address);
        co_await addressing;
        auto programming = session.programPage(page.data);
        co_await programming;
        // Progress counts whole pages, padding included, to match a total of pages × 128: three
        // pages report 128, 256 and 384.
        written += AvrFlashLayout::pageSize;
        auto reporting = run.report(FirmwareFlashStage::writing, writingMessage, std::clamp(written, qint64(0), total));
        co_await reporting;
    }
    auto verifyingReport = run.report(FirmwareFlashStage::verifying, QStringLiteral("正在回读校验固件…"), total);
    co_await verifyingReport;
    // Reading back starts only after the last page is written. Whole pages are compared, including
    // the 0xFF padding, and the first difference ends the run with that page's address.
    for (const AvrPage &page : pages) {
        auto addressing = session.loadAddress(page.address);
        co_await addressing;
        auto reading = session.readPage(AvrFlashLayout::pageSize);
        const QByteArray readBack = co_await reading;
        if (!sameBytes(readBack, page.data))
            throw AvrFlashException(QStringLiteral("固件校验失败：地址 0x")
                                    + QStringLiteral("%1").arg(page.address, 4, 16, QLatin1Char('0'))
                                    + QStringLiteral(" 的回读内容与写入内容不一致，请检查 USB 连接后重试。"));
    }
}

QCoro::Task<QString> runAvrFlash(std::shared_ptr<SerialDeviceService> service, AvrFlashEngineSettings settings,
                                 std::shared_ptr<FlashTotal> total, FlashRunContext &run)
{
    // The pages are built before the port is opened, so a malformed, empty or oversized firmware
    // fails without resetting the board.
    QList<AvrPage> pages;
    try {
        pages = buildAvrPages(resolveAvrSegments(run.job().segments));
    } catch (const IntelHexException &error) {
        throw AvrFlashException(QStringLiteral("固件 HEX 格式无效：") + error.message());
    }
    if (pages.isEmpty())
        throw AvrFlashException(QStringLiteral("固件不包含可烧录的数据。"));
    const qint64 pageTotal = qint64(pages.size()) * AvrFlashLayout::pageSize;
    total->set(pageTotal);

    auto announcing = run.report(FirmwareFlashStage::connecting, QStringLiteral("正在连接引导程序…"));
    co_await announcing;
    auto opening = run.openSerial(*service, bootloaderPortOptions(run.job().portName, /*no parity*/ 0, 10ms));
    std::shared_ptr<SerialConnection> connection = co_await opening;
    AvrSession session(connection, run.clock(), settings.limits);
    auto resetting = resetIntoBootloader(*connection, run.clock());
    co_await resetting;
    auto syncing = syncWithBootloader(session, run.clock(), settings);
    co_await syncing;

    auto readingSignature = session.readSignature();
    const QByteArray signature = co_await readingSignature;
    // Checked before programming mode is entered, so a board with another chip is refused with its
    // flash untouched.
    if (signature != kAtmega328pSignature)
        throw AvrFlashException(QStringLiteral("芯片型号不匹配：检测到签名 ") + signatureText(signature)
                                + QStringLiteral("，当前 Arduino UNO 主控需要 ATmega328P（1E 95 0F）。请确认选择的是当前产品的 Arduino 主控串口。"));
    auto identified = run.report(FirmwareFlashStage::connecting, QStringLiteral("已识别 ATmega328P 引导程序"));
    co_await identified;

    auto entering = session.enterProgrammingMode();
    co_await entering;
    // From here on every way out leaves programming mode first, so the bootloader does
    // not stay in it (a failure, or the listener cancelling at an event).
    std::exception_ptr failure;
    try {
        auto writing = writeAndVerify(session, pages, pageTotal, run);
        co_await writing;
        // Leaving is part of the guarded block: if the bootloader does not confirm it, the flash
        // counts as failed and leaving is tried once more below.
        auto leaving = session.leaveProgrammingMode();
        co_await leaving;
    } catch (...) {
        failure = std::current_exception();
    }
    // The exception was stored because co_await cannot be used inside a handler. It is thrown
    // again unchanged once leaving has been attempted, whether or not that worked.
    if (failure) {
        try {
            auto leaving = session.leaveProgrammingMode();
            co_await leaving;
        } catch (...) {
            // The original failure is what the user needs to see.
        }
        std::rethrow_exception(failure);
    }
    co_return QStringLiteral("固件写入并校验成功，设备已重启。");
}

} // namespace

QList<EmbeddedFlashJobSegment> resolveAvrSegments(QList<EmbeddedFlashJobSegment> segments)
{
    return decodeHexSegments(std::move(segments), HexRegionPlacement::relativeToSegment);
}

// Spreads the segments byte by byte over pages keyed by their start address. Byte 0x0085 goes to
// page 0x0080 at index 5, and the other bytes of that page stay 0xFF unless a segment covers them.
// The map keeps the pages in ascending order and lets segments that share a page fill it together.
QList<AvrPage> buildAvrPages(const QList<EmbeddedFlashJobSegment> &segments)
{
    std::map<quint32, QByteArray> pages;
    for (const EmbeddedFlashJobSegment &segment : segments) {
        // The end is exclusive: a segment may finish exactly at 0x7E00, which allows up to 252
        // pages, but its last byte may not lie at 0x7E00 or beyond.
        if (segment.offset < 0 || segment.offset + segment.bytes.size() > AvrFlashLayout::applicationEnd)
            throw AvrFlashException(kOutsideApplicationArea);
        for (qsizetype i = 0; i < segment.bytes.size(); ++i) {
            const quint32 address = quint32(segment.offset + i);
            const quint32 pageAddress = address - address % AvrFlashLayout::pageSize;
            auto [page, created] = pages.try_emplace(pageAddress);
            if (created)
                page->second = QByteArray(AvrFlashLayout::pageSize, char(0xFF));
            page->second[address % AvrFlashLayout::pageSize] = segment.bytes[i];
        }
    }
    QList<AvrPage> result;
    for (auto &[address, data] : pages)
        result.append(AvrPage{address, std::move(data)});
    return result;
}

// A read-back of another length is a mismatch, even if it begins with the same bytes.
bool sameBytes(const QByteArray &a, const QByteArray &b) { return a.size() == b.size() && a == b; }

AvrFlashEngine::AvrFlashEngine(std::shared_ptr<SerialDeviceService> service, AvrFlashEngineSettings settings)
    : service_(std::move(service)), settings_(std::move(settings))
{
}

std::unique_ptr<FlashProgressStream> AvrFlashEngine::flash(EmbeddedFlashJob job)
{
    // Early failures carry the job's own total; from the page count on, pages × 128.
    auto total = std::make_shared<FlashTotal>(job.totalBytes());
    FlashRunSettings runSettings{settings_.clock, kTimeoutMessage, {}};
    auto service = service_;
    auto settings = settings_;
    // The lambda captures its values by copy, and runAvrFlash takes them by value, so the
    // coroutine frame holds its own copies and does not depend on the lambda staying alive.
    auto run = makeFlashRun(std::move(job), runSettings, [service, settings, total](FlashRunContext &context) {
        return runAvrFlash(service, settings, total, context);
    });
    return withFlashTotal(std::move(run), total);
}
