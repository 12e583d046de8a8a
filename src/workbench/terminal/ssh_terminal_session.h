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

    explicit SshTerminalSession(WorkbenchDeviceLogin login, const QString &workingDirectory = QString(),
                                QObject *parent = nullptr);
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
    bool isConnecting() const { return connecting_; }
    // Whether the connection in use was opened by this session (tests, diagnostics).
    bool ownsConnection() const { return ownsConnection_; }

Q_SIGNALS:
    void changed();

private:
    void notify();
    void wire(SshProcessSession *process, int generation);
    QCoro::Task<> watchExit(SshProcessSession *process, int generation);
    void onDone(int generation);
    void applyWorkingDirectory();
    void close();

    WorkbenchDeviceLogin login_;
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
    bool connecting_ = false;
    bool disposed_ = false;
    int generation_ = 0;
};
