#include "lerobot/runner/system_lerobot_running_command.h"

#include "common/file_system_exception.h"
#include "lerobot/paths/lerobot_process_environment.h"
#include "lerobot/runner/lerobot_command_exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <algorithm>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

const QString kCannotStart = QStringLiteral("无法启动任务，OrvexDeck 将自动检查 SO-ARM101 支持文件。");
const QString kFolderUnusable = QStringLiteral("OrvexDeck 工作目录不可访问，请检查磁盘权限。");
const QString kBroken = QStringLiteral("任务启动失败，请稍后重试。");

// Room for the first chunks of a stream; a training log then grows it by doubling.
constexpr qsizetype kFirstOutputCapacity = 64 * 1024;

// Writes text as UTF-8 at the end of bytes, straight into its spare room.
void appendUtf8(QByteArray &bytes, QStringEncoder &encoder, const QString &text)
{
    const qsizetype size = bytes.size();
    const qsizetype needed = size + encoder.requiredSpace(text.size());
    if (bytes.capacity() < needed)
        bytes.reserve(std::max({needed, 2 * bytes.capacity(), kFirstOutputCapacity}));
    bytes.resize(needed);
    char *const begin = bytes.data();
    bytes.truncate(encoder.appendToBuffer(begin + size, text) - begin);
}

} // namespace

SystemLeRobotRunningCommand::SystemLeRobotRunningCommand(LeRobotCommandSpec spec,
                                                         SystemLeRobotCommandRunner::Options options)
    : spec_(std::move(spec)), options_(std::move(options)),
      output_(std::make_unique<Stream>(Stream{.masker = LeRobotOutputMasker(spec_.environment)})),
      error_(std::make_unique<Stream>(Stream{.masker = LeRobotOutputMasker(spec_.environment)}))
{
    releaseTimer_.setSingleShot(true);
    connect(&releaseTimer_, &QTimer::timeout, this, &SystemLeRobotRunningCommand::releaseHeld);
    if (auto *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &SystemLeRobotRunningCommand::terminateNow);
}

SystemLeRobotRunningCommand::~SystemLeRobotRunningCommand()
{
    terminateNow();
    if (process_) {
        process_->disconnect(this);
        process_->waitForFinished(1000);
    }
    if (!outcome_->isSettled())
        outcome_->fail(std::make_exception_ptr(LeRobotCommandException(kBroken)));
}

void SystemLeRobotRunningCommand::terminateNow()
{
    if (process_ && process_->state() != QProcess::NotRunning && pid_ > 0)
        terminateLeRobotProcessTreeNow(pid_);
}

void SystemLeRobotRunningCommand::emitText(const QString &text) { Q_EMIT commandEvent(LeRobotCommandEvent{text}); }

void SystemLeRobotRunningCommand::begin()
{
    emitText(spec_.title + QStringLiteral(" 已开始"));
    try {
        const QString folder = spec_.workingDirectory.value_or(QString()).trimmed();
        if (!folder.isEmpty() && (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()))
            throw FileSystemException(kFolderUnusable, folder);

        const LeRobotHostContext host = options_.host ? options_.host() : LeRobotHostContext::current();
        const LeRobotEnvironment built = buildLeRobotProcessEnvironment(spec_.executable, spec_.environment, host);
        QProcessEnvironment environment;
        for (const auto &[name, value] : built.entries())
            environment.insert(name, value);

        process_ = std::make_unique<QProcess>();
        process_->setProgram(spec_.executable);
        process_->setArguments(spec_.arguments);
        if (!folder.isEmpty())
            process_->setWorkingDirectory(folder);
        process_->setProcessEnvironment(environment);
        // Its own group, so the tree can be told apart from the application, and gone
        // with the application even when the application dies without cleaning up.
        process_->setChildProcessModifier([] {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        });
        connect(process_.get(), &QProcess::readyReadStandardOutput, this,
                [this] { readStream(*output_, process_->readAllStandardOutput()); });
        connect(process_.get(), &QProcess::readyReadStandardError, this,
                [this] { readStream(*error_, process_->readAllStandardError()); });
        connect(process_.get(), &QProcess::started, this, &SystemLeRobotRunningCommand::onStarted);
        // Queued: whoever awaits the result resumes outside QProcess's own signal.
        connect(process_.get(), &QProcess::finished, this, &SystemLeRobotRunningCommand::onFinished,
                Qt::QueuedConnection);
        connect(process_.get(), &QProcess::errorOccurred, this, &SystemLeRobotRunningCommand::onError,
                Qt::QueuedConnection);
        if (options_.startProcess)
            options_.startProcess(*process_);
        else
            process_->start();
    } catch (const FileSystemException &) {
        fail(kFolderUnusable);
    } catch (...) {
        fail(kBroken);
    }
}

void SystemLeRobotRunningCommand::onStarted()
{
    started_ = true;
    pid_ = process_->processId();
    if (cancelled_)
        startTermination();
}

void SystemLeRobotRunningCommand::readStream(Stream &stream, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    // Undecodable bytes become U+FFFD; the task goes on. The text is decoded into the
    // stream's own scratch string, whose memory serves chunk after chunk unless a
    // listener kept the last one: fresh memory costs more than decoding here.
    stream.text.resize(stream.decoder.requiredSpace(bytes.size()));
    QChar *const begin = stream.text.data();
    stream.text.truncate(stream.decoder.appendToBuffer(begin, bytes) - begin);
    show(stream, stream.text);
}

void SystemLeRobotRunningCommand::show(Stream &stream, const QString &text)
{
    const QString filtered = filterLeRobotRuntimeNoise(text);
    if (filtered.isEmpty())
        return;
    showMasked(stream, stream.masker.push(filtered));
    if (stream.masker.holding())
        releaseTimer_.start(options_.maskHoldRelease);
}

void SystemLeRobotRunningCommand::showMasked(Stream &stream, const QString &text)
{
    if (text.isEmpty())
        return;
    appendUtf8(stream.shown, stream.encoder, text);
    emitText(text);
}

void SystemLeRobotRunningCommand::releaseHeld()
{
    for (Stream *stream : {output_.get(), error_.get()})
        showMasked(*stream, stream->masker.flush());
}

void SystemLeRobotRunningCommand::onFinished(int exitCode, QProcess::ExitStatus status)
{
    if (closed_)
        return;
    readStream(*output_, process_->readAllStandardOutput());
    readStream(*error_, process_->readAllStandardError());
    releaseTimer_.stop();
    releaseHeld();
    const int code = status == QProcess::CrashExit ? -exitCode : exitCode;
    emitText(spec_.title + (code == 0 ? QStringLiteral(" 已完成") : QStringLiteral(" 未完成")));
    outcome_->succeed(LeRobotCommandResult{code, output_->shown, error_->shown});
    close();
}

void SystemLeRobotRunningCommand::onError(QProcess::ProcessError error)
{
    if (error == QProcess::FailedToStart && !started_)
        fail(kCannotStart);
}

void SystemLeRobotRunningCommand::fail(const QString &message)
{
    if (closed_)
        return;
    emitText(message);
    outcome_->fail(std::make_exception_ptr(LeRobotCommandException(message)));
    close();
}

void SystemLeRobotRunningCommand::close()
{
    closed_ = true;
    Q_EMIT closed();
}

QCoro::Task<LeRobotCommandResult> SystemLeRobotRunningCommand::result()
{
    return SharedOutcome<LeRobotCommandResult>::wait(outcome_);
}

void SystemLeRobotRunningCommand::sendLine(const QString &text)
{
    if (!process_ || !started_ || process_->state() != QProcess::Running)
        return;
    process_->write((text + u'\n').toUtf8());
}

void SystemLeRobotRunningCommand::startTermination()
{
    if (!termination_)
        termination_ = std::make_shared<SharedOutcome<NoValue>>();
    if (!termination_->isSettled() && pid_ > 0)
        runTermination(shared_from_this());
}

QCoro::Task<> SystemLeRobotRunningCommand::runTermination(std::shared_ptr<SystemLeRobotRunningCommand> self)
{
    // Runs once per command: later cancels wait for this one.
    const auto termination = self->termination_;
    if (self->terminationRunning_)
        co_return;
    self->terminationRunning_ = true;
    try {
        const LeRobotProcessTreeTerminator terminate =
            self->options_.terminate ? self->options_.terminate : leRobotProcessTreeTerminator();
        auto stopping = terminate(QPointer<QProcess>(self->process_.get()), self->pid_);
        co_await stopping;
        termination->succeed({});
    } catch (...) {
        termination->fail(std::current_exception());
    }
}

QCoro::Task<> SystemLeRobotRunningCommand::cancel()
{
    cancelled_ = true;
    if (!stopMessageSent_) {
        stopMessageSent_ = true;
        emitText(spec_.title + QStringLiteral(" 已停止"));
    }
    if (!started_ || closed_)
        co_return;
    startTermination();
    auto stopped = SharedOutcome<NoValue>::wait(termination_);
    co_await stopped;
}
