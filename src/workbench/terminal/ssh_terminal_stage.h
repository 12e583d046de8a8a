#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Where a terminal session stands. In QML: SshTerminalStage.Connected.
namespace SshTerminalStage {
Q_NAMESPACE
QML_ELEMENT

// Disconnected: the shell ended or was closed, where the session reports it so
// (SshTerminalSession::Options::reportsEnd).
enum Value { Connecting, Connected, Failed, Disconnected };
Q_ENUM_NS(Value)

} // namespace SshTerminalStage
