#include "agent/remote_tools/agent_remote_script_runner.h"

#include "agent/model_client/agent_one_shot.h"
#include "agent/remote_tools/agent_operation_cancelled.h"
#include "common/signal_await.h"
#include "device_tools/ssh/client_ssh_connection.h"
#include "device_tools/ssh/ssh_exceptions.h"

#include <QPointer>
#include <QTimer>

namespace {

constexpr qsizetype kOutputCap = 20000;

enum class CommandWake { none, exited, timedOut, cancelled, overflowed };

// What the race between the process's end, the time limit and the user's stop shares
// with the watcher that awaits the end; the watcher may outlive the caller.
struct ScriptRun {
    AgentOneShot done;
    CommandWake wake = CommandWake::none;
    SshProcessExit exit;
    QByteArray out;
    QByteArray err;

    void settle(CommandWake why)
    {
        if (!done.isSettled())
            wake = why;
        done.settle();
    }
};

QCoro::Task<> watchExit(QPointer<SshProcessSession> session, std::shared_ptr<ScriptRun> run)
{
    if (!session)
        co_return;
    SshProcessExit exit = co_await session->exit();
    if (!run->done.isSettled())
        run->exit = std::move(exit);
    run->settle(CommandWake::exited);
}

// The caller's clean-up before the cancellation is raised; its failure is ignored.
QCoro::Task<> runCancelHook(const AgentRemoteScriptOptions &options)
{
    if (!options.onCancel)
        co_return;
    try {
        auto hook = options.onCancel();
        co_await hook;
    } catch (...) {
    }
}

QString trimmedOutputEnd(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

} // namespace

QString agentRemoteScriptFrame()
{
    // A login shell that is bash runs the script itself: each process started costs a
    // tool call time on a small device. The script is read whole before it runs (bash
    // reads a sourced file to its end), so commands inside it never consume the rest of
    // it from standard input; it is sent as one brace group, so a script cut short is a
    // syntax error and never runs.
    return QStringLiteral("if [ -n \"${BASH_VERSION:-}\" ]; then . /dev/stdin; "
                          "elif command -v bash >/dev/null 2>&1; then exec bash -c '. /dev/stdin'; "
                          "else exec sh -c 'eval \"$(cat)\"'; fi");
}

QCoro::Task<SshCommandResult> runAgentRemoteScript(std::shared_ptr<SshConnection> connection, QString script,
                                                   AgentRemoteScriptOptions options)
{
    if (options.cancelSignal && options.cancelSignal->isFired()) {
        co_await runCancelHook(options);
        throw AgentOperationCancelled();
    }
    const QString frame = agentRemoteScriptFrame();
    std::unique_ptr<SshProcessSession> session = co_await connection->startCommand(frame);
    auto run = std::make_shared<ScriptRun>();
    SshProcessSession *process = session.get();
    QObject::connect(process, &SshProcessSession::stdoutData, &run->done, [run](const QByteArray &chunk) {
        run->out.append(chunk);
        if (run->out.size() + run->err.size() > ClientSshConnection::kCommandOutputCap)
            run->settle(CommandWake::overflowed);
    });
    QObject::connect(process, &SshProcessSession::stderrData, &run->done, [run](const QByteArray &chunk) {
        run->err.append(chunk);
        if (run->out.size() + run->err.size() > ClientSshConnection::kCommandOutputCap)
            run->settle(CommandWake::overflowed);
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &run->done, [run] { run->settle(CommandWake::timedOut); });
    timer.start(options.timeout);
    if (options.cancelSignal) {
        QObject::connect(options.cancelSignal.get(), &CancelSignal::firedNow, &run->done,
                         [run] { run->settle(CommandWake::cancelled); });
        // A cancel that came while the channel opened has already been signalled.
        if (options.cancelSignal->isFired())
            run->settle(CommandWake::cancelled);
    }
    watchExit(QPointer<SshProcessSession>(process), run);
    if (!run->done.isSettled()) {
        process->write(QByteArray("{\n") + script.toUtf8() + QByteArray("\n}\n"));
        co_await process->closeInput();
    }
    if (!run->done.isSettled())
        co_await nextSignal(&run->done, &AgentOneShot::settledNow);
    timer.stop();

    switch (run->wake) {
    case CommandWake::cancelled: {
        // The script itself stops first, so it starts nothing after the hook has run;
        // the hook stops what it may already have started.
        auto terminating = process->terminate();
        co_await terminating;
        session.reset();
        co_await runCancelHook(options);
        throw AgentOperationCancelled();
    }
    case CommandWake::timedOut:
        throw AgentRemoteCommandTimeout(QStringLiteral("远程命令超过 %1 秒没有返回，请检查设备状态后重试。")
                                         .arg(qint64(options.timeout.count())));
    case CommandWake::overflowed:
        throw SshConnectionException(QStringLiteral("SSH 命令执行失败：命令输出超过 32 MB 上限，已停止读取。"));
    default:
        break;
    }
    co_return SshCommandResult{QString::fromUtf8(run->out), QString::fromUtf8(run->err), run->exit.exitCode};
}

QString agentCapOutput(const QString &text)
{
    if (text.size() <= kOutputCap)
        return text;
    return text.left(kOutputCap) + QStringLiteral("\n\n[输出过长，已截断。请缩小搜索范围或分段读取。]");
}

AgentToolResult agentCommandResult(const SshCommandResult &result)
{
    QStringList parts;
    const QString out = trimmedOutputEnd(result.stdoutText);
    if (!out.trimmed().isEmpty())
        parts.append(out);
    const QString err = trimmedOutputEnd(result.stderrText);
    if (!err.trimmed().isEmpty())
        parts.append(QStringLiteral("stderr:\n") + err);
    if (result.exitCode != 0) {
        parts.append(QStringLiteral("exit code: ") +
                     (result.exitCode ? QString::number(*result.exitCode) : QStringLiteral("unknown")));
    }
    QString text = agentCapOutput(parts.join(u'\n'));
    if (text.isEmpty())
        text = QStringLiteral("(没有输出)");
    AgentToolResult tool;
    tool.output = text;
    tool.success = result.exitCode == 0;
    return tool;
}
