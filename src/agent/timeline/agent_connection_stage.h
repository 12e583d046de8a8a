#pragma once

// Where a session is in reaching its tools: created, loading settings, conversations
// and the device connection, tools available, or the device connection failed.
enum class AgentConnectionStage { idle, connecting, connected, failed };
