#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Where the remote pane of a file transfer stands. In QML: RemoteStage.Ready.
namespace RemoteStage {
Q_NAMESPACE
QML_ELEMENT

enum Value { Connecting, Ready, Failed };
Q_ENUM_NS(Value)

} // namespace RemoteStage
