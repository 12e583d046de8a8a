#pragma once

#include "embedded/flash/agent_build_artifact.h"

#include <QList>
#include <QString>

// One attempt of a local board build: the compiler's output (or why nothing ran), how long
// it took from the compiler's start, and the flashable images when it succeeded.
struct AgentBuildResult {
    bool success = false;
    QString log;
    qint64 elapsedMs = 0;
    QList<AgentBuildArtifact> artifacts;
};
