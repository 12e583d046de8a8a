#include "media/newest_jpeg_decoder.h"

#include <QtConcurrent/QtConcurrentRun>

namespace {

QImage decodedJpeg(const QByteArray &picture)
{
    QImage image;
    image.loadFromData(picture, "JPEG");
    return image;
}

} // namespace

NewestJpegDecoder::NewestJpegDecoder(QObject *parent) : QObject(parent)
{
    connect(&decoding_, &QFutureWatcher<QImage>::finished, this, &NewestJpegDecoder::onFinished);
}

NewestJpegDecoder::~NewestJpegDecoder()
{
    decoding_.disconnect(this);
    decoding_.waitForFinished();
}

void NewestJpegDecoder::decode(QByteArray picture)
{
    // Busy until the finished decode has been taken: a future that ended but was not
    // yet announced would be replaced, and its picture lost or shown after a newer one.
    if (busy_)
        waiting_ = std::move(picture);
    else
        start(std::move(picture));
}

void NewestJpegDecoder::reset()
{
    ++generation_;
    waiting_.reset();
}

void NewestJpegDecoder::start(QByteArray picture)
{
    decodingGeneration_ = generation_;
    busy_ = true;
    decoding_.setFuture(QtConcurrent::run(decodedJpeg, std::move(picture)));
}

void NewestJpegDecoder::onFinished()
{
    busy_ = false;
    const QImage image = decoding_.result();
    const bool current = decodingGeneration_ == generation_;
    if (waiting_) {
        QByteArray next = std::move(*waiting_);
        waiting_.reset();
        start(std::move(next));
    }
    if (current && !image.isNull())
        Q_EMIT decoded(image);
}
