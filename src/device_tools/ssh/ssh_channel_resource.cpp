#include "device_tools/ssh/ssh_channel_resource.h"

#include "device_tools/ssh/ssh_messages.h"

namespace {
constexpr int kReadChunk = 64 * 1024;
// Bytes read from one channel per pass, so one busy channel cannot starve the others.
constexpr int kReadPerPass = 1024 * 1024;
} // namespace

SshChannelResource::SshChannelResource(ssh_channel channel) : channel_(channel)
{
    ssh_callbacks_init(&callbacks_);
    callbacks_.userdata = this;
    callbacks_.channel_exit_status_function = &SshChannelResource::exitStatusArrived;
    callbacks_.channel_exit_signal_function = &SshChannelResource::exitSignalArrived;
    ssh_set_channel_callbacks(channel_, &callbacks_);
}

SshChannelResource::~SshChannelResource()
{
    if (channel_) {
        forgetCallbacks();
        ssh_channel_free(channel_);
    }
}

// A freed channel the device has not closed yet stays in the library until its close
// arrives, and an exit status on the way would reach a resource that is gone.
void SshChannelResource::forgetCallbacks()
{
    ssh_remove_channel_callbacks(channel_, &callbacks_);
}

void SshChannelResource::exitStatusArrived(ssh_session, ssh_channel, int status, void *userdata)
{
    auto *self = static_cast<SshChannelResource *>(userdata);
    self->exitCode_ = status;
    self->onStatus();
}

void SshChannelResource::exitSignalArrived(ssh_session, ssh_channel, const char *signal, int, const char *,
                                           const char *, void *userdata)
{
    auto *self = static_cast<SshChannelResource *>(userdata);
    self->exitSignal_ = QString::fromUtf8(signal ? signal : "");
    self->onStatus();
}

void SshChannelResource::writeAll(const QByteArray &bytes)
{
    if (!channel_)
        throw SshLibraryFailure(QStringLiteral("channel is closed"));
    qsizetype offset = 0;
    while (offset < bytes.size()) {
        const int written = ssh_channel_write(channel_, bytes.constData() + offset, uint32_t(bytes.size() - offset));
        if (written == SSH_ERROR)
            throw SshLibraryFailure(QString::fromUtf8(ssh_get_error(ssh_channel_get_session(channel_))));
        offset += written;
    }
}

bool SshChannelResource::readSome(SshWorker &worker, bool isStderr, bool &endOfStream)
{
    char buffer[kReadChunk];
    int total = 0;
    while (total < kReadPerPass) {
        const int count = ssh_channel_read_nonblocking(channel_, buffer, sizeof buffer, isStderr ? 1 : 0);
        if (count == SSH_EOF) {
            endOfStream = true;
            break;
        }
        if (count < 0) {
            endOfStream = true;
            // Whoever hears of the end learns first whether the connection went with it.
            worker.noteSessionState();
            end();
            break;
        }
        if (count == 0)
            break;
        total += count;
        onData(isStderr, QByteArray(buffer, count));
        if (ended_ || paused_)
            break;
    }
    return total > 0;
}

bool SshChannelResource::pump(SshWorker &worker)
{
    if (ended_ || !channel_)
        return false;
    bool outEnded = false;
    bool errEnded = false;
    bool moved = readSome(worker, false, outEnded);
    if (!ended_ && !paused_)
        moved = readSome(worker, true, errEnded) || moved;
    if (ended_)
        return moved;
    // The channel has ended once the device closed it and nothing is left buffered.
    if (ssh_channel_is_closed(channel_) && ssh_channel_poll(channel_, 0) <= 0 && ssh_channel_poll(channel_, 1) <= 0) {
        worker.noteSessionState();
        end();
    }
    return moved;
}

void SshChannelResource::end()
{
    if (ended_)
        return;
    ended_ = true;
    onEnded();
}

void SshChannelResource::release(bool sessionAlive)
{
    if (channel_) {
        forgetCallbacks();
        closeAndFreeChannel(channel_, sessionAlive);
        channel_ = nullptr;
    }
    end();
}

ssh_channel openSessionChannel(SshWorker &worker)
{
    ssh_session session = worker.session();
    ssh_channel channel = ssh_channel_new(session);
    if (!channel)
        throw SshLibraryFailure(worker.lastError());
    if (ssh_channel_open_session(channel) != SSH_OK) {
        const QString text = SshMessages::channelOpenFailureCause(worker.lastError());
        ssh_channel_free(channel);
        throw SshLibraryFailure(text);
    }
    return channel;
}

void closeAndFreeChannel(ssh_channel channel, bool sessionAlive)
{
    if (sessionAlive && ssh_channel_is_open(channel))
        ssh_channel_close(channel);
    else if (sessionAlive && ssh_channel_is_closed(channel) && ssh_is_connected(ssh_channel_get_session(channel)))
        ssh_channel_close(channel); // answer the device's close so it can free its side
    ssh_channel_free(channel);
}
