// A fresh LeRobot training started from the train step until its first progress
// snapshot shows (the run card has a current step), as a ratio to a bare QProcess
// running the same trainer command until its first progress line, both over a
// generated runtime and measured in the same run. The step checks the free space,
// writes the run's folder into the profile file and starts the process through the
// task runner first, so the bar is 2. Prints the ratio last.
#include "lerobot/commands/lerobot_command_builder.h"
#include "lerobot/experience/lerobot_experience_state.h"

#include "bench_median.h"
#include "lerobot_bench_workspace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTextStream>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <vector>

namespace {

constexpr int kRounds = 7;

// Waits in the event loop until the state says so after one of its changes.
// The event loop sleeps until something happens (no busy polling, which would take a
// processor from the processes measured), at the main loop's level so deferred
// deletions run as in the application; a timer wakes it now and then.
template<typename Predicate>
bool waitFor(Predicate predicate, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    QTimer wake;
    wake.start(50);
    bool met = predicate();
    while (!met && timer.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        met = predicate();
    }
    return met;
}

// The trainer as a bare QProcess with the command's environment, until its first
// "INFO step:" line; milliseconds.
double bareTrainerMs(const LeRobotCommandSpec &spec)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : spec.environment.entries())
        environment.insert(name, value);
    process.setProcessEnvironment(environment);
    if (spec.workingDirectory)
        process.setWorkingDirectory(*spec.workingDirectory);
    QEventLoop loop;
    QByteArray seen;
    double ms = 0;
    QElapsedTimer timer;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        seen += process.readAllStandardOutput();
        if (ms == 0 && seen.contains("INFO step:")) {
            ms = timer.nsecsElapsed() / 1e6;
            loop.quit();
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    timer.start();
    process.start(spec.executable, spec.arguments);
    loop.exec();
    if (ms == 0)
        qFatal("the trainer printed no progress: %s", process.readAllStandardError().constData());
    process.waitForFinished(60000);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const LeRobotBenchWorkspace bench;
    const QString profileFile = bench.profileFile();
    // A verified Hub dataset (not looked for on this machine) and a short ACT run.
    const LeRobotProfile profile = LeRobotProfile().copyWith({.datasetRepoId = QStringLiteral("owner/demo"),
                                                              .taskDescription = QStringLiteral("Pick up the cube"),
                                                              .datasetReady = true,
                                                              .recordedEpisodes = 12,
                                                              .lastStepId = QStringLiteral("train")})
                                      .copyWith({.trainingSteps = 1000, .saveFrequency = 500, .logFrequency = 100});
    QCoro::waitFor(FileLeRobotProfileStore([profileFile] { return profileFile; }).save(profile));

    LeRobotExperienceSetup setup(bench.services());
    LeRobotExperienceState state;
    state.setSetup(&setup);
    state.start();
    if (!waitFor([&] {
            return state.profileLoaded() && state.runtimeChecked() && state.runtimeGate()->trainingCapabilitiesChecked();
        }, 120000))
        qFatal("the screen did not start");
    LeRobotTrainStep *train = state.trainStep();
    if (!train->canTrain())
        qFatal("training cannot start: %s", qPrintable(train->trainingIssue().value_or(QString())));

    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        train->runTraining();
        if (!waitFor([&] {
                // This run's snapshot: the last run's final one stays until the process starts.
                const std::optional<LeRobotTaskProgress> &progress = state.task()->progress();
                return state.task()->commandRunning() && progress && progress->current.has_value();
            }, 60000))
            qFatal("no progress shown: %s", qPrintable(state.statusMessage()));
        const double screenMs = timer.nsecsElapsed() / 1e6;
        if (!waitFor([&] { return !train->busy(); }, 60000))
            qFatal("the run did not end: %s", qPrintable(state.logLines().join(u'\n')));

        const LeRobotCommandBuilder commands(bench.paths(), bench.workspace());
        const QString output = bench.file(QStringLiteral("bare-%1").arg(round));
        const double bareMs = bareTrainerMs(commands.train(state.profile().copyWith({.outputDirectory = output})));
        ratios.push_back(screenMs / bareMs);
        out << "round " << round << ": train step " << screenMs << " ms, bare QProcess " << bareMs << " ms" << Qt::endl;
    }
    state.dispose();
    out << "LeRobot fresh training to its first progress snapshot / bare QProcess to the trainer's first progress line"
        << " (median of " << kRounds << " rounds, bar 2): " << QString::number(median(ratios), 'f', 3) << Qt::endl;
    return 0;
}
