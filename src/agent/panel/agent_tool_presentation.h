#pragma once

#include "agent/timeline/agent_chat_message.h"

#include <QString>

#include <optional>

// How a tool step reads in the timeline: its Chinese label, Lucide icon and output
// caption by tool name (the remote engine's names and the model-facing aliases share
// rows), its main target, its status word, and which steps are file reads.
namespace AgentToolPresentation {

QString label(const std::optional<QString> &name);
int icon(const std::optional<QString> &name);
QString outputKind(const std::optional<QString> &name);

// The first of file_path, path, command, url, skill, pattern, query whose value as text,
// trimmed, is not empty, with every run of white space made one blank; else "".
QString target(const AgentChatMessage &message);

// "失败" when failed, else by status ("完成" when none).
QString statusLabel(const std::optional<AgentToolStatus> &status, bool failed);

// A tool step named Read or read_file (case, hyphens and underscores ignored) that is
// not awaiting approval.
bool isReadTool(const AgentChatMessage &message);

// The last component of a remote path, trailing slashes ignored; "/" for the root.
QString remotePathName(const QString &path);

} // namespace AgentToolPresentation
