#pragma once

#include "support/unusable_ssh_connection.h"

#include "device_tools/ssh/ssh_test_support.h"
#include "support/coro_test_support.h"

#include "device_tools/ssh/client_ssh_connection.h"
#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_known_hosts.h"
#include "fixtures/sshd/sshd_fixture.h"
#include "workbench/session/workbench_device_login.h"
#include "workbench/terminal/ssh_terminal_session.h"
#include "workbench/terminal/terminal_emulator.h"
#include "workbench/terminal/terminal_view.h"

#include <gtest/gtest.h>

#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>
#include "support/sshd_rig_connector.h"

namespace terminal_test {

// Everything in the emulator, scroll-back and screen, one line per row.
inline QString allText(const TerminalEmulator &terminal)
{
    return terminal.text(0, 0, terminal.lineCount() - 1, terminal.columns());
}

// One row of the screen (not the scroll-back), trailing blanks dropped.
inline QString screenRow(const TerminalEmulator &terminal, int row)
{
    const int index = terminal.historySize() + row;
    return terminal.text(index, 0, index, terminal.columns());
}

// Waits until the emulator shows `needle` at least `times` times.
inline bool waitForText(const TerminalEmulator &terminal, const QString &needle, int times = 1)
{
    return spinUntil([&] { return allText(terminal).count(needle) >= times; }, 20000);
}

// A login for the private sshd with a connector that keeps its own host-key record.
class SshdLogin {
public:
    explicit SshdLogin(const SshdFixture &sshd)
        : connector_(std::make_shared<SshdRigConnector>(
              std::make_shared<SshKnownHosts>(dir_.filePath(QStringLiteral("known_hosts.json")))))
    {
        login_.host = sshd.host();
        login_.port = sshd.port();
        login_.username = sshd.user();
        login_.password = sshd.password();
        login_.connector = connector_;
    }

    WorkbenchDeviceLogin login(std::shared_ptr<SshConnection> shared = nullptr) const
    {
        WorkbenchDeviceLogin login = login_;
        login.sharedConnection = std::move(shared);
        return login;
    }
    const std::shared_ptr<ClientSshConnector> &connector() const { return connector_; }

private:
    QTemporaryDir dir_;
    std::shared_ptr<ClientSshConnector> connector_;
    WorkbenchDeviceLogin login_;
};

// A connection of the connector's own class to the private sshd.
inline std::shared_ptr<ClientSshConnection> connectTo(ClientSshConnector &connector, const SshdFixture &sshd)
{
    auto connection = ssh_test::await(connector.connect(ssh_test::profileFor(sshd)));
    return std::dynamic_pointer_cast<ClientSshConnection>(connection);
}

// A connection that is not the application's own class.
class ForeignConnection : public UnusableSshConnection {
public:
    explicit ForeignConnection(bool *closed) : UnusableSshConnection([closed] { *closed = true; }) {}
};

class ForeignConnector : public SshConnector {
public:
    explicit ForeignConnector(bool *closed) : closed_(closed) {}
    QCoro::Task<std::shared_ptr<SshConnection>> connect(SshConnectionProfile) override
    {
        co_return std::make_shared<ForeignConnection>(closed_);
    }

private:
    bool *closed_;
};

// Starts the session and waits until its shell is up.
inline void connectAndWait(SshTerminalSession &session)
{
    session.startConnect();
    ASSERT_TRUE(waitForSshdLogin([&] { return !session.isConnecting(); }));
    ASSERT_EQ(session.stage(), SshTerminalStage::Connected) << session.errorMessage().toStdString();
}

// The session's terminal in a 900 by 400 window.
class TerminalWindow {
public:
    explicit TerminalWindow(SshTerminalSession &session)
    {
        window.resize(900, 400);
        view = new TerminalView(window.contentItem());
        view->setSize(window.size());
        view->setTerminal(session.terminal());
        view->setController(session.terminalController());
    }

    // Shows the window; whether it became active with the view focused, so key events
    // sent to the window reach the terminal.
    bool show()
    {
        window.show();
        window.requestActivate();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        view->forceActiveFocus();
        return view->hasActiveFocus();
    }

    QQuickWindow window;
    TerminalView *view = nullptr;
};

// Runs a line in the shell and waits for the marker it prints; the marker is assembled
// by the shell, so the echoed command line does not hold it.
inline void runLine(SshTerminalSession &session, const QString &line, const QString &marker)
{
    session.terminal()->sendText(line + QStringLiteral("; printf '%s-done\\n' ") + marker + QStringLiteral("\r"));
    ASSERT_TRUE(waitForText(*session.terminal(), marker + QStringLiteral("-done\n")))
        << allText(*session.terminal()).toStdString();
}

} // namespace terminal_test
