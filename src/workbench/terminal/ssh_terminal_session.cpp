/*
 * Runs one interactive shell over SSH and joins it to a terminal emulator: typed bytes and size
 * changes go to the process, and its output goes through a feeder to the screen. connect() picks
 * the connection, starts the shell and hands it to wire(), while the stage and error message tell
 * the view how things stand. Each connect and each drop raises generation_, so a coroutine or
 * report carrying an older number knows it is out of date. Shells are given up through
 * dropShell(), and dispose() is final.
 */
#include "workbench/terminal/ssh_terminal_session.h"

#include "workbench/session/workbench_connection_rule.h"
#include "workbench/terminal/terminal_locale_environment.h"

#include "common/shell_quote.h"
#include "device_tools/ssh/ssh_exceptions.h"

#include <QPointer>

namespace {

// Ends a dropped shell and, when this session opened it, its connection. Runs on by
// itself unless awaited; a failure to end either is of no use to anyone and is dropped.
QCoro::Task<> endInBackground(std::unique_ptr<SshProcessSession> process,
                              std::shared_ptr<ClientSshConnection> ownedConnection)
{
    // Both parameters are held by value in the coroutine, so they live until the ending is done
    // even if the session is deleted first. The shell goes before the connection that carries it.
    if (process) {
        try {
            auto terminating = process->terminate();
            co_await terminating;
        } catch (...) {
        }
    }
    // A separate try, so a failed terminate still lets the connection be closed.
    if (ownedConnection) {
        try {
            auto closing = ownedConnection->close();
            co_await closing;
        } catch (...) {
        }
    }
}

} // namespace

SshTerminalSession::SshTerminalSession(WorkbenchDeviceLogin login, const QString &workingDirectory, QObject *parent)
    : SshTerminalSession(std::move(login), Options{}, parent)
{
    // A folder of blanks only becomes empty, and the shell then starts without a `cd`.
    workingDirectory_ = workingDirectory.trimmed();
}

SshTerminalSession::SshTerminalSession(WorkbenchDeviceLogin login, Options options, QObject *parent)
    : QObject(parent),
      login_(std::move(login)),
      options_(std::move(options)),
      terminal_(new TerminalEmulator(24, 80, options_.scrollbackLines, this)),
      controller_(new TerminalController(terminal_, this)),
      output_(new TerminalOutputFeeder(terminal_, this))
{
    QObject::connect(terminal_, &TerminalEmulator::input, this, [this](const QByteArray &bytes) {
        // Bytes typed while no shell runs are dropped, not kept for the next one.
        if (process_ && !bytes.isEmpty())
            process_->write(bytes);
    });
    QObject::connect(terminal_, &TerminalEmulator::sizeChanged, this, [this](int columns, int rows) {
        // A size change without a shell needs no storing: wire() reads the emulator's size when
        // the next shell arrives.
        if (process_)
            process_->resizeTerminal(columns, rows);
    });
}

SshTerminalSession::~SshTerminalSession()
{
    dispose();
}

void SshTerminalSession::notify()
{
    // After dispose() nothing is signalled, so views are not called back from the destructor.
    if (!disposed_)
        Q_EMIT changed();
}

void SshTerminalSession::startConnect()
{
    connect(); // not awaited: the stage tells the view how it went
}

QCoro::Task<> SshTerminalSession::connect()
{
    if (disposed_ || process_ || isConnecting())
        co_return;
    // The number identifies this attempt. If it is 5 and close() runs during a wait, generation_
    // becomes 6 and superseded() is true on resuming.
    const int generation = ++generation_;
    connectingAttempt_ = generation;
    stage_ = SshTerminalStage::Connecting;
    errorMessage_.clear();
    notify();

    QPointer<SshTerminalSession> self(this);
    // Copies made before the first wait: setWorkingDirectory() may change the member meanwhile,
    // and `directory` must stay the folder the shell was really started in.
    const WorkbenchDeviceLogin login = login_;
    const QString directory = workingDirectory_;
    const QString command = startCommand(directory);
    const SshEnvironment environment = terminalLocaleEnvironment();
    // A close or a newer connect while this one waited: what it brought is ended.
    const auto superseded = [self, generation] { return !self || self->disposed_ || self->generation_ != generation; };
    try {
        std::unique_ptr<SshProcessSession> process;
        std::shared_ptr<ClientSshConnection> connection = WorkbenchConnectionRule::sharedClientConnection(login);
        // In this mode a missing shared connection or a refused start goes to the outer catch and
        // fails the attempt, instead of leading to a private connection.
        if (options_.sharedConnectionOnly) {
            if (!connection)
                throw SshConnectionException(QStringLiteral("设备连接已关闭。"));
            auto starting = connection->startCommand(command, true, environment);
            process = co_await starting;
            if (superseded()) {
                endInBackground(std::move(process), nullptr);
                co_return;
            }
        } else if (connection) {
            try {
                auto starting = connection->startCommand(command, true, environment);
                process = co_await starting;
            } catch (...) {
                // The shared connection refused: this attempt goes on with its own.
                connection.reset();
            }
            // Tested after a refusal as well, so an outdated attempt does not go on to open a
            // connection. The process is null then, which endInBackground() accepts.
            if (superseded()) {
                endInBackground(std::move(process), nullptr);
                co_return;
            }
        }
        if (!process) {
            auto opening = WorkbenchConnectionRule::openOwnConnection(
                login, WorkbenchConnectionRule::kToolConnectTimeout,
                std::make_exception_ptr(SshConnectionException(QStringLiteral("当前设备连接不支持交互式 SSH 终端。"))));
            connection = co_await opening;
            if (superseded()) {
                endInBackground(nullptr, connection);
                co_return;
            }
            // Stored before the shell start is awaited, so that a close() during the wait, or the
            // one in the catch below, finds the connection marked as owned and ends it.
            connection_ = connection;
            ownsConnection_ = true;
            auto starting = connection->startCommand(command, true, environment);
            process = co_await starting;
            if (superseded()) {
                // Its connection went with the close that superseded it.
                endInBackground(std::move(process), nullptr);
                co_return;
            }
        } else {
            connection_ = connection;
            ownsConnection_ = false;
        }
        process_ = std::move(process);
        wire(process_.get(), generation);
        // The start command has already entered this folder, so it is recorded to keep it from
        // being typed again. If the shell started in /a and the folder became /b meanwhile, the
        // two differ and the next call types a `cd` to /b.
        if (!directory.isEmpty())
            appliedDirectory_ = directory;
        // A folder changed while the shell started is typed at its prompt.
        applyWorkingDirectory();
        stage_ = SshTerminalStage::Connected;
        notify();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // Must come before close(), which raises generation_ and would also drop the shell of a
        // newer attempt.
        if (superseded())
            co_return;
        close();
        stage_ = SshTerminalStage::Failed;
        errorMessage_ = failureMessage(error);
        notify();
    }
    // Compared with the attempt number, not generation_, because the close() after a failure has
    // already raised that. A newer attempt has put its own number here and keeps it.
    if (self && self->connectingAttempt_ == generation)
        self->connectingAttempt_ = 0;
}

QString SshTerminalSession::failureMessage(const std::exception_ptr &error) const
{
    // When a private connection is allowed, every failure gets the same text naming the host.
    // Otherwise an SshConnectionException shows its own message, and anything else the general one
    // at the end.
    if (!options_.sharedConnectionOnly)
        return QStringLiteral("无法连接到 ") + login_.host + QStringLiteral("，请确认设备在线并已开启 SSH 服务。");
    try {
        std::rethrow_exception(error);
    } catch (const SshConnectionException &known) {
        return known.message();
    } catch (...) {
    }
    return QStringLiteral("设备终端连接失败，请检查设备连接后重试。");
}

void SshTerminalSession::wire(SshProcessSession *process, int generation)
{
    // A new shell starts a new byte stream: no half character of the old one is kept.
    output_->restartStreams();
    QObject::connect(process, &SshProcessSession::stdoutData, this, [this](const QByteArray &chunk) {
        output_->append(TerminalOutputFeeder::Stream::output, chunk);
    });
    QObject::connect(process, &SshProcessSession::stderrData, this, [this](const QByteArray &chunk) {
        output_->append(TerminalOutputFeeder::Stream::errors, chunk);
    });
    // The end of stdout and the exit are both reported, in either order, and the stage test in
    // onDone() lets only the first count. With reportsEnd set, onDone() ignores this one, since
    // only the exit carries a code or signal.
    QObject::connect(process, &SshProcessSession::stdoutClosed, this, [this, generation] { onDone(generation); });
    watchExit(process, generation);
    // The terminal starts at 80 by 24; an emulator already laid out at another size
    // (a view shown before, a retry) tells the new shell its real size at once.
    if (terminal_->columns() != 80 || terminal_->rows() != 24)
        process->resizeTerminal(terminal_->columns(), terminal_->rows());
}

QCoro::Task<> SshTerminalSession::watchExit(SshProcessSession *process, int generation)
{
    // Dropping the shell does not cancel this wait. Session and process may both be gone when it
    // resumes, so they are tested before any member is used, and the handlers then compare the
    // generation.
    QPointer<SshTerminalSession> self(this);
    QPointer<SshProcessSession> watched(process);
    const bool reportsEnd = options_.reportsEnd;
    try {
        auto exiting = process->exit();
        const SshProcessExit exit = co_await exiting;
        if (!self || !watched)
            co_return;
        if (reportsEnd)
            onEnded(generation, exit);
        else
            onDone(generation);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!self || !watched)
            co_return;
        if (reportsEnd)
            onEndFailed(generation, failureMessage(error));
        else
            onDone(generation);
    }
}

void SshTerminalSession::onDone(int generation)
{
    if (options_.reportsEnd || disposed_ || generation != generation_ || stage_ != SshTerminalStage::Connected)
        return;
    // process_ is kept, so a plain connect() would return at once. retry() and restart() drop it
    // first.
    stage_ = SshTerminalStage::Failed;
    errorMessage_ = QStringLiteral("会话已结束。");
    notify();
}

// The shell has ended by itself: nothing is left to end, and the next connect() starts
// a new one below its output.
void SshTerminalSession::onEnded(int generation, const SshProcessExit &exit)
{
    if (disposed_ || generation != generation_ || stage_ != SshTerminalStage::Connected)
        return;
    // Makes any later report from this shell out of date.
    ++generation_;
    if (process_) {
        QObject::disconnect(process_.get(), nullptr, this, nullptr);
        // This can run from within the process's own exit report, so the object is left to the
        // event loop to delete.
        process_.release()->deleteLater();
    }
    connection_.reset();
    appliedDirectory_.reset();
    stage_ = SshTerminalStage::Disconnected;
    // A signal takes precedence over an exit code. Code 127 is shown as a number, while code 0 or
    // no status at all gives the plain text.
    if (exit.signal && !exit.signal->isEmpty())
        errorMessage_ = QStringLiteral("终端会话已由远端信号 ") + *exit.signal + QStringLiteral(" 结束。");
    else if (exit.exitCode && *exit.exitCode != 0)
        errorMessage_ = QStringLiteral("终端会话已结束（退出码 ") + QString::number(*exit.exitCode) + QStringLiteral("）。");
    else
        errorMessage_ = QStringLiteral("终端会话已结束。");
    notify();
}

void SshTerminalSession::onEndFailed(int generation, const QString &message)
{
    if (disposed_ || generation != generation_ || stage_ != SshTerminalStage::Connected)
        return;
    // Here it is not known that the shell has ended, so it is terminated, unlike in onEnded(). The
    // stage is set afterwards.
    close();
    stage_ = SshTerminalStage::Failed;
    errorMessage_ = message;
    notify();
}

QString SshTerminalSession::startCommand(const QString &directory) const
{
    // The shell starts in the folder. Typed as its first line instead, the line reached
    // the pseudo-terminal while the shell was still starting: the terminal echoed it,
    // and the shell's line editor showed it again when it read it.
    if (directory.isEmpty())
        return options_.command;
    // The `--` keeps a folder name that begins with a dash from being read as an option. With `;`
    // the command runs even if the folder cannot be entered, so the user still gets a shell.
    return QStringLiteral("cd -- ") + shellQuote(directory) + QStringLiteral("; ") + options_.command;
}

void SshTerminalSession::applyWorkingDirectory()
{
    // An empty folder types nothing and leaves the shell where it is.
    if (!process_ || workingDirectory_.isEmpty() || appliedDirectory_ == workingDirectory_)
        return;
    process_->write((QStringLiteral("cd -- ") + shellQuote(workingDirectory_) + u'\n').toUtf8());
    appliedDirectory_ = workingDirectory_;
}

void SshTerminalSession::setWorkingDirectory(const QString &directory)
{
    if (disposed_)
        return;
    const QString trimmed = directory.trimmed();
    if (trimmed == workingDirectory_)
        return;
    workingDirectory_ = trimmed;
    // Forgets the last folder typed, which matters when the new one is empty: going from /a to
    // none and back to /a types the `cd` again.
    appliedDirectory_.reset();
    applyWorkingDirectory();
    notify();
}

void SshTerminalSession::retry()
{
    if (disposed_ || isConnecting())
        return;
    // Needed before connect(), which does nothing while process_ is set. The old shell ends in the
    // background while the new one starts.
    close();
    connect();
}

void SshTerminalSession::restart()
{
    if (disposed_ || isConnecting())
        return;
    // After the old shell's output still queued.
    output_->restartStreams();
    // The old output stays on the screen, and the line break makes the new shell begin below it.
    output_->append(TerminalOutputFeeder::Stream::output, QByteArrayLiteral("\r\n"));
    close();
    connect();
}

QCoro::Task<> SshTerminalSession::closeShell()
{
    if (disposed_)
        co_return;
    QPointer<SshTerminalSession> self(this);
    // Unlike close(), this waits for the shell and an owned connection to end before the stage
    // changes. The session may be deleted or disposed in that time, hence the test after it.
    auto ending = dropShell();
    co_await ending;
    if (!self || self->disposed_)
        co_return;
    stage_ = options_.reportsEnd ? SshTerminalStage::Disconnected : SshTerminalStage::Failed;
    errorMessage_.clear();
    notify();
}

void SshTerminalSession::interrupt()
{
    if (stage_ == SshTerminalStage::Connected && process_)
        process_->write(QByteArray(1, '\x03'));
}

void SshTerminalSession::clear()
{
    if (disposed_)
        return;
    // Output still queued would land on the cleared screen; it is dropped with it.
    output_->clear();
    // Erases the screen and moves the cursor to the top left. This goes to the emulator, not to
    // the shell, so no new prompt is printed.
    terminal_->write(u"\x1b[2J\x1b[H");
    terminal_->clearScrollback();
    notify();
}

void SshTerminalSession::close()
{
    // The returned task is not awaited: a QCoro task starts at once and runs on when it is
    // discarded.
    dropShell();
}

// Not a coroutine itself: all members are emptied before it returns, and only the ending remains
// to be awaited. A new connect() may therefore follow immediately.
QCoro::Task<> SshTerminalSession::dropShell()
{
    ++generation_;
    std::unique_ptr<SshProcessSession> process = std::move(process_);
    // Stops late output or an end report of the old shell from reaching the emulator that the next
    // shell will use.
    if (process)
        QObject::disconnect(process.get(), nullptr, this, nullptr);
    // A shared connection is only let go of, never closed.
    std::shared_ptr<ClientSshConnection> owned = ownsConnection_ ? connection_ : nullptr;
    connection_.reset();
    ownsConnection_ = false;
    appliedDirectory_.reset();
    return endInBackground(std::move(process), std::move(owned));
}

void SshTerminalSession::dispose()
{
    if (disposed_)
        return;
    // Set before close(), so nothing is signalled from here on and a waiting connect() finds
    // itself superseded when it resumes. The destructor calls this again without effect.
    disposed_ = true;
    close();
    output_->clear();
    controller_->dispose();
}
