// The agent's read_file over SSH against a bare `cat` of the same file: the median round
// trip of each on one loopback connection to a private sshd, alternating, in one run.
// read_file carries its guard script on the command's standard input and numbers the
// lines with awk; the bar is twice the bare command. Also printed: how soon a background
// task's end shows in a task list read every 3 s.
// Needs root (the sshd fixture creates a throwaway user).

#include "agent/remote_tools/agent_remote_scripts.h"
#include "agent/remote_tools/agent_remote_tools.h"
#include "bench_median.h"
#include "sshd_bench_login.h"
#include "device_tools/ssh/client_ssh_connector.h"
#include "fixtures/sshd/sshd_fixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kRounds = 60;

template<typename T>
T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (::geteuid() != 0) {
        std::printf("bench_remote_read: needs root for its private sshd user; skipped\n");
        return 0;
    }
    SshdFixture sshd;
    if (!sshd.start()) {
        std::fprintf(stderr, "bench_remote_read: %s\n", qPrintable(sshd.error()));
        return 1;
    }
    QTemporaryDir work;
    const SshdBenchLogin login(sshd, work);
    const auto &connector = login.connector;
    const std::shared_ptr<SshConnection> connection = login.connection;
    AgentRemoteTools tools(sshd.host(), sshd.user(), sshd.password(), connection, connector, sshd.port());
    run(tools.connect());

    const AgentToolCall read{QStringLiteral("r"), QStringLiteral("read_file"),
                             nlohmann::ordered_json{{"path", "sample.py"}}};
    const QString bare = QStringLiteral("cat ") + sshd.home() + QStringLiteral("/sample.py");
    // The same guarded awk script as one plain command, to tell the script's own cost
    // from the cost of sending it on standard input.
    const QString guarded =
        AgentRemoteScripts::guardedExistingPath(sshd.home() + QStringLiteral("/sample.py"),
                                                AgentRemoteScripts::readWindowCommand(0, 500), sshd.home());
    std::vector<double> toolMs;
    std::vector<double> bareMs;
    std::vector<double> plainScriptMs;
    bool allRead = true;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        const AgentToolResult result = run(tools.execute(read));
        toolMs.push_back(clock.nsecsElapsed() / 1e6);
        allRead = allRead && result.success && result.output.count(u'\n') == 199;

        clock.restart();
        const SshCommandResult plain = run(connection->runCommand(bare));
        bareMs.push_back(clock.nsecsElapsed() / 1e6);
        allRead = allRead && plain.exitCode == 0;

        clock.restart();
        run(connection->runCommand(guarded));
        plainScriptMs.push_back(clock.nsecsElapsed() / 1e6);
    }

    // How soon the end of a background task is reported when the task list is read every
    // 3 s, as the chat session does: the command writes the moment it exits (the device
    // is this machine, so both clocks are the same).
    const AgentToolCall slow{QStringLiteral("b"), QStringLiteral("Bash"),
                             nlohmann::ordered_json{{"command", "sleep 4; date +%s%3N > ~/ended"}, {"timeout_seconds", 1}}};
    const AgentToolResult started = run(tools.execute(slow));
    const QString taskId = QString::fromStdString(started.data.value("backgroundTaskId", ""));
    std::optional<qint64> reportedAtMs;
    for (int poll = 0; poll < 10 && !reportedAtMs; ++poll) {
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        for (const AgentBackgroundTask &task : run(tools.listBackgroundTasks())) {
            if (task.id == taskId && task.status != AgentBackgroundTaskStatus::running)
                reportedAtMs = QDateTime::currentMSecsSinceEpoch();
        }
    }
    const qint64 endedAtMs = run(connection->runCommand(QStringLiteral("cat ~/ended"))).stdoutText.trimmed().toLongLong();
    if (reportedAtMs && endedAtMs > 0) {
        const double delay = (*reportedAtMs - endedAtMs) / 1000.0;
        std::printf("background task end reported %.2f s after the command exited, listing every 3 s (bar <= 3.5: %s)\n",
                    delay, delay <= 3.5 ? "met" : "NOT met");
    } else {
        std::printf("background task end NOT reported\n");
    }

    run(tools.close());
    run(connection->close());

    const double tool = median(toolMs);
    const double plain = median(bareMs);
    const double ratio = tool / plain;
    std::printf("%d rounds: read_file median %.2f ms, bare runCommand(cat) median %.2f ms%s\n", kRounds, tool, plain,
                allRead ? "" : " (SOME READS FAILED)");
    std::printf("the guarded read script as one plain command: median %.2f ms\n", median(plainScriptMs));
    std::printf("read_file round trip: %.2f of a bare cat (bar <= 2.00: %s)\n", ratio,
                allRead && ratio <= 2.0 ? "met" : "NOT met");
    return 0;
}
