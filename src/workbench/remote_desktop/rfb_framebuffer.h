#pragma once

#include <QImage>
#include <QtGlobal>

// The remote screen as the server draws it: 4 bytes a pixel in the order of the pixel
// format the client asks for (blue, green, red, unused), rows top to bottom without
// padding. That is QImage::Format_RGB32 on a little-endian machine, so pixels are
// copied as they arrive and never converted.
class RfbFramebuffer {
public:
    // The largest screen the client keeps, so a server cannot make it allocate more.
    static constexpr qint64 kMaxBytes = qint64(256) * 1024 * 1024;

    // Whether a screen of this size is non-empty and within kMaxBytes.
    static bool withinLimit(int width, int height);

    // Replaces the screen by a zero-filled one. Returns false, changing nothing, for a
    // size that is not withinLimit().
    bool reset(int width, int height);

    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    bool isEmpty() const { return image_.isNull(); }

    // Where pixel (x, y) lies in the screen's memory; only for a pixel on the screen.
    uchar *pixelAt(int x, int y) { return image_.bits() + (qsizetype(y) * image_.width() + x) * 4; }
    // How many of `count` pixels starting at (x, y) lie on the screen in that row; a
    // row is clipped at the right edge, never continued in the next row.
    int visiblePixels(int x, int y, int count) const;

    // Sets the unused byte of `pixelCount` pixels to 255, so the picture is opaque.
    static void setOpaque(uchar *pixels, qint64 pixelCount);

    // Copies the rectangle at (sourceX, sourceY) to (x, y), overlapping or not. A row
    // that does not lie wholly on the screen is skipped; a destination row whose
    // source row is off the screen becomes zero bytes.
    void copyRect(int x, int y, int width, int height, int sourceX, int sourceY);

    // A copy of the screen as a picture. The memory of `spare` is reused when it has
    // the same size and nothing else holds it.
    QImage snapshot(QImage spare) const;

    const QImage &image() const { return image_; }

private:
    QImage image_;
};
