#pragma once

#include "media/newest_jpeg_decoder.h"

#include <QByteArray>
#include <QImage>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkReply;

// Reads a camera's MJPEG stream (multipart/x-mixed-replace over one streamed GET) and
// keeps its newest picture. Bytes are appended to one tail buffer that the cut-out
// pictures are removed from in place; of the pictures one chunk completes only the
// newest is decoded, on a worker thread, and while a decode runs only the newest
// picture waits for the next. The tail never grows past kTailLimit: a stream that
// never completes a picture keeps at most that much, from its last start marker.
class MjpegStreamReader : public QObject {
    Q_OBJECT

public:
    enum class State {
        Idle,      // not started, or stopped
        Loading,   // asked, no picture yet
        Streaming, // at least one picture shown
        Failed,    // refused, unreachable, an HTTP error or a broken connection
        Ended,     // the server ended the stream
    };
    Q_ENUM(State)

    static constexpr qsizetype kTailLimit = 4 * 1024 * 1024;

    explicit MjpegStreamReader(QObject *parent = nullptr);
    ~MjpegStreamReader() override;

    // Starts reading url with a new HTTP client (a running stream and its client are
    // closed first); the last picture stays.
    void start(const QUrl &url);
    void stop();

    State state() const { return state_; }
    const QImage &frame() const { return frame_; }
    // Pictures decoded and shown so far.
    int decodedFrames() const { return decodedFrames_; }
    // Bytes of the stream read since the last start.
    qint64 receivedBytes() const { return receivedBytes_; }
    // Bytes held for a picture not yet complete, and the buffer's reserved size.
    qsizetype tailSize() const { return tail_.size(); }
    qsizetype tailCapacity() const { return tail_.capacity(); }

Q_SIGNALS:
    void frameChanged();
    void stateChanged();

private:
    void onReadyRead();
    void onFinished();
    void onDecoded(const QImage &image);
    void setState(State state);
    void boundTail();

    std::unique_ptr<QNetworkAccessManager> http_;
    QPointer<QNetworkReply> reply_;
    QByteArray tail_;
    NewestJpegDecoder decoder_;
    QImage frame_;
    int decodedFrames_ = 0;
    qint64 receivedBytes_ = 0;
    State state_ = State::Idle;
};
