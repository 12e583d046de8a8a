// The episode preview program run by Debian's Python over the test runtime's LeRobot
// stand-in, which reads back a recorded episode (ffmpeg-made videos as the cameras).
#include "lerobot/commands/lerobot_dataset_preview_program.h"
#include "lerobot/workflow/lerobot_dataset_preview_protocol.h"

#include "fixtures/lerobot_runtime/lerobot_recorded_dataset.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The program under way: its markers as they come, its JPEGs, and the control lines.
class PreviewRun {
public:
    // The process is started here and runs on by itself, so callers read it through readUntil(),
    // drain() or finished(). A start that fails shows up in those as a process that is not
    // running.
    PreviewRun(const QString &root, const QString &camera, qint64 startFrame)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // insert() replaces a PYTHONPATH inherited from the test's own environment. It has to
        // happen before start(), which hands the environment to the child.
        environment.insert(QStringLiteral("PYTHONPATH"),
                           QStringLiteral(ORVEXDECK_LEROBOT_RUNTIME_FIXTURE "/site"));
        process_.setProcessEnvironment(environment);
        process_.start(QStringLiteral("/usr/bin/python3"),
                       leRobotDatasetPreviewArguments(QStringLiteral("local/demo"), root, 0, camera, startFrame));
    }
    // A failed ASSERT leaves a test early, so the child may still be running here. Killing and
    // waiting ends it before process_ is destroyed.
    ~PreviewRun()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }

    void send(const char *line) { process_.write(QByteArray(line) + '\n'); }
    // The owner's end of the control lines closes, as when the application goes.
    void closeControls() { process_.closeWriteChannel(); }

    // Reads until `done` holds or 20 s pass; whether it held.
    bool readUntil(const std::function<bool()> &done)
    {
        const QDeadlineTimer deadline(20000);
        while (!done()) {
            // An ended process delivers nothing more, so the loop gives up without sitting out the
            // 20 s, though not while a whole line is still buffered.
            if (deadline.hasExpired() || (process_.state() == QProcess::NotRunning && !process_.canReadLine()))
                return done();
            // After the first collect() stderr is the current read channel, so this wait wakes for
            // markers. Pictures that arrive alone are picked up once the 100 ms have run out.
            process_.waitForReadyRead(100);
            collect();
        }
        return true;
    }
    // Takes what has arrived so far.
    void drain()
    {
        process_.waitForReadyRead(100);
        collect();
    }
    bool finished(int expectedCode)
    {
        // QProcess::waitForFinished() returns false for a process already known to have ended, so
        // this suits a program still running and works once per run. Buffered output stays
        // readable after the exit, hence the collect() that follows.
        const bool ended = process_.waitForFinished(20000);
        collect();
        return ended && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == expectedCode;
    }

    std::optional<LeRobotDatasetPreviewMetadata> metadata;
    QList<LeRobotDatasetPreviewFrameState> frames;
    QString error;
    QByteArray pictures;

private:
    void collect()
    {
        // canReadLine() and readLine() act on the current channel, and the markers come on stderr.
        // A line still lacking its newline waits for the next call; a line that no parser accepts
        // is dropped.
        process_.setReadChannel(QProcess::StandardError);
        while (process_.canReadLine()) {
            const QString line = QString::fromUtf8(process_.readLine()).trimmed();
            if (auto meta = parseLeRobotDatasetPreviewMetadata(line))
                metadata = meta;
            else if (auto frame = parseLeRobotDatasetPreviewFrame(line))
                frames.append(*frame);
            else if (auto code = parseLeRobotDatasetPreviewError(line))
                error = *code;
        }
        pictures += process_.readAllStandardOutput();
    }

    QProcess process_;
};

QList<qint64> indices(const QList<LeRobotDatasetPreviewFrameState> &frames)
{
    QList<qint64> out;
    for (const auto &frame : frames)
        out.append(frame.index);
    return out;
}

TEST(LeRobotEpisodePreviewProgram, PlaysWrapsSeeksWhilePausedAndStops)
{
    RecordedDataset dataset;
    ASSERT_TRUE(dataset.make({kRecordedFrontCamera, kRecordedWristCamera}, 3));
    PreviewRun run(dataset.root(), QStringLiteral("  observation.images.wrist "), 1);

    // Each frame marker comes with its JPEG (the two streams arrive apart).
    const QByteArray jpegStart("\xff\xd8\xff", 3);
    // Four frames are the least that show the wrap when playing a three-frame episode from frame
    // 1: 1, 2, 0, 1.
    ASSERT_TRUE(run.readUntil([&] { return run.frames.size() >= 4 && run.pictures.count(jpegStart) >= 4; }))
        << run.error.toStdString();
    ASSERT_TRUE(run.metadata);
    EXPECT_EQ(run.metadata->totalFrames, 3);
    EXPECT_EQ(run.metadata->fps, 30);
    EXPECT_EQ(run.metadata->cameraKeys, (QStringList{kRecordedFrontCamera, kRecordedWristCamera}));
    EXPECT_EQ(run.metadata->selectedCamera, kRecordedWristCamera);
    // From the start frame, past the last one back to the first.
    EXPECT_EQ(indices(run.frames.first(4)), (QList<qint64>{1, 2, 0, 1}));
    EXPECT_EQ(run.frames.first().state, (QList<double>{1.1235, 1.0, 2.0}));
    EXPECT_EQ(run.frames.first().action, (QList<double>{1.5, 1.5, 2.5}));

    run.send("pause");
    // At 30 fps a frame takes about 33 ms, so frames already under way have time to arrive before
    // the count is taken as the baseline.
    QTest::qWait(400);
    run.drain();
    const qsizetype beforeSeek = run.frames.size();
    run.send("SEEK 99");
    ASSERT_TRUE(run.readUntil([&] { return run.frames.size() > beforeSeek; }));
    // Paused: the sought frame (clamped to the last) once, nothing after it; a bad seek
    // changes nothing.
    EXPECT_EQ(run.frames.at(beforeSeek).index, 2);
    run.send("seek x");
    // 600 ms would hold some 18 frames at 30 fps, so a count that stays at beforeSeek + 1 shows
    // that the preview is still paused and that the bad seek showed nothing.
    QTest::qWait(600);
    run.drain();
    const qsizetype shown = run.frames.size();
    EXPECT_EQ(shown, beforeSeek + 1);
    run.send("seek 0");
    ASSERT_TRUE(run.readUntil([&] { return run.frames.size() > shown; }));
    EXPECT_EQ(run.frames.at(shown).index, 0);
    run.send("stop");
    EXPECT_TRUE(run.finished(0));
}

TEST(LeRobotEpisodePreviewProgram, EndsWhenItsControlLinesClose)
{
    RecordedDataset dataset;
    ASSERT_TRUE(dataset.make({kRecordedFrontCamera}, 3));
    PreviewRun run(dataset.root(), QString(), 0);
    ASSERT_TRUE(run.readUntil([&] { return !run.frames.isEmpty(); })) << run.error.toStdString();
    run.send("pause");
    // No stop is sent and stdout stays open, so the end of the control input is what has to end
    // the program, with exit code 0.
    run.closeControls();
    EXPECT_TRUE(run.finished(0)) << "a paused preview whose owner is gone must not run on";
}

TEST(LeRobotEpisodePreviewProgram, AWideCameraIsSentAt720PixelsAndAnUnknownKeyFallsBackToTheFirst)
{
    RecordedDataset dataset;
    ASSERT_TRUE(dataset.make({kRecordedFrontCamera}, 1, QSize(1280, 720)));
    // Both arguments miss: the key was not recorded and frame 5 lies past the single frame. The
    // run is still expected to play, from the first camera and index 0.
    PreviewRun run(dataset.root(), QStringLiteral("observation.images.side"), 5);
    ASSERT_TRUE(run.readUntil([&] { return run.frames.size() >= 2; })) << run.error.toStdString();
    EXPECT_EQ(run.metadata->selectedCamera, kRecordedFrontCamera);
    // A one-frame episode shows its only frame again and again.
    EXPECT_EQ(indices(run.frames.first(2)), (QList<qint64>{0, 0}));
    // FF D9 is JPEG's end-of-image marker, so its first occurrence closes the first picture. The
    // two marker bytes belong to the picture, hence end + 2.
    const qsizetype end = run.pictures.indexOf(QByteArray("\xff\xd9", 2));
    ASSERT_GT(end, 0);
    const QImage first = QImage::fromData(run.pictures.left(end + 2), "JPEG");
    // 1280 pixels shrink to 720, a factor of 0.5625, and the height follows: 720 x 0.5625 = 405.
    EXPECT_EQ(first.size(), QSize(720, 405));
    run.send("stop");
    EXPECT_TRUE(run.finished(0));
}

TEST(LeRobotEpisodePreviewProgram, EachFailureSendsItsCodeAndExitStatus)
{
    struct Case {
        const char *name;
        QStringList cameras;
        int length;
        bool missing;
        QString code;
        int status;
    };
    const QList<Case> cases{
        {"no dataset folder", {kRecordedFrontCamera}, 3, true, QStringLiteral("dataset"), 2},
        {"no camera", {}, 3, false, QStringLiteral("camera"), 3},
        {"an empty episode", {kRecordedFrontCamera}, 0, false, QStringLiteral("empty"), 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordedDataset dataset;
        ASSERT_TRUE(dataset.make(c.cameras, c.length));
        PreviewRun run(c.missing ? dataset.root() + QStringLiteral("/gone") : dataset.root(), QString(), 0);
        // Nothing is read beforehand: finished() waits for the exit and then collects everything,
        // so the checks below see the whole output. A failure must come before the metadata and
        // the first picture.
        EXPECT_TRUE(run.finished(c.status));
        EXPECT_EQ(run.error, c.code);
        EXPECT_FALSE(run.metadata);
        EXPECT_TRUE(run.pictures.isEmpty());
    }
}

} // namespace
