#include "agent/board_tools/agent_toolchain_process.h"

#include "agent/model_client/agent_one_shot.h"
#include "common/signal_await.h"

#include <QProcess>
#include <QTimer>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

QCoro::Task<AgentToolchainOutcome> runAgentToolchainProgram(AgentToolchainRun run)
{
    AgentToolchainOutcome outcome;
    QProcess process;
    process.setProgram(run.program);
    process.setArguments(run.arguments);
    process.setProcessEnvironment(run.environment);
    if (!run.workingFolder.isEmpty())
        process.setWorkingDirectory(run.workingFolder);
    // Its own group, so the time-out reaches every process the compiler started.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });

    bool failedToStart = false;
    bool timedOut = false;
    // Settled by whichever comes first; the wake-up is queued, never inside QProcess's signal.
    AgentOneShot ended;
    QObject::connect(&process, &QProcess::finished, &ended, [&ended] { ended.settle(); });
    QObject::connect(&process, &QProcess::errorOccurred, &ended, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            failedToStart = true;
            ended.settle();
        }
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &ended, [&] {
        if (ended.settle())
            timedOut = true;
    });
    process.start();
    limit.start(run.limit);
    co_await nextSignal(&ended, &AgentOneShot::settledNow);
    limit.stop();

    if (failedToStart) {
        outcome.kind = AgentToolchainOutcome::Kind::failedToStart;
        outcome.errorText = process.errorString();
        co_return outcome;
    }
    if (timedOut) {
        const qint64 pid = process.processId();
        if (pid > 0)
            ::kill(-pid_t(pid), SIGKILL);
        process.kill();
        process.waitForFinished(5000);
        // A killed compiler's partial output is of no use.
        outcome.kind = AgentToolchainOutcome::Kind::timedOut;
        co_return outcome;
    }
    outcome.kind = AgentToolchainOutcome::Kind::exited;
    // A compiler that crashed has no exit code of its own; it still failed.
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.standardOutput = process.readAllStandardOutput();
    outcome.standardError = process.readAllStandardError();
    co_return outcome;
}
