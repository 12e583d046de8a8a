/*
 * Puts a second stream around a run's stream and rewrites each progress event on its way through.
 * Control calls travel inward through the hooks, events travel outward through the signals, and
 * the outer stream becomes the owner of the inner one.
 */
#include "embedded/flash/flash_total.h"

std::unique_ptr<FlashProgressStream> withFlashTotal(std::unique_ptr<FlashProgressStream> run,
                                                    std::shared_ptr<FlashTotal> total)
{
    FlashProgressStream *inner = run.get();
    FlashProgressStream::Hooks hooks;
    hooks.onListen = [inner] { inner->listen(); };
    hooks.onCancel = [inner]() { return inner->cancel(); };
    hooks.onPause = [inner] { inner->pause(); };
    hooks.onResume = [inner] { inner->resume(); };
    auto outer = std::make_unique<FlashProgressStream>(std::move(hooks));
    FlashProgressStream *outerStream = outer.get();
    QObject::connect(inner, &FlashProgressStream::progress, outerStream,
                     [outerStream, total](FirmwareFlashProgress event) {
                         // Read on arrival, so a queued event may already carry a newer total than
                         // when it was sent.
                         event.total = total->get();
                         if (event.stage == FirmwareFlashStage::completed)
                             event.done = event.total;
                         outerStream->add(event);
                     });
    QObject::connect(inner, &FlashProgressStream::finished, outerStream, [outerStream] { outerStream->close(); });
    // The run lives as long as the stream the consumer holds.
    run.release()->setParent(outerStream);
    return outer;
}
