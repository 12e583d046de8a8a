/*
 * Keeps the state of one flash stream and calls the producer's hooks when the consumer changes it.
 * Flags for listening, paused, cancelled and ended decide which calls still have an effect, so
 * late or repeated ones do nothing.
 */
#include "embedded/flash/flash_progress_stream.h"

FlashProgressStream::FlashProgressStream(Hooks hooks) : hooks_(std::move(hooks)) {}

FlashProgressStream::~FlashProgressStream()
{
    if (listening_ && !ended_ && !cancelled_) {
        cancelled_ = true;
        if (hooks_.onCancel)
            hooks_.onCancel();
    }
}

void FlashProgressStream::listen()
{
    if (listening_ || cancelled_)
        return;
    listening_ = true;
    if (hooks_.onListen)
        hooks_.onListen();
}

namespace {

QCoro::Task<> runCancelHook(std::function<QCoro::Task<>()> hook, std::shared_ptr<SharedOutcome<NoValue>> outcome)
{
    // A hook that throws must still complete the outcome, or the callers of cancel() would wait
    // forever.
    try {
        QCoro::Task<> cancelling = hook();
        co_await cancelling;
    } catch (...) {
    }
    outcome->succeed(NoValue{});
}

} // namespace

QCoro::Task<> FlashProgressStream::cancel()
{
    // The first call starts the cancelling; later ones wait on the same outcome, so the hook runs
    // once. Before listen() or after the end there is nothing to stop and the outcome succeeds at
    // once.
    if (!cancelling_) {
        cancelling_ = std::make_shared<SharedOutcome<NoValue>>();
        const bool running = listening_ && !ended_;
        cancelled_ = true;
        if (running && hooks_.onCancel)
            runCancelHook(hooks_.onCancel, cancelling_);
        else
            cancelling_->succeed(NoValue{});
    }
    auto waiting = SharedOutcome<NoValue>::wait(cancelling_);
    co_await waiting;
}

void FlashProgressStream::pause()
{
    if (paused_ || !listening_ || ended_ || cancelled_)
        return;
    paused_ = true;
    if (hooks_.onPause)
        hooks_.onPause();
}

void FlashProgressStream::resume()
{
    if (!paused_)
        return;
    paused_ = false;
    if (hooks_.onResume && !ended_ && !cancelled_)
        hooks_.onResume();
}

void FlashProgressStream::add(const FirmwareFlashProgress &event)
{
    if (ended_ || cancelled_)
        return;
    Q_EMIT progress(event);
}

void FlashProgressStream::close()
{
    if (ended_)
        return;
    // Marks the end even on a cancelled stream, which then gets no finished signal.
    ended_ = true;
    if (!cancelled_)
        Q_EMIT finished();
}
