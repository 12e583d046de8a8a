/*
 * Speaks the viewer side of the RFB (VNC) protocol over a loopback TCP connection. connect() opens
 * the socket, runs handshake() and then starts messageLoop(), which decodes screen updates into
 * framebuffer_ and publishes each finished one as frame_. All of these coroutines read one
 * unframed byte stream through reader_, so each message must be consumed to its last byte or the
 * next one is misread. dispose() can come during any wait, which is why disposed_ is checked again
 * after waiting. Input is sent only while the state is Connected.
 */
#include "workbench/remote_desktop/rfb_client.h"

#include "workbench/remote_desktop/rfb_client_messages.h"
#include "workbench/remote_desktop/rfb_connection_exception.h"
#include "workbench/remote_desktop/rfb_exception.h"
#include "workbench/remote_desktop/rfb_keysyms.h"
#include "workbench/remote_desktop/rfb_version.h"
#include "workbench/remote_desktop/socket_reader.h"
#include "workbench/remote_desktop/vnc_auth_response.h"

#include <QSslSocket>
#include <QtEndian>

namespace {

constexpr int kConnectTimeoutMs = 8000;
// Bytes the socket may hold before the client has taken them; TCP flow control
// holds the server back beyond that.
constexpr qint64 kSocketBufferBytes = qint64(16) * 1024;
// A failure reason longer than this is cut; the rest is skipped unread.
constexpr qint64 kMaxReasonBytes = 4096;

// These travel as one byte in a list of offers, but as four bytes when an old server dictates the
// type, hence the wider constants.
constexpr quint32 kSecurityNone = 1;
constexpr quint32 kSecurityVncAuthentication = 2;
constexpr quint32 kSecurityVeNCrypt = 19;
// Subtypes do not fit in a byte; VeNCrypt sends them as four bytes each.
constexpr quint32 kVeNCryptPlain = 256;
constexpr quint32 kVeNCryptTlsPlain = 259;
constexpr quint32 kVeNCryptX509Plain = 262;

constexpr qint32 kEncodingRaw = 0;
constexpr qint32 kEncodingCopyRect = 1;
// A negative number marks a pseudo-encoding: the rectangle carries a new screen size and no
// pixels.
constexpr qint32 kEncodingDesktopSize = -223;


// No bounds check: the caller must already have read at least offset + 2 bytes. The same holds for
// u32At() with four.
quint16 u16At(const QByteArray &bytes, qsizetype offset)
{
    return qFromBigEndian<quint16>(reinterpret_cast<const uchar *>(bytes.constData()) + offset);
}

quint32 u32At(const QByteArray &bytes, qsizetype offset)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(bytes.constData()) + offset);
}

QByteArray u32Bytes(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, reinterpret_cast<uchar *>(bytes.data()));
    return bytes;
}

// The order of the loop is the preference, not the order of the offer: a server offering 2 and 19
// gets 19.
quint32 chooseSecurity(const QByteArray &offered)
{
    for (const quint32 type : {kSecurityVeNCrypt, kSecurityNone, kSecurityVncAuthentication})
        if (offered.contains(char(type)))
            return type;
    throw RfbException(QStringLiteral("设备未提供受支持的 VNC 认证方式。"));
}

} // namespace

RfbClient::RfbClient(QString password, int port, QObject *parent)
    : QObject(parent), password_(std::move(password)), port_(port)
{
}

RfbClient::~RfbClient() { dispose(); }

QString RfbClient::connectionFailedMessage() const
{
    return QStringLiteral("无法连接到远程桌面，请确认设备已开启 VNC 服务（端口 ") + QString::number(port_)
           + QStringLiteral("）。");
}

// Runs once per client; a new attempt needs a new object. Failures are kept in a variable and
// reported only after the disposed_ check, so a client disposed while connecting stays silent.
QCoro::Task<> RfbClient::connect()
{
    if (started_ || disposed_)
        co_return;
    started_ = true;
    state_ = RfbConnectionState::Connecting;
    errorMessage_.clear();
    notify();

    socket_ = new QSslSocket(this);
    socket_->setReadBufferSize(kSocketBufferBytes);
    reader_ = std::make_unique<SocketReader>();
    reader_->bind(socket_);
    std::optional<QString> failure;
    try {
        socket_->connectToHost(QStringLiteral("127.0.0.1"), quint16(port_));
        co_await reader_->waitForConnected(kConnectTimeoutMs);
        if (disposed_)
            co_return;
        co_await handshake();
    } catch (const RfbException &error) {
        failure = error.message();
    } catch (...) {
        failure = connectionFailedMessage();
    }
    if (disposed_)
        co_return;
    if (failure) {
        fail(*failure);
        co_return;
    }
    state_ = RfbConnectionState::Connected;
    notify();
    // A changed() handler may have disposed of the client just now. The loop is not awaited, so
    // connect() ends here while the loop goes on, catching its own exceptions.
    if (!disposed_)
        messageLoop();
}

QCoro::Task<quint8> RfbClient::readU8()
{
    const QByteArray bytes = co_await reader_->read(1);
    co_return quint8(bytes.at(0));
}

QCoro::Task<quint32> RfbClient::readU32()
{
    const QByteArray bytes = co_await reader_->read(4);
    co_return u32At(bytes, 0);
}

QCoro::Task<> RfbClient::handshake()
{
    const QByteArray greeting = co_await reader_->read(12);
    const bool speaks38 = parseRfbVersion(greeting) >= 3007;
    send(speaks38 ? QByteArrayLiteral("RFB 003.008\n") : QByteArrayLiteral("RFB 003.003\n"));

    quint32 type = 0;
    // Newer servers list their types for the client to choose from, and a count of 0 means refusal
    // with a reason behind it. Older ones send the single type they have decided on.
    if (speaks38) {
        const quint8 count = co_await readU8();
        if (count == 0) {
            const QString reason = co_await readReason();
            throw RfbException(reason);
        }
        const QByteArray offered = co_await reader_->read(count);
        type = chooseSecurity(offered);
        send(QByteArray(1, char(type)));
    } else {
        type = co_await readU32();
    }

    // Filled only when the VeNCrypt exchange has already consumed the server's result; it must not
    // be read a second time.
    std::optional<quint32> securityResult;
    if (type == kSecurityVncAuthentication) {
        const QByteArray challenge = co_await reader_->read(16);
        send(vncAuthResponse(challenge, password_));
    } else if (type == kSecurityVeNCrypt) {
        securityResult = co_await negotiateVeNCrypt();
    } else if (type != kSecurityNone) {
        throw RfbException(QStringLiteral("设备使用了不受支持的 VNC 认证方式。"));
    }
    if (disposed_)
        co_return;

    // An old server sends no result for type None. Waiting for one there would swallow the first
    // four bytes of ServerInit, which are the screen size.
    if (speaks38 || type == kSecurityVncAuthentication || securityResult) {
        const quint32 result = securityResult ? *securityResult : co_await readU32();
        if (result != 0) {
            // Only the newer protocol puts a reason behind a failed result; otherwise the text
            // follows from the type.
            if (speaks38) {
                const QString reason = co_await readReason();
                throw RfbException(reason);
            }
            if (type == kSecurityVeNCrypt)
                throw RfbException(QStringLiteral("设备拒绝了 VeNCrypt 认证。"));
            throw RfbException(QStringLiteral("VNC 密码不正确。"));
        }
    }

    send(QByteArray(1, char(1))); // ClientInit: shared, other viewers stay connected
    // Two bytes each for width and height, 16 of pixel format and four for the name's length. The
    // server's format is ignored, as the client sets its own below.
    const QByteArray serverInit = co_await reader_->read(24);
    const int width = u16At(serverInit, 0);
    const int height = u16At(serverInit, 2);
    const quint32 nameLength = u32At(serverInit, 20);
    if (nameLength > 0)
        co_await reader_->skip(nameLength);
    if (disposed_)
        co_return;
    resizeScreen(width, height);

    // The format must be set before the first request, because the decoder counts on four bytes
    // per pixel. That request is not incremental, so it asks for the whole screen.
    send(RfbClientMessages::setPixelFormat());
    send(RfbClientMessages::setEncodings());
    send(RfbClientMessages::framebufferUpdateRequest(false, framebufferWidth_, framebufferHeight_));
}

QCoro::Task<QString> RfbClient::readReason()
{
    const quint32 length = co_await readU32();
    QString reason;
    if (length > 0) {
        // A reason of 5000 bytes is read up to 4096 and the other 904 are skipped, so the server's
        // length never decides how much memory is taken.
        const qint64 kept = std::min<qint64>(length, kMaxReasonBytes);
        const QByteArray bytes = co_await reader_->read(kept);
        if (length > kept)
            co_await reader_->skip(length - kept);
        reason = QString::fromUtf8(bytes).trimmed();
    }
    if (reason.isEmpty())
        reason = QStringLiteral("设备拒绝了远程桌面连接。");
    co_return reason;
}

// Returns the SecurityResult if it had to be read here, or nullopt when handshake() still has to
// read it.
QCoro::Task<std::optional<quint32>> RfbClient::negotiateVeNCrypt()
{
    const QByteArray version = co_await reader_->read(2);
    // Accepts major version 0 with minor 2 or higher and then settles on 0.2. Two zero bytes tell
    // the server that no version suits.
    if (quint8(version.at(0)) != 0 || quint8(version.at(1)) < 2) {
        send(QByteArray(2, char(0)));
        throw RfbException(QStringLiteral("设备的 VeNCrypt 版本不受支持。"));
    }
    send(QByteArrayLiteral("\x00\x02"));
    // In this reply 0 means accepted; in the acknowledgement of the subtype it is 1.
    if (co_await readU8() != 0)
        throw RfbException(QStringLiteral("VeNCrypt 版本协商失败。"));

    const quint8 count = co_await readU8();
    if (count == 0)
        throw RfbException(QStringLiteral("设备未提供 VeNCrypt 认证子类型。"));
    const QByteArray listed = co_await reader_->read(qint64(count) * 4);
    QList<quint32> offered;
    for (int i = 0; i < count; ++i)
        offered.append(u32At(listed, i * 4));
    quint32 choice = 0;
    // Tries the subtypes with TLS first and plain credentials last. A choice still at 0 afterwards
    // means that none matched.
    for (const quint32 subType : {kVeNCryptX509Plain, kVeNCryptTlsPlain, kVeNCryptPlain}) {
        if (offered.contains(subType)) {
            choice = subType;
            break;
        }
    }
    if (choice == 0)
        throw RfbException(QStringLiteral("设备的 VeNCrypt 认证方式暂不支持。"));
    send(u32Bytes(choice));

    if (choice == kVeNCryptPlain) {
        // Servers differ here: some acknowledge Plain with a byte 1 before reading the
        // credentials, others (TigerVNC) read them at once and answer with the
        // SecurityResult, whose first byte is 0. Sending the credentials without
        // waiting serves both; the first byte of the answer tells which one spoke.
        sendPlainCredentials();
        const quint8 first = co_await readU8();
        if (first == 1)
            co_return std::nullopt;
        if (first != 0)
            throw RfbException(QStringLiteral("设备拒绝了 VeNCrypt 认证。"));
        // After a first byte of 0, three more bytes make it a SecurityResult, while a closed
        // connection makes it a refusal.
        bool ended = false;
        QByteArray rest;
        try {
            rest = co_await reader_->read(3);
        } catch (const RfbException &) {
            // An acknowledgement of 0 refuses, and the server hangs up.
            ended = true;
        }
        if (ended)
            throw RfbException(QStringLiteral("设备拒绝了 VeNCrypt 认证。"));
        // The top byte is known to be 0, so the other three give the value: 00 00 01 yields 1, a
        // failed authentication.
        co_return (quint32(quint8(rest.at(0))) << 16) | (quint32(quint8(rest.at(1))) << 8) | quint8(rest.at(2));
    }

    if (co_await readU8() != 1)
        throw RfbException(QStringLiteral("设备拒绝了 VeNCrypt 认证。"));
    // Throws unless the TLS handshake succeeds, so the password below is written only to an
    // encrypted socket.
    co_await upgradeToTls();
    if (disposed_)
        co_return std::nullopt;
    sendPlainCredentials();
    co_return std::nullopt;
}

void RfbClient::sendPlainCredentials()
{
    const QByteArray password = password_.toUtf8();
    // Both lengths come before both strings. With no user name, the password "abc" gives 00000000,
    // 00000003 and then its three bytes.
    QByteArray message = u32Bytes(0); // the user name is always empty
    message += u32Bytes(quint32(password.size()));
    message += password;
    send(message);
}

// Switches the open connection to TLS with the same socket but a fresh reader. Only a socket that
// is still unencrypted qualifies.
QCoro::Task<> RfbClient::upgradeToTls()
{
    if (!socket_ || socket_->mode() != QSslSocket::UnencryptedMode)
        throw RfbException(QStringLiteral("无法为远程桌面建立加密通道。"));
    reader_->pauseForUpgrade();
    // The coroutine may be running inside the old reader's wake-up: let it go later.
    reader_.release()->deleteLater();
    reader_ = std::make_unique<SocketReader>();
    reader_->bind(socket_);
    // The certificate is checked against the system's trusted roots and 127.0.0.1.
    socket_->startClientEncryption();
    bool refusedCertificate = false;
    try {
        co_await reader_->waitForEncrypted();
    } catch (const RfbConnectionException &) {
        // Recorded handshake errors tell a rejected certificate from a plain loss of the
        // connection, which is passed on as it is.
        if (!socket_ || socket_->sslHandshakeErrors().isEmpty())
            throw;
        refusedCertificate = true;
    }
    if (refusedCertificate)
        throw RfbException(untrustedCertificateMessage());
}

QString RfbClient::untrustedCertificateMessage()
{
    return QStringLiteral("远程桌面的证书不受信任，已拒绝连接。请确认设备的 VNC 服务使用受信任的证书后重试。");
}

QString RfbClient::screenTooLargeMessage(int width, int height)
{
    return QStringLiteral("远程桌面分辨率 %1 × %2 超出本应用可显示的上限，请在设备上调低桌面分辨率后重试。")
        .arg(width)
        .arg(height);
}

void RfbClient::resizeScreen(int width, int height)
{
    // A size of zero leaves an empty framebuffer, and present() then publishes nothing. When
    // reset() refuses a size, the exception leaves the recorded width and height as they were.
    if (width > 0 && height > 0) {
        if (!framebuffer_.reset(width, height))
            throw RfbException(screenTooLargeMessage(width, height));
    } else {
        framebuffer_ = RfbFramebuffer();
    }
    framebufferWidth_ = width;
    framebufferHeight_ = height;
}

// Handles one server message per round, chosen by its first byte. An unknown type ends the
// connection, since its length, and so the start of the next message, cannot be known.
QCoro::Task<> RfbClient::messageLoop()
{
    bool failed = false;
    try {
        while (!disposed_) {
            const quint8 type = co_await readU8();
            if (disposed_)
                break;
            if (type == 0) {
                co_await readFramebufferUpdate();
                if (disposed_)
                    break;
                // Asks for changes only, and only after the last update is fully decoded, so a
                // slow client is not sent updates faster than it takes them.
                send(RfbClientMessages::framebufferUpdateRequest(true, framebufferWidth_, framebufferHeight_));
            } else if (type == 1) {
                const QByteArray header = co_await reader_->read(5);
                // The count follows a padding byte and the first colour's index. Each entry has
                // three 16-bit values, so three colours mean 18 bytes to skip.
                co_await reader_->skip(qint64(u16At(header, 3)) * 6);
            } else if (type == 2) {
                // Bell: nothing to do.
            } else if (type == 3) {
                // The remote clipboard is not used.
                const QByteArray header = co_await reader_->read(7);
                // The text still has to be skipped, or its bytes would be read as message types.
                co_await reader_->skip(u32At(header, 3));
            } else {
                throw RfbException(remoteDesktopDisconnectedMessage());
            }
        }
    } catch (...) {
        // Also reached when dispose() aborts a pending read; the check below then keeps it from
        // being reported.
        failed = true;
    }
    if (failed && !disposed_)
        fail(remoteDesktopDisconnectedMessage());
}

// A padding byte and a count, then that many rectangles, each with a 12-byte header and a payload
// that depends on its encoding.
QCoro::Task<> RfbClient::readFramebufferUpdate()
{
    const QByteArray header = co_await reader_->read(3);
    const int rectangles = u16At(header, 1);
    for (int i = 0; i < rectangles && !disposed_; ++i) {
        const QByteArray rectangle = co_await reader_->read(12);
        const int x = u16At(rectangle, 0);
        const int y = u16At(rectangle, 2);
        const int width = u16At(rectangle, 4);
        const int height = u16At(rectangle, 6);
        const auto encoding = qint32(u32At(rectangle, 8));
        if (encoding == kEncodingRaw) {
            co_await applyRaw(x, y, width, height);
        } else if (encoding == kEncodingCopyRect) {
            const QByteArray source = co_await reader_->read(4);
            // The payload is just the source position; the pixels come from what is already on the
            // screen.
            framebuffer_.copyRect(x, y, width, height, u16At(source, 0), u16At(source, 2));
        } else if (encoding == kEncodingDesktopSize) {
            if (width > 0 && height > 0)
                resizeScreen(width, height);
        } else {
            // The payload's length is unknown for other encodings, so the stream cannot be
            // followed any further.
            throw RfbException(remoteDesktopDisconnectedMessage());
        }
    }
    // Published once per update, after all its rectangles, so no half-applied update is shown.
    if (!disposed_)
        present();
}

// Consumes exactly width × height × 4 bytes, however little of the rectangle is visible. With a
// screen 600 high, a rectangle at y 590 with 20 rows stores 10 and skips 10.
QCoro::Task<> RfbClient::applyRaw(int x, int y, int width, int height)
{
    const qint64 rowBytes = qint64(width) * 4;
    if (rowBytes == 0 || height == 0)
        co_return;
    // Rows past the bottom edge are skipped together; rows on the screen are clipped
    // at its right edge, so a rectangle never spills into the next row.
    const int rowsOnScreen = std::clamp(framebuffer_.height() - y, 0, height);
    const int columnsOnScreen = framebuffer_.visiblePixels(x, y, width);
    if (rowsOnScreen > 0 && columnsOnScreen > 0)
        framebuffer_.markDrawn(QRect(x, y, columnsOnScreen, rowsOnScreen));
    if (x == 0 && width == framebuffer_.width() && rowsOnScreen > 0) {
        // Whole rows lie next to each other in memory: one stream of pixels.
        co_await readPixels(framebuffer_.pixelAt(0, y), qint64(rowsOnScreen) * width);
    } else {
        for (int row = 0; row < rowsOnScreen && !disposed_; ++row) {
            // On a screen 800 wide, a rectangle at x 780 with width 30 shows 20 pixels of each row
            // and skips the 40 bytes of the other 10.
            const int shown = framebuffer_.visiblePixels(x, y + row, width);
            if (shown > 0)
                co_await readPixels(framebuffer_.pixelAt(x, y + row), shown);
            if (shown < width)
                co_await reader_->skip(qint64(width - shown) * 4);
        }
    }
    if (rowsOnScreen < height)
        co_await reader_->skip(qint64(height - rowsOnScreen) * rowBytes);
}

// Reads straight into the framebuffer, so destination must stay valid across the waits. It does
// because resizing happens only in this same chain of coroutines, never while pixels are being
// read.
QCoro::Task<> RfbClient::readPixels(uchar *destination, qint64 pixelCount)
{
    const qint64 total = pixelCount * 4;
    qint64 filled = 0;
    qint64 opaquePixels = 0;
    while (filled < total) {
        const qint64 taken = reader_->takeAvailable(reinterpret_cast<char *>(destination) + filled, total - filled);
        if (taken == 0) {
            co_await reader_->waitForMore();
            if (disposed_)
                throw RfbException(remoteDesktopDisconnectedMessage());
            continue;
        }
        filled += taken;
        // The unused byte becomes 255 while the pixels are still in the cache.
        const qint64 complete = filled / 4;
        // Only whole pixels are touched: after 10 bytes two are finished, and the half-filled
        // third waits for the next round.
        RfbFramebuffer::setOpaque(destination + opaquePixels * 4, complete - opaquePixels);
        opaquePixels = complete;
    }
}

void RfbClient::present()
{
    if (framebuffer_.isEmpty() || framebufferWidth_ == 0 || framebufferHeight_ == 0 || disposed_)
        return;
    frame_ = framebuffer_.present();
    notify();
}

void RfbClient::fail(const QString &message)
{
    // The first failure wins; later ones do not replace its message.
    if (disposed_ || state_ == RfbConnectionState::Failed)
        return;
    state_ = RfbConnectionState::Failed;
    errorMessage_ = message;
    notify();
}

void RfbClient::notify()
{
    if (!disposed_)
        Q_EMIT changed();
}

void RfbClient::send(const QByteArray &message)
{
    // After disposal messages are dropped silently, so callers need no check of their own.
    if (socket_ && !disposed_)
        socket_->write(message);
}

void RfbClient::sendPointer(int x, int y, int buttonMask)
{
    if (state_ != RfbConnectionState::Connected || disposed_)
        return;
    lastButtonMask_ = buttonMask;
    // The inner max keeps the upper bound at 0 for an empty screen, as clamp needs a bound no
    // lower than 0. On a screen 800 wide, x 900 becomes 799.
    const int clampedX = std::clamp(x, 0, std::max(0, framebufferWidth_ - 1));
    const int clampedY = std::clamp(y, 0, std::max(0, framebufferHeight_ - 1));
    send(RfbClientMessages::pointerEvent(buttonMask, clampedX, clampedY));
}

void RfbClient::sendKey(quint32 keysym, bool down)
{
    if (state_ != RfbConnectionState::Connected || disposed_ || keysym == 0)
        return;
    send(RfbClientMessages::keyEvent(keysym, down));
}

void RfbClient::sendScroll(int x, int y, bool up)
{
    if (state_ != RfbConnectionState::Connected || disposed_)
        return;
    // RFB has no wheel event: a step is a press and release of button 4 (mask 8) or 5 (mask 16).
    // With the left button held, scrolling up sends 9 and then 1, so the drag goes on.
    const int wheel = up ? 8 : 16;
    sendPointer(x, y, lastButtonMask_ | wheel);
    // The first call has stored the wheel bit in lastButtonMask_, so it must be cleared here or it
    // would stay pressed.
    sendPointer(x, y, lastButtonMask_ & ~wheel);
}

void RfbClient::sendText(const QString &text)
{
    if (state_ != RfbConnectionState::Connected || disposed_)
        return;
    // Each character is pressed and released before the next, so repeated letters arrive as
    // separate strokes.
    for (const quint32 keysym : rfbKeysymsForText(text)) {
        sendKey(keysym, true);
        sendKey(keysym, false);
    }
}

void RfbClient::dispose()
{
    if (disposed_)
        return;
    // Must be set before the reader is aborted, because the coroutines that this wakes look at it
    // to stop without reporting an error.
    disposed_ = true;
    // A coroutine waiting for bytes unwinds now, while this object is whole.
    if (reader_)
        reader_->abort();
    if (socket_) {
        // Disconnected first, so that abort() cannot signal back into this object. Deletion is
        // deferred because one of the socket's own signals may have led here.
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        socket_ = nullptr;
    }
    frame_ = QImage();
}
