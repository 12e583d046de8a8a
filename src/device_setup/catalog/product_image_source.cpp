#include "device_setup/catalog/product_image_source.h"

bool isRemoteProductImage(const QString &source)
{
    const QUrl url(source, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

ProductImageSource productImageProvider(const QString &source)
{
    if (isRemoteProductImage(source))
        return ProductImageSource{QUrl(source), true, 1.0};
    QString path = source;
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    return ProductImageSource{QUrl(QString::fromLatin1(kApplicationAssetRoot) + path), false, 1.0};
}
