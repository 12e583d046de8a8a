#pragma once

#include "agent/settings/agent_settings.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The connection test the settings dialog runs on its draft: none on success, else the
// text to show.
using AgentSettingsTest = std::function<QCoro::Task<std::optional<QString>>(AgentSettings)>;

// Shows the agent settings dialog over the given settings; completes with the settings
// to save, or none when the user cancelled.
class AgentSettingsDialogOpener {
public:
    virtual ~AgentSettingsDialogOpener() = default;
    virtual QCoro::Task<std::optional<AgentSettings>> open(AgentSettings settings, AgentSettingsTest test) = 0;
};
