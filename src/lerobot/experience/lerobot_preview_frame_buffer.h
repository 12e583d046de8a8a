#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The bytes of a preview's standard output between chunks. Each chunk is appended and
// the complete JPEG frames are cut out; only the newest of them is handed on. A tail
// that grows past the limit (kLimit unless given) without completing a frame is dropped whole.
class LeRobotPreviewFrameBuffer {
public:
    static constexpr qsizetype kLimit = 4 * 1024 * 1024;

    explicit LeRobotPreviewFrameBuffer(qsizetype limit = kLimit) : limit_(limit) {}

    // The newest frame the chunk completed, or none.
    std::optional<QByteArray> append(QByteArrayView chunk);
    void clear() { pending_.clear(); }

    qsizetype pendingSize() const { return pending_.size(); }
    // Frames cut so far, the ones not handed on included.
    qint64 framesCut() const { return framesCut_; }

private:
    qsizetype limit_;
    QByteArray pending_;
    qint64 framesCut_ = 0;
};
