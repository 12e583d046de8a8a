#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Which way a queued file goes. In QML: TransferDirection.Upload.
namespace TransferDirection {
Q_NAMESPACE
QML_ELEMENT

enum Value {
    Upload,   // this computer to the device
    Download, // the device to this computer
};
Q_ENUM_NS(Value)

} // namespace TransferDirection
