#pragma once

#include "agent/records/agent_attachment.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A file offered for attaching: its name (or path; the extension decides the kind) and
// its whole content.
struct AgentAttachmentSource {
    QString name;
    QByteArray bytes;
};

// The attachments made from one pick, drop or paste, and the first reason a file was
// skipped, for the screen to show.
struct AgentAttachmentPickResult {
    QList<AgentAttachment> attachments;
    std::optional<QString> notice;
};
