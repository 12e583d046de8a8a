#include "workbench/remote_desktop/rfb_framebuffer.h"

#include <QtEndian>

#include <cstdlib>
#include <cstring>
#include <new>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "Format_RGB32 keeps blue in the first byte only on little-endian machines");

bool RfbFramebuffer::withinLimit(int width, int height)
{
    return width > 0 && height > 0 && qint64(width) * height * 4 <= kMaxBytes;
}

bool RfbFramebuffer::reset(int width, int height)
{
    if (!withinLimit(width, height))
        return false;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    // calloc hands out zeroed pages without touching them first.
    auto *pixels = static_cast<uchar *>(std::calloc(bytes, 1));
    if (!pixels)
        throw std::bad_alloc();
    image_ = QImage(pixels, width, height, width * 4, QImage::Format_RGB32, [](void *memory) { std::free(memory); },
                    pixels);
    return true;
}

int RfbFramebuffer::visiblePixels(int x, int y, int count) const
{
    if (image_.isNull() || y < 0 || y >= image_.height() || x < 0 || x >= image_.width() || count <= 0)
        return 0;
    return std::min(count, image_.width() - x);
}

void RfbFramebuffer::setOpaque(uchar *pixels, qint64 pixelCount)
{
    auto *words = reinterpret_cast<quint32 *>(pixels);
    for (qint64 i = 0; i < pixelCount; ++i)
        words[i] |= 0xFF000000u;
}

void RfbFramebuffer::copyRect(int x, int y, int width, int height, int sourceX, int sourceY)
{
    const int screenWidth = image_.width();
    const int screenHeight = image_.height();
    if (image_.isNull() || width <= 0 || height <= 0 || x + width > screenWidth)
        return;
    const bool sourceColumnsOnScreen = sourceX + width <= screenWidth;
    const int rows = std::min(height, screenHeight - y);
    if (rows <= 0)
        return;
    const size_t rowBytes = size_t(width) * 4;
    uchar *bits = image_.bits();
    auto copyRow = [&](int row) {
        uchar *destination = bits + (qsizetype(y + row) * screenWidth + x) * 4;
        if (sourceColumnsOnScreen && sourceY + row < screenHeight)
            std::memmove(destination, bits + (qsizetype(sourceY + row) * screenWidth + sourceX) * 4, rowBytes);
        else
            std::memset(destination, 0, rowBytes);
    };
    // Walking away from the destination reads every source row before it is overwritten.
    if (y > sourceY) {
        for (int row = rows - 1; row >= 0; --row)
            copyRow(row);
    } else {
        for (int row = 0; row < rows; ++row)
            copyRow(row);
    }
}

QImage RfbFramebuffer::snapshot(QImage spare) const
{
    if (image_.isNull())
        return {};
    if (spare.size() != image_.size() || spare.format() != image_.format() || !spare.isDetached())
        spare = QImage(image_.size(), image_.format());
    if (spare.isNull())
        throw std::bad_alloc();
    std::memcpy(spare.bits(), image_.constBits(), size_t(image_.sizeInBytes()));
    return spare;
}
