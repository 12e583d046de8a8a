#pragma once

#include <QString>

#include <optional>

// The port name in the output of the runtime's port finder ("The port of this
// MotorsBus is '/dev/ttyACM0'"), quoted or not; none when the sentence is missing.
std::optional<QString> parseLeRobotFindPortOutput(const QString &output);
