#include "auth/avatar/avatar_picker.h"

#include "auth/avatar/apng_writer.h"
#include "auth/avatar/avatar_image_limits.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

constexpr int kSide = 256;

QByteArray encodePlainPng(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

QImage cropAvatarFrame(const QImage &source)
{
    const int width = source.width();
    const int height = source.height();
    if (width <= 0 || height <= 0)
        return {};
    const qint64 scaledWidth = width <= height ? kSide : qint64(double(kSide) * width / height);
    const qint64 scaledHeight = width <= height ? qint64(double(kSide) * height / width) : kSide;
    const qint64 xOffset = (scaledWidth - kSide) / 2;
    const qint64 yOffset = (scaledHeight - kSide) / 2;

    const QImage pixels = source.convertToFormat(QImage::Format_ARGB32);
    QImage cropped(kSide, kSide, QImage::Format_ARGB32);
    for (int y = 0; y < kSide; ++y) {
        const int sourceY = int((y + yOffset) * height / scaledHeight);
        const auto *in = reinterpret_cast<const QRgb *>(pixels.constScanLine(std::min(sourceY, height - 1)));
        auto *out = reinterpret_cast<QRgb *>(cropped.scanLine(y));
        for (int x = 0; x < kSide; ++x)
            out[x] = in[std::min(int((x + xOffset) * width / scaledWidth), width - 1)];
    }
    return cropped;
}

std::optional<QByteArray> avatarPngFromImageBytes(const QByteArray &content)
{
    if (content.isEmpty() || content.size() > AvatarImageLimits::kMaxFileBytes)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer); // the format is told by the content, not a name
    if (!reader.canRead())
        return std::nullopt;

    QList<ApngFrame> frames;
    while (frames.size() < AvatarImageLimits::kMaxFrames) {
        // The declared size is checked before a frame is decoded.
        if (!AvatarImageLimits::sizeFits(reader.size()))
            return std::nullopt;
        const QImage frame = reader.read();
        if (frame.isNull())
            break;
        frames.append({cropAvatarFrame(frame), reader.nextImageDelay()});
        if (!reader.supportsAnimation() || !reader.canRead())
            break;
    }
    if (frames.isEmpty())
        return std::nullopt;
    if (frames.size() == 1)
        return encodePlainPng(frames.front().image);

    // Qt counts repeats after the first play (-1: forever); APNG counts plays (0: forever).
    const int loops = reader.loopCount();
    const quint32 plays = loops < 0 ? 0 : quint32(loops) + 1;
    QByteArray animated = encodeAnimatedPng(frames, plays);
    if (animated.isEmpty())
        return std::nullopt;
    return animated;
}

std::optional<QByteArray> readPickedImageFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > AvatarImageLimits::kMaxFileBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(AvatarImageLimits::kMaxFileBytes + 1);
}

QCoro::Task<std::optional<QByteArray>> pickAvatarPng(ImageFileChooser chooseImage)
{
    std::optional<QByteArray> content;
    try {
        content = co_await chooseImage();
    } catch (...) {
        co_return std::nullopt;
    }
    if (!content)
        co_return std::nullopt;
    co_return avatarPngFromImageBytes(*content);
}
