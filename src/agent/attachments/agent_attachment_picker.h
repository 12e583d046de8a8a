#pragma once

#include "agent/attachments/agent_attachment_source.h"

#include <QList>
#include <qcoro/qcorotask.h>

// Lets the user choose files to attach to a message.
class AgentAttachmentPicker {
public:
    virtual ~AgentAttachmentPicker() = default;
    virtual QCoro::Task<AgentAttachmentPickResult> pick(QList<AgentAttachment> existing) = 0;
};
