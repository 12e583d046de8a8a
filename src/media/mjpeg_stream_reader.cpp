#include "media/mjpeg_stream_reader.h"

#include "media/jpeg_frames.h"

#include "network/orvex_http_client.h"

#include <QNetworkReply>
#include <QNetworkRequest>

MjpegStreamReader::MjpegStreamReader(QObject *parent) : QObject(parent)
{
    connect(&decoder_, &NewestJpegDecoder::decoded, this, &MjpegStreamReader::onDecoded);
}

MjpegStreamReader::~MjpegStreamReader()
{
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

void MjpegStreamReader::start(const QUrl &url)
{
    stop();
    // A client per attempt: nothing of a dropped stream's connection is reused.
    http_ = createOrvexHttpClient();
    receivedBytes_ = 0;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    reply_ = http_->get(request);
    // Qt's own buffer stays small: every chunk moves into the tail as it arrives.
    reply_->setReadBufferSize(256 * 1024);
    connect(reply_, &QNetworkReply::readyRead, this, &MjpegStreamReader::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &MjpegStreamReader::onFinished);
    setState(State::Loading);
}

void MjpegStreamReader::stop()
{
    decoder_.reset();
    tail_.clear();
    if (reply_) {
        QNetworkReply *reply = reply_;
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // Closing the client closes its connection before a next attempt opens one.
    http_.reset();
    setState(State::Idle);
}

void MjpegStreamReader::onReadyRead()
{
    if (!reply_)
        return;
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && status != 200) {
        reply_->readAll(); // an error page is no stream; its end is the failure
        return;
    }
    const qint64 available = reply_->bytesAvailable();
    if (available <= 0)
        return;
    const qsizetype oldSize = tail_.size();
    tail_.resize(oldSize + available);
    const qint64 read = reply_->read(tail_.data() + oldSize, available);
    tail_.resize(oldSize + std::max<qint64>(read, 0));
    receivedBytes_ += std::max<qint64>(read, 0);

    const JpegFrames found = extractJpegFrames(tail_);
    if (!found.frames.isEmpty()) {
        QByteArray newest(found.frames.last().data(), found.frames.last().size());
        tail_.remove(0, tail_.size() - found.rest.size());
        decoder_.decode(std::move(newest));
    }
    boundTail();
}

void MjpegStreamReader::boundTail()
{
    if (tail_.size() <= kTailLimit)
        return;
    // Only a picture that has started can still complete: keep from the last start.
    const qsizetype start = tail_.lastIndexOf(QByteArrayView("\xFF\xD8", 2));
    if (start > 0 && tail_.size() - start <= kTailLimit)
        tail_.remove(0, start);
    else
        tail_.clear();
    if (tail_.capacity() > 2 * kTailLimit)
        tail_.squeeze();
}

void MjpegStreamReader::onFinished()
{
    if (!reply_)
        return;
    QNetworkReply *reply = reply_;
    reply_ = nullptr;
    reply->disconnect(this);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool failed = reply->error() != QNetworkReply::NoError || (status != 0 && status != 200);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
    tail_.clear();
    setState(failed ? State::Failed : State::Ended);
}

void MjpegStreamReader::onDecoded(const QImage &image)
{
    frame_ = image;
    ++decodedFrames_;
    if (state_ == State::Loading)
        setState(State::Streaming);
    Q_EMIT frameChanged();
}

void MjpegStreamReader::setState(State state)
{
    if (state_ == state)
        return;
    state_ = state;
    Q_EMIT stateChanged();
}
