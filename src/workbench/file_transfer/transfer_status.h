#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Where one queued transfer stands. In QML: TransferStatus.Running.
namespace TransferStatus {
Q_NAMESPACE
QML_ELEMENT

enum Value { Queued, Running, Done, Failed, Canceled, Paused };
Q_ENUM_NS(Value)

// Done, failed and canceled tasks are finished: they never run again unless re-queued.
inline bool isFinished(Value status) { return status == Done || status == Failed || status == Canceled; }

} // namespace TransferStatus
