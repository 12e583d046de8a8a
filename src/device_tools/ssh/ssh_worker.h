#pragma once

#include "device_tools/ssh/ssh_exceptions.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <libssh/libssh.h>

#include <atomic>
#include <chrono>
#include <coroutine>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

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
class SshWorker : public std::enable_shared_from_this<SshWorker> {
public:
    using Job = std::function<void(SshWorker &)>;

    SshWorker();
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

private:
    void run();
    void wake();
    void endSession();
    bool pumpAll();
    void acceptForwarded();

    std::thread thread_;
    std::mutex mutex_;
    std::deque<Job> jobs_;
    bool ended_ = false; // guarded by mutex_
    int wakePipe_[2] = {-1, -1};

    // Worker-thread only.
    bool stopping_ = false;
    ssh_session session_ = nullptr;
    ssh_event event_ = nullptr;
    quint64 nextId_ = 1;
    std::map<quint64, std::shared_ptr<SshResource>> resources_;
    std::map<int, quint64> forwardListeners_;
    std::chrono::steady_clock::time_point lastKeepAlive_;
};

inline constexpr const char *kSshConnectionGone = "SSH connection is closed";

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
    SshWorkerCall(std::shared_ptr<SshWorker> worker, Body body)
        : worker_(std::move(worker)), completion_(std::make_shared<SshCompletion<T>>()), body_(std::move(body))
    {
    }

    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> handle)
    {
        completion_->handle_ = handle;
        const bool queued = worker_->post([completion = completion_, body = std::move(body_)](SshWorker &worker) {
            try {
                body(worker, completion);
            } catch (...) {
                completion->fail(std::current_exception());
            }
        });
        if (!queued) {
            completion_->settled_ = true;
            completion_->error_ = std::make_exception_ptr(SshLibraryFailure(QString::fromUtf8(kSshConnectionGone)));
        }
        return queued;
    }

    T await_resume()
    {
        if (completion_->error_)
            std::rethrow_exception(completion_->error_);
        return std::move(*completion_->value_);
    }

private:
    std::shared_ptr<SshWorker> worker_;
    std::shared_ptr<SshCompletion<T>> completion_;
    Body body_;
};

template<typename T>
auto SshWorker::call(std::function<T(SshWorker &)> fn)
{
    return SshWorkerCall<T>(shared_from_this(), [fn = std::move(fn)](SshWorker &worker, auto completion) {
        completion->resolve(fn(worker));
    });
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
