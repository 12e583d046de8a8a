/*
 * Drives the client with scripted byte streams from a seeded generator and checks how each run
 * ends. The generator builds one script at a time: a handshake, up to six messages, then sometimes
 * byte-level damage. The loop hands the script to the loopback server before a new client
 * connects, since the server reads it when the connection arrives. The server half-closes after
 * the last byte, so even a well-formed session ends in failure. The client's message is then
 * looked up among its own texts, the oversized-screen pattern and the reasons found in the script.
 */
#include "support/coro_test_support.h"
#include "workbench/remote_desktop/rfb_client.h"

#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>
#include <gtest/gtest.h>

#include <random>
#include <sys/socket.h>

// 10,000 randomised server sessions, most of them malformed: each must end with the
// client failed and showing one of its own messages (or a reason the server sent),
// without crashing. Built with AddressSanitizer, which also stops any single
// allocation above the framebuffer limit (ASAN_OPTIONS max_allocation_size_mb).
namespace {

// A server that plays one script per connection: it sends the script, stops sending
// and keeps reading until the client hangs up, so the client always sees the end of
// the stream after the last byte.
class ScriptServer : public QTcpServer {
public:
    QByteArray script;

    ScriptServer() { listen(QHostAddress::LocalHost, 0); }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        QObject::connect(socket, &QIODevice::readyRead, socket, [socket] { socket->readAll(); });
        QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        socket->write(script);
        // A long script may leave in several writes, so the sending half closes only once the
        // buffer is empty; closing at the first signal would cut off the rest.
        QObject::connect(socket, &QIODevice::bytesWritten, socket, [socket] {
            if (socket->bytesToWrite() == 0)
                ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
        });
        // An empty script writes nothing and so gives no bytesWritten signal; the end of the
        // stream has to be sent here.
        if (script.isEmpty())
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    }
};

class SessionGenerator {
public:
    // One engine feeds every draw, so a fixed seed repeats the same scripts with the same standard
    // library. Adding or removing a draw changes what is generated after it.
    explicit SessionGenerator(quint32 seed) : random_(seed) {}

    QByteArray next()
    {
        bytes_.clear();
        handshake();
        const int messages = pick(0, 6);
        for (int i = 0; i < messages; ++i)
            message();
        mutate();
        return bytes_;
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool chance(int percent) { return pick(1, 100) <= percent; }
    void u8(int value) { bytes_.append(char(quint8(value))); }
    void u16(int value)
    {
        u8(value >> 8);
        u8(value);
    }
    void u32(quint32 value)
    {
        u16(int(value >> 16));
        u16(int(value & 0xFFFF));
    }
    void randomBytes(int count)
    {
        for (int i = 0; i < count; ++i)
            u8(pick(0, 255));
    }

    // A length field: mostly honest, sometimes far more than follows.
    quint32 length(int honest)
    {
        // pick() reaches only 31 bits, so the value is doubled and a low bit added: 0x7FFFFFFF
        // becomes 0xFFFFFFFE or 0xFFFFFFFF, which covers the whole unsigned range.
        if (chance(8))
            return quint32(pick(0, 0x7FFFFFFF)) * 2u + quint32(pick(0, 1));
        return quint32(honest);
    }

    void text()
    {
        static const QByteArray samples[] = {"Authentication failed", "  ", "", "\xe6\x8b\x92\xe7\xbb\x9d", "\xff\xfe\x80"};
        QByteArray content = samples[pick(0, 4)];
        if (chance(20))
            content = QByteArray(pick(0, 9000), char(pick(32, 126)));
        u32(length(int(content.size())));
        bytes_ += content;
    }

    void handshake()
    {
        static const char *const versions[] = {"RFB 003.008\n", "RFB 003.003\n", "RFB 003.007\n", "RFB 004.000\n"};
        bool modern = true;
        if (chance(5)) {
            randomBytes(12);
            modern = false;
        } else {
            const int version = pick(0, 3);
            bytes_ += versions[version];
            modern = version != 1;
        }
        int type = 1;
        if (modern) {
            static const int types[] = {0, 1, 2, 5, 16, 19, 30};
            const int count = chance(5) ? 0 : pick(1, 4);
            u8(count);
            if (count == 0) {
                text();
                return;
            }
            QList<int> offered;
            for (int i = 0; i < count; ++i)
                offered << types[pick(0, 6)];
            for (const int offer : offered)
                u8(offer);
            // The script has to go on for the type the client is expected to choose: 19 before 1
            // before 2, whatever the order of the offer. An offer of 2, 16, 1 continues as 1; one
            // with none of the three gives 0 and goes straight to the result.
            type = offered.contains(19) ? 19 : offered.contains(1) ? 1 : offered.contains(2) ? 2 : 0;
        } else {
            static const int types[] = {0, 1, 2, 19, 7};
            type = types[pick(0, 4)];
            u32(quint32(type));
        }
        if (type == 2)
            randomBytes(16);
        if (type == 19) {
            u8(0);
            u8(chance(90) ? 2 : pick(0, 3));
            u8(chance(90) ? 0 : 1);
            static const quint32 subTypes[] = {256, 259, 262, 257, 1};
            const int count = pick(0, 3);
            u8(count);
            for (int i = 0; i < count; ++i)
                u32(subTypes[pick(0, 4)]);
            if (chance(50))
                u8(chance(80) ? 1 : 0);
        }
        // A security result follows in the newer versions and after type 2. Otherwise it is sent
        // in 30 of 100 cases, and a client that does not expect it reads it as the start of the
        // screen.
        if (modern || type == 2 || chance(30)) {
            const bool refused = chance(10);
            u32(refused ? quint32(pick(1, 3)) : 0);
            if (refused && modern) {
                text();
                return;
            }
        }
        screen();
    }

    void screen()
    {
        // Mostly small screens; sometimes empty, at the limit (8192 × 8192 × 4 bytes
        // is exactly 256 MiB) or far above it.
        const int kind = pick(1, 1000);
        // Out of 1000 draws about 2 are at the limit, 10 take any size up to 65535 and 48 have
        // width 0; the other 940 stay within 48 × 48.
        if (kind <= 2) {
            width_ = 8192;
            height_ = 8192;
        } else if (kind <= 12) {
            width_ = pick(0, 65535);
            height_ = pick(0, 65535);
        } else if (kind <= 60) {
            width_ = 0;
            height_ = pick(0, 20);
        } else {
            width_ = pick(1, 48);
            height_ = pick(1, 48);
        }
        u16(width_);
        u16(height_);
        randomBytes(16);
        const int name = pick(0, 12);
        u32(length(name));
        randomBytes(name);
    }

    void rectangle()
    {
        // On a screen of width 0 the upper bound would be -1, below pick()'s lower one, hence the
        // max(). Corners mostly lie on the screen while sizes reach 40, so rectangles can hang
        // over an edge.
        const int x = chance(80) ? pick(0, std::max(0, width_ - 1)) : pick(0, 65535);
        const int y = chance(80) ? pick(0, std::max(0, height_ - 1)) : pick(0, 65535);
        const int w = chance(85) ? pick(0, 40) : pick(0, 65535);
        const int h = chance(85) ? pick(0, 40) : pick(0, 65535);
        u16(x);
        u16(y);
        u16(w);
        u16(h);
        // Repeats weight the draw: 0 comes up three times in nine, 1 twice. Encodings 5, 16 and
        // -239 get a header and no body.
        static const qint32 encodings[] = {0, 0, 0, 1, 1, -223, 5, 16, -239};
        const qint32 encoding = encodings[pick(0, 8)];
        u32(quint32(encoding));
        if (encoding == 0) {
            // Computed in 64 bits, as 65535 × 65535 × 4 is 17,179,344,900. A 40 × 40 rectangle
            // normally gets all its 6400 bytes and larger ones stop at 256 KiB; one in ten stops
            // at 64 bytes or fewer, so later bytes stand where pixels are due.
            const qint64 size = qint64(w) * h * 4;
            randomBytes(int(std::min<qint64>(size, chance(90) ? 256 * 1024 : pick(0, 64))));
        } else if (encoding == 1) {
            u16(chance(80) ? pick(0, width_) : pick(0, 65535));
            u16(chance(80) ? pick(0, height_) : pick(0, 65535));
        } else if (encoding == -223 && chance(50)) {
            // The next rectangles draw on the new screen.
            width_ = w;
            height_ = h;
        }
    }

    void message()
    {
        switch (pick(0, 9)) {
        case 0:
        case 1:
        case 2:
        case 3: {
            u8(0);
            u8(0);
            const int rectangles = chance(95) ? pick(0, 5) : pick(0, 65535);
            u16(rectangles);
            // The header may promise up to 65535 rectangles, but at most eight are written;
            // whatever follows then stands where the client expects more rectangles.
            for (int i = 0; i < std::min(rectangles, 8); ++i)
                rectangle();
            break;
        }
        case 4: {
            u8(1);
            u8(0);
            u16(pick(0, 255));
            const int colours = pick(0, 20);
            u16(chance(90) ? colours : pick(0, 65535));
            randomBytes(colours * 6);
            break;
        }
        case 5:
            u8(2);
            break;
        case 6: {
            u8(3);
            randomBytes(3);
            const int size = pick(0, 64);
            u32(length(size));
            randomBytes(size);
            break;
        }
        default:
            u8(pick(4, 255));
        }
    }

    void mutate()
    {
        if (!chance(40) || bytes_.isEmpty())
            return;
        const int mutations = pick(1, 4);
        // Emptiness is checked again before each step, since a truncation at 0 or a removal can
        // leave no byte to pick.
        for (int i = 0; i < mutations && !bytes_.isEmpty(); ++i) {
            const int at = pick(0, int(bytes_.size()) - 1);
            switch (pick(0, 4)) {
            case 0:
                bytes_[at] = char(bytes_[at] ^ char(1 << pick(0, 7)));
                break;
            case 1:
                bytes_[at] = char(chance(50) ? 0xFF : 0x00);
                break;
            case 2:
                bytes_.truncate(at);
                break;
            case 3:
                bytes_.insert(at, QByteArray(pick(1, 8), char(pick(0, 255))));
                break;
            default:
                bytes_.remove(at, pick(1, 8));
            }
        }
    }

    std::mt19937 random_;
    QByteArray bytes_;
    // The screen size that rectangles aim at. It is not reset between scripts: when a handshake
    // ends before screen(), the messages use the size left by an earlier script.
    int width_ = 0;
    int height_ = 0;
};

// Whether `message` is a reason the script carried: bytes after a 4-byte length,
// decoded and trimmed as the client does, cut at 4096 bytes.
bool isReasonFromScript(const QString &message, const QByteArray &script)
{
    // Mutations can move a reason, so every offset is tried as the start of a length. Scripts
    // under four bytes never enter the loop.
    for (qsizetype i = 0; i + 4 <= script.size(); ++i) {
        const quint32 length = qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(script.constData()) + i);
        if (length == 0)
            continue;
        // A length of 9000 keeps 4096 bytes. An offset does not count if the script holds fewer
        // bytes after the length than are kept, as the client could not have received them.
        const qsizetype kept = qsizetype(std::min<quint32>(length, 4096));
        if (i + 4 + kept > script.size())
            continue;
        if (QString::fromUtf8(script.mid(i + 4, kept)).trimmed() == message)
            return true;
    }
    return false;
}

} // namespace

TEST(RfbMalformedSessions, TenThousandRandomSessionsEndInTheClientsOwnMessages)
{
    ScriptServer server;
    const QSet<QString> ownMessages{
        QStringLiteral("远程桌面连接已断开。"),
        QStringLiteral("设备拒绝了远程桌面连接。"),
        QStringLiteral("设备未提供受支持的 VNC 认证方式。"),
        QStringLiteral("设备使用了不受支持的 VNC 认证方式。"),
        QStringLiteral("VNC 密码不正确。"),
        QStringLiteral("设备的 VeNCrypt 版本不受支持。"),
        QStringLiteral("VeNCrypt 版本协商失败。"),
        QStringLiteral("设备未提供 VeNCrypt 认证子类型。"),
        QStringLiteral("设备的 VeNCrypt 认证方式暂不支持。"),
        QStringLiteral("设备拒绝了 VeNCrypt 认证。"),
        QStringLiteral("无法为远程桌面建立加密通道。"),
        QStringLiteral("无法连接到远程桌面，请确认设备已开启 VNC 服务（端口 %1）。").arg(server.serverPort()),
    };
    // A screen above the client's limit is refused with its own message, naming the size.
    QString screenPattern = QRegularExpression::escape(RfbClient::screenTooLargeMessage(1, 2));
    // Escaping comes first, or the inserted \d+ would be escaped too. The two sizes use different
    // digits and \d+ contains neither, so the second replacement leaves the first intact.
    screenPattern.replace(QLatin1Char('1'), QStringLiteral("\\d+")).replace(QLatin1Char('2'), QStringLiteral("\\d+"));
    const QRegularExpression screenTooLarge(QStringLiteral("^") + screenPattern + QStringLiteral("$"));
    const auto isOwn = [&](const QString &message) {
        return ownMessages.contains(message) || screenTooLarge.match(message).hasMatch();
    };
    SessionGenerator generator(20261215);
    QMap<QString, int> outcomes;
    int connected = 0;
    for (int session = 0; session < 10000; ++session) {
        server.script = generator.next();
        RfbClient client(QStringLiteral("secret12"), server.serverPort());
        bool wasConnected = false;
        // Sessions end in the Failed state, so whether a client was ever connected has to be noted
        // from the signal as it happens.
        QObject::connect(&client, &RfbClient::changed, [&] {
            wasConnected = wasConnected || client.state() == RfbConnectionState::Connected;
        });
        client.connect();
        ASSERT_TRUE(spinUntil([&] { return client.state() == RfbConnectionState::Failed; }, 60000))
            << "session " << session << " never ended: " << server.script.left(64).toHex().toStdString();
        const QString message = client.errorMessage();
        ASSERT_TRUE(isOwn(message) || isReasonFromScript(message, server.script))
            << "session " << session << " ended with \"" << message.toStdString() << "\"";
        const QString outcome = ownMessages.contains(message)            ? message
                                : screenTooLarge.match(message).hasMatch() ? QStringLiteral("(a screen above the limit)")
                                                                           : QStringLiteral("(the server's reason)");
        outcomes[outcome] += 1;
        connected += wasConnected ? 1 : 0;
        client.dispose();
    }
    // The sessions reach every stage, not only the greeting.
    EXPECT_GT(connected, 1000);
    EXPECT_GT(outcomes.value(QStringLiteral("(the server's reason)")), 100);
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
        std::printf("%6d  %s\n", it.value(), qPrintable(it.key()));
}
