/*
 * Runs the MJPEG reader, and the view built on it, against HTTP peers and judges them by state,
 * decoded picture count and buffer sizes. A test starts its peer, hands the peer's address to the
 * reader or view, and spins the event loop until a condition holds or a time limit passes. Peers
 * are declared before the readers that use them, so a reader is destroyed while its peer still
 * exists.
 */
#include "fixtures/mjpeg/mjpeg_peers.h"
#include "support/coro_test_support.h"

#include "media/mjpeg_stream_reader.h"
#include "media/mjpeg_stream_view.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// The MJPEG reader against real camera servers on loopback: ffmpeg streaming its test
// picture, and python's http.server for the cases a camera gets wrong.

TEST(MjpegStreamReader, ShowsAnFfmpegStreamWithFlatMemory)
{
    FfmpegMjpegServer camera;
    ASSERT_TRUE(camera.start(QStringLiteral("320x240"), 30)) << camera.log().toStdString();
    MjpegStreamReader reader;
    reader.start(QUrl(camera.url()));
    // Nothing spins the event loop between start() and this line, so start() itself must leave
    // Loading behind.
    EXPECT_EQ(reader.state(), MjpegStreamReader::State::Loading);
    ASSERT_TRUE(spinUntil([&] { return reader.decodedFrames() >= 5; }, 15000)) << camera.log().toStdString();
    EXPECT_EQ(reader.state(), MjpegStreamReader::State::Streaming);
    EXPECT_EQ(reader.frame().size(), QSize(320, 240));

    // Three seconds of pictures: the buffer keeps its size however many go through.
    const int start = reader.decodedFrames();
    qsizetype largestBuffer = 0;
    // The predicate never holds, which turns spinUntil into a three-second sampling loop: the
    // event loop runs while each poll records the largest capacity so far. The result is ignored
    // for that reason.
    spinUntil([&] {
        largestBuffer = std::max(largestBuffer, reader.tailCapacity());
        return false;
    }, 3000);
    // Three seconds at 30 pictures a second bring about 90, so 45 still passes when half of them
    // are late or dropped.
    EXPECT_GE(reader.decodedFrames() - start, 45) << "about 30 pictures a second";
    EXPECT_LT(largestBuffer, 1024 * 1024) << "the tail holds at most a picture and a chunk";

    camera.stop();
    // A server that goes away can look like a broken connection or like a normal end, so either
    // final state passes.
    ASSERT_TRUE(spinUntil([&] {
        return reader.state() == MjpegStreamReader::State::Failed || reader.state() == MjpegStreamReader::State::Ended;
    }));
    EXPECT_FALSE(reader.frame().isNull()) << "the last picture stays";
}

TEST(MjpegStreamReader, AnErrorPageIsAFailureWithoutAPicture)
{
    MjpegHttpPeer camera;
    ASSERT_TRUE(camera.start({QStringLiteral("notfound")}));
    MjpegStreamReader reader;
    reader.start(QUrl(camera.url()));
    ASSERT_TRUE(spinUntil([&] { return reader.state() == MjpegStreamReader::State::Failed; }));
    EXPECT_TRUE(reader.frame().isNull());
    EXPECT_EQ(reader.decodedFrames(), 0);
}

TEST(MjpegStreamReader, OfThreePicturesInOneChunkOnlyTheLastIsDecoded)
{
    QTemporaryDir dir;
    MjpegHttpPeer camera;
    ASSERT_TRUE(camera.start({QStringLiteral("burst"), writeTestJpeg(dir, "a.jpg", {16, 16}, Qt::red),
                              writeTestJpeg(dir, "b.jpg", {24, 24}, Qt::green), writeTestJpeg(dir, "c.jpg", {32, 32}, Qt::blue)}));
    MjpegStreamReader reader;
    reader.start(QUrl(camera.url()));
    ASSERT_TRUE(spinUntil([&] { return reader.decodedFrames() == 1; }));
    // Gives a late decode of the first or second picture time to show up; it would raise the count
    // above 1.
    QTest::qWait(300);
    EXPECT_EQ(reader.decodedFrames(), 1);
    EXPECT_EQ(reader.frame().size(), QSize(32, 32));
    // JPEG is lossy, so the blue channel is compared with a threshold rather than with 255.
    EXPECT_GT(qBlue(reader.frame().pixel(16, 16)), 200);
    EXPECT_EQ(reader.state(), MjpegStreamReader::State::Streaming);
}

TEST(MjpegStreamReader, AStreamThatEndsKeepsItsLastPicture)
{
    QTemporaryDir dir;
    MjpegHttpPeer camera;
    ASSERT_TRUE(camera.start({QStringLiteral("ending"), writeTestJpeg(dir, "a.jpg", {40, 30}, Qt::white)}));
    MjpegStreamReader reader;
    reader.start(QUrl(camera.url()));
    ASSERT_TRUE(spinUntil([&] { return reader.state() == MjpegStreamReader::State::Ended; }));
    // Waited for separately from the state, since the stream's end may be seen before its last
    // picture has been decoded.
    ASSERT_TRUE(spinUntil([&] { return reader.decodedFrames() == 1; }));
    EXPECT_EQ(reader.frame().size(), QSize(40, 30));
}

TEST(MjpegStreamReader, APictureThatNeverEndsKeepsTheTailBounded)
{
    MjpegHttpPeer camera;
    ASSERT_TRUE(camera.start({QStringLiteral("nopicture")}));
    MjpegStreamReader reader;
    reader.start(QUrl(camera.url()));
    qsizetype largestTail = 0;
    qsizetype largestBuffer = 0;
    ASSERT_TRUE(spinUntil([&] {
        largestTail = std::max(largestTail, reader.tailSize());
        largestBuffer = std::max(largestBuffer, reader.tailCapacity());
        // More than four limits' worth of bytes must have arrived, so a reader that kept
        // everything would break the size bound below.
        return reader.receivedBytes() > 4 * MjpegStreamReader::kTailLimit;
    }, 20000));
    EXPECT_LE(largestTail, MjpegStreamReader::kTailLimit);
    // Capacity can run ahead of size while the buffer grows, hence the wider bound of two limits
    // plus 512 KiB.
    EXPECT_LE(largestBuffer, 2 * MjpegStreamReader::kTailLimit + 512 * 1024);
    // Bytes without a complete picture are neither a failure nor a stream yet.
    EXPECT_EQ(reader.state(), MjpegStreamReader::State::Loading);
    EXPECT_EQ(reader.decodedFrames(), 0);
}

TEST(MjpegStreamReaderView, ReadsOnlyWhileActiveAndSaysWhenThereIsNoPicture)
{
    FfmpegMjpegServer camera;
    ASSERT_TRUE(camera.start(QStringLiteral("160x120"), 30)) << camera.log().toStdString();
    MjpegStreamView view;
    EXPECT_EQ(view.status(), MjpegStreamView::Status::Null);
    view.setSource(QUrl(camera.url()));
    ASSERT_TRUE(spinUntil([&] { return view.status() == MjpegStreamView::Status::Ready; }, 15000));
    view.setActive(false);
    ASSERT_TRUE(spinUntil([&] { return view.reader().state() == MjpegStreamReader::State::Idle; }));
    EXPECT_TRUE(view.hasFrame()) << "the last picture stays";

    MjpegHttpPeer missing;
    ASSERT_TRUE(missing.start({QStringLiteral("notfound")}));
    MjpegStreamView failing;
    failing.setSource(QUrl(missing.url()));
    ASSERT_TRUE(spinUntil([&] { return failing.status() == MjpegStreamView::Status::Error; }));
}
