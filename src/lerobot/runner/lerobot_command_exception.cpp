/*
 * Reports this exception's own class name as text through the className() override.
 */
#include "lerobot/runner/lerobot_command_exception.h"

QString LeRobotCommandException::className() const { return QStringLiteral("LeRobotCommandException"); }
