#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Where a device's remote desktop stands. In QML: RemoteDesktopSessionState.Ready.
namespace RemoteDesktopSessionState {
Q_NAMESPACE
QML_ELEMENT

enum Value { Preparing, Ready, Failed };
Q_ENUM_NS(Value)

} // namespace RemoteDesktopSessionState
