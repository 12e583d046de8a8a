#include "workbench/remote_desktop/rfb_framebuffer.h"

#include <QtEndian>

#include <cstdlib>
#include <cstring>
#include <new>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "Format_RGB32 keeps blue in the first byte only on little-endian machines");

namespace {

using FourPixels = quint32 __attribute__((vector_size(16)));
using EightPixels = quint32 __attribute__((vector_size(32)));

// Several pixels a step in one vector (GCC and Clang); the loads go through memcpy
// because rows only start on 4-byte boundaries.
template <typename Step>
[[gnu::always_inline]] inline void setOpaqueInSteps(uchar *pixels, qint64 pixelCount)
{
    constexpr qint64 kPixels = sizeof(Step) / 4;
    qint64 i = 0;
    for (; i + kPixels <= pixelCount; i += kPixels) {
        Step step;
        std::memcpy(&step, pixels + i * 4, sizeof step);
        step |= 0xFF000000u;
        std::memcpy(pixels + i * 4, &step, sizeof step);
    }
    for (; i < pixelCount; ++i)
        pixels[i * 4 + 3] = 0xFF;
}

#if defined(__x86_64__) || defined(__i386__)
// Every received pixel passes here right after it came in, while it is in the cache:
// eight pixels a step take about half the time of four.
[[gnu::target("avx2")]] void setOpaqueAvx2(uchar *pixels, qint64 pixelCount) { setOpaqueInSteps<EightPixels>(pixels, pixelCount); }
#endif

} // namespace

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
    target_ = QImage(pixels, width, height, width * 4, QImage::Format_RGB32, [](void *memory) { std::free(memory); },
                     pixels);
    picture_ = QImage();
    targetBehind_ = QRegion();
    drawn_ = QRegion();
    return true;
}

void RfbFramebuffer::markDrawn(const QRect &rectangle) { drawn_ += rectangle; }

int RfbFramebuffer::visiblePixels(int x, int y, int count) const
{
    if (target_.isNull() || y < 0 || y >= target_.height() || x < 0 || x >= target_.width() || count <= 0)
        return 0;
    return std::min(count, target_.width() - x);
}

void RfbFramebuffer::setOpaque(uchar *pixels, qint64 pixelCount)
{
#if defined(__x86_64__) || defined(__i386__)
    // Asked here, not at load time: the processor's features are known by the first call.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return setOpaqueAvx2(pixels, pixelCount);
#endif
    setOpaqueInSteps<FourPixels>(pixels, pixelCount);
}

void RfbFramebuffer::copyRect(int x, int y, int width, int height, int sourceX, int sourceY)
{
    const int screenWidth = target_.width();
    const int screenHeight = target_.height();
    if (target_.isNull() || width <= 0 || height <= 0 || x + width > screenWidth)
        return;
    const bool sourceColumnsOnScreen = sourceX + width <= screenWidth;
    const int rows = std::min(height, screenHeight - y);
    if (rows <= 0)
        return;
    // The copy reads the source and keeps what it does not overwrite: both must be
    // current in the drawing buffer first.
    const QRegion touched = QRegion(sourceX, sourceY, width, height) + QRegion(x, y, width, rows);
    catchUp(touched);
    markDrawn(QRect(x, y, width, rows));
    const size_t rowBytes = size_t(width) * 4;
    uchar *bits = target_.bits();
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

void RfbFramebuffer::catchUp(const QRegion &region)
{
    const QRegion stale = (targetBehind_ & region) - drawn_;
    if (stale.isEmpty() || picture_.isNull())
        return;
    const qsizetype stride = target_.bytesPerLine();
    uchar *destination = target_.bits();
    const uchar *source = picture_.constBits();
    for (const QRect &rectangle : stale) {
        const QRect clipped = rectangle & target_.rect();
        for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
            const qsizetype offset = y * stride + qsizetype(clipped.left()) * 4;
            std::memcpy(destination + offset, source + offset, size_t(clipped.width()) * 4);
        }
    }
    targetBehind_ -= stale;
}

QImage RfbFramebuffer::present()
{
    if (target_.isNull())
        return {};
    catchUp(targetBehind_);
    const QImage picture = target_;
    // The old picture's buffer is drawn into next; it lacks what this update drew.
    QImage next = std::exchange(picture_, picture);
    if (next.size() != target_.size() || next.format() != target_.format()) {
        next = QImage(target_.size(), target_.format());
        if (next.isNull())
            throw std::bad_alloc();
        targetBehind_ = QRegion(target_.rect());
    } else {
        targetBehind_ = drawn_;
    }
    target_ = std::move(next);
    drawn_ = QRegion();
    return picture;
}
