#pragma once

#include "device_tools/ssh/ssh_connection.h"
#include "common/shared_outcome.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

// Who a shell logs in as. The port and the connector are 22 and the application's
// connector (its host-key check included); tests point them at a private server.
struct SshShellLogin {
    QString host;
    QString username;
    QString password;
    int port = 22;
    std::shared_ptr<SshConnector> connector;
};

// A new password login as `login` says, through its connector or the application's.
QCoro::Task<std::shared_ptr<SshConnection>> connectShellLogin(SshShellLogin login,
                                                              std::chrono::milliseconds connectTimeout);

// What one command left: standard output and standard error together, in the order
// they arrived, and its exit status (none when it ended without one).
struct SshShellRun {
    QString output;
    std::optional<int> exitCode;

    bool succeeded() const { return exitCode == 0; }
};

// A device's own small shell: one login kept open between commands (independent of the
// workbench's shared session), commands run to their end, and commands run under sudo
// with the login's password on standard input, never on the command line.
class SshCommandShell {
public:
    static constexpr std::chrono::milliseconds kConnectTimeout{10000};

    explicit SshCommandShell(SshShellLogin login);
    ~SshCommandShell();
    SshCommandShell(const SshCommandShell &) = delete;
    SshCommandShell &operator=(const SshCommandShell &) = delete;

    const SshShellLogin &login() const { return login_; }

    // Fails with SshConnectionException when the login or the command cannot start.
    QCoro::Task<SshShellRun> run(QString command);
    // The command with `input` on its standard input, which is then closed: secrets
    // go this way, never on the command line where the process list shows them.
    QCoro::Task<SshShellRun> runWithInput(QString command, QByteArray input);
    // `sudo -S -p ''` and the command; the password and a line feed go to its input,
    // which is then closed, so a refused password ends the command instead of waiting.
    QCoro::Task<SshShellRun> runPrivileged(QString command);
    // Closes the kept login; a later command logs in again.
    QCoro::Task<> close();

private:
    struct Login;
    QCoro::Task<std::shared_ptr<SshConnection>> connection();
    QCoro::Task<SshShellRun> execute(QString command, std::optional<QByteArray> input);

    SshShellLogin login_;
    std::shared_ptr<Login> current_;
};
