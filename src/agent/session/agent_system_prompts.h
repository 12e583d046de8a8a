#pragma once

#include <QString>

// The first history message of every conversation: what the agent is, where it works
// and by which rules.
namespace AgentSystemPrompts {

// A session on a robot over SSH: its address and the remote working folder ("~" when
// the tools know none).
QString device(const QString &address, const QString &workingRoot);

// A board agent session: describe is the embedded tools' environment description.
QString board(const QString &describe);

} // namespace AgentSystemPrompts
