#pragma once

#include "agent/attachments/agent_attachment_source.h"

#include <qcoro/qcorotask.h>

#include <optional>

// What a paste offers: a PNG image to attach, or text for the composer; neither when the
// clipboard holds neither. An image wins over text.
struct AgentClipboardContent {
    std::optional<AgentAttachmentSource> image;
    std::optional<QString> text;
};

class AgentClipboardReader {
public:
    virtual ~AgentClipboardReader() = default;
    virtual QCoro::Task<AgentClipboardContent> read() = 0;
};
