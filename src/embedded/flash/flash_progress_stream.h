#pragma once

#include "common/shared_outcome.h"
#include "embedded/flash/firmware_flash_progress.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

// The progress of one flash as a single-listener stream, together with its producer side
// (like a stream controller). Nothing starts before listen(); events arrive as
// `progress` on this object's thread, and `finished` follows the last one. A cancelled
// stream delivers nothing more; cancel() completes once the producer has released what
// it opened (the port). Keep the stream alive until cancel() has completed.
class FlashProgressStream : public QObject {
    Q_OBJECT
public:
    // What the producer does when the consumer listens, cancels, pauses or resumes.
    struct Hooks {
        std::function<void()> onListen;
        // Completes once the producer has stopped and released its port.
        std::function<QCoro::Task<>()> onCancel;
        std::function<void()> onPause;
        std::function<void()> onResume;
    };

    explicit FlashProgressStream(Hooks hooks = {});
    // A stream dropped while it runs is cancelled (without waiting for the release).
    ~FlashProgressStream() override;

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    // Consumer side.
    void listen();
    QCoro::Task<> cancel();
    void pause();
    void resume();
    bool isListening() const { return listening_; }
    bool isCancelled() const { return cancelled_; }
    bool isEnded() const { return ended_; }

    // Producer side (call on this object's thread).
    void add(const FirmwareFlashProgress &event);
    void close();

Q_SIGNALS:
    void progress(const FirmwareFlashProgress &event);
    void finished();

private:
    Hooks hooks_;
    bool listening_ = false;
    bool cancelled_ = false;
    bool ended_ = false;
    bool paused_ = false;
    std::shared_ptr<SharedOutcome<NoValue>> cancelling_;
};
