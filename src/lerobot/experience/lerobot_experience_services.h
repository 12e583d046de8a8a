#pragma once

#include "device_tools/serial/serial_device_service.h"
#include "lerobot/inspection/lerobot_runtime_service.h"
#include "lerobot/paths/lerobot_runtime_paths.h"
#include "lerobot/paths/lerobot_workspace_paths.h"
#include "lerobot/profile/lerobot_profile_store.h"
#include "lerobot/runner/lerobot_command_runner.h"
#include "runtime/runtime_download_service.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// The engine services the LeRobot screen owns for its lifetime. An empty field gets the
// system one: the profile file, the runtime inspection over the runtime paths (90 s per
// probe), the runtime downloader with its defaults, the shared serial-port service, the
// runner of the workflow's tasks on local processes.
struct LeRobotExperienceServices {
    std::optional<LeRobotRuntimePaths> runtimePaths;
    std::optional<LeRobotWorkspacePaths> workspacePaths;
    std::shared_ptr<LeRobotProfileStore> profileStore;
    std::shared_ptr<LeRobotRuntimeService> runtime;
    std::shared_ptr<LeRobotTrainingCapabilityService> capabilities;
    std::shared_ptr<RuntimeDownloadService> downloader;
    std::shared_ptr<SerialDeviceService> serial;
    std::shared_ptr<LeRobotCommandRunner> commandRunner;
};

// Every field filled: the given services, the system ones where none was given.
LeRobotExperienceServices completeLeRobotExperienceServices(LeRobotExperienceServices services);

// Services a test hands to the screen (property `setup`); the application leaves it out.
class LeRobotExperienceSetup : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by a test")

public:
    explicit LeRobotExperienceSetup(LeRobotExperienceServices services, QObject *parent = nullptr)
        : QObject(parent), services_(std::move(services))
    {
    }

    const LeRobotExperienceServices &services() const { return services_; }

private:
    LeRobotExperienceServices services_;
};
