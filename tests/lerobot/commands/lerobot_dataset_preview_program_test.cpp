// The episode preview program run by Debian's Python over the test runtime's LeRobot
// stand-in, which reads back a recorded episode (ffmpeg-made videos as the cameras).
#include "lerobot/commands/lerobot_dataset_preview_program.h"
#include "lerobot/workflow/lerobot_dataset_preview_protocol.h"

#include "fixtures/camera_sources/ffmpeg_camera_sources.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kFront = QStringLiteral("observation.images.front");
const QString kWrist = QStringLiteral("observation.images.wrist");

void writeJson(const QString &path, const QJsonObject &object)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(object).toJson());
}

// A recorded dataset: episode 0 of `length` frames with joint values that name their
// frame (state i.0…, action i.5…), one video per camera.
class RecordedDataset {
public:
    bool make(const QStringList &cameras, int length, QSize size = QSize(320, 240))
    {
        QJsonObject features{{QStringLiteral("action"), QJsonObject{{QStringLiteral("dtype"), QStringLiteral("float32")}}},
                             {QStringLiteral("observation.state"),
                              QJsonObject{{QStringLiteral("dtype"), QStringLiteral("float32")}}}};
        for (const QString &camera : cameras) {
            features[camera] = QJsonObject{{QStringLiteral("dtype"), QStringLiteral("video")}};
            const QString folder = root() + QStringLiteral("/videos/") + camera;
            QDir().mkpath(folder);
            if (!makePatternVideo(folder + QStringLiteral("/episode_000000.avi"), size, 1))
                return false;
        }
        writeJson(root() + QStringLiteral("/meta/info.json"),
                  {{QStringLiteral("features"), features}, {QStringLiteral("fps"), 29.7},
                   {QStringLiteral("total_episodes"), 1}});
        QJsonArray state, action;
        for (int i = 0; i < length; ++i) {
            state.append(QJsonArray{i + 0.123456, 1.0, 2.0});
            action.append(QJsonArray{i + 0.5, 1.5, 2.5});
        }
        writeJson(root() + QStringLiteral("/meta/episodes/episode_000000.json"),
                  {{QStringLiteral("episode_index"), 0}, {QStringLiteral("length"), length},
                   {QStringLiteral("observation.state"), state}, {QStringLiteral("action"), action}});
        return true;
    }
    QString root() const { return dir_.path() + QStringLiteral("/dataset"); }

private:
    QTemporaryDir dir_;
};

// The program under way: its markers as they come, its JPEGs, and the control lines.
class PreviewRun {
public:
    PreviewRun(const QString &root, const QString &camera, qint64 startFrame)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PYTHONPATH"),
                           QStringLiteral(ORVEXDECK_LEROBOT_RUNTIME_FIXTURE "/site"));
        process_.setProcessEnvironment(environment);
        process_.start(QStringLiteral("/usr/bin/python3"),
                       leRobotDatasetPreviewArguments(QStringLiteral("local/demo"), root, 0, camera, startFrame));
    }
    ~PreviewRun()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }

    void send(const char *line) { process_.write(QByteArray(line) + '\n'); }

    // Reads until `done` holds or 20 s pass; whether it held.
    bool readUntil(const std::function<bool()> &done)
    {
        const QDeadlineTimer deadline(20000);
        while (!done()) {
            if (deadline.hasExpired() || (process_.state() == QProcess::NotRunning && !process_.canReadLine()))
                return done();
            process_.waitForReadyRead(100);
            collect();
        }
        return true;
    }
    bool finished(int expectedCode)
    {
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
    ASSERT_TRUE(dataset.make({kFront, kWrist}, 3));
    PreviewRun run(dataset.root(), QStringLiteral("  observation.images.wrist "), 1);

    ASSERT_TRUE(run.readUntil([&] { return run.frames.size() >= 4; })) << run.error.toStdString();
    ASSERT_TRUE(run.metadata);
    EXPECT_EQ(run.metadata->totalFrames, 3);
    EXPECT_EQ(run.metadata->fps, 30);
    EXPECT_EQ(run.metadata->cameraKeys, (QStringList{kFront, kWrist}));
    EXPECT_EQ(run.metadata->selectedCamera, kWrist);
    // From the start frame, past the last one back to the first.
    EXPECT_EQ(indices(run.frames.first(4)), (QList<qint64>{1, 2, 0, 1}));
    EXPECT_EQ(run.frames.first().state, (QList<double>{1.1235, 1.0, 2.0}));
    EXPECT_EQ(run.frames.first().action, (QList<double>{1.5, 1.5, 2.5}));
    EXPECT_EQ(run.pictures.count(QByteArray("\xff\xd8\xff", 3)), run.frames.size());

    run.send("pause");
    QTest::qWait(400);
    run.readUntil([] { return true; });
    const qsizetype beforeSeek = run.frames.size();
    run.send("SEEK 99");
    ASSERT_TRUE(run.readUntil([&] { return run.frames.size() > beforeSeek; }));
    // Paused: the sought frame (clamped to the last) once, nothing after it; a bad seek
    // changes nothing.
    EXPECT_EQ(run.frames.at(beforeSeek).index, 2);
    run.send("seek x");
    QTest::qWait(600);
    run.readUntil([] { return true; });
    const qsizetype shown = run.frames.size();
    EXPECT_EQ(shown, beforeSeek + 1);
    run.send("seek 0");
    ASSERT_TRUE(run.readUntil([&] { return run.frames.size() > shown; }));
    EXPECT_EQ(run.frames.at(shown).index, 0);
    run.send("stop");
    EXPECT_TRUE(run.finished(0));
}

TEST(LeRobotEpisodePreviewProgram, AWideCameraIsSentAt720PixelsAndAnUnknownKeyFallsBackToTheFirst)
{
    RecordedDataset dataset;
    ASSERT_TRUE(dataset.make({kFront}, 1, QSize(1280, 720)));
    PreviewRun run(dataset.root(), QStringLiteral("observation.images.side"), 5);
    ASSERT_TRUE(run.readUntil([&] { return run.frames.size() >= 2; })) << run.error.toStdString();
    EXPECT_EQ(run.metadata->selectedCamera, kFront);
    // A one-frame episode shows its only frame again and again.
    EXPECT_EQ(indices(run.frames.first(2)), (QList<qint64>{0, 0}));
    const qsizetype end = run.pictures.indexOf(QByteArray("\xff\xd9", 2));
    ASSERT_GT(end, 0);
    const QImage first = QImage::fromData(run.pictures.left(end + 2), "JPEG");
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
        {"no dataset folder", {kFront}, 3, true, QStringLiteral("dataset"), 2},
        {"no camera", {}, 3, false, QStringLiteral("camera"), 3},
        {"an empty episode", {kFront}, 0, false, QStringLiteral("empty"), 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordedDataset dataset;
        ASSERT_TRUE(dataset.make(c.cameras, c.length));
        PreviewRun run(c.missing ? dataset.root() + QStringLiteral("/gone") : dataset.root(), QString(), 0);
        EXPECT_TRUE(run.finished(c.status));
        EXPECT_EQ(run.error, c.code);
        EXPECT_FALSE(run.metadata);
        EXPECT_TRUE(run.pictures.isEmpty());
    }
}

} // namespace
