#include "workbench/remote_desktop/rfb_test_session.h"

#include <QSignalSpy>

// The receive loop and the input messages of a connected client against a
// hand-played server.
using namespace RfbServerBytes;

namespace {

const QByteArray kIncrementalRequestHead = u8(3) + u8(1) + u16(0) + u16(0);

// Raw pixels whose blue and green bytes spell out their own position.
QByteArray numberedPixels(int x0, int y0, int width, int height)
{
    QByteArray bytes;
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x)
            bytes += QByteArray(1, char(x)) + QByteArray(1, char(y)) + QByteArray(1, char(7)) + QByteArray(1, char(0));
    return bytes;
}

// Waits for the next picture and for the request that follows it.
QImage nextFrame(RfbTestSession &session, int width, int height)
{
    const QByteArray request = session.server.receive(10);
    EXPECT_EQ(request, kIncrementalRequestHead + u16(width) + u16(height)) << "an incremental request follows";
    return session.client->frame();
}

QRgb opaque(int blue, int green, int red) { return qRgb(red, green, blue); }

} // namespace

TEST(RfbUpdates, DrawsRawPixelsOpaqueAndAsksForTheNextUpdate)
{
    RfbTestSession session;
    session.connectWithNone(4, 3);
    EXPECT_FALSE(session.client->hasFrame());
    session.server.send(updateHeader(1) + rectangle(0, 0, 4, 3, 0) + numberedPixels(0, 0, 4, 3));
    const QImage frame = nextFrame(session, 4, 3);
    ASSERT_EQ(frame.size(), QSize(4, 3));
    EXPECT_EQ(frame.pixel(0, 0), opaque(0, 0, 7));
    EXPECT_EQ(frame.pixel(3, 2), opaque(3, 2, 7));
    for (qsizetype byte = 3; byte < frame.sizeInBytes(); byte += 4)
        ASSERT_EQ(frame.constBits()[byte], 255) << "the unused byte of every pixel is 255";

    // An update without rectangles still gives a picture and a new request.
    QSignalSpy changes(session.client.get(), &RfbClient::changed);
    session.server.send(updateHeader(0));
    EXPECT_EQ(nextFrame(session, 4, 3), frame);
    EXPECT_EQ(changes.count(), 1);
}

TEST(RfbUpdates, ClipsRawRectanglesAtTheScreensEdgesAndStaysInStep)
{
    RfbTestSession session;
    session.connectWithNone(4, 4);
    // 3 wide at x 2: one column hangs over the right edge; 3 high at y 3: two rows
    // hang below. Then a rectangle after it must still land right.
    session.server.send(updateHeader(2) + rectangle(2, 3, 3, 3, 0) + pixels(9, 50, 60, 70) + rectangle(0, 0, 1, 1, 0)
                        + pixels(1, 1, 2, 3));
    const QImage frame = nextFrame(session, 4, 4);
    EXPECT_EQ(frame.pixel(2, 3), opaque(50, 60, 70));
    EXPECT_EQ(frame.pixel(3, 3), opaque(50, 60, 70));
    EXPECT_EQ(frame.pixel(0, 3) & 0x00FFFFFFu, 0u) << "nothing wraps into the row's start";
    EXPECT_EQ(frame.pixel(0, 0), opaque(1, 2, 3));
    EXPECT_EQ(frame.pixel(1, 0) & 0x00FFFFFFu, 0u);
}

TEST(RfbUpdates, CopiesOverlappingRectanglesAsIfThroughATemporaryBuffer)
{
    const struct {
        int x, y, width, height, sourceX, sourceY;
    } cases[] = {
        {1, 1, 4, 4, 0, 0}, // down and right over itself
        {0, 0, 4, 4, 1, 1}, // up and left over itself
        {2, 0, 4, 6, 0, 0}, // sideways within the same rows
        {0, 3, 6, 4, 0, 0}, // rows past the bottom are skipped
        {0, 0, 6, 2, 0, 5}, // source rows past the bottom give zero rows
        {3, 0, 4, 2, 0, 0}, // past the right edge: skipped whole
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(testing::Message() << entry.x << "," << entry.y << " from " << entry.sourceX << "," << entry.sourceY);
        RfbTestSession session;
        session.connectWithNone(6, 6);
        session.server.send(updateHeader(1) + rectangle(0, 0, 6, 6, 0) + numberedPixels(0, 0, 6, 6));
        const QImage before = nextFrame(session, 6, 6).copy();

        // The reference: every source row that lies on the screen into a buffer, then
        // every buffered row onto the screen where it lies on it.
        QImage expected = before.copy();
        if (entry.x + entry.width <= 6) {
            QList<QList<QRgb>> buffer(entry.height, QList<QRgb>(entry.width, 0));
            for (int row = 0; row < entry.height; ++row)
                if (entry.sourceY + row < 6 && entry.sourceX + entry.width <= 6)
                    for (int column = 0; column < entry.width; ++column)
                        buffer[row][column] = before.pixel(entry.sourceX + column, entry.sourceY + row);
            for (int row = 0; row < entry.height; ++row)
                if (entry.y + row < 6)
                    for (int column = 0; column < entry.width; ++column)
                        expected.setPixel(entry.x + column, entry.y + row, buffer[row][column]);
        }

        session.server.send(updateHeader(1) + rectangle(entry.x, entry.y, entry.width, entry.height, 1)
                            + u16(entry.sourceX) + u16(entry.sourceY));
        const QImage after = nextFrame(session, 6, 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(after.pixel(x, y) & 0x00FFFFFFu, expected.pixel(x, y) & 0x00FFFFFFu) << x << "," << y;
    }
}

TEST(RfbUpdates, DesktopSizeClearsTheScreenBeforeLaterRectanglesAndIgnoresZero)
{
    RfbTestSession session;
    session.connectWithNone(4, 4);
    session.server.send(updateHeader(1) + rectangle(0, 0, 4, 4, 0) + pixels(16, 9, 9, 9));
    nextFrame(session, 4, 4);

    session.server.send(updateHeader(1) + rectangle(3, 3, 0, 0, -223));
    EXPECT_EQ(nextFrame(session, 4, 4).pixel(1, 1), opaque(9, 9, 9)) << "0 x 0 changes nothing";

    session.server.send(updateHeader(2) + rectangle(0, 0, 5, 2, -223) + rectangle(0, 0, 1, 1, 0) + pixels(1, 1, 1, 1));
    const QImage resized = nextFrame(session, 5, 2);
    EXPECT_EQ(resized.size(), QSize(5, 2));
    EXPECT_EQ(session.client->framebufferWidth(), 5);
    EXPECT_EQ(resized.pixel(0, 0), opaque(1, 1, 1));
    EXPECT_EQ(resized.pixel(4, 1) & 0x00FFFFFFu, 0u) << "the new screen starts zero-filled";

    // A size above the limit ends the connection instead of allocating it.
    session.server.send(updateHeader(1) + rectangle(0, 0, 65535, 65535, -223));
    EXPECT_EQ(session.failure(), QStringLiteral("远程桌面连接已断开。"));
}

TEST(RfbUpdates, ConsumesMessagesItDoesNotUseAndEndsOnUnknownOnes)
{
    RfbTestSession session;
    session.connectWithNone(2, 2);
    session.server.send(u8(1) + u8(0) + u16(0) + u16(3) + QByteArray(18, 'c') // colour map
                        + u8(2)                                                // bell
                        + u8(3) + QByteArray(3, '\0') + u32(5) + "hello"       // clipboard
                        + updateHeader(1) + rectangle(0, 0, 1, 1, 0) + pixels(1, 4, 5, 6));
    EXPECT_EQ(nextFrame(session, 2, 2).pixel(0, 0), opaque(4, 5, 6));

    const QByteArray endings[] = {u8(9), updateHeader(1) + rectangle(0, 0, 1, 1, 16)};
    for (const QByteArray &ending : endings) {
        RfbTestSession other;
        other.connectWithNone(2, 2);
        other.server.send(ending);
        EXPECT_EQ(other.failure(), QStringLiteral("远程桌面连接已断开。"));
    }
    session.server.close();
    EXPECT_EQ(session.failure(), QStringLiteral("远程桌面连接已断开。"));
}

TEST(RfbFramebuffer, SetsOnlyTheUnusedByteOfExactlyTheGivenPixels)
{
    // Counts around the vector steps (whole steps, tails, less than one step) and
    // starts that are 4-byte but not vector aligned, as rows of a narrow screen are.
    const int counts[] = {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33, 1000};
    const int starts[] = {0, 1, 3};
    for (const int count : counts) {
        for (const int start : starts) {
            const int guard = 9; // pixels before and after that must stay as they were
            QByteArray bytes((start + count + guard) * 4, Qt::Uninitialized);
            for (qsizetype i = 0; i < bytes.size(); ++i)
                bytes[i] = char(i % 251);
            const QByteArray before = bytes;
            RfbFramebuffer::setOpaque(reinterpret_cast<uchar *>(bytes.data()) + start * 4, count);
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                const qsizetype pixel = i / 4;
                const bool given = pixel >= start && pixel < start + count;
                const char expected = given && i % 4 == 3 ? char(0xFF) : before[i];
                ASSERT_EQ(bytes[i], expected) << count << " pixels from pixel " << start << ", byte " << i;
            }
        }
    }
}

TEST(RfbInput, SendsPointerKeyScrollAndTextEventsOnlyWhileConnected)
{
    RfbTestSession session;
    session.client->sendPointer(1, 1, 1);
    session.client->sendKey(0x61, true);
    session.start();
    session.greet();
    session.server.send(u8(1) + u8(1));
    session.server.receive(1);
    session.server.send(u32(0));
    session.finishInit(1920, 1080);
    EXPECT_TRUE(session.server.receiveAvailable().isEmpty()) << "input before the connection is dropped";

    session.client->sendPointer(-5, 99999, 1);
    EXPECT_EQ(session.server.receive(6), u8(5) + u8(1) + u16(0) + u16(1079));
    session.client->sendKey(0, true);
    session.client->sendKey(0xFFC2, true);
    EXPECT_EQ(session.server.receive(8), u8(4) + u8(1) + u16(0) + u32(0xFFC2)) << "keysym 0 sends nothing";

    session.client->sendPointer(10, 20, 5);
    session.server.receive(6);
    session.client->sendScroll(10, 20, true);
    EXPECT_EQ(session.server.receive(12),
              u8(5) + u8(13) + u16(10) + u16(20) + u8(5) + u8(5) + u16(10) + u16(20))
        << "the wheel bit is added to the held buttons, then removed";
    session.client->sendScroll(10, 20, false);
    EXPECT_EQ(session.server.receive(12), u8(5) + u8(21) + u16(10) + u16(20) + u8(5) + u8(5) + u16(10) + u16(20));

    session.client->sendText(QStringLiteral("a\n") + QString::fromUcs4(U"\U0001F600") + QChar(0xD800));
    QByteArray expected;
    for (const quint32 keysym : {0x61u, 10u, 0x1000000u + 0x1F600u, 0x100D800u})
        expected += u8(4) + u8(1) + u16(0) + u32(keysym) + u8(4) + u8(0) + u16(0) + u32(keysym);
    EXPECT_EQ(session.server.receive(expected.size()).toHex(), expected.toHex());

    session.server.send(u8(77));
    session.failure();
    session.client->sendPointer(1, 1, 0);
    session.client->sendKey(0x61, true);
    EXPECT_TRUE(session.server.receiveAvailable().isEmpty()) << "input after a failure is dropped";
}
