#include "device_tools/ssh/client_ssh_connection.h"

#include "device_tools/ssh/client_sftp_connection.h"
#include "device_tools/ssh/client_ssh_forward_channel.h"
#include "device_tools/ssh/client_ssh_process_session.h"
#include "device_tools/ssh/client_ssh_remote_forward.h"
#include "device_tools/ssh/ssh_channel_resource.h"
#include "device_tools/ssh/ssh_command_watchdog.h"
#include "device_tools/ssh/ssh_messages.h"

namespace {

const QString kEmptyCommand = QStringLiteral("SSH 命令不能为空。");

struct RawCommandResult {
    QByteArray out;
    QByteArray err;
    std::optional<int> exitCode;
};

// Collects a command's output on the worker and settles the request when the channel
// closes. Output beyond the cap ends the command with a failure instead of memory.
class CommandChannel : public SshChannelResource {
public:
    CommandChannel(ssh_channel channel, std::shared_ptr<SshCompletion<RawCommandResult>> completion)
        : SshChannelResource(channel), completion_(std::move(completion))
    {
    }
    bool finished() const override { return overflowed_ || SshChannelResource::finished(); }

protected:
    void onData(bool isStderr, QByteArray bytes) override
    {
        if (overflowed_)
            return;
        (isStderr ? result_.err : result_.out).append(bytes);
        if (result_.out.size() + result_.err.size() > ClientSshConnection::kCommandOutputCap) {
            overflowed_ = true;
            completion_->fail(QStringLiteral("命令输出超过 ") +
                              SshMessages::sizeNotation(ClientSshConnection::kCommandOutputCap) +
                              QStringLiteral(" 上限，已停止读取。"));
        }
    }
    void onEnded() override
    {
        if (completion_->settled())
            return;
        // A channel that ended with the connection has no complete result.
        if (!channel() || !ssh_is_connected(ssh_channel_get_session(channel()))) {
            completion_->fail(SshMessages::kConnectionDropped);
            return;
        }
        result_.exitCode = exitCode();
        completion_->resolve(std::move(result_));
    }

private:
    std::shared_ptr<SshCompletion<RawCommandResult>> completion_;
    RawCommandResult result_;
    bool overflowed_ = false;
};

} // namespace

ClientSshConnection::ClientSshConnection(std::shared_ptr<SshWorker> worker) : worker_(std::move(worker)) {}

ClientSshConnection::~ClientSshConnection()
{
    if (!closed_) {
        worker_->closeNow();
        worker_->shutdown();
    }
}

QCoro::Task<SshCommandResult> ClientSshConnection::runCommand(QString command)
{
    if (command.trimmed().isEmpty())
        throw SshConnectionException(kEmptyCommand);
    RawCommandResult raw;
    try {
        auto request = worker_->defer<RawCommandResult>(
            [commandBytes = sshWatchedCommand(command).toUtf8()](SshWorker &worker, auto completion) {
                ssh_channel channel = openSessionChannel(worker);
                auto resource = std::make_shared<CommandChannel>(channel, completion);
                if (ssh_channel_request_exec(channel, commandBytes.constData()) != SSH_OK) {
                    const QString text = worker.lastError();
                    resource->release(true);
                    throw SshLibraryFailure(text);
                }
                worker.add(resource);
            });
        raw = co_await request;
    } catch (...) {
        throw SshConnectionException(QStringLiteral("SSH 命令执行失败：") + sshFailureText(std::current_exception()));
    }
    co_return SshCommandResult{QString::fromUtf8(raw.out), QString::fromUtf8(raw.err), raw.exitCode};
}

QCoro::Task<std::unique_ptr<SshProcessSession>> ClientSshConnection::startCommand(QString command, bool allocatePty)
{
    return startCommand(std::move(command), allocatePty, {});
}

QCoro::Task<std::unique_ptr<SshProcessSession>> ClientSshConnection::startCommand(QString command, bool allocatePty,
                                                                                 SshEnvironment environment)
{
    if (command.trimmed().isEmpty())
        throw SshConnectionException(kEmptyCommand);
    try {
        co_return co_await ClientSshProcessSession::start(worker_, command, allocatePty, std::move(environment));
    } catch (...) {
        throw SshConnectionException(QStringLiteral("无法启动远端进程：") + sshFailureText(std::current_exception()));
    }
}

QCoro::Task<std::unique_ptr<SftpConnection>> ClientSshConnection::openSftp()
{
    return ClientSftpConnection::open(worker_);
}

QCoro::Task<std::unique_ptr<SshForwardChannel>> ClientSshConnection::forwardLocal(QString host, int port)
{
    try {
        co_return co_await ClientSshForwardChannel::open(worker_, host, port);
    } catch (...) {
        throw SshConnectionException(QStringLiteral("无法建立 SSH 本地转发：") +
                                     sshFailureText(std::current_exception()));
    }
}

QCoro::Task<std::unique_ptr<SshRemoteForward>> ClientSshConnection::forwardRemote(QString host)
{
    try {
        co_return co_await ClientSshRemoteForward::open(worker_, host);
    } catch (...) {
        throw SshConnectionException(QStringLiteral("无法建立 SSH 远程转发：") +
                                     sshFailureText(std::current_exception()));
    }
}

QCoro::Task<> ClientSshConnection::close()
{
    if (closed_)
        co_return;
    closed_ = true;
    // The socket goes first: a call stuck on a device that stopped answering returns at
    // once, and requests queued behind it fail without touching the device. What is
    // awaited then is only the release of the channels, so nothing of the connection
    // outlives close().
    worker_->closeNow();
    try {
        auto request = worker_->callAlways<bool>([](SshWorker &worker) {
            worker.shutdownFromWorker();
            return true;
        });
        co_await request;
    } catch (const std::exception &) {
        // The worker had already ended.
    }
}
