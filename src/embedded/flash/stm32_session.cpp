/*
 * Carries one flash's dialogue with the STM32 bootloader, sending each request through writeAll
 * and collecting its answer byte by byte through readByte. Replies share a single queue, so a
 * method has to consume exactly what its command yields, or the next method would take the
 * leftovers for its own ACK. Only sync empties that queue, so it comes first; readBootloaderInfo
 * then supplies the command set that massErase needs, and the flash has to be erased before
 * writeMemory fills it and go starts it. Failures leave as exceptions and end the step at once.
 */
#include "embedded/flash/stm32_session.h"

#include "embedded/flash/stm32_command.h"

using namespace std::chrono_literals;

namespace {
QString hexByte(quint8 byte) { return QString::number(byte, 16); }

constexpr auto kAckTimeout = 5s;
// The chip acknowledges a mass erase only once the erase is over, which takes far longer than an
// ordinary command.
constexpr auto kEraseTimeout = 40s;
} // namespace

QString Stm32FlashException::className() const { return QStringLiteral("Stm32FlashException"); }

QString Stm32BootloaderInfo::versionLabel() const
{
    // Each nibble is printed in decimal, so 0x1A would read "1.10".
    return QString::number(version >> 4) + QLatin1Char('.') + QString::number(version & 0x0F);
}

// The connection parameter is moved away first, so replies_ has to take its input from
// connection_; this works because connection_ is declared before replies_ in the class.
Stm32Session::Stm32Session(std::shared_ptr<SerialConnection> connection, FlashClock &clock,
                           std::chrono::milliseconds replyTimeout)
    : connection_(std::move(connection)), replyTimeout_(replyTimeout),
      replies_(connection_->input(), clock, timeoutText, /*keepInputError=*/true)
{
}

void Stm32Session::dispose() { replies_.dispose(); }

QCoro::Task<> Stm32Session::writeAll(QByteArray bytes, QString label)
{
    // The label is not moved into the write, because the handler below still compares and reports
    // with it.
    try {
        auto writing = writeSerialFully(*connection_, std::move(bytes), label);
        co_await writing;
    } catch (const SerialConnectionException &error) {
        // writeSerialFully's own two failures already start with the label.
        if (error.message() == label + QStringLiteral("：串口未写入任何数据。")
            || error.message() == label + QStringLiteral("：串口返回了无效的写入长度。"))
            throw;
        // Other port errors do not say which step was running, so the label goes into the message
        // here.
        throw SerialConnectionException(SerialMessages::failure(label, error.message()));
    }
}

QCoro::Task<quint8> Stm32Session::readByte(std::chrono::milliseconds timeout)
{
    auto reading = replies_.read(1, timeout);
    const QByteArray byte = co_await reading;
    // Plain char may be signed; as quint8 a received 0xFF counts as 255, not -1.
    co_return quint8(byte[0]);
}

// Takes one byte from the queue and returns normally only for ACK; a timeout passes through from
// readByte. The flag changes nothing but the hint after a NACK: the erase, address and data steps
// set it, since write protection can make the chip refuse those.
QCoro::Task<> Stm32Session::expectAck(std::chrono::milliseconds timeout, QString label, bool mayBeWriteProtected)
{
    auto reading = readByte(timeout);
    const quint8 answer = co_await reading;
    if (answer == Stm32Bootloader::ack)
        co_return;
    if (answer == Stm32Bootloader::nack)
        throw Stm32FlashException(label + QStringLiteral("被设备拒绝。")
                                  + (mayBeWriteProtected ? QStringLiteral("芯片可能启用了写保护。")
                                                         : QStringLiteral("请确认设备仍处于 STM32 系统引导程序模式。")));
    throw Stm32FlashException(label + QStringLiteral("收到意外应答 0x") + hexByte(answer) + QStringLiteral("。"));
}

// Covers only the opening of a request: the code and its first ACK. Parameters or reply data are
// left to the caller, which may go on only after this ACK.
QCoro::Task<> Stm32Session::command(quint8 code, QString label)
{
    auto writing = writeAll(buildStm32Command(code), label);
    co_await writing;
    auto acknowledging = expectAck(kAckTimeout, label);
    co_await acknowledging;
}

QCoro::Task<> Stm32Session::sync(std::chrono::milliseconds timeout)
{
    // Bytes left from an earlier attempt would otherwise be read as the answer to this one.
    replies_.clear();
    auto writing = writeAll(QByteArray(1, char(Stm32Bootloader::syncByte)), QStringLiteral("发送同步字节时"));
    co_await writing;
    auto reading = readByte(timeout);
    const quint8 answer = co_await reading;
    // A bootloader that is already synchronised can answer a further 0x7F with NACK, which still
    // proves that it is listening at this speed.
    if (answer != Stm32Bootloader::ack && answer != Stm32Bootloader::nack)
        throw Stm32FlashException(QStringLiteral("设备返回了意外的同步应答 0x") + hexByte(answer) + QStringLiteral("。"));
}

QCoro::Task<Stm32BootloaderInfo> Stm32Session::readBootloaderInfo()
{
    auto commanding = command(Stm32Bootloader::getCommand, QStringLiteral("查询 Bootloader 支持的命令时"));
    co_await commanding;
    auto readingCount = readByte(replyTimeout_);
    // The length byte is one less than the number of bytes that follow, the version included: 11
    // announces 12 bytes, the version and 11 command codes.
    const int count = co_await readingCount + 1;
    // Below 2 there would be a version but no command. The upper bound stops a garbled length from
    // making the loop wait for bytes that never come.
    if (count < 2 || count > 64)
        throw Stm32FlashException(QStringLiteral("Bootloader 返回了无效的能力列表长度 ") + QString::number(count)
                                  + QStringLiteral("。"));
    Stm32BootloaderInfo info;
    auto readingVersion = readByte(replyTimeout_);
    info.version = co_await readingVersion;
    // The version has already used up one of the count bytes.
    for (int i = 0; i < count - 1; ++i) {
        auto readingCode = readByte(replyTimeout_);
        info.commands.insert(co_await readingCode);
    }
    // This closing ACK has to be taken off the queue, or the next command would accept it as its
    // own.
    auto acknowledging = expectAck(kAckTimeout, QStringLiteral("读取 Bootloader 能力列表时"));
    co_await acknowledging;
    co_return info;
}

QCoro::Task<quint32> Stm32Session::readChipId()
{
    auto commanding = command(Stm32Bootloader::getIdCommand, QStringLiteral("读取芯片 ID 时"));
    co_await commanding;
    auto readingCount = readByte(replyTimeout_);
    const int count = co_await readingCount + 1;
    // Four bytes fill the quint32 below; a longer id would push its first bytes out.
    if (count < 1 || count > 4)
        throw Stm32FlashException(QStringLiteral("Bootloader 返回了无效的芯片 ID 长度 ") + QString::number(count)
                                  + QStringLiteral("。"));
    quint32 id = 0;
    for (int i = 0; i < count; ++i) {
        auto readingByte = readByte(replyTimeout_);
        // The most significant byte arrives first: 0x04 then 0x13 gives 0x0413.
        id = (id << 8) | co_await readingByte;
    }
    auto acknowledging = expectAck(kAckTimeout, QStringLiteral("确认芯片 ID 时"));
    co_await acknowledging;
    co_return id;
}

QCoro::Task<> Stm32Session::massErase(QSet<quint8> commands)
{
    QByteArray frame;
    // The set comes from readBootloaderInfo. Extended erase wins when both codes are listed, and
    // with neither the method throws before anything is sent. Each command needs its own parameter
    // frame, so frame is chosen together with the code.
    if (commands.contains(Stm32Bootloader::extendedEraseCommand)) {
        auto commanding = command(Stm32Bootloader::extendedEraseCommand, QStringLiteral("启动扩展擦除时"));
        co_await commanding;
        frame = buildStm32MassErase();
    } else if (commands.contains(Stm32Bootloader::eraseCommand)) {
        auto commanding = command(Stm32Bootloader::eraseCommand, QStringLiteral("启动标准擦除时"));
        co_await commanding;
        frame = buildStm32StandardMassErase();
    } else {
        throw Stm32FlashException(QStringLiteral("该 STM32 Bootloader 不支持全片擦除（缺少 0x43/0x44 命令）。"));
    }
    auto writing = writeAll(frame, QStringLiteral("发送全片擦除参数时"));
    co_await writing;
    // Uses the long erase limit, as the answer comes only when the erase has finished.
    auto acknowledging = expectAck(kEraseTimeout, QStringLiteral("执行全片擦除时"), true);
    co_await acknowledging;
}

// One write takes three exchanges, each with its own ACK: the command, the address and the data
// block. The chip expects them in this order, so a failure in between leaves the command
// unfinished.
QCoro::Task<> Stm32Session::writeMemory(quint32 address, QByteArray bytes)
{
    const QString addressText = QStringLiteral("0x") + QStringLiteral("%1").arg(address, 8, 16, QLatin1Char('0'));
    // Built before anything is sent, so a bad length fails without a half-started command.
    const QByteArray block = buildStm32WriteBlock(bytes);
    auto commanding = command(Stm32Bootloader::writeMemoryCommand, QStringLiteral("启动写入时"));
    co_await commanding;
    const QString addressLabel = QStringLiteral("发送写入地址 ") + addressText + QStringLiteral(" 时");
    auto sendingAddress = writeAll(buildStm32Address(address), addressLabel);
    co_await sendingAddress;
    auto addressAck = expectAck(kAckTimeout, addressLabel, true);
    co_await addressAck;
    const QString dataLabel = QStringLiteral("写入地址 ") + addressText + QStringLiteral(" 的数据时");
    auto sendingData = writeAll(block, dataLabel);
    co_await sendingData;
    // The data ACK closes the command; only after it may the next block be started.
    auto dataAck = expectAck(kAckTimeout, dataLabel, true);
    co_await dataAck;
}

QCoro::Task<> Stm32Session::go(std::chrono::milliseconds goTimeout)
{
    auto commanding = command(Stm32Bootloader::goCommand, QStringLiteral("启动固件时"));
    co_await commanding;
    auto sending = writeAll(buildStm32Address(Stm32Bootloader::flashStart), QStringLiteral("发送启动地址时"));
    co_await sending;
    // Only this last wait forgives silence. A timeout on the command's ACK above still fails, and
    // so does a NACK or an unexpected byte here.
    try {
        auto acknowledging = expectAck(goTimeout, QStringLiteral("跳转到固件时"));
        co_await acknowledging;
    } catch (const FlashTimeoutError &) {
        // The chip left the bootloader before it answered: the jump happened.
    }
}
