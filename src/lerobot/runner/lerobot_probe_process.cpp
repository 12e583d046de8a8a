/*
 * Runs one short program as a coroutine and turns its end into an exit code and two texts. The
 * child gets only the built environment and leads its own process group, which the tree terminator
 * relies on when the limit passes. Both endings read the two streams from the same QProcess, so it
 * stays owned by the coroutine until the result is made. Text passes through strictUtf8, and one
 * bad stream discards the whole result.
 */
#include "lerobot/runner/lerobot_probe_process.h"

#include "lerobot/paths/lerobot_process_environment.h"
#include "lerobot/runner/lerobot_process_tree.h"
#include "lerobot/runner/lerobot_process_wait.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>

#include <memory>
#include <optional>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Stateless makes a character cut off at the end an error as well; a stateful decoder would hold
// its bytes back for a next call that never comes.
std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    // decode() converts only when its result becomes a QString, so the type is spelled out: the
    // conversion has to run before hasError() is asked.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QCoro::Task<LeRobotProbeResult> runLeRobotProbe(QString executable, QStringList arguments,
                                                std::chrono::milliseconds limit)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment;
    const LeRobotEnvironment built = buildLeRobotProcessEnvironment(executable);
    for (const auto &[name, value] : built.entries())
        environment.insert(name, value);
    process->setProcessEnvironment(environment);
    process->setProgram(executable);
    process->setArguments(arguments);
    // Runs in the child between fork and exec. With setpgid(0, 0) the child's pid is also its
    // group id, the condition under which killRemaining signals the whole group.
    process->setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    process->start();
    QCoro::Task<bool> waiting = waitForLeRobotProcessEnd(process.get(), limit);
    const bool ended = co_await std::move(waiting);
    if (!ended) {
        // The whole tree goes: a probe stuck on a dead disk or device would pile up.
        LeRobotProcessTreeTerminator terminate = leRobotProcessTreeTerminator(std::chrono::seconds(2));
        QCoro::Task<> ending = terminate(QPointer<QProcess>(process.get()), process->processId());
        co_await std::move(ending);
        const std::optional<QString> output = strictUtf8(process->readAllStandardOutput());
        const std::optional<QString> error = strictUtf8(process->readAllStandardError());
        if (!output || !error)
            co_return LeRobotProbeResult{};
        co_return LeRobotProbeResult{1, *output,
                                     error->isEmpty() ? QStringLiteral("OrvexDeck runtime probe timed out.") : *error};
    }
    // Both checks are needed: a program that never started still reports NormalExit as its exit
    // status.
    if (process->error() == QProcess::FailedToStart || process->exitStatus() != QProcess::NormalExit)
        co_return LeRobotProbeResult{};
    const std::optional<QString> output = strictUtf8(process->readAllStandardOutput());
    const std::optional<QString> error = strictUtf8(process->readAllStandardError());
    if (!output || !error)
        co_return LeRobotProbeResult{};
    co_return LeRobotProbeResult{process->exitCode(), *output, *error};
}
