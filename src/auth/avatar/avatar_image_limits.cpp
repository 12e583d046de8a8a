#include "auth/avatar/avatar_image_limits.h"

#include <QBuffer>
#include <QImageReader>

namespace AvatarImageLimits {

bool sizeFits(const QSize &size)
{
    return size.isValid() && size.width() <= kMaxSide && size.height() <= kMaxSide
        && qint64(size.width()) * size.height() <= kMaxPixels;
}

bool serviceBytesFit(const QByteArray &bytes)
{
    if (bytes.size() > kMaxServiceBytes)
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize declared = reader.size();
    return !declared.isValid() || sizeFits(declared);
}

} // namespace AvatarImageLimits
