#pragma once

#include <QImage>
#include <QRegion>
#include <QtGlobal>

// The remote screen as the server draws it: 4 bytes a pixel in the order of the pixel
// format the client asks for (blue, green, red, unused), rows top to bottom without
// padding. That is QImage::Format_RGB32 on a little-endian machine, so pixels are
// copied as they arrive and never converted.
//
// Two buffers take turns: updates are drawn into one while the other is the picture
// last presented. Presenting hands out the drawn buffer as the new picture (shared,
// not copied) and continues in the other one, which first catches up, only where it
// is behind and the new update does not draw anyway, from the picture. A full-screen
// update therefore costs no copy at all.
class RfbFramebuffer {
public:
    // The largest screen the client keeps, so a server cannot make it allocate more.
    static constexpr qint64 kMaxBytes = qint64(256) * 1024 * 1024;

    // Whether a screen of this size is non-empty and within kMaxBytes.
    static bool withinLimit(int width, int height);

    // Replaces the screen by a zero-filled one. Returns false, changing nothing, for a
    // size that is not withinLimit().
    bool reset(int width, int height);

    int width() const { return target_.width(); }
    int height() const { return target_.height(); }
    bool isEmpty() const { return target_.isNull(); }

    // Where pixel (x, y) lies in the screen's memory; only for a pixel on the screen.
    uchar *pixelAt(int x, int y) { return target_.bits() + (qsizetype(y) * target_.width() + x) * 4; }
    // Notes that the update draws this rectangle (on the screen) whole.
    void markDrawn(const QRect &rectangle);
    // How many of `count` pixels starting at (x, y) lie on the screen in that row; a
    // row is clipped at the right edge, never continued in the next row.
    int visiblePixels(int x, int y, int count) const;

    // Sets the unused byte of `pixelCount` pixels to 255, so the picture is opaque.
    static void setOpaque(uchar *pixels, qint64 pixelCount);

    // Copies the rectangle at (sourceX, sourceY) to (x, y), overlapping or not. A row
    // that does not lie wholly on the screen is skipped; a destination row whose
    // source row is off the screen becomes zero bytes.
    void copyRect(int x, int y, int width, int height, int sourceX, int sourceY);

    // The screen as it stands, as a picture that later updates leave unchanged.
    QImage present();

private:
    // Brings the drawing buffer up to date from the last picture within `region`.
    void catchUp(const QRegion &region);

    // The buffer updates are drawn into.
    QImage target_;
    // The last picture presented, or none.
    QImage picture_;
    // Where target_ is older than picture_.
    QRegion targetBehind_;
    // What the current update has drawn into target_.
    QRegion drawn_;
};
