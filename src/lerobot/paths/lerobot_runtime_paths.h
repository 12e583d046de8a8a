#pragma once

#include "lerobot/paths/lerobot_host_context.h"

#include <QString>

// Where the LeRobot runtime lives and which interpreter runs its programs. Its paths
// are joined with "/" on every platform.
class LeRobotRuntimePaths {
public:
    LeRobotRuntimePaths() = default;
    LeRobotRuntimePaths(QString root, QString binDirectory, QString pythonExecutable, bool portablePython);

    // ORVEXDECK_LEROBOT_RUNTIME when set; else the first runtime shipped beside the
    // executable that holds its interpreter; else the installed one under
    // ~/.orvexdeck/lerobot/runtime, present or not. Throws FileSystemException when a
    // shipped folder cannot be examined.
    static LeRobotRuntimePaths defaults(const LeRobotHostContext &host = LeRobotHostContext::current());

    // The runtime in root, with its interpreter: the portable Python in python/bin
    // ("python3", "python3.12", "python", else the last "python3.*" by name), else
    // bin/python, else the portable python3 it is expected to have.
    static LeRobotRuntimePaths fromRuntimeRoot(const QString &root);

    const QString &root() const { return root_; }
    const QString &binDirectory() const { return binDirectory_; }
    const QString &pythonExecutable() const { return pythonExecutable_; }
    bool portablePython() const { return portablePython_; }

    // A program of the runtime's bin folder; the bare name when there is none.
    QString script(const QString &name) const;

    bool operator==(const LeRobotRuntimePaths &) const = default;

private:
    QString root_;
    QString binDirectory_;
    QString pythonExecutable_;
    bool portablePython_ = true;
};
