#pragma once

#include "lerobot/paths/lerobot_environment.h"
#include "lerobot/paths/lerobot_host_context.h"

#include <QString>

// The user's LeRobot workspace: datasets and calibration files ("lerobot"), the
// Hugging Face caches ("huggingface"), prepared models and training outputs. Paths
// use the platform's separator. An empty root means there is no workspace.
class LeRobotWorkspacePaths {
public:
    explicit LeRobotWorkspacePaths(QString root = QString()) : root_(std::move(root)) {}

    // <ORVEXDECK_HOME, HOME or USERPROFILE, else the current folder>/.orvexdeck/lerobot/workspace
    static LeRobotWorkspacePaths defaults(const LeRobotHostContext &host = LeRobotHostContext::current());

    const QString &root() const { return root_; }
    QString lerobotHome() const;
    QString calibrationDirectory() const;
    QString huggingFaceHome() const;
    QString huggingFaceHubCache() const;
    QString huggingFaceXetCache() const;

    // A relative path joined to the root and normalised; absolute paths, and any path
    // without a workspace, come back trimmed; a blank path gives "".
    QString resolvePath(const QString &path) const;

    // What every task gets so that LeRobot and Hugging Face keep their data here.
    LeRobotEnvironment environment() const;

    bool operator==(const LeRobotWorkspacePaths &) const = default;

private:
    QString root_;
};

// The folders joined with the platform's separator; a separator that ends a part is
// not doubled.
QString joinLeRobotNativePath(const QString &first, std::initializer_list<QString> rest);
