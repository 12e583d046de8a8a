/*
 * Runs shell commands on a device over one login that is opened on first need and then kept. Each
 * run goes through execute(), which gets the shared connection, starts a process on it, feeds any
 * input and gathers both output streams into one text. Callers that arrive while the login is
 * still being made wait for the same outcome. The kept login is dropped when connecting fails,
 * when a command cannot be started on it, or on close(), and the next command then logs in afresh.
 */
#include "device_tools/ssh/ssh_command_shell.h"

#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_exceptions.h"

#include <QPointer>

// One login attempt and the connection it gave; every caller waiting meanwhile shares it.
struct SshCommandShell::Login {
    std::shared_ptr<SharedOutcome<std::shared_ptr<SshConnection>>> outcome =
        std::make_shared<SharedOutcome<std::shared_ptr<SshConnection>>>();
    std::shared_ptr<SshConnection> connection;
};

namespace {

// Started without being awaited, so it takes its arguments by value and turns any exception into a
// failed outcome; otherwise the waiting callers would never hear of it.
QCoro::Task<> openShellLogin(SshShellLogin login, std::shared_ptr<SharedOutcome<std::shared_ptr<SshConnection>>> outcome)
{
    try {
        auto connecting = connectShellLogin(login, SshCommandShell::kConnectTimeout);
        std::shared_ptr<SshConnection> connection = co_await connecting;
        outcome->succeed(std::move(connection));
    } catch (...) {
        outcome->fail(std::current_exception());
    }
}

// Collects a process's two streams in arrival order until both have closed.
struct ShellOutputSink {
    QByteArray bytes;
    bool stdoutClosed = false;
    bool stderrClosed = false;
};

} // namespace

QCoro::Task<std::shared_ptr<SshConnection>> connectShellLogin(SshShellLogin login,
                                                              std::chrono::milliseconds connectTimeout)
{
    // Kept here until the connection is made.
    const std::shared_ptr<SshConnector> connector =
        login.connector ? login.connector : std::shared_ptr<SshConnector>(ClientSshConnector::shared());
    SshConnectionProfile profile;
    profile.host = login.host;
    profile.port = login.port;
    profile.username = login.username;
    profile.authType = SshAuthenticationType::password;
    profile.password = login.password;
    profile.connectTimeout = connectTimeout;
    auto connecting = connector->connect(std::move(profile));
    co_return co_await connecting;
}

SshCommandShell::SshCommandShell(SshShellLogin login) : login_(std::move(login)) {}

// Dropping the last owner of the kept login ends it and everything on it.
SshCommandShell::~SshCommandShell() = default;

QCoro::Task<std::shared_ptr<SshConnection>> SshCommandShell::connection()
{
    if (!current_) {
        current_ = std::make_shared<Login>();
        openShellLogin(login_, current_->outcome);
    }
    // current_ may be cleared or replaced while this coroutine is suspended. The local copy keeps
    // the attempt alive and lets the failure path drop only its own attempt, not a newer one.
    std::shared_ptr<Login> attempt = current_;
    try {
        auto waiting = SharedOutcome<std::shared_ptr<SshConnection>>::wait(attempt->outcome);
        std::shared_ptr<SshConnection> connection = co_await waiting;
        // Recorded so that execute() can tell whether the kept login is still the one that failed
        // it, and so that close() has something to close.
        attempt->connection = connection;
        co_return connection;
    } catch (...) {
        // A failed login is not kept: the next command tries again.
        if (current_ == attempt)
            current_.reset();
        throw;
    }
}

QCoro::Task<SshShellRun> SshCommandShell::run(QString command)
{
    return execute(std::move(command), std::nullopt);
}

QCoro::Task<SshShellRun> SshCommandShell::runWithInput(QString command, QByteArray input)
{
    return execute(std::move(command), std::move(input));
}

QCoro::Task<SshShellRun> SshCommandShell::runPrivileged(QString command)
{
    QByteArray input = login_.password.toUtf8();
    input.append('\n');
    // -S makes sudo read the password from standard input, where it is the first line, and the
    // empty -p prompt keeps prompt text out of the collected output.
    return execute(QStringLiteral("sudo -S -p '' ") + command, std::move(input));
}

QCoro::Task<SshShellRun> SshCommandShell::execute(QString command, std::optional<QByteArray> input)
{
    auto connecting = connection();
    std::shared_ptr<SshConnection> connection = co_await connecting;
    std::unique_ptr<SshProcessSession> process;
    try {
        auto starting = connection->startCommand(command);
        process = co_await starting;
    } catch (...) {
        // The kept login no longer carries commands (the device dropped it): the next
        // command logs in again.
        if (current_ && current_->connection == connection)
            current_.reset();
        throw;
    }
    // Shared with the signal handlers, so the buffer outlives this coroutine's frame if a handler
    // still holds it.
    auto sink = std::make_shared<ShellOutputSink>();
    QObject::connect(process.get(), &SshProcessSession::stdoutData, [sink](const QByteArray &chunk) { sink->bytes += chunk; });
    QObject::connect(process.get(), &SshProcessSession::stderrData, [sink](const QByteArray &chunk) { sink->bytes += chunk; });
    QObject::connect(process.get(), &SshProcessSession::stdoutClosed, [sink] { sink->stdoutClosed = true; });
    QObject::connect(process.get(), &SshProcessSession::stderrClosed, [sink] { sink->stderrClosed = true; });
    // Closing the input gives the command its end of file; without it a command that reads to the
    // end, such as cat, would not finish. With no input given, the stream is left open.
    if (input) {
        process->write(*input);
        auto closing = process->closeInput();
        co_await closing;
    }
    auto ending = process->exit();
    const SshProcessExit exit = co_await ending;
    // Output kept back until the streams were connected is delivered on a later turn.
    while (!sink->stdoutClosed)
        co_await nextSignal(process.get(), &SshProcessSession::stdoutClosed);
    // The flag is tested before waiting because the signal may already have fired, during the exit
    // wait or the stdout wait, and would not come again.
    while (!sink->stderrClosed)
        co_await nextSignal(process.get(), &SshProcessSession::stderrClosed);
    // Decoded only once complete, so a UTF-8 character split between two adjacent chunks comes out
    // whole.
    co_return SshShellRun{QString::fromUtf8(sink->bytes), exit.exitCode};
}

QCoro::Task<> SshCommandShell::close()
{
    // Taken out of current_ before the wait below, so a command issued while the old connection is
    // closing starts a new login instead of using it.
    std::shared_ptr<Login> closing = std::move(current_);
    if (!closing || !closing->connection)
        co_return;
    auto ending = closing->connection->close();
    co_await ending;
}
