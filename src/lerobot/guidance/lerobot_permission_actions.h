#pragma once

#include "lerobot/guidance/lerobot_permission_guidance.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// Starts a program without waiting for it; false when it could not be started.
using LeRobotDetachedStarter = std::function<bool(const QString &program, const QStringList &arguments)>;
// Runs a program to its end; its exit code, or nothing when it could not be run.
using LeRobotToolRunner = std::function<QCoro::Task<std::optional<int>>(QString program, QStringList arguments)>;

bool startLeRobotDetached(const QString &program, const QStringList &arguments);
QCoro::Task<std::optional<int>> runLeRobotTool(QString program, QStringList arguments);

// The bash script a permission terminal runs: shows the command, runs it, reports the
// end and waits for Enter, exiting with the command's status.
QString leRobotPermissionTerminalScript(const QString &command);

// On Linux, opens a visible terminal that runs one of the guidance's own commands
// (nothing else is accepted), trying x-terminal-emulator, gnome-terminal, konsole,
// kitty and alacritty in turn; true when one started.
QCoro::Task<bool> openLeRobotPermissionTerminal(LeRobotHostPlatform platform, QString command,
                                                LeRobotDetachedStarter start = startLeRobotDetached);

// Opens the privacy settings on macOS ("open") and Windows ("cmd /c start"); true when
// the tool exited with 0.
QCoro::Task<bool> openLeRobotPermissionSettings(LeRobotHostPlatform platform, QString target,
                                                LeRobotToolRunner run = runLeRobotTool);
