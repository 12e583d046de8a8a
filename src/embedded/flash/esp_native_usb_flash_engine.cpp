/*
 * Wraps the serial engine's stream in an outer stream whose hooks start, pause, resume and cancel
 * the inner one. A shared ForwardedRun links the hooks, and the inner stream's signals feed the
 * outer one until it closes.
 */
#include "embedded/flash/esp_native_usb_flash_engine.h"

namespace {

// The inner run of one outer stream; it exists from the first listener on.
struct ForwardedRun {
    std::shared_ptr<EspSerialFlashEngine> engine;
    EmbeddedFlashJob job;
    std::unique_ptr<FlashProgressStream> inner;
};

// Taking run by value keeps the inner stream alive until its cancel completes, even if the outer
// stream and its hooks are gone by then.
QCoro::Task<> cancelForwarded(std::shared_ptr<ForwardedRun> run)
{
    if (!run->inner)
        co_return;
    auto cancelling = run->inner->cancel();
    co_await cancelling;
}

} // namespace

EspNativeUsbFlashEngine::EspNativeUsbFlashEngine(std::shared_ptr<EspSerialFlashEngine> serialEngine)
    : serialEngine_(std::move(serialEngine))
{
}

std::unique_ptr<FlashProgressStream> EspNativeUsbFlashEngine::flash(EmbeddedFlashJob job)
{
    auto run = std::make_shared<ForwardedRun>();
    run->engine = serialEngine_;
    run->job = std::move(job);
    auto outer = std::make_unique<FlashProgressStream>();
    FlashProgressStream *outerStream = outer.get();
    FlashProgressStream::Hooks hooks;
    hooks.onListen = [run, outerStream] {
        run->inner = run->engine->flash(run->job);
        // Both connections are made before listen(), so no early event is lost; they end with the
        // outer stream, their receiver.
        QObject::connect(run->inner.get(), &FlashProgressStream::progress, outerStream, &FlashProgressStream::add);
        QObject::connect(run->inner.get(), &FlashProgressStream::finished, outerStream, &FlashProgressStream::close);
        run->inner->listen();
    };
    hooks.onPause = [run] {
        if (run->inner)
            run->inner->pause();
    };
    hooks.onResume = [run] {
        if (run->inner)
            run->inner->resume();
    };
    hooks.onCancel = [run] { return cancelForwarded(run); };
    outer->setHooks(std::move(hooks));
    return outer;
}
