#pragma once

#include "workbench/session/workbench_device_login.h"
#include "workbench/session/workbench_sessions.h"

#include <functional>

// What the device workbench keeps for its life: the tool sessions it created for one
// device, handed to every WorkbenchSessionScope it builds and disposed, in a fixed
// order, when it goes. Creating a session does not start it.
class WorkbenchSessionOwner {
public:
    using Disposer = std::function<void()>;

    // Creates the terminal and, for the Jetson/Raspberry-Pi family, the code terminals.
    WorkbenchSessionOwner(const WorkbenchDeviceLogin &login, bool jetsonRaspberryPiFamily);
    ~WorkbenchSessionOwner();
    WorkbenchSessionOwner(const WorkbenchSessionOwner &) = delete;
    WorkbenchSessionOwner &operator=(const WorkbenchSessionOwner &) = delete;

    // Sessions made by the areas that own their types, with how each is disposed.
    void adoptRemoteDesktop(QObject *session, Disposer dispose);
    void adoptFileTransfer(QObject *session, Disposer dispose);
    void adoptCodeWorkspace(QObject *session, Disposer dispose);
    void adoptCodeCompletion(QObject *provider, Disposer dispose);
    void adoptAgent(QObject *session, Disposer dispose);

    const WorkbenchSessions &sessions() const { return sessions_; }

    // Once: the code terminals, the terminal, the remote desktop, the file transfer,
    // the code workspace, the completion provider, then the agent session.
    void dispose();

private:
    static void adopt(QPointer<QObject> &field, Disposer &disposer, QObject *session, Disposer dispose);

    WorkbenchSessions sessions_;
    Disposer disposeRemoteDesktop_;
    Disposer disposeFileTransfer_;
    Disposer disposeCodeWorkspace_;
    Disposer disposeCodeCompletion_;
    Disposer disposeAgent_;
    bool disposed_ = false;
};
