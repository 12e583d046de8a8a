#include "device_tools/ssh/ssh_worker.h"

#include <libssh/server.h>

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// While channels are being pumped, libssh may already hold their data in its own
// buffers although the socket is quiet (one channel's read can take in packets for
// another after that one was pumped); this bounds how long such data waits. A session
// that stays quiet backs off to the longer bound, so an open terminal left idle does not
// wake the thread two hundred times a second.
constexpr int kPumpPollMs = 5;
constexpr int kQuietPumpPollMs = 80;

// 5, 10, 20, 40, then 80 ms.
int pumpPollMs(int quietRounds) { return std::min(kQuietPumpPollMs, kPumpPollMs << std::min(quietRounds, 4)); }

std::chrono::steady_clock::rep steadyNow() { return std::chrono::steady_clock::now().time_since_epoch().count(); }
} // namespace

SshWorker::SshWorker(SshLiveness liveness, QString login, std::shared_ptr<SftpUploadFolders> uploadFolders)
    : liveness_(liveness), login_(std::move(login)), uploadFolders_(std::move(uploadFolders))
{
    if (::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        wakePipe_[0] = wakePipe_[1] = -1;
    lastKeepAlive_ = std::chrono::steady_clock::now();
    thread_ = std::thread([this] {
        ::pthread_setname_np(::pthread_self(), "ssh-worker");
        run();
    });
    watcher_ = std::thread([this] {
        ::pthread_setname_np(::pthread_self(), "ssh-watcher");
        watch();
    });
}

SshWorker::~SshWorker()
{
    // Disposal never waits for a device: a call blocked on it returns once the socket
    // is shut down.
    closeNow();
    shutdown();
    {
        std::lock_guard lock(mutex_);
        watcherStop_ = true;
    }
    watcherWake_.notify_all();
    if (watcher_.joinable())
        watcher_.join();
    // The last owner may be a job running on the worker itself; then the thread ends by
    // itself and must not join itself.
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
    for (int fd : wakePipe_) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool SshWorker::post(Job job)
{
    {
        std::lock_guard lock(mutex_);
        if (ended_)
            return false;
        jobs_.push_back(std::move(job));
    }
    wake();
    return true;
}

void SshWorker::wake()
{
    if (wakePipe_[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] auto written = ::write(wakePipe_[1], &byte, 1);
    }
}

void SshWorker::shutdown()
{
    post([](SshWorker &worker) { worker.shutdownFromWorker(); });
}

void SshWorker::shutdownFromWorker()
{
    endSession();
    stopping_ = true;
}

ssh_session SshWorker::session() const
{
    if (!session_)
        throw SshLibraryFailure(goneText().value_or(SshMessages::kConnectionClosed));
    return session_;
}

std::optional<QString> SshWorker::goneText() const
{
    std::lock_guard lock(mutex_);
    return goneText_;
}

void SshWorker::markGoneLocked(const QString &text)
{
    if (!goneText_)
        goneText_ = text;
    if (socketFd_ >= 0)
        ::shutdown(socketFd_, SHUT_RDWR);
    wake();
}

void SshWorker::closeNow()
{
    std::lock_guard lock(mutex_);
    markGoneLocked(SshMessages::kConnectionClosed);
}

void SshWorker::noteSessionState()
{
    if (!session_ || ssh_is_connected(session_))
        return;
    std::lock_guard lock(mutex_);
    if (!goneText_)
        goneText_ = SshMessages::kConnectionDropped;
}

std::exception_ptr SshWorker::failureFor(std::exception_ptr error)
{
    noteSessionState();
    if (auto gone = goneText())
        return std::make_exception_ptr(SshLibraryFailure(*gone));
    return error;
}

void SshWorker::settleGlobalRequests()
{
    // In blocking mode this waits for the answer of a keep-alive still pending, or sends
    // one and waits for its answer; either way no global request is left open.
    ssh_send_keepalive(session());
}

void SshWorker::sendKeepAlive()
{
    // Sent without waiting: the watcher sees the answer arrive on the socket. A call
    // either sends a request or collects the answer of the previous one, so the second
    // call makes sure one request is out.
    ssh_set_blocking(session_, 0);
    ssh_send_keepalive(session_);
    ssh_send_keepalive(session_);
    ssh_set_blocking(session_, 1);
    lastKeepAlive_ = std::chrono::steady_clock::now();
}

void SshWorker::setBusy(bool busy)
{
    if (busy && !busy_.load())
        busySince_ = steadyNow();
    busy_ = busy;
}

void SshWorker::watch()
{
    using Clock = std::chrono::steady_clock;
    const auto shortest = std::min(liveness_.interval, liveness_.idleInterval);
    const auto tick = std::clamp<std::chrono::milliseconds>(shortest / 10, std::chrono::milliseconds(10),
                                                            std::chrono::milliseconds(250));
    std::unique_lock lock(mutex_);
    int watchedFd = -1;
    std::optional<quint64> received;
    Clock::time_point lastArrival = Clock::now();
    while (!watcherStop_) {
        watcherWake_.wait_for(lock, tick);
        if (watcherStop_ || goneText_ || socketFd_ < 0)
            continue;
        const auto now = Clock::now();
        if (socketFd_ != watchedFd) {
            watchedFd = socketFd_;
            received.reset();
            lastArrival = now;
        }
        const auto count = socketBytesReceived(watchedFd);
        if (!count)
            continue;
        if (count != received) {
            received = count;
            lastArrival = now;
        }
        const bool busy = busy_.load();
        auto since = lastArrival;
        if (busy)
            since = std::max(since, Clock::time_point(Clock::duration(busySince_.load())));
        const auto limit = busy ? liveness_.bound() : liveness_.idleBound();
        // A device that ended the connection is gone, not silent: when this thread sees
        // the bound pass before the session's own thread has read the end (a busy or
        // starved machine), it still says so.
        if (now - since > limit)
            markGoneLocked(socketClosedByPeer(watchedFd) ? SshMessages::kConnectionDropped
                                                         : SshMessages::connectionUnresponsive(limit));
    }
}

void SshWorker::adoptSession(ssh_session session)
{
    session_ = session;
    {
        std::lock_guard lock(mutex_);
        socketFd_ = ssh_get_fd(session_);
    }
    // The event lets the loop read incoming packets (window adjustments, keep-alive
    // replies, channel data) into libssh's buffers while no request is running.
    event_ = ssh_event_new();
    if (event_)
        ssh_event_add_session(event_, session_);
    lastKeepAlive_ = std::chrono::steady_clock::now();
}

quint64 SshWorker::add(std::shared_ptr<SshResource> resource)
{
    const quint64 id = nextId_++;
    resources_.emplace(id, std::move(resource));
    return id;
}

void SshWorker::remove(quint64 id)
{
    const auto found = resources_.find(id);
    if (found == resources_.end())
        return;
    auto resource = found->second;
    resources_.erase(found);
    for (auto it = forwardListeners_.begin(); it != forwardListeners_.end();) {
        it = it->second == id ? forwardListeners_.erase(it) : std::next(it);
    }
    resource->release(session_ != nullptr && ssh_is_connected(session_) && !goneText());
}

void SshWorker::listenForwards(int port, quint64 listenerId) { forwardListeners_[port] = listenerId; }

QString SshWorker::lastError() const
{
    return session_ ? QString::fromUtf8(ssh_get_error(session_))
                    : goneText().value_or(SshMessages::kConnectionClosed);
}

void SshWorker::endSession()
{
    // Nothing is sent on a connection that has ended: it would wait for the device.
    const bool alive = session_ != nullptr && ssh_is_connected(session_) && !goneText();
    // Channels and SFTP sessions go first: they reference the session.
    auto resources = std::move(resources_);
    resources_.clear();
    forwardListeners_.clear();
    for (auto &[id, resource] : resources)
        resource->release(alive);
    if (event_) {
        if (session_)
            ssh_event_remove_session(event_, session_);
        ssh_event_free(event_);
        event_ = nullptr;
    }
    if (session_) {
        {
            // The watcher must not touch the descriptor once the library closes it.
            std::lock_guard lock(mutex_);
            socketFd_ = -1;
        }
        if (alive)
            ssh_disconnect(session_);
        ssh_free(session_);
        session_ = nullptr;
    }
}

bool SshWorker::pumpAll()
{
    bool moved = false;
    // A pump may remove resources (its own included), so walk a snapshot.
    std::vector<std::pair<quint64, std::shared_ptr<SshResource>>> active;
    for (const auto &entry : resources_) {
        if (entry.second->pumping())
            active.push_back(entry);
    }
    for (auto &[id, resource] : active) {
        if (!resources_.count(id))
            continue;
        moved = resource->pump(*this) || moved;
        if (resource->finished())
            remove(id);
    }
    if (!forwardListeners_.empty())
        acceptForwarded();
    return moved;
}

void SshWorker::acceptForwarded()
{
    for (;;) {
        int port = 0;
        ssh_channel channel = ssh_channel_open_forward_port(session_, 0, &port, nullptr, nullptr);
        if (!channel)
            return;
        const auto listener = forwardListeners_.find(port);
        if (listener == forwardListeners_.end() || !resources_.count(listener->second)) {
            ssh_channel_close(channel);
            ssh_channel_free(channel);
            continue;
        }
        get<SshForwardListener>(listener->second)->deliver(*this, channel);
    }
}

void SshWorker::run()
{
    // Pump rounds in a row that moved nothing and had no job before them.
    int quietRounds = 0;
    for (;;) {
        std::deque<Job> jobs;
        {
            std::lock_guard lock(mutex_);
            jobs.swap(jobs_);
            if (jobs.empty() && stopping_) {
                ended_ = true;
                watcherStop_ = true;
                watcherWake_.notify_all();
                return;
            }
        }
        if (!jobs.empty()) {
            setBusy(true);
            quietRounds = 0;
        }
        for (auto &job : jobs)
            job(*this);
        if (stopping_)
            continue;
        noteSessionState();
        if (session_ && goneText()) {
            // Lost, dropped or closed: release everything and let the thread end.
            shutdownFromWorker();
            continue;
        }

        bool pumping = false;
        for (const auto &entry : resources_)
            pumping = pumping || entry.second->pumping();
        bool moved = false;
        if (session_ && (pumping || !forwardListeners_.empty())) {
            moved = pumpAll();
            pumping = true;
        }
        setBusy(pumping);
        if (moved) {
            quietRounds = 0;
            continue;
        }

        const auto now = std::chrono::steady_clock::now();
        const bool connected = session_ && ssh_is_connected(session_);
        const auto pace = pumping ? liveness_.interval : liveness_.idleInterval;
        if (connected && now - lastKeepAlive_ >= pace)
            sendKeepAlive();
        const auto untilKeepAlive =
            std::chrono::duration_cast<std::chrono::milliseconds>(pace - (now - lastKeepAlive_));
        pollfd fds[2] = {{wakePipe_[0], POLLIN, 0}, {-1, POLLIN, 0}};
        nfds_t count = 1;
        if (connected) {
            fds[1].fd = ssh_get_fd(session_);
            count = fds[1].fd >= 0 ? 2 : 1;
        }
        int timeout = -1;
        if (pumping) {
            timeout = pumpPollMs(quietRounds);
            if (connected)
                timeout = int(std::clamp<qint64>(untilKeepAlive.count(), 1, timeout));
            quietRounds = std::min(quietRounds + 1, 4);
        } else if (connected)
            timeout = int(std::max<qint64>(1, untilKeepAlive.count()));
        ::poll(fds, count, timeout);
        if (fds[0].revents & POLLIN) {
            char buffer[64];
            while (::read(wakePipe_[0], buffer, sizeof buffer) > 0) {
            }
        }
        if (count == 2 && fds[1].revents != 0 && event_)
            ssh_event_dopoll(event_, 0);
    }
}
