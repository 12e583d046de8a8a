/*
 * Carries out one bootloader command at a time over the serial connection: send a frame, then read
 * the answer through the shared reply buffer. The public steps differ only in frame, expected
 * payload length and time limits, and all go through command(), which checks the opening and
 * closing status bytes. Answers carry no mark of the command they belong to, so the buffer must
 * hold nothing old when a command starts; sync() and drainUntilQuiet() see to that.
 */
#include "embedded/flash/avr_session.h"

#include "embedded/flash/avr_command.h"


QString AvrFlashException::className() const { return QStringLiteral("AvrFlashException"); }

// replies_ is built from connection_, not from the parameter, which has been moved from by then.
// Members are initialised in declaration order, so connection_ has to be declared before replies_.
AvrSession::AvrSession(std::shared_ptr<SerialConnection> connection, FlashClock &clock, Limits limits)
    : connection_(std::move(connection)), clock_(clock), limits_(limits),
      replies_(connection_->input(), clock, timeoutText, /*keepInputError=*/false)
{
}

void AvrSession::dispose() { replies_.dispose(); }

QCoro::Task<QByteArray> AvrSession::read(int count, std::chrono::milliseconds timeout,
                                         std::optional<std::chrono::milliseconds> deadline)
{
    if (deadline) {
        const auto left = std::max(*deadline - clock_.now(), std::chrono::milliseconds(0));
        // The shorter limit decides both the wait and the error. With a 1000 ms time-out and 300
        // ms left, the read waits 300 ms and fails as a page time-out; with 1500 ms left, it waits
        // 1000 ms and the ordinary FlashTimeoutError passes through.
        if (left < timeout) {
            try {
                auto reading = replies_.read(count, left);
                co_return co_await reading;
            } catch (const FlashTimeoutError &) {
                throw AvrFlashException(QStringLiteral("写入页超时。"));
            }
        }
    }
    auto reading = replies_.read(count, timeout);
    co_return co_await reading;
}

// A good answer is inSync, the payload, then ok: a signature arrives as 14 1E 95 0F 10. The
// time-out applies to each of the up to three reads, not to their sum, unless a deadline is given.
QCoro::Task<QByteArray> AvrSession::command(QByteArray frame, int payloadLength, std::chrono::milliseconds timeout,
                                            std::optional<std::chrono::milliseconds> deadline)
{
    auto writing = writeSerialFully(*connection_, std::move(frame), QStringLiteral("发送 AVR 命令时"));
    co_await writing;
    auto readingFirst = read(1, timeout, deadline);
    const quint8 first = quint8((co_await readingFirst)[0]);
    if (first == AvrStk::inSync) {
        QByteArray payload;
        if (payloadLength > 0) {
            auto readingPayload = read(payloadLength, timeout, deadline);
            payload = co_await readingPayload;
        }
        auto readingLast = read(1, timeout, deadline);
        const quint8 last = quint8((co_await readingLast)[0]);
        if (last != AvrStk::ok)
            throw AvrFlashException(QStringLiteral("设备拒绝了该操作。"));
        co_return payload;
    }
    if (first == AvrStk::noSync)
        throw AvrFlashException(QStringLiteral("引导程序未同步，请重试。"));
    throw AvrFlashException(QStringLiteral("设备返回了意外的应答 0x") + QString::number(first, 16) + QStringLiteral("。"));
}

QCoro::Task<> AvrSession::sync(std::chrono::milliseconds timeout)
{
    // Bytes from before this attempt, such as output of the sketch, must not be read as its
    // answer.
    replies_.clear();
    auto commanding = command(buildAvrCommand(QByteArray(1, char(AvrStk::getSync))), 0, timeout);
    co_await commanding;
}

QCoro::Task<> AvrSession::drainUntilQuiet()
{
    // A board that never stops sending (a sketch printing at this speed) must not hold the
    // flash here for ever: the drain also ends after a time and a byte count.
    const auto until = clock_.now() + limits_.drainLimit;
    qsizetype drained = 0;
    while (clock_.now() < until && drained < limits_.drainByteLimit) {
        try {
            // No deadline is passed, so silence surfaces as FlashTimeoutError, which is the normal
            // way out of this loop.
            auto reading = read(1, limits_.quietGap, std::nullopt);
            co_await reading;
            ++drained;
        } catch (const FlashTimeoutError &) {
            break;
        }
    }
    // Drops whatever is still buffered when the time or byte limit ended the loop.
    replies_.clear();
}

QCoro::Task<QByteArray> AvrSession::readSignature()
{
    auto commanding = command(buildAvrCommand(QByteArray(1, char(AvrStk::readSign))), 3, limits_.commandTimeout);
    co_return co_await commanding;
}

QCoro::Task<> AvrSession::enterProgrammingMode()
{
    auto commanding = command(buildAvrCommand(QByteArray(1, char(AvrStk::enterProgmode))), 0, limits_.commandTimeout);
    co_await commanding;
}

QCoro::Task<> AvrSession::loadAddress(quint32 byteAddress)
{
    auto commanding = command(buildAvrLoadAddress(byteAddress), 0, limits_.commandTimeout);
    co_await commanding;
}

QCoro::Task<> AvrSession::programPage(QByteArray page)
{
    // The whole exchange is bounded besides each read's own time-out: every read waits at
    // most what is left of the page's limit.
    auto commanding = command(buildAvrProgramPage(page), 0, limits_.commandTimeout,
                              clock_.now() + limits_.programPageLimit);
    co_await commanding;
}

QCoro::Task<QByteArray> AvrSession::readPage(int length)
{
    // The length goes into the frame and also sets how many payload bytes are awaited, so the two
    // cannot differ.
    auto commanding = command(buildAvrReadPage(length), length, limits_.commandTimeout);
    co_return co_await commanding;
}

QCoro::Task<> AvrSession::leaveProgrammingMode()
{
    auto commanding = command(buildAvrCommand(QByteArray(1, char(AvrStk::leaveProgmode))), 0, limits_.commandTimeout);
    co_await commanding;
}
