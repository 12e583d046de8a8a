/*
 * Turns the panels' calls into requests to the robot and keeps the state they show: the running
 * function, a busy flag and an error text, announced through changed. Each request is a coroutine
 * that can resume after the controller was disposed or destroyed, so the coroutines check for that
 * before they touch members again. While a function runs, a timer sends heartbeats; stopping the
 * function or disposing the controller ends them.
 */
#include "dovrel/dovrel_controller.h"

#include "dovrel/dovrel_rpc_exception.h"

#include <QVariantMap>

namespace {

const QString kDovrelOperationFailed = QStringLiteral("操作失败，请重试。");

// Sends one heartbeat; its answer and any failure do not matter.
QCoro::Task<> dovrelBeat(DovrelRpc *rpc)
{
    try {
        auto beating = rpc->heartbeat();
        co_await beating;
    } catch (...) {
    }
}

} // namespace

DovrelController::DovrelController(std::unique_ptr<DovrelRpc> rpc, QObject *parent)
    : ProductController(parent), rpc_(std::move(rpc))
{
    heartbeat_.setInterval(kHeartbeatInterval);
    connect(&heartbeat_, &QTimer::timeout, this, [this] { dovrelBeat(rpc_.get()); });
}

DovrelController::~DovrelController()
{
    // Sets disposed_ even when nobody called dispose() before, which covers the time until
    // QObject's own destructor clears the QPointers held by waiting coroutines.
    dispose();
}

void DovrelController::notify()
{
    if (!disposed_)
        Q_EMIT changed();
}

void DovrelController::startHeartbeat()
{
    // The first beat comes one full interval after this call, not at once.
    heartbeat_.stop();
    heartbeat_.start();
}

QCoro::Task<> DovrelController::toggleFunction(DovrelFunction function)
{
    if (running_ == function) {
        // Nothing after this await touches a member, so no check of the controller's lifetime is
        // needed here.
        auto stopping = stopFunction();
        co_await stopping;
        co_return;
    }
    // Becomes null when the controller is destroyed during an await. Test it before disposed_,
    // since reading a member of a destroyed object is undefined.
    QPointer<DovrelController> self(this);
    busy_ = true;
    error_.reset();
    notify();
    // Held in a local because the catch blocks may run after the controller is gone; error_ is
    // written only after the check below.
    std::optional<QString> failure;
    try {
        auto loading = rpc_->loadFunc(function);
        co_await loading;
        if (!self || disposed_)
            co_return;
        auto starting = rpc_->startFunc();
        co_await starting;
    } catch (const DovrelRpcException &error) {
        failure = error.message();
    } catch (...) {
        failure = kDovrelOperationFailed;
    }
    if (!self || disposed_)
        co_return;
    if (failure) {
        error_ = failure;
    } else {
        running_ = function;
        startHeartbeat();
    }
    busy_ = false;
    notify();
}

QCoro::Task<> DovrelController::stopFunction()
{
    // Stopped before the first await, so that no timer beat goes out while the function is being
    // stopped.
    heartbeat_.stop();
    const bool wasRunning = running_.has_value();
    QPointer<DovrelController> self(this);
    busy_ = true;
    notify();
    // With nothing running no request is sent. If stopFunc fails, unloadFunc is skipped, but
    // running_ is still cleared below and the panels show the function as stopped.
    if (wasRunning) {
        try {
            auto stopping = rpc_->stopFunc();
            co_await stopping;
            if (!self || disposed_)
                co_return;
            auto unloading = rpc_->unloadFunc();
            co_await unloading;
        } catch (const DovrelRpcException &error) {
            if (self)
                error_ = error.message();
        } catch (...) {
        }
        if (!self || disposed_)
            co_return;
    }
    running_.reset();
    busy_ = false;
    notify();
}

// Awaits a call its caller has already made. A DovrelRpcException becomes the error text; any
// other exception passes on to whoever awaits this.
QCoro::Task<> DovrelController::afterRobotCall(QCoro::Task<> call)
{
    QPointer<DovrelController> self(this);
    try {
        co_await call;
    } catch (const DovrelRpcException &error) {
        if (!self || disposed_)
            co_return;
        error_ = error.message();
        notify();
        co_return;
    }
    // The line goes away with the next notification.
    if (self)
        error_.reset();
}

QCoro::Task<> DovrelController::runAction(QString name, int times)
{
    auto running = afterRobotCall(rpc_->runAction(std::move(name), times));
    co_await running;
}

QCoro::Task<> DovrelController::standUp()
{
    auto running = afterRobotCall(rpc_->standUp());
    co_await running;
}

QCoro::Task<> DovrelController::stopAction()
{
    // A failure to stop is dropped: neither error_ nor changed reports it.
    try {
        auto stopping = rpc_->stopActionGroup();
        co_await stopping;
    } catch (...) {
    }
}

QVariantList DovrelController::actionsIn(int category) const
{
    // The cast is unchecked; a number that matches no category gives an empty list.
    return dovrelActionRows(DovrelActionCategory(category));
}

void DovrelController::runActionNamed(const QString &name)
{
    runActionKeepingFailure(name); // not awaited: the panel follows `changed`
}

// Nobody awaits this one, so it turns the exceptions afterRobotCall lets through into the general
// failure text. The name is taken by value because the coroutine can outlive the caller's string.
QCoro::Task<> DovrelController::runActionKeepingFailure(QString name)
{
    QPointer<DovrelController> self(this);
    try {
        auto running = runAction(std::move(name));
        co_await running;
    } catch (...) {
        if (!self || disposed_)
            co_return;
        error_ = kDovrelOperationFailed;
        notify();
    }
}

void DovrelController::stopActionNow()
{
    stopAction(); // not awaited
}

QString DovrelController::functionLabel(const QString &name) const
{
    const std::optional<DovrelFunction> function = dovrelFunctionNamed(name);
    return function ? dovrelFunctionLabel(*function) : QString();
}

void DovrelController::toggleFunctionNamed(const QString &name)
{
    // An unknown name is ignored, with no request and no error text.
    if (const std::optional<DovrelFunction> function = dovrelFunctionNamed(name))
        toggleFunction(*function); // not awaited: the panels follow `changed`
}

void DovrelController::dispose()
{
    if (disposed_)
        return;
    // Set before rpc_->dispose(), so that a coroutine resuming during or after that call finds it
    // and returns without emitting changed. The early return above makes a second call, such as
    // the destructor's, harmless.
    disposed_ = true;
    heartbeat_.stop();
    rpc_->dispose();
}
