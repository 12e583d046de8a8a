/*
 * Runs the preview program as a child process and turns its output into the image and error text
 * that the view shows. Each start goes through scheduleStart(), whose timer calls launch() only if
 * generation_ has not moved on meanwhile. Standard output then passes through buffer_ and decoder_
 * to onDecoded(), while standard error and process failures end in showError(). retry() and the
 * destructor stop the process first, with its signals cut off so that a deliberate stop shows no
 * error.
 */
#include "lerobot/experience/lerobot_camera_preview_process.h"

#include "lerobot/commands/lerobot_camera_preview_program.h"
#include "lerobot/experience/lerobot_preview_process_launch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcessEnvironment>
#include <QTimer>
#include <qcoro/qcorotask.h>

namespace {

const QString kPreviewStartFailed = QStringLiteral("预览启动失败，请稍后重试或重新探测相机。");
const QString kPreviewOpenFailed = QStringLiteral("无法打开该摄像头，可能被其他程序占用。");
const QString kPreviewNoFrame = QStringLiteral("摄像头长时间未输出画面，请重新插拔相机后重试。");
const QString kPreviewStreamBroken = QStringLiteral("预览连接中断。");
const QString kPreviewEnded = QStringLiteral("预览已中断，相机可能被拔出或被其他程序占用。");

} // namespace

LeRobotCameraPreviewProcess::LeRobotCameraPreviewProcess(QObject *parent) : QObject(parent)
{
    connect(&decoder_, &NewestJpegDecoder::decoded, this, &LeRobotCameraPreviewProcess::onDecoded);
}

LeRobotCameraPreviewProcess::~LeRobotCameraPreviewProcess()
{
    ++generation_;
    stopProcess();
}

void LeRobotCameraPreviewProcess::componentComplete()
{
    complete_ = true;
    scheduleStart();
}

void LeRobotCameraPreviewProcess::setInterpreter(const QString &interpreter)
{
    // An unchanged value returns early, since retry() would otherwise kill a running preview and
    // blank its frame for nothing.
    if (interpreter_ == interpreter)
        return;
    interpreter_ = interpreter;
    Q_EMIT sourceChanged();
    // Before the component is complete a new value is only stored, so setting interpreter and
    // source at creation leads to one start, made by componentComplete().
    if (complete_)
        retry();
}

void LeRobotCameraPreviewProcess::setSource(const QString &source)
{
    if (source_ == source)
        return;
    source_ = source;
    Q_EMIT sourceChanged();
    if (complete_)
        retry();
}

void LeRobotCameraPreviewProcess::retry()
{
    // Makes a start that is still waiting on its timer stale, also when no new one is scheduled
    // below.
    ++generation_;
    stopProcess();
    buffer_.clear();
    decoder_.reset();
    frame_ = QImage();
    error_.reset();
    Q_EMIT changed();
    Q_EMIT frameChanged();
    if (complete_)
        scheduleStart();
}

void LeRobotCameraPreviewProcess::scheduleStart()
{
    // Each call takes a new number and only the timer holding the latest one launches. If a change
    // takes number 5 and another within 300 ms takes 7, the first timer finds 5 != 7 and does
    // nothing, so quick changes give one process.
    const quint64 generation = ++generation_;
    QTimer::singleShot(kStartDelayMs, this, [this, generation] {
        if (generation == generation_)
            launch();
    });
}

void LeRobotCameraPreviewProcess::launch()
{
    if (interpreter_.trimmed().isEmpty() || source_.trimmed().isEmpty()) {
        showError(kPreviewStartFailed);
        return;
    }
    process_ = std::make_unique<QProcess>();
    QProcess *process = process_.get();
    prepareLeRobotPreviewProcess(*process, interpreter_, {QStringLiteral("-c"), leRobotCameraPreviewProgram(), source_});
    // The program gets its own input pipe, which closeWriteChannel() closes after the start, so a
    // read from standard input meets end of file instead of waiting.
    process->setInputChannelMode(QProcess::ManagedInputChannel);
    connect(process, &QProcess::readyReadStandardOutput, this, &LeRobotCameraPreviewProcess::onOutput);
    connect(process, &QProcess::readyReadStandardError, this, &LeRobotCameraPreviewProcess::onErrorOutput);
    connect(process, &QProcess::finished, this, &LeRobotCameraPreviewProcess::onFinished);
    connect(process, &QProcess::errorOccurred, this, &LeRobotCameraPreviewProcess::onProcessError);
    process->start();
    process->closeWriteChannel();
    Q_EMIT processChanged();
}

void LeRobotCameraPreviewProcess::stopProcess()
{
    if (!process_)
        return;
    // Ownership leaves process_ before anything else happens, so processId() already reads 0 when
    // processChanged is emitted. The shared pointer keeps a running process alive while its tree
    // is being ended; one that is not running is deleted on return.
    std::shared_ptr<QProcess> process(process_.release());
    // Without this, the end of a stopped process would reach onFinished() and show kPreviewEnded,
    // possibly over the preview that replaced it.
    process->disconnect(this);
    Q_EMIT processChanged();
    if (process->state() == QProcess::NotRunning)
        return;
    endLeRobotPreviewProcessTree(std::move(process));
}

void LeRobotCameraPreviewProcess::onOutput()
{
    if (!process_)
        return;
    const QByteArray chunk = process_->readAllStandardOutput();
    // A chunk that completes no frame yields nothing to decode; the buffer keeps state between
    // calls, which is why retry() clears it before a new process writes.
    if (std::optional<QByteArray> newest = buffer_.append(chunk))
        decoder_.decode(std::move(*newest));
}

void LeRobotCameraPreviewProcess::onDecoded(const QImage &image)
{
    frame_ = image;
    // A frame decoded after the program ended leaves the message of its end.
    if (process_ && process_->state() == QProcess::Running)
        error_.reset();
    // Not reset by retry(), so the count runs on across restarts.
    ++framesShown_;
    Q_EMIT changed();
    Q_EMIT frameChanged();
}

void LeRobotCameraPreviewProcess::onErrorOutput()
{
    if (!process_)
        return;
    const QString text = QString::fromUtf8(process_->readAllStandardError());
    // Only these two markers become messages; other text on standard error is read and dropped.
    // When both arrive together, the failed opening wins.
    if (text.contains(QLatin1String("open-failed")))
        showError(kPreviewOpenFailed);
    else if (text.contains(QLatin1String("no-frame")))
        showError(kPreviewNoFrame);
}

void LeRobotCameraPreviewProcess::onFinished()
{
    // What the program said last decides the message.
    onErrorOutput();
    // Output still waiting in the pipe is read too. Its frame is decoded asynchronously and can
    // arrive after the error is set, a case onDecoded() allows for.
    onOutput();
    // A more exact message, such as a failed opening, is kept; the general one only fills the gap.
    if (!error_)
        showError(kPreviewEnded);
}

void LeRobotCameraPreviewProcess::onProcessError(QProcess::ProcessError error)
{
    // QProcess emits no finished signal when the start fails, so this is where that case gets its
    // message. A crash does emit it and is left to onFinished().
    if (error == QProcess::FailedToStart)
        showError(kPreviewStartFailed);
    else if (error == QProcess::ReadError)
        showError(kPreviewStreamBroken);
}

void LeRobotCameraPreviewProcess::showError(const QString &message)
{
    error_ = message;
    Q_EMIT changed();
}
