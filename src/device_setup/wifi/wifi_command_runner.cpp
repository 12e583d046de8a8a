/*
 * Runs one system command to its end within a time limit and returns its exit code and standard
 * output. ProcessEnd folds the ways a QProcess can end into a single done() signal, which the
 * coroutine awaits while a timer stands ready to kill the process. A time-out is thrown; a failed
 * start returns the default result.
 */
#include "device_setup/wifi/wifi_command_runner.h"

#include "common/signal_await.h"

#include <QProcess>
#include <QTimer>

namespace {

// Fires once the process has ended, failed to start, or been killed. Queued, so the
// awaiting coroutine (which owns the process) resumes only after QProcess has left its
// own signal emission.
class ProcessEnd : public QObject {
    Q_OBJECT
public:
    explicit ProcessEnd(QProcess &process)
    {
        connect(&process, &QProcess::finished, this, [this] { end(); }, Qt::QueuedConnection);
        connect(
            &process, &QProcess::errorOccurred, this,
            [this](QProcess::ProcessError error) {
                // Other errors, such as a crash, are followed by finished(); a failed start is
                // not, so it must end the wait here.
                if (error == QProcess::FailedToStart) {
                    failedToStart = true;
                    end();
                }
            },
            Qt::QueuedConnection);
    }
    bool ended = false;
    bool failedToStart = false;

Q_SIGNALS:
    void done();

private:
    void end()
    {
        if (ended)
            return;
        ended = true;
        Q_EMIT done();
    }
};

} // namespace

QCoro::Task<WifiCommandResult> runWifiCommand(WifiCommand command)
{
    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    ProcessEnd end(process);
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &process, [&] {
        timedOut = true;
        // Killing makes finished() fire, and that resumes the coroutine.
        process.kill();
    });
    process.start();
    if (!command.standardInput.isEmpty())
        process.write(command.standardInput);
    // Closing after the write gives the command an end of input, without which one that reads to
    // the end would wait until the limit.
    process.closeWriteChannel();
    limit.start(command.timeout);
    if (!end.ended)
        co_await nextSignal(&end, &ProcessEnd::done);
    limit.stop();
    if (timedOut)
        throw WifiCommandTimeoutException(QStringLiteral("系统命令 ") + command.program + QStringLiteral(" 在 ")
                                          + QString::number(command.timeout.count() / 1000.0)
                                          + QStringLiteral(" 秒内没有结束，已停止。"));
    WifiCommandResult result;
    if (end.failedToStart)
        co_return result;
    // exitCode() is only valid after a normal exit; a crash is reported as -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.standardOutput = QString::fromUtf8(process.readAllStandardOutput());
    co_return result;
}

#include "wifi_command_runner.moc"
