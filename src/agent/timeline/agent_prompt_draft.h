#pragma once

#include "agent/records/agent_attachment.h"

#include <QList>
#include <QString>

// An earlier prompt handed back to the composer for editing and resending.
struct AgentPromptDraft {
    QString text;
    QList<AgentAttachment> attachments;

    bool operator==(const AgentPromptDraft &) const = default;
};
