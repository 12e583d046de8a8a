// The LeRobot screen opened with a ready runtime until the workbench shows (the state's
// content leaves the gates), as a ratio to the slowest of its three start-up operations
// (runtime inspection, serial-port listing, profile load) each run alone in the same
// run. The screen runs them side by side, so the bar is 1.2. Prints the ratio last.
#include "lerobot/experience/lerobot_experience_state.h"

#include "bench_median.h"
#include "lerobot_bench_workspace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kRounds = 5;

// Waits in the event loop (no busy polling, which would take a processor from the
// probes) until the state says so after one of its changes.
template<typename Predicate>
bool waitForState(LeRobotExperienceState &state, Predicate predicate, int limitMs)
{
    if (predicate())
        return true;
    QEventLoop loop;
    QObject::connect(&state, &LeRobotExperienceState::changed, &loop, [&] {
        if (predicate())
            loop.quit();
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return predicate();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const LeRobotBenchWorkspace bench;
    const QString profileFile = bench.profileFile();
    // The profile the user left: saved once, so the load reads a real file.
    QCoro::waitFor(FileLeRobotProfileStore([profileFile] { return profileFile; }).save(LeRobotProfile()));

    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round) {
        const LeRobotExperienceServices alone = bench.services();
        QElapsedTimer timer;
        timer.start();
        const LeRobotRuntimeReport report = QCoro::waitFor(alone.runtime->inspect());
        const double inspectMs = timer.nsecsElapsed() / 1e6;
        if (!report.ready())
            qFatal("the test runtime is not ready");
        timer.restart();
        QCoro::waitFor(alone.serial->listPorts());
        const double portsMs = timer.nsecsElapsed() / 1e6;
        timer.restart();
        QCoro::waitFor(alone.profileStore->load());
        const double profileMs = timer.nsecsElapsed() / 1e6;

        LeRobotExperienceSetup setup(bench.services());
        LeRobotExperienceState state;
        state.setSetup(&setup);
        timer.restart();
        state.start();
        double checkedMs = 0;
        if (!waitForState(state, [&] {
                if (checkedMs == 0 && state.runtimeChecked())
                    checkedMs = timer.nsecsElapsed() / 1e6;
                return state.content() == QLatin1String("dashboard");
            }, 120000))
            qFatal("the workbench did not show: %s", qPrintable(state.content()));
        const double screenMs = timer.nsecsElapsed() / 1e6;
        const double slowest = std::max({inspectMs, portsMs, profileMs});
        ratios.push_back(screenMs / slowest);
        out << "round " << round << ": screen " << screenMs << " ms (runtime checked at " << checkedMs << " ms); alone: inspection " << inspectMs << " ms, ports "
            << portsMs << " ms, profile " << profileMs << " ms" << Qt::endl;
        // The background capability probe of this round ends before the next one starts.
        waitForState(state, [&] { return state.runtimeGate()->trainingCapabilitiesChecked(); }, 120000);
        state.dispose();
    }
    out << "LeRobot screen open to workbench / slowest start-up operation alone (median of " << kRounds
        << " rounds, bar 1.2): " << QString::number(median(ratios), 'f', 3) << Qt::endl;
    return 0;
}
