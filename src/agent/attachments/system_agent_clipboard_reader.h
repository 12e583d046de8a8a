#pragma once

#include "agent/attachments/agent_clipboard_reader.h"

// The system clipboard: its PNG item, else its plain text.
class SystemAgentClipboardReader : public AgentClipboardReader {
public:
    QCoro::Task<AgentClipboardContent> read() override;
};
