#pragma once

#include "device_tools/ssh/ssh_exceptions.h"
#include "device_tools/ssh/ssh_liveness.h"
#include "device_tools/ssh/ssh_messages.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <libssh/libssh.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class SftpUploadFolders;
class SshWorker;
template<typename T>
class SshCompletion;
template<typename T>
class SshWorkerCall;

// Something the worker owns on behalf of the UI side: a channel, an SFTP session, an
// open remote file, a remote listener. Created, used and released on the worker thread.
class SshResource {
public:
    virtual ~SshResource() = default;
    // Called between requests while pumping() holds; true when it moved any data.
    virtual bool pump(SshWorker &) { return false; }
    virtual bool pumping() const { return false; }
    // True once the resource has nothing more to do; the worker then releases it.
    virtual bool finished() const { return false; }
    // Frees the library objects and gives final events. The session may already be gone
    // (sessionAlive false): then nothing may be sent.
    virtual void release(bool sessionAlive) = 0;
};

// A channel the device opened towards one of our remote listeners.
class SshForwardListener : public SshResource {
public:
    virtual void deliver(SshWorker &worker, ssh_channel channel) = 0;
};

// Hands events to an object on the UI thread for as long as that object lives. The
// object detaches in its destructor; events already queued for it are dropped by Qt.
class SshMailbox {
public:
    explicit SshMailbox(QObject *target) : target_(target) {}
    void post(std::function<void()> event)
    {
        std::lock_guard lock(mutex_);
        if (target_)
            QMetaObject::invokeMethod(target_, std::move(event), Qt::QueuedConnection);
    }
    void detach()
    {
        std::lock_guard lock(mutex_);
        target_ = nullptr;
    }

private:
    std::mutex mutex_;
    QObject *target_;
};

// The one thread that owns a libssh session (which is not thread-safe) and every
// channel on it. The UI thread queues requests and awaits them with call(); channel
// work that goes on by itself (process output, forwards) is pumped between requests.
//
// A second thread watches the socket: when the device sends nothing for the liveness
// bound although keep-alives or requests expect an answer, the connection is lost. The
// watcher then shuts the socket down, which ends the library call the worker may be
// blocked in, and every pending and later request fails with the reason. Once a
// connection has ended (lost, dropped by the device, or closed) it never comes back.
class SshWorker : public std::enable_shared_from_this<SshWorker> {
public:
    using Job = std::function<void(SshWorker &)>;

    // login: who is logged in where ("user@host:port"), for what outlives one connection
    // to the device (the partial files of uploads it could not finish); uploadFolders:
    // where its uploads note their folders for a later sweep (none: not noted).
    explicit SshWorker(SshLiveness liveness = {}, QString login = {},
                       std::shared_ptr<SftpUploadFolders> uploadFolders = {});
    ~SshWorker();
    SshWorker(const SshWorker &) = delete;
    SshWorker &operator=(const SshWorker &) = delete;

    // Queues a job; false when the worker has ended (the job then never runs).
    bool post(Job job);

    // Runs fn on the worker and resumes the awaiting coroutine on the UI thread with its
    // result or its failure.
    template<typename T>
    auto call(std::function<T(SshWorker &)> fn);

    // Like call(), but the body settles the completion itself, possibly later.
    template<typename T>
    auto defer(std::function<void(SshWorker &, std::shared_ptr<SshCompletion<T>>)> body);

    // Like call(), but runs even once the connection has ended (for the final release).
    template<typename T>
    auto callAlways(std::function<T(SshWorker &)> fn);

    const QString &login() const { return login_; }
    const std::shared_ptr<SftpUploadFolders> &uploadFolders() const { return uploadFolders_; }

    // Why the connection has ended, once it has: closed, dropped or unresponsive.
    std::optional<QString> goneText() const;
    // From any thread: marks the connection closed and shuts its socket down, so that a
    // library call blocked on the device returns at once.
    void closeNow();

    // Releases every resource, ends the session and lets the thread finish once the jobs
    // already queued have run (they fail: the session is gone).
    void shutdown();
    // The same, from a job already running on the worker.
    void shutdownFromWorker();

    // Worker-thread side.
    ssh_session session() const; // throws SshLibraryFailure once the session is gone
    bool hasSession() const { return session_ != nullptr; }
    void adoptSession(ssh_session session);
    quint64 add(std::shared_ptr<SshResource> resource);
    template<typename R>
    std::shared_ptr<R> get(quint64 id) const;
    void remove(quint64 id);
    void listenForwards(int port, quint64 listenerId);
    QString lastError() const;
    // Records that the device ended the connection when the library says so.
    void noteSessionState();
    // The failure an operation reports: the reason the connection ended, when it has.
    std::exception_ptr failureFor(std::exception_ptr error);
    // Lets a keep-alive still waiting for its answer finish, so that the next global
    // request (a forward) reads its own answer.
    void settleGlobalRequests();

private:
    void run();
    void wake();
    void endSession();
    bool pumpAll();
    void acceptForwarded();
    void setBusy(bool busy);
    void sendKeepAlive();
    void watch();
    void markGoneLocked(const QString &text);

    const SshLiveness liveness_;
    const QString login_;
    const std::shared_ptr<SftpUploadFolders> uploadFolders_;

    std::thread thread_;
    std::thread watcher_;
    mutable std::mutex mutex_;
    std::condition_variable watcherWake_;
    // Guarded by mutex_.
    std::deque<Job> jobs_;
    bool ended_ = false;
    bool watcherStop_ = false;
    int socketFd_ = -1;
    std::optional<QString> goneText_;

    int wakePipe_[2] = {-1, -1};
    // Set by the worker, read by the watcher: whether anything waits for the device.
    std::atomic<bool> busy_{false};
    std::atomic<std::chrono::steady_clock::rep> busySince_{0};

    // Worker-thread only.
    bool stopping_ = false;
    ssh_session session_ = nullptr;
    ssh_event event_ = nullptr;
    quint64 nextId_ = 1;
    std::map<quint64, std::shared_ptr<SshResource>> resources_;
    std::map<int, quint64> forwardListeners_;
    std::chrono::steady_clock::time_point lastKeepAlive_;
};

// The result of one request, handed from the worker to the coroutine awaiting it. The
// worker may keep it and resolve it later (a command that runs until its channel
// closes); whatever releases the owning resource fails it instead. Only the first
// resolve or fail counts.
template<typename T>
class SshCompletion {
public:
    void resolve(T value)
    {
        if (claim()) {
            value_.emplace(std::move(value));
            resume();
        }
    }
    void fail(std::exception_ptr error)
    {
        if (claim()) {
            error_ = std::move(error);
            resume();
        }
    }
    void fail(const QString &text) { fail(std::make_exception_ptr(SshLibraryFailure(text))); }
    bool settled() const { return settled_.load(); }

private:
    template<typename>
    friend class SshWorkerCall;

    bool claim() { return !settled_.exchange(true); }
    void resume()
    {
        auto handle = handle_;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }

    std::atomic<bool> settled_{false};
    std::coroutine_handle<> handle_;
    std::optional<T> value_;
    std::exception_ptr error_;
};

template<typename T>
class SshWorkerCall {
public:
    using Body = std::function<void(SshWorker &, std::shared_ptr<SshCompletion<T>>)>;
    SshWorkerCall(std::shared_ptr<SshWorker> worker, Body body, bool evenWhenGone = false)
        : worker_(std::move(worker)), completion_(std::make_shared<SshCompletion<T>>()), body_(std::move(body)),
          evenWhenGone_(evenWhenGone)
    {
    }

    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> handle)
    {
        completion_->handle_ = handle;
        const bool queued = worker_->post(
            [completion = completion_, body = std::move(body_), evenWhenGone = evenWhenGone_](SshWorker &worker) {
                // Requests queued behind a call that hung on a lost device end at once.
                if (!evenWhenGone) {
                    if (auto gone = worker.goneText()) {
                        completion->fail(*gone);
                        return;
                    }
                }
                try {
                    body(worker, completion);
                } catch (...) {
                    completion->fail(worker.failureFor(std::current_exception()));
                }
            });
        if (!queued) {
            completion_->settled_ = true;
            completion_->error_ = std::make_exception_ptr(
                SshLibraryFailure(worker_->goneText().value_or(SshMessages::kConnectionClosed)));
        }
        return queued;
    }

    T await_resume()
    {
        if (completion_->error_) {
            // A request that failed because the connection ended says so, not what the
            // library made of the dead socket.
            if (auto gone = worker_->goneText())
                throw SshLibraryFailure(*gone);
            std::rethrow_exception(completion_->error_);
        }
        return std::move(*completion_->value_);
    }

private:
    std::shared_ptr<SshWorker> worker_;
    std::shared_ptr<SshCompletion<T>> completion_;
    Body body_;
    bool evenWhenGone_;
};

template<typename T>
auto SshWorker::call(std::function<T(SshWorker &)> fn)
{
    return SshWorkerCall<T>(shared_from_this(), [fn = std::move(fn)](SshWorker &worker, auto completion) {
        completion->resolve(fn(worker));
    });
}

template<typename T>
auto SshWorker::callAlways(std::function<T(SshWorker &)> fn)
{
    return SshWorkerCall<T>(
        shared_from_this(),
        [fn = std::move(fn)](SshWorker &worker, auto completion) { completion->resolve(fn(worker)); }, true);
}

template<typename T>
auto SshWorker::defer(std::function<void(SshWorker &, std::shared_ptr<SshCompletion<T>>)> body)
{
    return SshWorkerCall<T>(shared_from_this(), std::move(body));
}

template<typename R>
std::shared_ptr<R> SshWorker::get(quint64 id) const
{
    const auto found = resources_.find(id);
    if (found == resources_.end())
        throw SshLibraryFailure(QStringLiteral("channel is closed"));
    return std::static_pointer_cast<R>(found->second);
}
