#pragma once

#include "agent/panel/agent_composer_controller.h"

class QQmlEngine;

// The composer's services in the application: the system file dialog (shown by engine)
// and clipboard, this platform's speech recogniser, and the settings dialog over the
// modal host.
AgentComposerServices applicationAgentComposerServices(QQmlEngine *engine);
