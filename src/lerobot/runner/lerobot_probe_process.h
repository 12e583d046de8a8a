#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

// How one short probe of the runtime ended.
struct LeRobotProbeResult {
    int exitCode = 1;
    QString standardOutput;
    QString standardError;
};

// Runs a program of the runtime for a short probe, with the task environment built for
// it (no parent environment, no shell) in a process group of its own. A program that
// cannot start, exits abnormally or writes text that is not UTF-8 gives exit code 1 and
// no text. At the limit the whole tree is ended; the result has exit code 1, what was
// written so far and, without any error text, "OrvexDeck runtime probe timed out.".
QCoro::Task<LeRobotProbeResult> runLeRobotProbe(QString executable, QStringList arguments,
                                                std::chrono::milliseconds limit);

using LeRobotProbeRunner =
    std::function<QCoro::Task<LeRobotProbeResult>(QString executable, QStringList arguments, std::chrono::milliseconds limit)>;
