// The synchronous file checks the LeRobot screen runs on every rebuild (training
// recovery, dataset inspection, policy artefacts) on a populated workspace, as a ratio
// to one 16.7 ms frame. Prints the ratio last; the bar is 0.1.
#include "lerobot/workflow/lerobot_dataset_directory_inspection.h"
#include "lerobot/workflow/lerobot_policy_artifacts.h"
#include "lerobot/workflow/lerobot_training_recovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

// An odd count, so the sorted ratios have a true middle one: index 9 / 2 = 4, with four batches on
// either side.
constexpr int kBatches = 9;
constexpr int kRebuildsPerBatch = 500;
// About 16,666,667 ns, the length of one frame at 60 Hz.
constexpr double kFrameNs = 1e9 / 60.0;
// Steps run from 500 to 40 * 500 = 20000, so the newest checkpoint matches the "steps" figure in
// its train_config.json.
constexpr int kCheckpoints = 40;
constexpr int kEpisodeFiles = 200;

// Creates missing parent folders and replaces existing content. A failed open or a short write
// ends the program, so no timing is taken on a half-built workspace.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A workspace after a long session: a training run with many checkpoints (large,
// sparse weights: checks must not read them), a recorded dataset with many episode
// files and the run's trained policy.
void populate(const QString &root)
{
    const QString training = root + QStringLiteral("/outputs/train/soarm101_act_1");
    for (int c = 1; c <= kCheckpoints; ++c) {
        // Zero-padded to six digits: c = 1 gives 000500 and c = 40 gives 020000, so name order is
        // also step order.
        const QString checkpoint = training + QStringLiteral("/checkpoints/%1").arg(c * 500, 6, 10, QChar(u'0'));
        const QString model = checkpoint + QStringLiteral("/pretrained_model");
        const QString state = checkpoint + QStringLiteral("/training_state");
        writeFile(model + QStringLiteral("/train_config.json"),
                  R"({"policy": {"type": "act", "chunk_size": 100}, "steps": 20000, "scheduler": {"type": "cosine"}})");
        writeFile(model + QStringLiteral("/config.json"), R"({"type": "act", "n_action_steps": 100})");
        // resize() sets a length of 200 MiB without writing data. The 40 files claim 8000 MiB
        // between them but take almost no disk where the file system supports holes.
        QFile weights(model + QStringLiteral("/model.safetensors"));
        if (!weights.open(QIODevice::WriteOnly) || !weights.resize(qint64(200) << 20))
            qFatal("cannot create the weights");
        // The same number as in the folder name, so the two agree on the step.
        writeFile(state + QStringLiteral("/training_step.json"), QByteArray("{\"step\": ") + QByteArray::number(c * 500) + '}');
        for (const char *name : {"optimizer_param_groups.json", "optimizer_state.safetensors", "rng_state.safetensors",
                                 "scheduler_state.json"})
            writeFile(state + u'/' + QLatin1String(name), "{}");
    }
    // The link target is the bare name 020000, resolved from within the checkpoints folder. The
    // policy path in main passes through this link.
    QFile::link(QStringLiteral("%1").arg(kCheckpoints * 500, 6, 10, QChar(u'0')), training + QStringLiteral("/checkpoints/last"));

    const QString dataset = root + QStringLiteral("/lerobot/local/soarm101-first-experience");
    QByteArray features = "{";
    for (int f = 0; f < 40; ++f)
        features += (f ? "," : "") + QByteArray("\"feature_") + QByteArray::number(f) + "\": {\"dtype\": \"float32\", \"shape\": [6]}";
    features += "}";
    writeFile(dataset + QStringLiteral("/meta/info.json"),
              "{\"codebase_version\": \"v3.0\", \"fps\": 30, \"total_episodes\": 50, \"features\": " + features + "}");
    // Filler bytes, not real Parquet, here and in the episode files: this workspace suits only
    // checks that do not decode them.
    writeFile(dataset + QStringLiteral("/meta/tasks.parquet"), QByteArray(4096, 'p'));
    for (int e = 0; e < kEpisodeFiles; ++e)
        writeFile(dataset + QStringLiteral("/meta/episodes/chunk-000/file-%1.parquet").arg(e, 3, 10, QChar(u'0')),
                  QByteArray(1024, 'e'));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("no temporary folder");
    populate(dir.path());

    const LeRobotWorkspacePaths workspace(dir.path());
    const LeRobotProfile profile =
        LeRobotProfile().copyWith({.activeTrainingDirectory = QStringLiteral("outputs/train/soarm101_act_1")});
    const QString dataset = workspace.resolvePath(QStringLiteral("lerobot/local/soarm101-first-experience"));
    // Goes through the "last" link, so each policy check also pays for resolving it.
    const QString policy = workspace.resolvePath(QStringLiteral("outputs/train/soarm101_act_1/checkpoints/last/pretrained_model"));

    // Sums the steps found and is printed at the end, which keeps the results of the checks in
    // use.
    qint64 sink = 0;
    // One rebuild's worth of checks. The results are verified on every call, inside the timed loop
    // too, so a check that stops early on an incomplete workspace cannot pass as a fast one. The
    // 50 is total_episodes from info.json, not the 200 episode files.
    const auto rebuild = [&] {
        const LeRobotTrainingRecovery recovery = inspectLeRobotTrainingRecovery(profile, workspace);
        const LeRobotDatasetDirectoryInspection inspection = inspectLeRobotDatasetDirectory(dataset);
        const LeRobotPolicyArtifactReport artifacts = inspectLeRobotPolicyArtifacts(policy);
        if (recovery.status != LeRobotTrainingRecoveryStatus::resumable || inspection.totalEpisodes != 50 ||
            !artifacts.ready)
            qFatal("the populated workspace does not read as complete");
        sink += recovery.step.value_or(0);
    };

    // Untimed: it stops at once on a bad workspace and takes the first-access costs, which would
    // otherwise fall on batch 0.
    rebuild();
    std::vector<double> ratios;
    for (int batch = 0; batch < kBatches; ++batch) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kRebuildsPerBatch; ++i)
            rebuild();
        // For example, 500 rebuilds in 500 ms are 1,000,000 ns each, a ratio of 0.06.
        const double perRebuildNs = double(timer.nsecsElapsed()) / kRebuildsPerBatch;
        ratios.push_back(perRebuildNs / kFrameNs);
        out << "batch " << batch << ": " << perRebuildNs / 1e3 << " us per rebuild" << Qt::endl;
    }
    // Sorted only for the median, after the batches have been printed in the order they ran.
    std::sort(ratios.begin(), ratios.end());
    out << "(" << sink << " steps read)" << Qt::endl;
    out << "screen-rebuild checks (training recovery, dataset inspection, policy artefacts) / 16.7 ms frame "
           "(median of "
        << kBatches << " batches, bar 0.1): " << QString::number(ratios[ratios.size() / 2], 'f', 4) << Qt::endl;
    return 0;
}
