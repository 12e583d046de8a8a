#include "media/jpeg_frames.h"

namespace {

// The first index i in [from, size - 2] with buffer[i] = 0xFF, buffer[i+1] = second; -1 if none.
qsizetype findMarker(QByteArrayView buffer, qsizetype from, char second)
{
    for (qsizetype i = from; i + 1 < buffer.size(); ++i) {
        if (buffer[i] == char(0xFF) && buffer[i + 1] == second)
            return i;
    }
    return -1;
}

} // namespace

JpegFrames extractJpegFrames(QByteArrayView buffer)
{
    JpegFrames result;
    qsizetype consumed = 0;
    for (;;) {
        const qsizetype start = findMarker(buffer, consumed, char(0xD8));
        if (start < 0)
            break;
        const qsizetype end = findMarker(buffer, start + 2, char(0xD9));
        if (end < 0)
            break;
        result.frames.append(buffer.sliced(start, end + 2 - start));
        consumed = end + 2;
    }
    result.rest = buffer.sliced(consumed);
    return result;
}
