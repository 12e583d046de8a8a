/*
 * Holds the tool sessions of one device and ends them together. The two terminal kinds are created
 * here, while the others are adopted along with a function that ends them. The sessions sit in
 * QPointers, so one that was deleted elsewhere reads as null and is skipped or left to its
 * disposer.
 */
#include "workbench/session/workbench_session_owner.h"

#include "workbench/terminal/ssh_terminal_session.h"
#include "workbench/terminal/ssh_terminal_workspace.h"

WorkbenchSessionOwner::WorkbenchSessionOwner(const WorkbenchDeviceLogin &login, bool jetsonRaspberryPiFamily)
{
    // Neither object is given a parent here, so dispose() has to delete them. Outside the family
    // codeTerminals stays null.
    sessions_.terminal = new SshTerminalSession(login);
    if (jetsonRaspberryPiFamily)
        sessions_.codeTerminals = new SshTerminalWorkspace(login);
}

WorkbenchSessionOwner::~WorkbenchSessionOwner()
{
    dispose();
}

void WorkbenchSessionOwner::adopt(QPointer<QObject> &field, Disposer &disposer, QObject *session, Disposer dispose)
{
    // The pointer does not keep the session alive, and dispose() touches an adopted session only
    // through its disposer.
    field = session;
    disposer = std::move(dispose);
}

void WorkbenchSessionOwner::adoptRemoteDesktop(QObject *session, Disposer dispose)
{
    adopt(sessions_.remoteDesktop, disposeRemoteDesktop_, session, std::move(dispose));
}

void WorkbenchSessionOwner::adoptFileTransfer(QObject *session, Disposer dispose)
{
    adopt(sessions_.fileTransfer, disposeFileTransfer_, session, std::move(dispose));
}

void WorkbenchSessionOwner::adoptCodeWorkspace(QObject *session, Disposer dispose)
{
    adopt(sessions_.codeWorkspace, disposeCodeWorkspace_, session, std::move(dispose));
}

void WorkbenchSessionOwner::adoptCodeCompletion(QObject *provider, Disposer dispose)
{
    adopt(sessions_.codeCompletion, disposeCodeCompletion_, provider, std::move(dispose));
}

void WorkbenchSessionOwner::adoptAgent(QObject *session, Disposer dispose)
{
    adopt(sessions_.agent, disposeAgent_, session, std::move(dispose));
}

void WorkbenchSessionOwner::dispose()
{
    if (disposed_)
        return;
    // Set before anything is ended, so a disposer that calls back into dispose() returns at once.
    disposed_ = true;
    const auto run = [](Disposer &dispose) {
        // The member is emptied before the call, and whatever the function captured is released
        // right after it.
        if (dispose)
            std::exchange(dispose, nullptr)();
    };
    if (SshTerminalWorkspace *codeTerminals = sessions_.codeTerminals) {
        codeTerminals->dispose();
        codeTerminals->deleteLater(); // views going away with the workbench may still hold it
    }
    if (SshTerminalSession *terminal = sessions_.terminal) {
        terminal->dispose();
        terminal->deleteLater();
    }
    run(disposeRemoteDesktop_);
    run(disposeFileTransfer_);
    run(disposeCodeWorkspace_);
    run(disposeCodeCompletion_);
    run(disposeAgent_);
}
