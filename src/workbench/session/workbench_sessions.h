#pragma once

#include <QObject>
#include <QPointer>

class SshTerminalSession;
class SshTerminalWorkspace;

// The seven tool sessions of one device, as the workbench hands them to its panels.
// Sessions of areas that land later (remote desktop, code workspace, agent, completion)
// are plain objects here. The optional ones are none outside the Jetson/Raspberry-Pi
// family.
struct WorkbenchSessions {
    QPointer<SshTerminalSession> terminal;
    QPointer<SshTerminalWorkspace> codeTerminals;
    QPointer<QObject> remoteDesktop;
    QPointer<QObject> fileTransfer;
    QPointer<QObject> codeWorkspace;
    QPointer<QObject> agent;
    QPointer<QObject> codeCompletion;

    // Views depending on the sessions are rebuilt only when one of the seven is another
    // object (compared by identity).
    bool differsFrom(const WorkbenchSessions &other) const;
};
