#pragma once

#include "workbench/session/workbench_device_login.h"
#include "workbench/terminal/ssh_terminal_stage.h"
#include "workbench/terminal/terminal_controller.h"
#include "workbench/terminal/terminal_emulator.h"
#include "workbench/terminal/terminal_output_feeder.h"

#include "device_tools/ssh/client_ssh_connection.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>

// One login shell on the device under a pseudo-terminal, bound to an emulator with
// scroll-back. The emulator lives as long as the session: a new shell (retry, restart)
// writes below what the old one left.
class SshTerminalSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Terminal sessions are created by the device workbench.")
    Q_PROPERTY(SshTerminalStage::Value stage READ stage NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(QString host READ host CONSTANT)
    Q_PROPERTY(QString username READ username CONSTANT)
    Q_PROPERTY(TerminalEmulator *terminal READ terminal CONSTANT)
    Q_PROPERTY(TerminalController *terminalController READ terminalController CONSTANT)

public:
    // The shell, under a pseudo-terminal of type xterm-256color.
    static inline const QString kShellCommand = QStringLiteral("exec \"${SHELL:-/bin/sh}\" -l");

    struct Options {
        // The command run under the pseudo-terminal.
        QString command = kShellCommand;
        // Lines kept above the screen.
        int scrollbackLines = TerminalEmulator::kDefaultScrollbackLines;
        // Only the login's shared connection is used, never one of the session's own; a
        // failure reads as the SSH layer's message.
        bool sharedConnectionOnly = false;
        // An ended shell shows as Disconnected with how it ended (exit code or signal)
        // and a new connect() starts another; otherwise it shows as Failed until retried.
        bool reportsEnd = false;
    };

    explicit SshTerminalSession(WorkbenchDeviceLogin login, const QString &workingDirectory = QString(),
                                QObject *parent = nullptr);
    SshTerminalSession(WorkbenchDeviceLogin login, Options options, QObject *parent = nullptr);
    ~SshTerminalSession() override;

    // Starts the shell; never throws. Does nothing once disposed, while a connect is
    // under way, or while a shell (running or ended) is present.
    QCoro::Task<> connect();
    // connect() for views, which do not wait for it.
    Q_INVOKABLE void startConnect();
    // Drops the shell and starts a new one (not while a connect is under way).
    Q_INVOKABLE void retry();
    // Like retry, after moving the emulator to a fresh line.
    Q_INVOKABLE void restart();
    // Ends the shell and waits for it; the session then shows as Disconnected (with
    // reportsEnd) or Failed. A shell still starting is ended when it arrives.
    QCoro::Task<> closeShell();
    // Ctrl-C for the foreground job: one end-of-text byte, only to a running shell.
    Q_INVOKABLE void interrupt();
    // Empties the screen and the scroll-back here; the device is not told.
    Q_INVOKABLE void clear();
    // The folder the shell should be in; a new value is sent to a running shell at once
    // and to every new shell when it starts.
    void setWorkingDirectory(const QString &directory);
    // Ends the shell and everything this session opened; nothing changes afterwards.
    void dispose();

    SshTerminalStage::Value stage() const { return stage_; }
    QString errorMessage() const { return errorMessage_; }
    QString host() const { return login_.host; }
    QString username() const { return login_.username; }
    QString workingDirectory() const { return workingDirectory_; }
    TerminalEmulator *terminal() const { return terminal_; }
    TerminalController *terminalController() const { return controller_; }
    bool isDisposed() const { return disposed_; }
    bool isConnecting() const { return connectingAttempt_ != 0 && connectingAttempt_ == generation_; }
    const Options &options() const { return options_; }
    // Whether the connection in use was opened by this session (tests, diagnostics).
    bool ownsConnection() const { return ownsConnection_; }

Q_SIGNALS:
    void changed();

private:
    void notify();
    void wire(SshProcessSession *process, int generation);
    QCoro::Task<> watchExit(SshProcessSession *process, int generation);
    void onDone(int generation);
    void onEnded(int generation, const SshProcessExit &exit);
    void onEndFailed(int generation, const QString &message);
    QString failureMessage(const std::exception_ptr &error) const;
    // The command that starts a shell in `directory` (none: where the login puts it).
    QString startCommand(const QString &directory) const;
    void applyWorkingDirectory();
    // Drops the shell (ended in the background) and everything this session opened.
    void close();
    // The same, with the ending to wait on.
    QCoro::Task<> dropShell();

    WorkbenchDeviceLogin login_;
    Options options_;
    TerminalEmulator *terminal_;
    TerminalController *controller_;
    TerminalOutputFeeder *output_;
    SshTerminalStage::Value stage_ = SshTerminalStage::Connecting;
    QString errorMessage_;
    QString workingDirectory_;
    std::optional<QString> appliedDirectory_;
    std::shared_ptr<ClientSshConnection> connection_;
    std::unique_ptr<SshProcessSession> process_;
    bool ownsConnection_ = false;
    // The generation of the connect under way, 0 when none; a close makes it stale.
    int connectingAttempt_ = 0;
    bool disposed_ = false;
    int generation_ = 0;
};
