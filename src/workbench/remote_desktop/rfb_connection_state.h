#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Where one RFB connection attempt stands. In QML: RfbConnectionState.Connected.
namespace RfbConnectionState {
Q_NAMESPACE
QML_ELEMENT

enum Value { Connecting, Connected, Failed };
Q_ENUM_NS(Value)

} // namespace RfbConnectionState
