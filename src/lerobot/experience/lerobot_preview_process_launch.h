#pragma once

#include <QProcess>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>

// The two preview players' processes: the runtime's interpreter in the task environment
// (not the application's: tokens and keys stay out), ended with the application.
void prepareLeRobotPreviewProcess(QProcess &process, const QString &interpreter, const QStringList &arguments);

// A preview no longer wanted ends with its tree in the background; the process object
// lives until then so that its end is reaped.
QCoro::Task<> endLeRobotPreviewProcessTree(std::shared_ptr<QProcess> process);
