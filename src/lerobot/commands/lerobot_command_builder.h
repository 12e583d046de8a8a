#pragma once

#include "lerobot/commands/lerobot_command_spec.h"
#include "lerobot/paths/lerobot_runtime_paths.h"
#include "lerobot/paths/lerobot_workspace_paths.h"
#include "lerobot/profile/lerobot_product_preset.h"
#include "lerobot/profile/lerobot_profile.h"

#include <QString>

#include <optional>

// Turns the profile into the exact command lines of the LeRobot tools, the runtime's own
// scripts and the inline programs, and resolves the folders the steps inspect. Runs
// nothing; building a spec never fails (missing values give empty argument values).
class LeRobotCommandBuilder {
public:
    // trainingDevice: what the runtime inspection reported ("cuda", "mps", ...), or
    // "auto"/none before it did.
    LeRobotCommandBuilder(LeRobotRuntimePaths runtimePaths, LeRobotWorkspacePaths workspacePaths,
                          std::optional<QString> trainingDevice = std::nullopt,
                          LeRobotProductPreset preset = LeRobotProductPreset::soArm101());

    LeRobotCommandSpec findPort(bool leader) const;
    LeRobotCommandSpec scanCameras() const;
    LeRobotCommandSpec checkMotors(const LeRobotProfile &profile, bool leader) const;
    LeRobotCommandSpec setupMotors(const LeRobotProfile &profile, bool leader) const;
    LeRobotCommandSpec calibrate(const LeRobotProfile &profile, bool leader) const;
    LeRobotCommandSpec findJointLimits(const LeRobotProfile &profile) const;
    LeRobotCommandSpec teleoperate(const LeRobotProfile &profile) const;
    LeRobotCommandSpec record(const LeRobotProfile &profile) const;
    LeRobotCommandSpec datasetInfo(const LeRobotProfile &profile) const;
    LeRobotCommandSpec uploadDataset(const LeRobotProfile &profile) const;
    LeRobotCommandSpec hfLogin(const QString &token) const;
    LeRobotCommandSpec runtimeInfo() const;
    LeRobotCommandSpec train(const LeRobotProfile &profile) const;
    LeRobotCommandSpec resumeTraining(const QString &configPath) const;
    LeRobotCommandSpec prepareSmolVlaModel(const LeRobotProfile &profile) const;
    LeRobotCommandSpec inspectSmolVlaModel(const LeRobotProfile &profile) const;
    LeRobotCommandSpec replay(const LeRobotProfile &profile) const;
    LeRobotCommandSpec evaluatePolicy(const LeRobotProfile &profile) const;

    QString resolveCalibrationFile(const LeRobotProfile &profile, bool leader) const;
    QString resolveDatasetStorageDirectory(const LeRobotProfile &profile) const;
    QString resolveEvaluationDatasetStorageDirectory(const LeRobotProfile &profile) const;
    bool evaluationDatasetReady(const LeRobotProfile &profile) const;
    bool evaluationDatasetDirectoryExists(const LeRobotProfile &profile) const;
    QString resolveOutputDirectory(const LeRobotProfile &profile) const;
    // Local-looking paths ("outputs/...", "./", "../") resolve against the workspace;
    // anything else, such as a Hub id, comes back trimmed.
    QString resolvePolicyPath(const QString &path) const;
    QString resolveSmolVlaModelDirectory(const LeRobotProfile &profile) const;
    // The prepared local copy when there is one, else the Hub id or local path.
    QString resolveSmolVlaModelReference(const LeRobotProfile &profile) const;
    bool isSmolVlaModelPrepared(const LeRobotProfile &profile) const;

    // The training device for target auto when the runtime has not named one: the
    // platform's usual accelerator ("mps" on macOS, "cpu" elsewhere).
    static QString hostDefaultDevice();

    const LeRobotRuntimePaths &runtimePaths() const { return runtimePaths_; }
    const LeRobotWorkspacePaths &workspacePaths() const { return workspacePaths_; }

private:
    struct DatasetOptions {
        std::optional<qint64> numEpisodes;
        std::optional<bool> pushToHub;
        bool includeResetTime = true;
    };

    LeRobotCommandSpec spec(QString id, QString title, QString executable, QStringList arguments) const;
    LeRobotCommandSpec tool(QString id, QString title, const QString &name, QStringList arguments) const;
    QString pythonExecutable() const;
    QStringList robotArgs(const LeRobotProfile &profile) const;
    QStringList teleopArgs(const LeRobotProfile &profile) const;
    QStringList datasetArgs(const LeRobotProfile &profile, const DatasetOptions &options) const;
    QString device(const LeRobotProfile &profile) const;

    LeRobotRuntimePaths runtimePaths_;
    LeRobotWorkspacePaths workspacePaths_;
    std::optional<QString> trainingDevice_;
    LeRobotProductPreset preset_;
};

// "--robot.cameras=" with the profile's enabled cameras as compact JSON; none without any.
QStringList leRobotCameraArguments(const LeRobotProfile &profile);

// A base-model id turned into one folder name ("lerobot/smolvla_base" becomes
// "lerobot_smolvla_base").
QString leRobotModelSlug(const QString &text);
