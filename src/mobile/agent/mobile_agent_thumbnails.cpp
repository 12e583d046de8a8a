/*
 * Keeps Base64 pictures in one table for the whole process and turns them into small cropped
 * images when Qt Quick asks for their address. registerPicture() stores a text and returns the
 * address; requestImage() recovers the key from it, looks the text up and has it decoded. The two
 * can run on different threads, so a mutex guards the table. An entry stays until another is
 * registered under the same key.
 */
#include "mobile/agent/mobile_agent_thumbnails.h"

#include "agent/panel/agent_composer_rules.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QQmlEngine>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

QMutex &thumbnailMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, QByteArray> &thumbnailPictures()
{
    static QHash<QString, QByteArray> pictures;
    return pictures;
}

} // namespace

QImage mobileAgentThumbnail(const QByteArray &base64, QSize size)
{
    const std::optional<QByteArray> bytes = decodeAgentAttachmentImage(base64);
    if (!bytes || bytes->isEmpty() || size.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(*bytes);
    QImageReader reader(&buffer);
    const QSize full = reader.size();
    if (full.isValid() && !full.isEmpty()) {
        // Decoding at the scale the crop needs spares the full picture's memory.
        const double scale = std::max(double(size.width()) / full.width(), double(size.height()) / full.height());
        // A 1024 by 512 picture for 84 by 64 needs the larger ratio, 0.125, and is read at 128 by
        // 64. Smaller pictures are read as they are and enlarged below.
        if (scale < 1)
            reader.setScaledSize(QSize(std::max(1, int(std::ceil(full.width() * scale))),
                                       std::max(1, int(std::ceil(full.height() * scale)))));
    }
    const QImage picture = reader.read();
    if (picture.isNull())
        return {};
    // Expanding covers the size in both directions, so the centred crop stays inside: 128 by 64
    // loses 22 pixels on either side.
    const QImage filled = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return filled.copy((filled.width() - size.width()) / 2, (filled.height() - size.height()) / 2, size.width(),
                       size.height());
}

MobileAgentThumbnails::MobileAgentThumbnails()
    : QQuickImageProvider(QQuickImageProvider::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading)
{
}

void MobileAgentThumbnails::install(QQmlEngine *engine)
{
    // The engine takes ownership of the provider.
    if (engine && !engine->imageProvider(kProviderId))
        engine->addImageProvider(kProviderId, new MobileAgentThumbnails);
}

QString MobileAgentThumbnails::registerPicture(const QString &key, const QByteArray &base64)
{
    {
        QMutexLocker lock(&thumbnailMutex());
        thumbnailPictures().insert(key, base64);
    }
    // Keys may contain a slash, which is encoded so that the key stays one path segment.
    return QStringLiteral("image://") + kProviderId + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(key));
}

QImage MobileAgentThumbnails::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    QByteArray base64;
    {
        QMutexLocker lock(&thumbnailMutex());
        // The lock covers only the lookup; decoding runs after it is released.
        base64 = thumbnailPictures().value(QUrl::fromPercentEncoding(id.toLatin1()));
    }
    // A request with just one dimension set also falls back to the default size.
    const QSize wanted = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(kWidth, kHeight);
    QImage image = mobileAgentThumbnail(base64, wanted);
    if (size)
        *size = image.size();
    return image;
}
