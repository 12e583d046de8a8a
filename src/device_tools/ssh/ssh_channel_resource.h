#pragma once

#include "device_tools/ssh/ssh_worker.h"

#include <libssh/callbacks.h>

#include <QByteArray>

// A channel owned by the worker whose incoming data is read between requests. The
// subclass decides what happens to the data and to the channel's end.
class SshChannelResource : public SshResource {
public:
    // Takes ownership of an open channel.
    explicit SshChannelResource(ssh_channel channel);
    ~SshChannelResource() override;

    ssh_channel channel() const { return channel_; }
    const std::optional<int> &exitCode() const { return exitCode_; }
    const std::optional<QString> &exitSignal() const { return exitSignal_; }

    // Sends bytes, waiting for channel window as needed.
    void writeAll(const QByteArray &bytes);

    bool pumping() const override { return channel_ != nullptr && !ended_ && !paused_; }
    bool finished() const override { return ended_; }
    bool pump(SshWorker &worker) override;
    void release(bool sessionAlive) override;

    // Stops reading (the channel window then fills and the far end waits).
    void setPaused(bool paused) { paused_ = paused; }

protected:
    virtual void onData(bool isStderr, QByteArray bytes) = 0;
    virtual void onStatus() {}
    // Called once: the channel closed, failed, or the connection ended.
    virtual void onEnded() = 0;

private:
    void forgetCallbacks();
    static void exitStatusArrived(ssh_session, ssh_channel, int status, void *userdata);
    static void exitSignalArrived(ssh_session, ssh_channel, const char *signal, int core, const char *errmsg,
                                  const char *lang, void *userdata);
    bool readSome(SshWorker &worker, bool isStderr, bool &endOfStream);
    void end();

    ssh_channel channel_;
    ssh_channel_callbacks_struct callbacks_{};
    std::optional<int> exitCode_;
    std::optional<QString> exitSignal_;
    bool ended_ = false;
    bool paused_ = false;
};

// Opens a session channel; throws SshLibraryFailure with the library's text. A channel
// that failed to open is freed without a close (sshd drops the whole connection when it
// sees a close for a channel it never opened).
ssh_channel openSessionChannel(SshWorker &worker);

// Frees a channel that was opened: closes it first when the connection still lives.
void closeAndFreeChannel(ssh_channel channel, bool sessionAlive);
