/*
 * Appends each chunk, cuts out the complete frames and keeps the unfinished tail for the next
 * call.
 */
#include "lerobot/experience/lerobot_preview_frame_buffer.h"

#include "media/jpeg_frames.h"

std::optional<QByteArray> LeRobotPreviewFrameBuffer::append(QByteArrayView chunk)
{
    pending_.append(chunk);
    const JpegFrames found = extractJpegFrames(pending_);
    std::optional<QByteArray> newest;
    if (!found.frames.isEmpty()) {
        framesCut_ += found.frames.size();
        // A deep copy, because pending_ is altered below.
        newest = QByteArray(found.frames.last().data(), found.frames.last().size());
    }
    const qsizetype rest = found.rest.size();
    if (rest > limit_) {
        pending_.clear();
        if (pending_.capacity() > 2 * limit_)
            pending_.squeeze();
    } else {
        // With 1000 bytes pending and a rest of 200, the first 800 go.
        pending_.remove(0, pending_.size() - rest);
    }
    return newest;
}
