/*
 * Keeps firmware bytes on disk under their SHA-256 and checks them again on reading. fileFor() is
 * the gate that turns a digest into a path, and both take() and store() go through it. store()
 * does not compare the bytes with the digest; a mismatch is found by the next take(), which
 * deletes the file and reports a miss.
 */
#include "embedded/catalog/embedded_firmware_blob_cache.h"

#include "common/file_system_exception.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

EmbeddedFirmwareBlobCache::EmbeddedFirmwareBlobCache(QString folder) : folder_(std::move(folder)) {}

bool EmbeddedFirmwareBlobCache::isValidDigest(const QString &sha256)
{
    // Upper-case digits are refused because take() compares the text exactly with digestOf(),
    // which yields lower case; such a name could never match its own content.
    if (sha256.size() != 64)
        return false;
    for (const QChar c : sha256) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool lowerHex = c >= QLatin1Char('a') && c <= QLatin1Char('f');
        if (!digit && !lowerHex)
            return false;
    }
    return true;
}

QString EmbeddedFirmwareBlobCache::digestOf(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

std::optional<QString> EmbeddedFirmwareBlobCache::fileFor(const QString &sha256) const
{
    if (!isValidDigest(sha256))
        return std::nullopt;
    return QDir(folder_).filePath(sha256 + QStringLiteral(".bin"));
}

std::optional<QByteArray> EmbeddedFirmwareBlobCache::take(const QString &sha256) const
{
    const std::optional<QString> path = fileFor(sha256);
    // An invalid digest or an absent file is an ordinary miss, not an error.
    if (!path || !QFileInfo(*path).isFile())
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemException(QStringLiteral("读取固件缓存失败：%1（%2）。").arg(*path, file.errorString()), *path,
                                  file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll() can return partial data on failure. Without this check a read error would look
    // like a damaged blob, and a good file would be deleted.
    if (file.error() != QFileDevice::NoError)
        throw FileSystemException(QStringLiteral("读取固件缓存失败：%1（%2）。").arg(*path, file.errorString()), *path,
                                  file.errorString());
    file.close();
    if (digestOf(bytes) == sha256)
        return bytes;
    if (!file.remove())
        throw FileSystemException(QStringLiteral("删除损坏的固件缓存失败：%1（%2）。").arg(*path, file.errorString()),
                                  *path, file.errorString());
    return std::nullopt;
}

void EmbeddedFirmwareBlobCache::store(const QString &sha256, const QByteArray &bytes) const
{
    const std::optional<QString> path = fileFor(sha256);
    // With no usable path or folder the bytes are simply not cached.
    if (!path || !QDir().mkpath(folder_))
        return;
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // A short write is discarded, and a blob already at this path stays as it was until commit()
    // replaces it.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return;
    }
    file.commit();
}
