#include "workbench/terminal/ssh_terminal_session.h"

#include "workbench/session/workbench_connection_rule.h"

#include "common/shell_quote.h"
#include "device_tools/ssh/ssh_exceptions.h"

#include <QPointer>

namespace {

// Ends a dropped shell and, when this session opened it, its connection. Runs on by
// itself: the session does not wait for a shell to go away.
QCoro::Task<> endInBackground(std::unique_ptr<SshProcessSession> process,
                              std::shared_ptr<ClientSshConnection> ownedConnection)
{
    if (process) {
        auto terminating = process->terminate();
        co_await terminating;
    }
    if (ownedConnection) {
        auto closing = ownedConnection->close();
        co_await closing;
    }
}

} // namespace

SshTerminalSession::SshTerminalSession(WorkbenchDeviceLogin login, const QString &workingDirectory, QObject *parent)
    : QObject(parent),
      login_(std::move(login)),
      terminal_(new TerminalEmulator(24, 80, TerminalEmulator::kDefaultScrollbackLines, this)),
      controller_(new TerminalController(terminal_, this)),
      output_(new TerminalOutputFeeder(terminal_, this)),
      workingDirectory_(workingDirectory.trimmed())
{
    QObject::connect(terminal_, &TerminalEmulator::input, this, [this](const QByteArray &bytes) {
        if (process_ && !bytes.isEmpty())
            process_->write(bytes);
    });
    QObject::connect(terminal_, &TerminalEmulator::sizeChanged, this, [this](int columns, int rows) {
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
    if (!disposed_)
        Q_EMIT changed();
}

void SshTerminalSession::startConnect()
{
    connect(); // not awaited: the stage tells the view how it went
}

QCoro::Task<> SshTerminalSession::connect()
{
    if (disposed_ || connecting_ || process_)
        co_return;
    const int generation = ++generation_;
    connecting_ = true;
    stage_ = SshTerminalStage::Connecting;
    errorMessage_.clear();
    notify();

    QPointer<SshTerminalSession> self(this);
    const WorkbenchDeviceLogin login = login_;
    try {
        std::unique_ptr<SshProcessSession> process;
        std::shared_ptr<ClientSshConnection> connection = WorkbenchConnectionRule::sharedClientConnection(login);
        if (connection) {
            try {
                auto starting = connection->startCommand(kShellCommand, true);
                process = co_await starting;
            } catch (...) {
                // The shared connection refused: this attempt goes on with its own.
                connection.reset();
            }
            if (!self)
                co_return;
        }
        if (!process) {
            auto opening = WorkbenchConnectionRule::openOwnConnection(
                login, WorkbenchConnectionRule::kToolConnectTimeout,
                std::make_exception_ptr(SshConnectionException(QStringLiteral("当前设备连接不支持交互式 SSH 终端。"))));
            connection = co_await opening;
            if (!self) {
                endInBackground(nullptr, connection);
                co_return;
            }
            connection_ = connection;
            ownsConnection_ = true;
            auto starting = connection->startCommand(kShellCommand, true);
            process = co_await starting;
            if (!self) {
                endInBackground(std::move(process), connection);
                co_return;
            }
        } else {
            connection_ = connection;
            ownsConnection_ = false;
        }
        process_ = std::move(process);
        wire(process_.get(), generation);
        applyWorkingDirectory();
        if (disposed_) {
            close();
            connecting_ = false;
            co_return;
        }
        stage_ = SshTerminalStage::Connected;
        notify();
    } catch (...) {
        if (!self)
            co_return;
        close();
        if (!disposed_) {
            stage_ = SshTerminalStage::Failed;
            errorMessage_ = QStringLiteral("无法连接到 ") + login.host + QStringLiteral("，请确认设备在线并已开启 SSH 服务。");
            notify();
        }
    }
    connecting_ = false;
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
    QObject::connect(process, &SshProcessSession::stdoutClosed, this, [this, generation] { onDone(generation); });
    watchExit(process, generation);
    // The terminal starts at 80 by 24; an emulator already laid out at another size
    // (a view shown before, a retry) tells the new shell its real size at once.
    if (terminal_->columns() != 80 || terminal_->rows() != 24)
        process->resizeTerminal(terminal_->columns(), terminal_->rows());
}

QCoro::Task<> SshTerminalSession::watchExit(SshProcessSession *process, int generation)
{
    QPointer<SshTerminalSession> self(this);
    QPointer<SshProcessSession> watched(process);
    auto exiting = process->exit();
    co_await exiting;
    if (self && watched)
        onDone(generation);
}

void SshTerminalSession::onDone(int generation)
{
    if (disposed_ || generation != generation_ || stage_ != SshTerminalStage::Connected)
        return;
    stage_ = SshTerminalStage::Failed;
    errorMessage_ = QStringLiteral("会话已结束。");
    notify();
}

void SshTerminalSession::applyWorkingDirectory()
{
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
    appliedDirectory_.reset();
    applyWorkingDirectory();
    notify();
}

void SshTerminalSession::retry()
{
    if (disposed_ || connecting_)
        return;
    close();
    connect();
}

void SshTerminalSession::restart()
{
    if (disposed_ || connecting_)
        return;
    // After the old shell's output still queued.
    output_->restartStreams();
    output_->append(TerminalOutputFeeder::Stream::output, QByteArrayLiteral("\r\n"));
    close();
    connect();
}

void SshTerminalSession::close()
{
    ++generation_;
    std::unique_ptr<SshProcessSession> process = std::move(process_);
    if (process)
        QObject::disconnect(process.get(), nullptr, this, nullptr);
    std::shared_ptr<ClientSshConnection> owned = ownsConnection_ ? connection_ : nullptr;
    connection_.reset();
    ownsConnection_ = false;
    appliedDirectory_.reset();
    if (process || owned)
        endInBackground(std::move(process), std::move(owned));
}

void SshTerminalSession::dispose()
{
    if (disposed_)
        return;
    disposed_ = true;
    close();
    output_->clear();
    controller_->dispose();
}
