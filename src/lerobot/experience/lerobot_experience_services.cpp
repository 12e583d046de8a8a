/*
 * Fills each empty field of a service bundle with a system default and keeps what was given; both
 * paths are settled first, because the runtime service built later dereferences them.
 */
#include "lerobot/experience/lerobot_experience_services.h"

#include "device_tools/serial/lib_serial_device_service.h"
#include "lerobot/inspection/system_lerobot_runtime_service.h"
#include "lerobot/profile/file_lerobot_profile_store.h"
#include "lerobot/runner/system_lerobot_command_runner.h"

#include <QDir>

namespace {

LeRobotRuntimePaths defaultRuntimePaths()
{
    try {
        return LeRobotRuntimePaths::defaults();
    } catch (...) {
        // A shipped folder that cannot be examined: the installed runtime's place.
        const QString workspace = LeRobotWorkspacePaths::defaults().root();
        // cleanPath folds the "..", so a workspace root of /a/workspace gives /a/runtime, its
        // sibling.
        return LeRobotRuntimePaths::fromRuntimeRoot(QDir::cleanPath(workspace + QStringLiteral("/../runtime")));
    }
}

} // namespace

LeRobotExperienceServices completeLeRobotExperienceServices(LeRobotExperienceServices services)
{
    if (!services.runtimePaths)
        services.runtimePaths = defaultRuntimePaths();
    if (!services.workspacePaths)
        services.workspacePaths = LeRobotWorkspacePaths::defaults();
    if (!services.profileStore)
        services.profileStore = std::make_shared<FileLeRobotProfileStore>();
    if (!services.runtime || !services.capabilities) {
        // One system object can serve both roles. If only one field was empty, the given service
        // keeps its role and the two fields point to different objects.
        auto system = std::make_shared<SystemLeRobotRuntimeService>(*services.runtimePaths, *services.workspacePaths);
        if (!services.runtime)
            services.runtime = system;
        if (!services.capabilities)
            services.capabilities = system;
    }
    if (!services.downloader)
        services.downloader = std::make_shared<RuntimeDownloadService>();
    // The instance is a shared singleton not owned here, so the deleter does nothing; the default
    // one would delete it with the last pointer.
    if (!services.serial)
        services.serial = std::shared_ptr<SerialDeviceService>(&LibSerialDeviceService::instance(), [](auto *) {});
    if (!services.commandRunner)
        services.commandRunner = std::make_shared<SystemLeRobotCommandRunner>();
    return services;
}
