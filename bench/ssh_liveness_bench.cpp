// How soon a device that stops answering is noticed: four connections to a private sshd
// each have an upload, a download, a command and a remote process under way when every
// process of the server is stopped (SIGSTOP: the TCP connections stay open, nothing
// answers). Measured is the time from the freeze to the end of the last pending
// operation, as a ratio to the liveness bound the connector ships with.
// Needs root (the sshd fixture creates a throwaway user).

#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_connection.h"
#include "fixtures/sshd/sshd_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kConnections = 4;

template<typename T>
T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

void spin(const std::function<bool()> &until, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!until() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Counts the operations still pending; each records when it ended.
struct Pending {
    int open = 0;
    qint64 lastEndNs = 0;
    QElapsedTimer *clock = nullptr;

    template<typename T>
    QCoro::Task<> watch(QCoro::Task<T> task)
    {
        ++open;
        try {
            co_await std::move(task);
        } catch (...) {
        }
        lastEndNs = clock->nsecsElapsed();
        --open;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (::geteuid() != 0) {
        std::printf("bench_ssh_liveness: needs root for its private sshd user; skipped\n");
        return 0;
    }
    SshdFixture sshd;
    if (!sshd.start()) {
        std::fprintf(stderr, "bench_ssh_liveness: %s\n", qPrintable(sshd.error()));
        return 1;
    }
    QTemporaryDir work;
    const SshLiveness liveness;
    ClientSshConnector connector(std::make_shared<SshKnownHosts>(work.filePath(QStringLiteral("known_hosts.json"))),
                                 liveness);
    SshConnectionProfile profile;
    profile.host = sshd.host();
    profile.port = sshd.port();
    profile.username = sshd.user();
    profile.password = sshd.password();

    std::vector<std::shared_ptr<SshConnection>> connections;
    std::vector<std::unique_ptr<SftpConnection>> sftps;
    std::vector<std::unique_ptr<SshProcessSession>> processes;
    for (int i = 0; i < kConnections; ++i) {
        connections.push_back(run(connector.connect(profile)));
        sftps.push_back(run(connections.back()->openSftp()));
        processes.push_back(run(connections.back()->startCommand(QStringLiteral("cat"))));
    }
    run(connections.front()->runCommand(QStringLiteral("head -c 268435456 /dev/zero > ~/big.bin")));

    QElapsedTimer clock;
    clock.start();
    Pending pending;
    pending.clock = &clock;
    qint64 moved = 0;
    const auto progress = [&moved](qint64 done, qint64) { moved = std::max(moved, done); };
    const SshChunkSource endless = []() -> QCoro::Task<std::optional<QByteArray>> {
        co_return QByteArray(256 * 1024, 'u');
    };
    for (int i = 0; i < kConnections; ++i) {
        const QString home = sshd.home();
        pending.watch(sftps[i]->uploadStream(home + QStringLiteral("/up-%1.bin").arg(i), 0, endless, progress));
        pending.watch(sftps[i]->downloadBytes(home + QStringLiteral("/big.bin"), 2LL << 30, progress));
        pending.watch(connections[i]->runCommand(QStringLiteral("sleep 600")));
        pending.watch(processes[i]->exit());
    }
    spin([&] { return moved > 0; }, 30000);

    const qint64 frozenAtNs = clock.nsecsElapsed();
    sshd.freeze();
    const int limitMs = int(liveness.bound().count()) * 4;
    spin([&] { return pending.open == 0; }, limitMs);
    const bool allEnded = pending.open == 0;
    const double seconds = ((allEnded ? pending.lastEndNs : clock.nsecsElapsed()) - frozenAtNs) / 1e9;
    const double bound = liveness.bound().count() / 1000.0;
    sshd.thaw();
    for (auto &connection : connections)
        run(connection->close());

    const double ratio = seconds / bound;
    std::printf("%d connections, %d operations pending at the freeze: all ended %safter %.2f s; liveness bound %.1f s\n",
                kConnections, kConnections * 4, allEnded ? "" : "NOT ", seconds, bound);
    std::printf("frozen device: last pending operation ended at %.2f of the liveness bound (bar <= 1.20: %s)\n", ratio,
                allEnded && ratio <= 1.2 ? "met" : "NOT met");
    return 0;
}
