// Output throughput of a LeRobot task: 50 MB of training log lines printed by a child
// process, read through the task runner (decoding, masking), the progress tracker and
// the prompt accumulator, against a bare QProcess reading the same output; and the UI
// thread's longest stall meanwhile against a 60 Hz frame.
#include "bench_median.h"
#include "common/process_heap_tuning.h"
#include "ui_thread_pulse.h"

#include "lerobot/output/lerobot_progress_tracker.h"
#include "lerobot/output/lerobot_prompt_interpreter.h"
#include "lerobot/runner/system_lerobot_command_runner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

int kMegabytes = 50; // a smaller figure may be given as the first argument, for profiling
constexpr int kRounds = 5;

// Writes kMegabytes of LeRobot training log lines as fast as Python can.
const char *const kFlood = R"PY(import sys
total = int(sys.argv[1]) * 1024 * 1024
block = "".join(f"INFO step:{i} smpl:{i * 8} ep:1 epch:0.01 loss:0.{i:06d} grdn:1.0 lr:1.0e-05 updt_s:0.010 data_s:0.001\n"
                for i in range(1000)).encode()
written = 0
while written < total:
    sys.stdout.buffer.write(block)
    written += len(block)
sys.stdout.buffer.flush()
)PY";

// The time this thread spent on the processor (page faults included): on a shared,
// loaded machine the wall time also counts waits for a processor.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

QStringList floodArguments() { return {QStringLiteral("-c"), QString::fromUtf8(kFlood), QString::number(kMegabytes)}; }

double bareRun(qint64 *bytes)
{
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    qint64 read = 0;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] { read += process.readAllStandardOutput().size(); });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    process.start(QStringLiteral("/usr/bin/python3"), floodArguments());
    loop.exec();
    read += process.readAllStandardOutput().size();
    *bytes = read;
    return clock.nsecsElapsed() / 1e6;
}

double oursRun(qint64 *characters, QString *lastTitle)
{
    QElapsedTimer clock;
    clock.start();
    const SystemLeRobotCommandRunner runner;
    const LeRobotCommandSpec spec{QStringLiteral("policy.train"),
                                  QStringLiteral("训练 ACT 策略"),
                                  QStringLiteral("/usr/bin/python3"),
                                  floodArguments() + QStringList{QStringLiteral("--steps=1000")},
                                  std::nullopt,
                                  {{QStringLiteral("HF_TOKEN"), QStringLiteral("hf_benchsecretbenchsecret01")}}};
    LeRobotProgressTracker tracker(spec.id, std::nullopt, 1000);
    LeRobotPromptAccumulator prompts;
    qint64 received = 0;
    const auto command = runner.start(spec);
    QEventLoop loop;
    QObject::connect(command.get(), &LeRobotRunningCommand::commandEvent, [&](const LeRobotCommandEvent &event) {
        if (event.text.startsWith(spec.title + u' '))
            return; // a status message
        received += event.text.size();
        if (const auto progress = tracker.add(event.text))
            *lastTitle = progress->title;
        prompts.add(event.text);
    });
    QObject::connect(command.get(), &LeRobotRunningCommand::closed, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    loop.exec();
    *characters = received;
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // The heap as the application sets it up: tasks run inside its process.
    tuneProcessHeap();
    QCoreApplication app(argc, argv);
    if (argc > 1)
        kMegabytes = std::max(1, std::atoi(argv[1]));

    UiThreadPulse pulse;

    std::vector<double> ours, bare, oursCpu, bareCpu;
    qint64 bytes = 0;
    qint64 characters = 0;
    QString lastTitle;
    for (int round = 0; round < kRounds; ++round) {
        double cpu = threadCpuMs();
        bare.push_back(bareRun(&bytes));
        bareCpu.push_back(threadCpuMs() - cpu);
        pulse.startMeasuring();
        cpu = threadCpuMs();
        ours.push_back(oursRun(&characters, &lastTitle));
        oursCpu.push_back(threadCpuMs() - cpu);
        pulse.stopMeasuring();
    }
    if (characters != bytes || lastTitle.isEmpty()) {
        std::fprintf(stderr, "the runner delivered %lld of %lld characters; last progress \"%s\"\n", qlonglong(characters),
                     qlonglong(bytes), qPrintable(lastTitle));
        return 1;
    }
    const double oursMs = median(ours);
    const double bareMs = median(bare);
    std::printf("output: %lld bytes of training log lines; median of %d rounds\n", qlonglong(bytes), kRounds);
    std::printf("runner + masking + tracker + prompts: %.1f ms; bare QProcess: %.1f ms\n", oursMs, bareMs);
    std::printf("UI-thread processor time: %.1f ms; bare QProcess: %.1f ms\n", median(oursCpu), median(bareCpu));
    std::printf("longest UI-thread stall while reading: %.2f ms\n", pulse.longestGapMs());
    std::printf("runner/bare throughput ratio (bar >= 0.5) %.3f, UI stall / 16.7 ms frame (bar <= 1) %.3f\n",
                bareMs / oursMs, pulse.longestGapMs() / 16.7);
    return 0;
}
