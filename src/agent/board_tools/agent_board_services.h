#pragma once

#include "embedded/flash/agent_build_artifact.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// What the boards experience hands the board agent.

// Flashes a build's images (in list order) into the selected board and answers with the
// flash's final message; an empty list answers "没有可烧录的产物。". A refused or failed
// flash throws AgentEmbeddedToolException with the flash flow's message.
using AgentFlashBuild = std::function<QCoro::Task<QString>(QList<AgentBuildArtifact>)>;

// None when a flash could start now, else why not. Never fails. The session awaits it
// before every flash call.
using AgentFlashUnavailable = std::function<QCoro::Task<std::optional<QString>>()>;
