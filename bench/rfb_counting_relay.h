#pragma once

#include <QString>
#include <QStringList>
#include <QtEndian>

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Relays one loopback connection between a VNC viewer and the server, and reads the
// server's side as RFB: it counts the bytes, the framebuffer updates passed on whole
// and the screen pixels they cover, whatever the encoding, for viewers that report no
// figures of their own. An update counts once its last byte has gone to the viewer;
// the server sends only what the viewer asked for, so over a period the count is what
// the viewer received, give or take the update in flight. The relay's hop lies on the
// path of every request: a viewer that asks for the next update only after taking in
// the last one waits for it each time.
//
// Reads RFB 3.8 with the None security type, true colour at the pixel size the viewer
// last set, and the encodings the compared viewers get from x11vnc and Xvnc: Raw,
// CopyRect, Tight, ZRLE and the pseudo-encodings for size, cursor, last rectangle and
// desktop name. Anything else stops the count with error() set.
class RfbCountingRelay {
public:
    struct Progress {
        qint64 updates = 0;
        qint64 pixels = 0;
        // The encodings of the rectangles with pixels, as names.
        QStringList encodings;
    };

    explicit RfbCountingRelay(quint16 serverPort) : serverPort_(serverPort)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(0);
        ::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(listener_, 1);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
        port_ = ntohs(address.sin_port);
        serverSide_ = std::thread([this] { runServerSide(); });
    }

    ~RfbCountingRelay()
    {
        stop_ = true;
        // Wakes both threads from their blocking calls.
        ::shutdown(listener_, SHUT_RDWR);
        for (const int fd : {client_.load(), server_.load()})
            if (fd >= 0)
                ::shutdown(fd, SHUT_RDWR);
        serverSide_.join();
        if (clientSide_.joinable())
            clientSide_.join();
        for (const int fd : {listener_, client_.load(), server_.load()})
            if (fd >= 0)
                ::close(fd);
    }

    quint16 port() const { return port_; }
    qint64 serverBytes() const { return serverBytes_.load(); }
    Progress progress() const
    {
        std::lock_guard lock(mutex_);
        return progress_;
    }
    QString error() const
    {
        std::lock_guard lock(mutex_);
        return error_;
    }

private:
    static sockaddr_in loopback(quint16 port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return address;
    }

    static bool writeAll(int fd, const char *data, size_t size)
    {
        while (size > 0) {
            const ssize_t written = ::send(fd, data, size, MSG_NOSIGNAL);
            if (written <= 0)
                return false;
            data += written;
            size -= size_t(written);
        }
        return true;
    }

    struct Ended {};
    struct Unreadable {
        QString what;
    };

    // Reads more from the server into the buffer and passes it straight on.
    void fill()
    {
        if (buffer_.size() - end_ < kChunk) {
            std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
            if (buffer_.size() - end_ < kChunk)
                buffer_.resize(end_ + kChunk);
        }
        const ssize_t got = ::recv(server_, buffer_.data() + end_, kChunk, 0);
        if (got <= 0 || stop_ || !writeAll(client_, buffer_.data() + end_, size_t(got)))
            throw Ended{};
        end_ += size_t(got);
        serverBytes_ += got;
    }

    const uchar *take(size_t count)
    {
        while (end_ - begin_ < count)
            fill();
        const auto *bytes = reinterpret_cast<const uchar *>(buffer_.data() + begin_);
        begin_ += count;
        return bytes;
    }

    quint8 u8() { return *take(1); }
    quint16 u16() { return qFromBigEndian<quint16>(take(2)); }
    quint32 u32() { return qFromBigEndian<quint32>(take(4)); }

    void skip(size_t count)
    {
        while (count > 0) {
            if (begin_ == end_) {
                begin_ = end_ = 0;
                fill();
            }
            const size_t step = std::min(count, end_ - begin_);
            begin_ += step;
            count -= step;
        }
    }

    // Tight's length: 7 bits a byte, at most three bytes.
    size_t compactLength()
    {
        size_t length = 0;
        for (int shift = 0; shift < 21; shift += 7) {
            const quint8 byte = u8();
            length |= size_t(byte & (shift < 14 ? 0x7f : 0xff)) << shift;
            if (!(byte & 0x80) || shift == 14)
                break;
        }
        return length;
    }

    void skipTight(int width, int height)
    {
        // True colour of depth 24 in 32-bit pixels travels as 3 bytes a pixel.
        const size_t pixelBytes = bitsPerPixel_ == 32 ? 3 : size_t(bitsPerPixel_ / 8);
        const quint8 control = u8();
        const int kind = control >> 4;
        if (kind == 8) { // fill
            skip(pixelBytes);
            return;
        }
        if (kind == 9) { // JPEG
            skip(compactLength());
            return;
        }
        if (kind > 9)
            throw Unreadable{QStringLiteral("Tight compression control %1").arg(control)};
        size_t dataBytes = size_t(width) * size_t(height) * pixelBytes;
        if (control & 0x40) {
            const quint8 filter = u8();
            if (filter == 1) {
                const int colours = u8() + 1;
                skip(size_t(colours) * pixelBytes);
                dataBytes = colours == 2 ? size_t((width + 7) / 8) * size_t(height) : size_t(width) * size_t(height);
            } else if (filter > 2) {
                throw Unreadable{QStringLiteral("Tight filter %1").arg(filter)};
            }
        }
        skip(dataBytes < 12 ? dataBytes : compactLength());
    }

    // One framebuffer update, after its message type.
    void readUpdate()
    {
        skip(1);
        const int rectangles = u16();
        qint64 pixels = 0;
        QStringList encodings;
        for (int i = 0; i < rectangles; ++i) {
            const uchar *header = take(12);
            const int width = qFromBigEndian<quint16>(header + 4);
            const int height = qFromBigEndian<quint16>(header + 6);
            const auto encoding = qint32(qFromBigEndian<quint32>(header + 8));
            const qint64 area = qint64(width) * height;
            switch (encoding) {
            case 0: // Raw
                skip(size_t(area) * size_t(bitsPerPixel_ / 8));
                pixels += area;
                encodings << QStringLiteral("Raw");
                break;
            case 1: // CopyRect
                skip(4);
                pixels += area;
                encodings << QStringLiteral("CopyRect");
                break;
            case 7: // Tight
                skipTight(width, height);
                pixels += area;
                encodings << QStringLiteral("Tight");
                break;
            case 16: // ZRLE
                skip(u32());
                pixels += area;
                encodings << QStringLiteral("ZRLE");
                break;
            case -223: // DesktopSize
                break;
            case -308: { // ExtendedDesktopSize
                const int screens = u8();
                skip(3 + size_t(screens) * 16);
                break;
            }
            case -239: // Cursor
                skip(size_t(area) * size_t(bitsPerPixel_ / 8) + size_t((width + 7) / 8) * size_t(height));
                break;
            case -240: // XCursor
                if (area > 0)
                    skip(6 + size_t((width + 7) / 8) * size_t(height) * 2);
                break;
            case -224: // LastRect
                i = rectangles;
                break;
            case -307: // DesktopName
                skip(u32());
                break;
            default:
                throw Unreadable{QStringLiteral("encoding %1").arg(encoding)};
            }
        }
        std::lock_guard lock(mutex_);
        ++progress_.updates;
        progress_.pixels += pixels;
        for (const QString &encoding : std::as_const(encodings))
            if (!progress_.encodings.contains(encoding))
                progress_.encodings << encoding;
    }

    void readServer()
    {
        take(12); // version
        const int types = u8();
        if (types == 0)
            throw Unreadable{QStringLiteral("a refused connection")};
        skip(size_t(types));
        if (u32() != 0) // SecurityResult of None
            throw Unreadable{QStringLiteral("a failed security result")};
        const uchar *init = take(24);
        bitsPerPixel_ = init[4];
        skip(qFromBigEndian<quint32>(init + 20));
        while (!stop_) {
            const quint8 type = u8();
            if (type == 0) {
                readUpdate();
            } else if (type == 1) { // colour map entries
                skip(3);
                skip(size_t(u16()) * 6);
            } else if (type == 2) { // bell
            } else if (type == 3) { // cut text; negative for the extended clipboard
                skip(3);
                skip(size_t(std::abs(qint32(u32()))));
            } else {
                throw Unreadable{QStringLiteral("server message %1").arg(type)};
            }
        }
    }

    void runServerSide()
    {
        client_ = ::accept(listener_, nullptr, nullptr);
        if (client_ < 0 || stop_)
            return;
        server_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(serverPort_);
        if (::connect(server_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            std::lock_guard lock(mutex_);
            error_ = QStringLiteral("the server refused the relay");
            ::shutdown(client_, SHUT_RDWR);
            return;
        }
        clientSide_ = std::thread([this] { runClientSide(); });
        buffer_.resize(4 * kChunk);
        try {
            readServer();
        } catch (const Ended &) {
        } catch (const Unreadable &unreadable) {
            {
                std::lock_guard lock(mutex_);
                error_ = QStringLiteral("cannot read ") + unreadable.what;
            }
            // Still a relay: the rest passes on uncounted.
            std::vector<char> rest(kChunk);
            for (ssize_t got; (got = ::recv(server_, rest.data(), rest.size(), 0)) > 0 && !stop_;)
                if (!writeAll(client_, rest.data(), size_t(got)))
                    break;
        }
        ::shutdown(client_, SHUT_RDWR);
    }

    // The length of the viewer's message at the start of `bytes`, 0 while more is
    // needed, -1 for a message this relay does not know.
    static qint64 clientMessageLength(const std::vector<char> &bytes)
    {
        const auto *data = reinterpret_cast<const uchar *>(bytes.data());
        const size_t size = bytes.size();
        const auto needing = [size](qint64 length) { return size_t(length) <= size ? length : 0; };
        switch (data[0]) {
        case 0: return needing(20); // SetPixelFormat
        case 2: return size < 4 ? 0 : needing(4 + 4 * qint64(qFromBigEndian<quint16>(data + 2))); // SetEncodings
        case 3: return needing(10); // FramebufferUpdateRequest
        case 4: return needing(8); // KeyEvent
        case 5: return needing(6); // PointerEvent
        case 6: // ClientCutText; negative for the extended clipboard
            return size < 8 ? 0 : needing(8 + std::abs(qint64(qint32(qFromBigEndian<quint32>(data + 4)))));
        case 251: return size < 8 ? 0 : needing(8 + 16 * qint64(data[6])); // SetDesktopSize
        default: return -1;
        }
    }

    // Passes the viewer's messages on, noting the pixel size it asks for.
    void runClientSide()
    {
        std::vector<char> buffer(64 * 1024);
        // Version (12 bytes), security type (1) and ClientInit (1) come before messages.
        qint64 handshakeLeft = 14;
        std::vector<char> pending;
        bool reading = true;
        for (ssize_t got; (got = ::recv(client_, buffer.data(), buffer.size(), 0)) > 0 && !stop_;) {
            const qint64 skipped = std::min<qint64>(handshakeLeft, got);
            handshakeLeft -= skipped;
            if (reading)
                pending.insert(pending.end(), buffer.begin() + skipped, buffer.begin() + got);
            while (reading && !pending.empty()) {
                const qint64 length = clientMessageLength(pending);
                if (length < 0)
                    reading = false; // passed on unread from here
                if (length <= 0)
                    break;
                if (pending[0] == 0)
                    bitsPerPixel_ = quint8(pending[4]);
                pending.erase(pending.begin(), pending.begin() + length);
            }
            if (!writeAll(server_, buffer.data(), size_t(got)))
                break;
        }
        ::shutdown(server_, SHUT_RDWR);
    }

    static constexpr size_t kChunk = 1 << 20;

    quint16 serverPort_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<int> client_{-1};
    std::atomic<int> server_{-1};
    std::thread serverSide_;
    std::thread clientSide_;
    std::atomic<bool> stop_{false};
    std::atomic<qint64> serverBytes_{0};
    std::atomic<int> bitsPerPixel_{32};
    std::vector<char> buffer_;
    size_t begin_ = 0;
    size_t end_ = 0;
    mutable std::mutex mutex_;
    Progress progress_;
    QString error_;
};
