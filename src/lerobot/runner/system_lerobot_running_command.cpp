#include "lerobot/runner/system_lerobot_running_command.h"

#include "common/file_system_exception.h"
#include "lerobot/paths/lerobot_process_environment.h"
#include "lerobot/runner/lerobot_command_exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <stdexcept>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

const QString kCannotStart = QStringLiteral("无法启动任务，OrvexDeck 将自动检查 SO-ARM101 支持文件。");
const QString kFolderUnusable = QStringLiteral("OrvexDeck 工作目录不可访问，请检查磁盘权限。");
const QString kBroken = QStringLiteral("任务启动失败，请稍后重试。");

} // namespace

SystemLeRobotRunningCommand::SystemLeRobotRunningCommand(LeRobotCommandSpec spec,
                                                         SystemLeRobotCommandRunner::Options options)
    : spec_(std::move(spec)), options_(std::move(options))
{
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
    // Its thread announces output to this object: it goes first.
    pump_.reset();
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

        // Output is read off the event loop, from pipes of the pump's own.
        pump_ = std::make_unique<LeRobotOutputPump>(spec_.environment, options_.maskHoldRelease, [this] {
            QMetaObject::invokeMethod(this, &SystemLeRobotRunningCommand::deliverOutput, Qt::QueuedConnection);
        });
        if (!pump_->open())
            throw std::runtime_error("no pipes");

        process_ = std::make_unique<QProcess>();
        process_->setProgram(spec_.executable);
        process_->setArguments(spec_.arguments);
        if (!folder.isEmpty())
            process_->setWorkingDirectory(folder);
        process_->setProcessEnvironment(environment);
        process_->setStandardOutputFile(QProcess::nullDevice());
        process_->setStandardErrorFile(QProcess::nullDevice());
        // Its own group, so the tree can be told apart from the application, and gone
        // with the application even when the application dies without cleaning up.
        // Runs after QProcess has set up the child's descriptors.
        process_->setChildProcessModifier([output = pump_->childOutputFd(), error = pump_->childErrorFd()] {
            ::dup2(output, STDOUT_FILENO);
            ::dup2(error, STDERR_FILENO);
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        });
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
        pump_->start();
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

void SystemLeRobotRunningCommand::deliverOutput()
{
    if (closed_ || !pump_)
        return;
    // A listener or a resumed waiter may let go of the last holder of this command.
    const auto self = weak_from_this().lock();
    emitPendingOutput();
    // A listener may have ended the task meanwhile.
    if (!closed_ && exitCode_ && pump_->ended())
        complete();
}

void SystemLeRobotRunningCommand::emitPendingOutput()
{
    QStringList texts = pump_->take();
    for (const QString &text : texts)
        emitText(text);
    pump_->recycle(std::move(texts));
}

void SystemLeRobotRunningCommand::onFinished(int exitCode, QProcess::ExitStatus status)
{
    if (closed_)
        return;
    exitCode_ = status == QProcess::CrashExit ? -exitCode : exitCode;
    // The pump reads what is left on its own thread and announces its end; the result
    // waits for it, the event loop does not.
    pump_->stop();
    if (pump_->ended())
        complete();
}

void SystemLeRobotRunningCommand::complete()
{
    if (closed_)
        return;
    // The waiters resumed by the result may let go of the last holder of this command.
    const auto self = weak_from_this().lock();
    // The pump's thread is over: this returns at once.
    pump_->finish();
    emitPendingOutput();
    emitText(spec_.title + (*exitCode_ == 0 ? QStringLiteral(" 已完成") : QStringLiteral(" 未完成")));
    outcome_->succeed(LeRobotCommandResult{*exitCode_, pump_->shownOutput(), pump_->shownError()});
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
    const auto self = weak_from_this().lock();
    emitText(message);
    outcome_->fail(std::make_exception_ptr(LeRobotCommandException(message)));
    close();
}

void SystemLeRobotRunningCommand::close()
{
    if (pump_)
        pump_->finish();
    closed_ = true;
    Q_EMIT closed();
}

QCoro::Task<LeRobotCommandResult> SystemLeRobotRunningCommand::result()
{
    return SharedOutcome<LeRobotCommandResult>::wait(outcome_);
}

bool SystemLeRobotRunningCommand::sendLine(const QString &text)
{
    // The task's output comes through the pump's own pipes, so a prompt can be shown
    // (and answered) before QProcess has announced the start: a starting process takes
    // the line into its input buffer and hands it over once the child runs.
    if (!process_ || closed_ || process_->state() == QProcess::NotRunning)
        return false;
    const QByteArray line = (text + u'\n').toUtf8();
    return process_->write(line) == line.size();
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
