#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Where a terminal session stands. In QML: SshTerminalStage.Connected.
namespace SshTerminalStage {
Q_NAMESPACE
QML_ELEMENT

enum Value { Connecting, Connected, Failed };
Q_ENUM_NS(Value)

} // namespace SshTerminalStage
