#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>

// One run of a toolchain program to its end, both output streams collected while it
// runs (a chatty compiler never blocks on a full pipe).
struct AgentToolchainRun {
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
    QString workingFolder;
    std::chrono::milliseconds limit{600000};
};

struct AgentToolchainOutcome {
    enum class Kind { exited, failedToStart, timedOut };
    Kind kind = Kind::failedToStart;
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
    // For failedToStart: the system's reason.
    QString errorText;
};

// The program runs as the leader of a process group of its own; at the limit the whole
// group is killed with SIGKILL, so helpers it started (compilers, linkers) die with it.
QCoro::Task<AgentToolchainOutcome> runAgentToolchainProgram(AgentToolchainRun run);
