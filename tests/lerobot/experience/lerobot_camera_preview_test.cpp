// The live camera preview: the frames cut out of the preview program's output, and the
// program itself run by Debian's Python (its OpenCV) against ffmpeg-made cameras: a
// moving pattern, a camera that never delivers, a missing device and a missing
// interpreter; its pacing, its messages, the retry, and its end with its view and with
// the application.
#include "lerobot/experience/lerobot_camera_preview_process.h"
#include "lerobot/experience/lerobot_preview_frame_buffer.h"
#include "lerobot/runner/lerobot_process_tree.h"

#include "fixtures/camera_sources/ffmpeg_camera_sources.h"
#include "support/coro_test_support.h"
#include "support/scoped_environment.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Checks the live camera preview at two levels. The frame tests feed joined JPEGs straight into
// LeRobotPreviewFrameBuffer and compare what append hands back with what stays pending. The
// process tests start a LeRobotCameraPreviewProcess through startedPreviewOf, run the event loop
// until a frame or a message arrives, and then read its state from the outside. They share camera
// files which the fixture makes once, and a real interpreter process runs behind them, so their
// waits for it have a time limit.
const QString kPython = QStringLiteral("/usr/bin/python3");

// One solid colour per frame makes the encoded bytes differ between frames, so comparing bytes
// tells which frame came out of the buffer.
QByteArray previewJpegOf(QColor colour, QSize size = QSize(32, 24))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

TEST(LeRobotCameraPreviewFrames, AChunkWithOneAndAHalfFramesShowsTheWholeOneAndKeepsTheHalf)
{
    const QByteArray first = previewJpegOf(Qt::red);
    const QByteArray second = previewJpegOf(Qt::blue);
    // Cutting inside the second JPEG puts its start marker in the first chunk and its end marker
    // in the next, so the frame has to be joined across two appends.
    const qsizetype half = second.size() / 2;
    LeRobotPreviewFrameBuffer buffer;
    const std::optional<QByteArray> shown = buffer.append(first + second.left(half));
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, first);
    // The whole first frame has left the buffer, so only the bytes of the half are still pending.
    EXPECT_EQ(buffer.pendingSize(), half);
    const std::optional<QByteArray> next = buffer.append(second.mid(half));
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, second);
    EXPECT_EQ(buffer.pendingSize(), 0);
}

TEST(LeRobotCameraPreviewFrames, OnlyTheNewestFrameOfAChunkIsHandedOn)
{
    const QByteArray red = previewJpegOf(Qt::red);
    const QByteArray green = previewJpegOf(Qt::green);
    const QByteArray blue = previewJpegOf(Qt::blue);
    LeRobotPreviewFrameBuffer buffer;
    const std::optional<QByteArray> shown = buffer.append(red + green + blue);
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, blue);
    // All three frames are cut out and counted, although only the last one is handed back.
    EXPECT_EQ(buffer.framesCut(), 3);
    // A start marker with no end marker gives no frame. The length 13 is the two marker bytes plus
    // the eleven characters after them.
    EXPECT_FALSE(buffer.append(QByteArray("\xFF\xD8 no end yet", 13)));
}

TEST(LeRobotCameraPreviewFrames, MoreThanFourMebibytesWithoutAnEndMarkerAreDroppedAndTheStreamStartsOver)
{
    LeRobotPreviewFrameBuffer buffer;
    const QByteArray start("\xFF\xD8", 2);
    // The two marker bytes plus kLimit - 2 filler bytes make exactly kLimit.
    EXPECT_FALSE(buffer.append(start + QByteArray(LeRobotPreviewFrameBuffer::kLimit - 2, 'x')));
    EXPECT_EQ(buffer.pendingSize(), LeRobotPreviewFrameBuffer::kLimit); // exactly the limit stays
    // One byte over the limit empties the buffer completely; it is not trimmed back to the limit.
    EXPECT_FALSE(buffer.append(QByteArray(1, 'x')));
    EXPECT_EQ(buffer.pendingSize(), 0);
    // The next whole frame shows.
    const QByteArray frame = previewJpegOf(Qt::yellow);
    const std::optional<QByteArray> shown = buffer.append(frame);
    ASSERT_TRUE(shown);
    // Equal bytes show that nothing of the dropped data sticks to the front of the next frame.
    EXPECT_EQ(*shown, frame);
}

// The preview of one source, started as its view does; gone with the test.
std::unique_ptr<LeRobotCameraPreviewProcess> startedPreviewOf(const QString &source, const QString &interpreter = kPython)
{
    auto preview = std::make_unique<LeRobotCameraPreviewProcess>();
    // classBegin and componentComplete are the calls a QML engine makes before and after it sets
    // an object's properties. They are made by hand here, so that interpreter and source are both
    // in place when the object is completed.
    preview->classBegin();
    preview->setInterpreter(interpreter);
    preview->setSource(source);
    preview->componentComplete();
    return preview;
}

// The kernel lists the environment a process was started with as entries ended by NUL bytes. A
// process that is gone or can't be read gives an empty array, so callers must check for that
// before they conclude that a variable is absent.
QByteArray previewEnvironmentOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Googletest builds a new fixture object for each test, so the camera files hang on static members
// to be made only once for the suite.
class LeRobotCameraPreviewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new QTemporaryDir;
        pattern_ = new QString(QDir(folder_->path()).filePath(QStringLiteral("pattern.avi")));
        stalled_ = new QString(QDir(folder_->path()).filePath(QStringLiteral("stalled.mkv")));
        made_ = makePatternVideo(*pattern_, QSize(640, 480), 60) && makeStalledCamera(*stalled_);
    }
    static void TearDownTestSuite()
    {
        delete pattern_;
        delete stalled_;
        // Deleting the QTemporaryDir removes the folder with the camera files in it.
        delete folder_;
    }
    // A failed ASSERT in SetUp keeps the test body from running, so a camera file that couldn't be
    // made is reported here and not as a preview error.
    void SetUp() override { ASSERT_TRUE(made_); }

    static inline QTemporaryDir *folder_ = nullptr;
    static inline QString *pattern_ = nullptr;
    static inline QString *stalled_ = nullptr;
    static inline bool made_ = false;
};

TEST_F(LeRobotCameraPreviewTest, ShowsAboutEightFramesASecondScaledTo480PixelsWide)
{
    // A file OpenCV reads much faster than 30 fps, and a camera at its own 30 fps (a FIFO
    // fed by ffmpeg -re); either way the program writes at most one frame per 0.12 s.
    FifoCamera live(QDir(folder_->path()).filePath(QStringLiteral("live.mkv")), QSize(1280, 720), 30, 30);
    ASSERT_TRUE(live.ok());
    const struct {
        // The expected heights keep each source's proportions at 480 pixels wide: 640x480 is
        // scaled by 0.75 to 480x360, and 1280x720 by 0.375 to 480x270.
        QString source;
        QSize shown;
    } sources[] = {{*pattern_, QSize(480, 360)}, {live.path(), QSize(480, 270)}};
    for (const auto &row : sources) {
        SCOPED_TRACE(row.source.toStdString());
        auto preview = startedPreviewOf(row.source);
        ASSERT_TRUE(spinUntil([&] { return preview->hasFrame(); }, 30000)) << preview->errorMessage().toStdString();
        EXPECT_EQ(preview->frame().size(), row.shown);
        EXPECT_TRUE(preview->errorMessage().isEmpty());
        // Counting starts after the first frame, so the time the interpreter takes to start
        // doesn't lower the measured rate.
        const qint64 before = preview->framesReceived();
        QElapsedTimer watched;
        watched.start();
        // The condition is never true, so this just runs the event loop for 3 s while frames come
        // in.
        spinUntil([] { return false; }, 3000);
        const qint64 written = preview->framesReceived() - before;
        const double seconds = watched.elapsed() / 1000.0;
        // For 3 s this allows 3 / 0.12 = 25 frames, and one more for a frame that falls on the
        // edge of the window. The real elapsed time is used because the wait may run over.
        EXPECT_LE(written, qint64(seconds / 0.12) + 1) << written << " frames in " << seconds << " s";
        // The lower bound is only 9 frames in 3 s, far below the pace limit, so a slow machine
        // still passes while a frozen preview fails.
        EXPECT_GE(written, qint64(seconds * 3)) << "the preview keeps showing new frames";
        EXPECT_GT(preview->framesShown(), 1);
        EXPECT_TRUE(preview->errorMessage().isEmpty()) << preview->errorMessage().toStdString();
    }
}

TEST_F(LeRobotCameraPreviewTest, AMissingCameraCannotBeOpenedAndRetryStartsAFreshProcessAfterTheDelay)
{
    auto preview = startedPreviewOf(QDir(folder_->path()).filePath(QStringLiteral("no-such-camera")));
    ASSERT_TRUE(spinUntil([&] { return !preview->errorMessage().isEmpty(); }, 30000));
    EXPECT_EQ(preview->errorMessage(), QStringLiteral("无法打开该摄像头，可能被其他程序占用。"));
    const qint64 failed = preview->processId();

    QElapsedTimer sinceRetry;
    qint64 startedAfter = -1;
    QObject::connect(preview.get(), &LeRobotCameraPreviewProcess::processChanged, preview.get(), [&] {
        // Only the first change that brings a real process id is timed; a change to id 0 is passed
        // over.
        if (startedAfter < 0 && preview->processId() > 0)
            startedAfter = sinceRetry.elapsed();
    });
    // The clock starts before retry is called, so the measured time can't come out shorter than
    // the delay itself.
    sinceRetry.start();
    preview->retry();
    // The spinner again: no frame, no message, and no process yet.
    EXPECT_TRUE(preview->errorMessage().isEmpty());
    EXPECT_FALSE(preview->hasFrame());
    // The event loop hasn't run since retry, so these checks see the state that retry itself
    // leaves behind.
    EXPECT_EQ(preview->processId(), 0);
    ASSERT_TRUE(spinUntil([&] { return startedAfter >= 0; }, 10000));
    EXPECT_GE(startedAfter, LeRobotCameraPreviewProcess::kStartDelayMs);
    EXPECT_NE(preview->processId(), failed);
    // The camera is still missing, so the fresh process has to fail in the same way and bring the
    // message back.
    ASSERT_TRUE(spinUntil([&] { return !preview->errorMessage().isEmpty(); }, 30000));
    EXPECT_EQ(preview->errorMessage(), QStringLiteral("无法打开该摄像头，可能被其他程序占用。"));
}

TEST_F(LeRobotCameraPreviewTest, ACameraThatNeverDeliversEndsAfterOneReopenWithTheNoFrameMessage)
{
    auto preview = startedPreviewOf(*stalled_);
    QElapsedTimer waited;
    waited.start();
    // A preview that gave up after its first attempt would show the message at about 4 s and miss
    // the lower bound below. The 40 s limit leaves wide room above the 9 s of both attempts.
    ASSERT_TRUE(spinUntil([&] { return !preview->errorMessage().isEmpty(); }, 40000));
    EXPECT_EQ(preview->errorMessage(), QStringLiteral("摄像头长时间未输出画面，请重新插拔相机后重试。"));
    // About 4 s, a 1 s pause and about 4 s more.
    EXPECT_GE(waited.elapsed(), 9000);
    EXPECT_FALSE(preview->hasFrame());
}

TEST_F(LeRobotCameraPreviewTest, AnInterpreterThatCannotStartAndAProgramThatDiesHaveTheirOwnMessages)
{
    // The source is a good one, so the interpreter path is the only thing that can fail.
    auto missing = startedPreviewOf(*pattern_, QDir(folder_->path()).filePath(QStringLiteral("no-python")));
    ASSERT_TRUE(spinUntil([&] { return !missing->errorMessage().isEmpty(); }, 10000));
    EXPECT_EQ(missing->errorMessage(), QStringLiteral("预览启动失败，请稍后重试或重新探测相机。"));

    auto killed = startedPreviewOf(*pattern_);
    ASSERT_TRUE(spinUntil([&] { return killed->hasFrame(); }, 30000)) << killed->errorMessage().toStdString();
    // SIGKILL can't be caught, so the program has no chance to report anything and the message
    // must come from noticing its end.
    ASSERT_EQ(::kill(pid_t(killed->processId()), SIGKILL), 0);
    ASSERT_TRUE(spinUntil([&] { return !killed->errorMessage().isEmpty(); }, 10000));
    EXPECT_EQ(killed->errorMessage(), QStringLiteral("预览已中断，相机可能被拔出或被其他程序占用。"));
    EXPECT_TRUE(killed->hasFrame()) << "the last frame stays behind the message";
}

TEST_F(LeRobotCameraPreviewTest, TheProgramGetsOnlyTheTaskEnvironmentAndEndsWhenItsViewGoes)
{
    ScopedEnvironment environment;
    // Both variables must be set before the preview starts, because a child gets its environment
    // at launch. Their values share one ending, so a single search covers both.
    environment.set("HF_TOKEN", "hf_previewmustnotsee");
    environment.set("ORVEXDECK_TEST_SECRET_KEY", "sk-previewmustnotsee");
    auto preview = startedPreviewOf(*pattern_);
    ASSERT_TRUE(spinUntil([&] { return preview->hasFrame(); }, 30000)) << preview->errorMessage().toStdString();
    const qint64 pid = preview->processId();
    const QByteArray seen = previewEnvironmentOf(pid);
    // Without this, an unreadable environment would pass the absence check below.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_FALSE(seen.contains("previewmustnotsee"));
    // Splitting at the NUL bytes compares whole entries, so a longer value that merely begins this
    // way would not match.
    EXPECT_TRUE(seen.split('\0').contains("PYTHONUNBUFFERED=1"));

    // The process id was read beforehand, because the object that knows it is destroyed here.
    preview.reset();
    EXPECT_TRUE(pollUntil([&] { return !leRobotProcessAlive(pid); }, 5000)) << "the preview outlived its view";
}

TEST_F(LeRobotCameraPreviewTest, QuittingTheApplicationEndsThePreviewBeforeItGoes)
{
    auto preview = startedPreviewOf(*pattern_);
    ASSERT_TRUE(spinUntil([&] { return preview->hasFrame(); }, 30000)) << preview->errorMessage().toStdString();
    const qint64 pid = preview->processId();
    // aboutToQuit is a private signal that outside code can't emit directly, so it is invoked by
    // name. The direct call returns only after directly connected handlers have run, and the
    // application itself goes on for the remaining tests.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    // There is no waiting here: the process must already be gone when the handlers return.
    EXPECT_FALSE(leRobotProcessAlive(pid)) << "the preview was still running when the application went";
}

} // namespace
