/*
 * Runs the preview program as a child process and turns its output into properties for QML.
 * startRun stops the previous process, clears what it left and launches the next one. Standard
 * output carries pictures through takeOutput into frame_, standard error carries marker lines
 * through takeStatusLine into the metadata, joint values and error, and send writes the controls
 * to standard input. The handlers compare their run number with run_, so raising it in startRun or
 * close silences whatever is still under way.
 */
#include "lerobot/experience/lerobot_episode_preview_process.h"

#include "lerobot/commands/lerobot_dataset_preview_program.h"
#include "lerobot/experience/lerobot_episode_preview_format.h"
#include "lerobot/experience/lerobot_preview_process_launch.h"
#include "lerobot/runner/lerobot_process_wait.h"

#include <QPointer>

#include <cmath>

namespace {

const QString kEpisodePreviewStartFailed = QStringLiteral("内置预览组件无法启动，请重新准备 SO-ARM101 运行组件。");
const QString kEpisodePreviewStreamBroken = QStringLiteral("预览连接已中断。");
const QString kEpisodePreviewUnreadable = QStringLiteral("无法打开这条示范，请先重新验证数据。");

QVariantList episodePreviewNumbers(const QList<double> &values)
{
    QVariantList out;
    for (double value : values)
        out.append(value);
    return out;
}

} // namespace

LeRobotEpisodePreviewProcess::LeRobotEpisodePreviewProcess(QObject *parent) : QObject(parent) {}

LeRobotEpisodePreviewProcess::~LeRobotEpisodePreviewProcess()
{
    close();
}

// QML calls this once the properties written in the declaration are set, so the interpreter,
// dataset and episode are known before the first launch.
void LeRobotEpisodePreviewProcess::componentComplete()
{
    startRun(QString(), 0);
}

QVariantList LeRobotEpisodePreviewProcess::state() const
{
    return frameState_ ? episodePreviewNumbers(frameState_->state) : QVariantList();
}

QVariantList LeRobotEpisodePreviewProcess::action() const
{
    return frameState_ ? episodePreviewNumbers(frameState_->action) : QVariantList();
}

QString LeRobotEpisodePreviewProcess::timeText() const
{
    // Without metadata or with 0 fps the time is 0, which also avoids a division by zero. At 30
    // fps, frame 75 is 2500 ms and reads "0:02".
    const auto at = [this](qint64 frames) {
        return metadata_ && metadata_->fps > 0 ? std::llround(frames * 1000.0 / metadata_->fps) : 0;
    };
    return leRobotPreviewTime(at(frameIndex())) + QStringLiteral(" / ") + leRobotPreviewTime(at(totalFrames()));
}

QString LeRobotEpisodePreviewProcess::counterText() const
{
    if (!metadata_)
        return QStringLiteral("- / -");
    // The index counts from 0 and the text from 1: index 0 of 300 frames reads "1 / 300".
    return QString::number(frameIndex() + 1) + QStringLiteral(" / ") + QString::number(metadata_->totalFrames);
}

QVariantList LeRobotEpisodePreviewProcess::jointRows() const
{
    const QList<double> state = frameState_ ? frameState_->state : QList<double>();
    const QList<double> action = frameState_ ? frameState_->action : QList<double>();
    QVariantList rows;
    // The longer list sets the number of rows; where the shorter one has no entry,
    // leRobotPreviewValue prints "-".
    const QStringList names = leRobotPreviewJointNames(state.size(), action.size());
    for (qsizetype row = 0; row < names.size(); ++row)
        rows.append(QVariantMap{{QStringLiteral("name"), names.at(row)},
                                {QStringLiteral("state"), leRobotPreviewValue(state, row)},
                                {QStringLiteral("action"), leRobotPreviewValue(action, row)}});
    return rows;
}

QString LeRobotEpisodePreviewProcess::cameraLabel(const QString &key) const
{
    return leRobotDatasetCameraLabel(key);
}

// The camera is taken by value because the coroutine may be suspended, and retry passes camera_
// itself, which is reassigned below.
QCoro::Task<> LeRobotEpisodePreviewProcess::startRun(QString camera, qint64 startFrame)
{
    QPointer<LeRobotEpisodePreviewProcess> self(this);
    // The number is taken before the wait. If another startRun or a close comes during it, run_
    // has moved on and this call gives up, so only the latest request launches a process.
    const quint64 run = ++run_;
    co_await stopProcess();
    if (!self || closed_ || run != run_)
        co_return;
    // Cleared only after the old process is dealt with, so its last picture stays visible until
    // then.
    buffer_.clear();
    errorTail_.clear();
    frame_ = QImage();
    metadata_.reset();
    frameState_.reset();
    camera_ = camera;
    error_.reset();
    paused_ = false;
    Q_EMIT changed();
    Q_EMIT frameChanged();
    if (interpreter_.trimmed().isEmpty()) {
        showError(kEpisodePreviewStartFailed, run);
        co_return;
    }

    process_ = std::make_unique<QProcess>();
    QProcess *process = process_.get();
    prepareLeRobotPreviewProcess(*process, interpreter_,
                                 leRobotDatasetPreviewArguments(repoId_, datasetFolder_, episode_, camera, startFrame));
    // Using this as the context object lets stopProcess and close drop all these connections with
    // one disconnect call.
    connect(process, &QProcess::readyReadStandardOutput, this,
            [this, process, run] { takeOutput(process->readAllStandardOutput(), run); });
    connect(process, &QProcess::readyReadStandardError, this, [this, process, run] {
        // Standard error arrives in arbitrary pieces. After "ab\ncd" the line "ab" is handled and
        // "cd" waits for its end; decoding whole lines also keeps a UTF-8 character split between
        // two reads intact.
        errorTail_ += process->readAllStandardError();
        qsizetype end;
        while ((end = errorTail_.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(errorTail_.left(end));
            errorTail_.remove(0, end + 1);
            takeStatusLine(line, run);
        }
    });
    connect(process, &QProcess::finished, this, [this, process, run] { onFinished(process, run); });
    connect(process, &QProcess::errorOccurred, this, [this, run](QProcess::ProcessError error) {
        // QProcess emits no finished signal when the start fails, so this case has to be reported
        // here; a crash does emit it and is left to onFinished.
        if (error == QProcess::FailedToStart)
            showError(kEpisodePreviewStartFailed, run);
        else if (error == QProcess::ReadError)
            showError(kEpisodePreviewStreamBroken, run);
    });
    process->start();
    Q_EMIT processChanged();
}

QCoro::Task<> LeRobotEpisodePreviewProcess::stopProcess()
{
    if (!process_)
        co_return;
    // Ownership leaves the member at once, so send and processId no longer reach the old process,
    // while the shared pointer keeps it alive across the waits even if this object is destroyed.
    std::shared_ptr<QProcess> process(process_.release());
    process->disconnect(this);
    Q_EMIT processChanged();
    if (process->state() == QProcess::NotRunning)
        co_return;
    // "stop" and its newline are 5 bytes. A short or failed write skips the wait and goes straight
    // to ending the process tree.
    const bool written = process->write("stop\n") == 5;
    const bool ended = written && co_await waitForLeRobotProcessEnd(process.get(), kStopWait);
    if (!ended)
        co_await endLeRobotPreviewProcessTree(process);
}

// Also called by the destructor, so it cannot wait and sends no "stop" first. A second call finds
// process_ empty and does nothing more than raise run_.
void LeRobotEpisodePreviewProcess::close()
{
    // Never set back, so a startRun still waiting for the old process gives up when it resumes.
    closed_ = true;
    ++run_;
    if (!process_)
        return;
    std::shared_ptr<QProcess> process(process_.release());
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning)
        endLeRobotPreviewProcessTree(std::move(process));
}

void LeRobotEpisodePreviewProcess::send(const QByteArray &line)
{
    // A command is dropped when no process is running, as between two runs or after the program
    // has ended.
    if (process_ && process_->state() == QProcess::Running)
        process_->write(line + '\n');
}

void LeRobotEpisodePreviewProcess::takeOutput(QByteArrayView chunk, quint64 run)
{
    if (closed_ || run != run_)
        return;
    const std::optional<QByteArray> newest = buffer_.append(chunk);
    if (!newest)
        return;
    QImage image;
    // Data that does not decode leaves the previous picture in place.
    if (!image.loadFromData(*newest, "JPEG"))
        return;
    frame_ = image;
    ++framesShown_;
    // A picture that decodes shows the stream works again, so an earlier error is taken down.
    error_.reset();
    Q_EMIT frameChanged();
    Q_EMIT changed();
}

void LeRobotEpisodePreviewProcess::takeStatusLine(const QString &line, quint64 run)
{
    if (closed_ || run != run_)
        return;
    if (auto metadata = parseLeRobotDatasetPreviewMetadata(line)) {
        metadata_ = std::move(metadata);
        // The program's own choice replaces the requested key. After a start with an empty key,
        // selectCamera and retry thus work with the real one.
        camera_ = metadata_->selectedCamera;
    } else if (auto frame = parseLeRobotDatasetPreviewFrame(line)) {
        frameState_ = std::move(frame);
    } else if (auto code = parseLeRobotDatasetPreviewError(line)) {
        error_ = leRobotDatasetPreviewErrorMessage(*code);
    } else {
        return;
    }
    Q_EMIT changed();
}

void LeRobotEpisodePreviewProcess::onFinished(QProcess *process, quint64 run)
{
    if (closed_ || run != run_)
        return;
    // Drains both streams before judging the exit, since the last picture or error marker may
    // still be unread. Splitting the tail also catches a final line without a newline.
    takeOutput(process->readAllStandardOutput(), run);
    errorTail_ += process->readAllStandardError();
    for (const QByteArray &line : errorTail_.split('\n'))
        takeStatusLine(QString::fromUtf8(line), run);
    errorTail_.clear();
    // An error the program named itself is kept, as it says more than the general message.
    if (!error_ && (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0 || framesShown_ == 0))
        showError(kEpisodePreviewUnreadable, run);
}

void LeRobotEpisodePreviewProcess::showError(const QString &message, quint64 run)
{
    if (closed_ || run != run_)
        return;
    error_ = message;
    Q_EMIT changed();
}

void LeRobotEpisodePreviewProcess::togglePlayback()
{
    paused_ = !paused_;
    send(paused_ ? "pause" : "play");
    Q_EMIT changed();
}

void LeRobotEpisodePreviewProcess::playFromStart()
{
    send("play");
    send("seek 0");
    paused_ = false;
    Q_EMIT changed();
}

void LeRobotEpisodePreviewProcess::seek(double position)
{
    // The slider gives fractions, so 12.6 asks for frame 13.
    const qint64 frame = std::llround(position);
    send("seek " + QByteArray::number(frame));
    // The counter moves at once; the next frame marker brings that frame's values.
    LeRobotDatasetPreviewFrameState moved = frameState_.value_or(LeRobotDatasetPreviewFrameState{});
    moved.index = frame;
    frameState_ = moved;
    Q_EMIT changed();
}

void LeRobotEpisodePreviewProcess::selectCamera(const QString &key)
{
    // Choosing the current camera again must not restart the program; another one continues at the
    // frame on display.
    if (key != camera_)
        startRun(key, frameIndex());
}

void LeRobotEpisodePreviewProcess::retry()
{
    // If the failed run delivered no frame marker, frameIndex is 0 and playback begins at the
    // start.
    startRun(camera_, frameIndex());
}
