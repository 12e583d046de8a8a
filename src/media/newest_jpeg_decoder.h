#pragma once

#include <QByteArray>
#include <QFutureWatcher>
#include <QImage>
#include <QObject>

#include <optional>

// Decodes a stream's JPEG pictures on a worker thread, newest first: while one decode
// runs only the newest picture handed in waits, older ones are dropped. A picture that
// decodes is announced unless the decoder was reset after it was handed in; one that
// does not decode is skipped.
class NewestJpegDecoder : public QObject {
    Q_OBJECT

public:
    explicit NewestJpegDecoder(QObject *parent = nullptr);
    // Waits for a decode still running: its picture is not announced.
    ~NewestJpegDecoder() override;

    void decode(QByteArray picture);
    // Pictures handed in before this are not announced; the one waiting is dropped.
    void reset();

Q_SIGNALS:
    void decoded(const QImage &image);

private:
    void start(QByteArray picture);
    void onFinished();

    QFutureWatcher<QImage> decoding_;
    std::optional<QByteArray> waiting_;
    bool busy_ = false;
    quint64 generation_ = 0;
    quint64 decodingGeneration_ = 0;
};
