#include "lerobot/workflow/lerobot_training_recovery.h"

#include "lerobot/workflow/lerobot_json_file.h"
#include "lerobot/profile/lerobot_json_values.h"

#include <algorithm>
#include <initializer_list>

const LeRobotTrainingRecovery LeRobotTrainingRecovery::kNone{};

namespace {

QString in(const QString &folder, const char *name) { return joinLeRobotNativePath(folder, {QString::fromLatin1(name)}); }

bool allFiles(const QString &folder, std::initializer_list<const char *> names)
{
    return std::all_of(names.begin(), names.end(),
                       [&](const char *name) { return leRobotFileExists(in(folder, name)); });
}

// The step a checkpoint records: a number truncated, anything else by its text;
// none when it is no non-negative whole number.
std::optional<qint64> savedStep(const QString &stepFile)
{
    const auto record = readLeRobotJsonFile(stepFile);
    if (!record || !record->is_object())
        return std::nullopt;
    const auto found = record->find("step");
    const LeRobotJsonValues::Json value = found == record->end() ? LeRobotJsonValues::Json() : *found;
    std::optional<qint64> step = LeRobotJsonValues::truncatedNumber(value);
    if (!step)
        step = LeRobotJsonValues::parseWholeNumber(LeRobotJsonValues::textOf(value));
    if (!step || *step < 0)
        return std::nullopt;
    return step;
}

} // namespace

LeRobotTrainingRecovery inspectLeRobotTrainingRecovery(const LeRobotProfile &profile,
                                                       const LeRobotWorkspacePaths &workspacePaths)
{
    const QString active = profile.activeTrainingDirectory().trimmed();
    if (active.isEmpty())
        return LeRobotTrainingRecovery::kNone;

    const QString training = workspacePaths.resolvePath(active);
    const QString last = joinLeRobotNativePath(training, {QStringLiteral("checkpoints"), QStringLiteral("last")});
    const QString model = in(last, "pretrained_model");
    const QString state = in(last, "training_state");
    const QString config = in(model, "train_config.json");
    const QString stepFile = in(state, "training_step.json");

    // Every requirement is looked at, so the step is known even when one fails.
    bool complete = leRobotFolderExists(training) && leRobotFolderExists(last) && leRobotFolderExists(model) &&
                    leRobotFolderExists(state);
    complete = allFiles(model, {"train_config.json", "config.json", "model.safetensors"}) && complete;
    complete = allFiles(state, {"training_step.json", "optimizer_param_groups.json", "optimizer_state.safetensors",
                                "rng_state.safetensors"}) &&
               complete;
    if (leRobotFileExists(config)) {
        const auto trainConfig = readLeRobotJsonFile(config);
        if (!trainConfig || !trainConfig->is_object()) {
            complete = false;
        } else if (const auto scheduler = trainConfig->find("scheduler");
                   scheduler != trainConfig->end() && !scheduler->is_null()) {
            complete = leRobotFileExists(in(state, "scheduler_state.json")) && complete;
        }
    }
    std::optional<qint64> step;
    if (leRobotFileExists(stepFile)) {
        step = savedStep(stepFile);
        complete = step.has_value() && complete;
    }

    LeRobotTrainingRecovery recovery;
    recovery.status = complete ? LeRobotTrainingRecoveryStatus::resumable : LeRobotTrainingRecoveryStatus::incomplete;
    recovery.trainingDirectory = training;
    recovery.step = step;
    if (complete) {
        recovery.checkpointDirectory = model;
        recovery.configPath = config;
    }
    return recovery;
}
