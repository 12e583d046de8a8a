#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// An animated PNG (APNG) of equally sized frames. Each frame is compressed by Qt's
// PNG encoder; the frames' image data is then laid out as APNG chunks (acTL, fcTL,
// IDAT for the first frame, fdAT for the others). Neither Qt nor the system libpng
// writes APNG.
struct ApngFrame {
    QImage image;
    int delayMs = 100;
};

// numPlays 0 means forever. Empty on failure (no frames, or frames of other sizes).
QByteArray encodeAnimatedPng(const QList<ApngFrame> &frames, quint32 numPlays);

// CRC-32 as PNG chunks use it.
quint32 pngCrc32(const QByteArray &bytes);
