// The episode preview's process owner over a generated runtime's Python: the program it
// runs reads an ffmpeg-made recording through the runtime's LeRobot stand-in.
#include "lerobot/experience/lerobot_episode_preview_format.h"
#include "lerobot/experience/lerobot_episode_preview_process.h"
#include "lerobot/workflow/lerobot_dataset_preview_protocol.h"

#include "fixtures/lerobot_runtime/lerobot_recorded_dataset.h"
#include "fixtures/lerobot_runtime/lerobot_test_runtime.h"
#include "support/coro_test_support.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

// Signal 0 delivers nothing and just asks whether the process exists. ESRCH is the one error taken
// as gone; a refusal for lack of permission means it is still there, and so does a child that has
// ended but has not been reaped. Ids of 0 or less are answered first, because kill would read them
// as process groups.
bool processGone(qint64 pid)
{
    return pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
}

// These tests use the process owner without QML or a window: open() sets the properties, and the
// tests then call its methods and poll its state with spinUntil while the event loop runs. One
// generated runtime serves the suite, and each test makes its own recording.
class LeRobotEpisodePreviewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new QTemporaryDir;
        runtime_ = new LeRobotTestRuntime(folder_->path() + QStringLiteral("/runtime"));
    }
    static void TearDownTestSuite()
    {
        delete runtime_;
        delete folder_;
    }

    // Does by hand what the QML engine does for an element: the properties are set first and
    // componentComplete follows, at which point the process has all its inputs. An empty
    // interpreter means the generated runtime's Python; the failure test passes a path of its own.
    std::unique_ptr<LeRobotEpisodePreviewProcess> open(const QString &folder, const QString &interpreter = {})
    {
        auto preview = std::make_unique<LeRobotEpisodePreviewProcess>();
        preview->setProperty("interpreter", interpreter.isEmpty() ? runtime_->paths().pythonExecutable() : interpreter);
        preview->setProperty("repoId", QStringLiteral("local/demo"));
        preview->setProperty("datasetFolder", folder);
        preview->componentComplete();
        return preview;
    }

    static QTemporaryDir *folder_;
    static LeRobotTestRuntime *runtime_;
};

QTemporaryDir *LeRobotEpisodePreviewTest::folder_ = nullptr;
LeRobotTestRuntime *LeRobotEpisodePreviewTest::runtime_ = nullptr;

TEST_F(LeRobotEpisodePreviewTest, SwitchingCameraAtFrame120RestartsThereWithTheOtherCamera)
{
    ASSERT_TRUE(runtime_->ok());
    RecordedDataset dataset;
    ASSERT_TRUE(dataset.make({kRecordedFrontCamera, kRecordedWristCamera}, 150));
    auto preview = open(dataset.root());
    // Two frames, not one, show that playback moves on after the first picture.
    ASSERT_TRUE(spinUntil([&] { return preview->framesShown() >= 2; }, 30000)) << preview->errorMessage().toStdString();
    EXPECT_EQ(preview->totalFrames(), 150);
    EXPECT_EQ(preview->fps(), 30);
    EXPECT_EQ(preview->selectedCamera(), kRecordedFrontCamera);
    EXPECT_EQ(preview->state().size(), 3);

    preview->togglePlayback();
    EXPECT_TRUE(preview->paused());
    // The fraction is rounded: 119.6 becomes frame 120.
    preview->seek(119.6);
    EXPECT_EQ(preview->frameIndex(), 120); // at once, before the program answers
    // The first state value tells which frame the program answered for, here 120.1235 for frame
    // 120. This is the full value that the dialog shortens to 120.1.
    ASSERT_TRUE(spinUntil([&] { return preview->state().value(0).toDouble() == 120.1235; }, 10000));
    const qint64 first = preview->processId();
    preview->selectCamera(kRecordedWristCamera);
    // Metadata and frame are asked for along with a new id, so the checks below read what the
    // second program reported and not what was left from the first.
    ASSERT_TRUE(spinUntil([&] { return preview->processId() > 0 && preview->processId() != first && preview->hasMetadata() && preview->hasFrame(); }, 30000))
        << preview->errorMessage().toStdString();
    EXPECT_EQ(preview->selectedCamera(), kRecordedWristCamera);
    EXPECT_NE(preview->processId(), first);
    // Checked without waiting: once the second program shows a frame, the first must already have
    // ended and been reaped.
    EXPECT_TRUE(processGone(first));
    EXPECT_GE(preview->frameIndex(), 120);
    // A camera change starts playback again even though it was paused before, so the frame index
    // above may be past 120.
    EXPECT_FALSE(preview->paused());

    const qint64 second = preview->processId();
    preview->close();
    // close() is not expected to block until the program has ended, so its exit is awaited for up
    // to 5 seconds.
    EXPECT_TRUE(spinUntil([&] { return processGone(second); }, 5000));
}

TEST_F(LeRobotEpisodePreviewTest, FailuresShowTheirMessageAndRetryStartsAgain)
{
    ASSERT_TRUE(runtime_->ok());
    RecordedDataset noCamera;
    // A recording of three frames without a camera: the dataset itself can be found, so the second
    // case fails for the missing camera and not for the folder.
    ASSERT_TRUE(noCamera.make({}, 3));
    struct Case {
        const char *name;
        QString folder;
        QString interpreter;
        QString message;
    };
    // The first two messages are looked up by the code for the failure, "dataset" or "camera". In
    // the last case no interpreter can be started, so no program exists to report a code, and the
    // expected text is written out.
    const QList<Case> cases{
        {"a missing dataset", noCamera.root() + QStringLiteral("/gone"), {}, leRobotDatasetPreviewErrorMessage("dataset")},
        {"no camera", noCamera.root(), {}, leRobotDatasetPreviewErrorMessage("camera")},
        {"no interpreter", noCamera.root(), QStringLiteral("/nonexistent/python3"),
         QStringLiteral("内置预览组件无法启动，请重新准备 SO-ARM101 运行组件。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto preview = open(c.folder, c.interpreter);
        ASSERT_TRUE(spinUntil([&] { return !preview->errorMessage().isEmpty(); }, 30000));
        EXPECT_EQ(preview->errorMessage(), c.message);
        EXPECT_FALSE(preview->hasFrame());
    }

    // Once the episode can be read, the retry shows it and the message goes.
    RecordedDataset later;
    // The folder holds no recording yet, so the first attempt must fail. The same object is then
    // retried after make() has filled the folder, which shows that a failure does not leave it
    // unusable.
    auto preview = open(later.root());
    ASSERT_TRUE(spinUntil([&] { return !preview->errorMessage().isEmpty(); }, 30000));
    ASSERT_TRUE(later.make({kRecordedFrontCamera}, 5));
    preview->retry();
    ASSERT_TRUE(spinUntil([&] { return preview->hasFrame(); }, 30000)) << preview->errorMessage().toStdString();
    EXPECT_TRUE(preview->errorMessage().isEmpty());
}

TEST_F(LeRobotEpisodePreviewTest, ClosingDuringStartUpEndsTheNewProcess)
{
    ASSERT_TRUE(runtime_->ok());
    RecordedDataset dataset;
    ASSERT_TRUE(dataset.make({kRecordedFrontCamera}, 5));
    auto preview = open(dataset.root());
    // The wait ends as soon as there is a process id, without asking for a frame, so that close()
    // usually comes while Python is still loading.
    ASSERT_TRUE(spinUntil([&] { return preview->processId() > 0; }, 10000));
    const qint64 pid = preview->processId();
    preview->close();
    EXPECT_TRUE(spinUntil([&] { return processGone(pid); }, 5000));
    // A program ended by close() is not a failure: no message may appear, and no late frame
    // either.
    EXPECT_FALSE(preview->hasFrame());
    EXPECT_TRUE(preview->errorMessage().isEmpty());
}

TEST_F(LeRobotEpisodePreviewTest, OutputThatNeverEndsAnImageIsDroppedPast6MiBAndPlaybackGoesOn)
{
    ASSERT_TRUE(runtime_->ok());
    RecordedDataset dataset;
    ASSERT_TRUE(dataset.make({kRecordedFrontCamera}, 20));
    auto preview = open(dataset.root());
    ASSERT_TRUE(spinUntil([&] { return preview->hasFrame(); }, 30000)) << preview->errorMessage().toStdString();
    preview->togglePlayback();
    // Gives output already on its way when playback was paused time to arrive, so that the bytes
    // fed in below are not mixed with a real image.
    QTest::qWait(300);
    const qint64 pid = preview->processId();
    // An image start, then 7 MiB that never end it, in 1 MiB chunks.
    preview->takeOutput(QByteArray::fromHex("ffd8ffe0"), preview->currentRun());
    for (int mib = 0; mib < 7; ++mib) {
        preview->takeOutput(QByteArray(1024 * 1024, 'x'), preview->currentRun());
        EXPECT_LE(preview->pendingBytes(), LeRobotEpisodePreviewProcess::kPendingLimit);
    }
    // The four opening bytes and six chunks together pass 6 MiB by four bytes, so the buffer is
    // dropped by the sixth chunk at the latest. No more than the seventh chunk of 1 MiB can then
    // be left.
    EXPECT_LE(preview->pendingBytes(), 1024 * 1024);
    // Dropping the bytes must not restart the program or show an error.
    EXPECT_EQ(preview->processId(), pid);
    EXPECT_TRUE(preview->errorMessage().isEmpty());
    // The program's next image is shown.
    const int shown = preview->framesShown();
    // Playback is paused, so a seek is what makes the program send another image. It shows that a
    // real image is still recognised after the dropped bytes.
    preview->seek(7);
    ASSERT_TRUE(spinUntil([&] { return preview->framesShown() > shown; }, 10000));
    EXPECT_EQ(preview->frameIndex(), 7);
}

TEST(LeRobotEpisodePreviewFormat, ValuesTimesCameraLabelsAndJointRows)
{
    // The size of a value without its sign decides the decimals: one from 100 upwards (123.456
    // gives 123.5, -100.04 gives -100.0), two below. The sign survives rounding to zero, so -0.004
    // gives -0.00, and an index past the end gives "-".
    const QList<double> values{123.456, 0.5, -100.04, -0.004};
    EXPECT_EQ(leRobotPreviewValue(values, 0), QStringLiteral("123.5"));
    EXPECT_EQ(leRobotPreviewValue(values, 1), QStringLiteral("0.50"));
    EXPECT_EQ(leRobotPreviewValue(values, 2), QStringLiteral("-100.0"));
    EXPECT_EQ(leRobotPreviewValue(values, 3), QStringLiteral("-0.00"));
    EXPECT_EQ(leRobotPreviewValue(values, 4), QStringLiteral("-"));

    // Times are in milliseconds and cut down to whole seconds: 727999 is 727 seconds, that is 12
    // minutes and 7 seconds, not rounded up to 12:08.
    EXPECT_EQ(leRobotPreviewTime(5000), QStringLiteral("0:05"));
    EXPECT_EQ(leRobotPreviewTime(90000), QStringLiteral("1:30"));
    EXPECT_EQ(leRobotPreviewTime(727999), QStringLiteral("12:07"));

    // Known names are matched without regard to case, so Front is the environment camera. An
    // unknown name is shown by its last part, and a blank one falls back to the general word for a
    // camera.
    EXPECT_EQ(leRobotDatasetCameraLabel(QStringLiteral("observation.images.Front")), QStringLiteral("环境相机"));
    EXPECT_EQ(leRobotDatasetCameraLabel(QStringLiteral("observation.images.wrist")), QStringLiteral("从臂相机"));
    EXPECT_EQ(leRobotDatasetCameraLabel(QStringLiteral("observation.images.side")), QStringLiteral("side"));
    EXPECT_EQ(leRobotDatasetCameraLabel(QStringLiteral("observation.images. ")), QStringLiteral("摄像机"));

    // The row count is the larger of the two list lengths, held between 6 and 8: 0 and 0 give 6, 7
    // and 6 give 7, 12 and 3 give 8. Rows past the six named joints are called by their one-based
    // channel number.
    EXPECT_EQ(leRobotPreviewJointNames(0, 0).size(), 6);
    const QStringList seven = leRobotPreviewJointNames(7, 6);
    ASSERT_EQ(seven.size(), 7);
    EXPECT_EQ(seven.first(), QStringLiteral("底座"));
    EXPECT_EQ(seven.at(5), QStringLiteral("夹爪"));
    EXPECT_EQ(seven.at(6), QStringLiteral("通道 7"));
    EXPECT_EQ(leRobotPreviewJointNames(12, 3).size(), 8);
}

} // namespace
