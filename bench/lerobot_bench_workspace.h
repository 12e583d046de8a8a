/*
 * Prepares a throwaway LeRobot installation on disk and wires the experience screen's services to
 * it. The constructor does the slow work, running a Python generator to completion, so services()
 * only has to create objects over paths already fixed. The runtime and the bundle folder are
 * created here, while the workspace and the profile file are only named. Everything lies under one
 * temporary folder that is deleted with the object, so it must outlive the services it hands out.
 */
#pragma once

#include "device_tools/serial/lib_serial_device_service.h"
#include "lerobot/experience/lerobot_experience_services.h"
#include "lerobot/inspection/system_lerobot_runtime_service.h"
#include "lerobot/profile/file_lerobot_profile_store.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

// A generated ready runtime (tests/fixtures/lerobot_runtime), a workspace and a profile
// file in one temporary folder, and the screen's services over them with the system's
// serial ports and a runtime feed nobody answers.
class LeRobotBenchWorkspace {
public:
    LeRobotBenchWorkspace()
        : paths_(LeRobotRuntimePaths::fromRuntimeRoot(file(QStringLiteral("runtime")))),
          workspace_(file(QStringLiteral("workspace")))
    {
        // Blocks until the script ends. A script that cannot start or crashes also gives a nonzero
        // result, and qFatal then ends the benchmark.
        if (QProcess::execute(QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral(ORVEXDECK_LEROBOT_RUNTIME_FIXTURE "/make_lerobot_test_runtime.py"),
                               file(QStringLiteral("runtime"))})
            != 0)
            qFatal("cannot build the test runtime");
        QDir().mkpath(file(QStringLiteral("bundle")));
    }

    QString file(const QString &name) const { return QDir(dir_.path()).filePath(name); }
    QString profileFile() const { return file(QStringLiteral("profile.json")); }
    const LeRobotRuntimePaths &paths() const { return paths_; }
    const LeRobotWorkspacePaths &workspace() const { return workspace_; }

    // Each call builds new service objects, but they all work on the same files.
    LeRobotExperienceServices services() const
    {
        LeRobotExperienceServices s;
        s.runtimePaths = paths_;
        s.workspacePaths = workspace_;
        const QString profile = profileFile();
        // The path is captured by value, so the store does not depend on this object's address.
        s.profileStore = std::make_shared<FileLeRobotProfileStore>([profile] { return profile; });
        auto runtime = std::make_shared<SystemLeRobotRuntimeService>(paths_, workspace_);
        // One object fills both roles, so runtime and capabilities share whatever state it keeps.
        s.runtime = runtime;
        s.capabilities = runtime;
        RuntimeDownloadServiceOptions options;
        options.manifestUrl = QUrl(QStringLiteral("https://127.0.0.1:9/orvexdeck/runtimes/manifest.json"));
        const QString bundle = file(QStringLiteral("bundle"));
        options.bundleDirectory = [bundle] { return bundle; };
        s.downloader = std::make_shared<RuntimeDownloadService>(options);
        s.serial = std::make_shared<LibSerialDeviceService>();
        return s;
    }

private:
    // Must stay the first member: members are initialised in this order, and the two below call
    // file(), which needs the folder to exist.
    QTemporaryDir dir_;
    LeRobotRuntimePaths paths_;
    LeRobotWorkspacePaths workspace_;
};
