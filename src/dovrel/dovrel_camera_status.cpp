/*
 * Works out what the camera view shows from two flags, a single-shot timer and whether the stream
 * has a frame. Reader state changes and shown frames update the flags and emit stateChanged;
 * state() then computes the answer afresh on each read, so no stored state can go stale.
 */
#include "dovrel/dovrel_camera_status.h"

DovrelCameraStatus::DovrelCameraStatus(QObject *parent) : QObject(parent)
{
    firstPicture_.setSingleShot(true);
    firstPicture_.setInterval(kFirstPictureLimit);
    connect(&firstPicture_, &QTimer::timeout, this, [this] {
        if (hasPicture())
            return;
        timedOut_ = true;
        Q_EMIT stateChanged();
    });
}

void DovrelCameraStatus::setStream(MjpegStreamView *stream)
{
    if (stream_ == stream)
        return;
    if (stream_) {
        // Both the view and its reader were connected, so both are disconnected; otherwise a
        // replaced stream would go on changing the flags.
        stream_->disconnect(this);
        stream_->reader().disconnect(this);
    }
    stream_ = stream;
    if (stream_) {
        connect(&stream_->reader(), &MjpegStreamReader::stateChanged, this, &DovrelCameraStatus::onReaderState);
        connect(stream_, &MjpegStreamView::frameShown, this, &DovrelCameraStatus::onPicture);
        // The reader may already be loading or streaming, and no signal will come for that, so its
        // present state is taken in here.
        onReaderState();
    }
    Q_EMIT streamChanged();
    Q_EMIT stateChanged();
}

DovrelCameraStatus::State DovrelCameraStatus::state() const
{
    // Checked first: after a frame and then Ended, hasPicture() may still be true, yet the result
    // must be Disconnected.
    if (failed_)
        return State::Disconnected;
    if (hasPicture())
        return State::Live;
    return timedOut_ ? State::NoPicture : State::Connecting;
}

void DovrelCameraStatus::retry()
{
    if (stream_)
        stream_->reconnect();
}

void DovrelCameraStatus::onReaderState()
{
    switch (stream_->reader().state()) {
    case MjpegStreamReader::State::Loading:
        // A new attempt: the picture on show stays, the limit starts again.
        failed_ = false;
        timedOut_ = false;
        firstPicture_.start();
        break;
    case MjpegStreamReader::State::Streaming: firstPicture_.stop(); break;
    case MjpegStreamReader::State::Failed:
    case MjpegStreamReader::State::Ended: failed_ = true; break;
    case MjpegStreamReader::State::Idle:
        // Hidden or closed: nothing runs until the next attempt.
        firstPicture_.stop();
        break;
    }
    Q_EMIT stateChanged();
}

void DovrelCameraStatus::onPicture()
{
    firstPicture_.stop();
    timedOut_ = false;
    Q_EMIT stateChanged();
}
