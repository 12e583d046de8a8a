#pragma once

#include "media/mjpeg_stream_view.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

// What the humanoid's camera view shows over its stream: connecting, no picture for too
// long, live, or disconnected. Every attempt (first show, retry, a new address, shown
// again after hiding) starts the first-picture limit anew; it never stops the reading.
// A stream that ends or fails is disconnected even with a picture on show, so a frozen
// last picture never passes for live.
class DovrelCameraStatus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MjpegStreamView *stream READ stream WRITE setStream NOTIFY streamChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY stateChanged)

public:
    enum class State {
        Connecting,   // no picture yet, within the limit
        NoPicture,    // the limit passed without a picture; still reading
        Live,         // the newest picture of a running stream
        Disconnected, // refused, unreachable, an HTTP error, a broken or ended stream
    };
    Q_ENUM(State)

    static constexpr std::chrono::milliseconds kFirstPictureLimit{8000};

    explicit DovrelCameraStatus(QObject *parent = nullptr);

    MjpegStreamView *stream() const { return stream_; }
    void setStream(MjpegStreamView *stream);
    State state() const;
    bool hasPicture() const { return stream_ && stream_->hasFrame(); }
    bool limitRunning() const { return firstPicture_.isActive(); }

    // Closes the stream and opens it again; the picture on show stays.
    Q_INVOKABLE void retry();

Q_SIGNALS:
    void streamChanged();
    void stateChanged();

private:
    void onReaderState();
    void onPicture();

    QPointer<MjpegStreamView> stream_;
    QTimer firstPicture_;
    bool failed_ = false;
    bool timedOut_ = false;
};
