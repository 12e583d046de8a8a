#pragma once

#include "brevian/brevian_system_info.h"

#include "device_tools/ssh/ssh_command_shell.h"

#include <qcoro/qcorotask.h>

#include <memory>

// The robot computer over the arm's own SSH login: its machine facts, and starting or
// stopping a system service under sudo.
class BrevianSystemService {
public:
    explicit BrevianSystemService(SshShellLogin login);

    const SshShellLogin &login() const { return shell_.login(); }

    // Fails with SshConnectionException when the robot cannot be reached or logged in to.
    QCoro::Task<BrevianSystemInfo> fetch();
    // systemctl start or stop of the unit under sudo; true when the command succeeded
    // (a refused password or a unit that would not change gives false).
    QCoro::Task<bool> setService(QString unit, bool start);
    // Closes the login; the service is kept alive until it has.
    static QCoro::Task<> dispose(std::shared_ptr<BrevianSystemService> service);

private:
    SshCommandShell shell_;
};
