/*
 * Compares two sets of sessions by pointer, so scopes can keep quiet when nothing was replaced. A
 * session deleted meanwhile counts as null, being held in a QPointer.
 */
#include "workbench/session/workbench_sessions.h"

#include "workbench/terminal/ssh_terminal_session.h"
#include "workbench/terminal/ssh_terminal_workspace.h"

bool WorkbenchSessions::differsFrom(const WorkbenchSessions &other) const
{
    return terminal != other.terminal || codeTerminals != other.codeTerminals ||
           remoteDesktop != other.remoteDesktop || fileTransfer != other.fileTransfer ||
           codeWorkspace != other.codeWorkspace || agent != other.agent || codeCompletion != other.codeCompletion;
}
