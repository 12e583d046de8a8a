#pragma once

#include <QByteArrayView>
#include <QList>

// Complete JPEG frames found in an MJPEG byte stream, and what is left over.
// Both are views into the caller's buffer, which must outlive them.
struct JpegFrames {
    QList<QByteArrayView> frames; // each from 0xFF 0xD8 up to and including 0xFF 0xD9
    QByteArrayView rest;          // the unconsumed tail, to be prefixed to the next bytes
};

// Cuts every complete frame out of buffer. Bytes before a start-of-image marker go
// with the frame that follows them; the first end-of-image pair after a start ends
// the frame (markers are not interpreted further). The rest is not bounded here:
// a caller that never receives a whole frame has to limit it itself.
JpegFrames extractJpegFrames(QByteArrayView buffer);
