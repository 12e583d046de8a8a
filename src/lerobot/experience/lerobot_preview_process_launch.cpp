/*
 * Prepares a preview process before it is started and ends it in one of two ways: at once when the
 * application quits, or by a coroutine that waits without blocking.
 */
#include "lerobot/experience/lerobot_preview_process_launch.h"

#include "lerobot/paths/lerobot_process_environment.h"
#include "lerobot/runner/lerobot_process_tree.h"
#include "lerobot/runner/lerobot_process_wait.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcessEnvironment>

void prepareLeRobotPreviewProcess(QProcess &process, const QString &interpreter, const QStringList &arguments)
{
    const LeRobotEnvironment allowed = buildLeRobotProcessEnvironment(interpreter);
    QProcessEnvironment environment;
    // Filled from an empty object with the allowed entries alone.
    for (const auto &[name, value] : allowed.entries())
        environment.insert(name, value);
    process.setProcessEnvironment(environment);
    process.setProgram(interpreter);
    process.setArguments(arguments);
    // A quitting application waits for the preview to end: it must not hold a camera on.
    QProcess *started = &process;
    // The process is the connection's context, so the handler goes away with it. The pid is read
    // on quitting, as there is none yet here.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, started, [started] {
        if (started->state() != QProcess::NotRunning)
            terminateLeRobotProcessTreeNow(started->processId());
    });
}

QCoro::Task<> endLeRobotPreviewProcessTree(std::shared_ptr<QProcess> process)
{
    const qint64 pid = process->processId();
    if (pid > 0 && process->state() != QProcess::NotRunning) {
        auto terminate = leRobotProcessTreeTerminator(std::chrono::seconds(2));
        co_await terminate(QPointer<QProcess>(process.get()), pid);
    }
    // Fallback when the tree's termination left the process running; kill reaches this process
    // alone.
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        auto ended = waitForLeRobotProcessEnd(process.get(), std::chrono::seconds(2));
        co_await ended;
    }
}
