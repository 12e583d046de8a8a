/*
 * Reads packaged assets whole from the Qt resources by key; a read that breaks off part way gives
 * none rather than the bytes read so far.
 */
#include "embedded/catalog/embedded_assets.h"

#include <QFile>

namespace EmbeddedAssets {

bool isBundledFirmwarePath(const QString &path)
{
    return path.startsWith(QLatin1String(kFirmwarePrefix));
}

std::optional<QByteArray> read(const QString &key)
{
    QFile file(QStringLiteral(":/OrvexDeck/") + key);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace EmbeddedAssets
