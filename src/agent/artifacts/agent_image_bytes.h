#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Recognising images in what provider tools return: Base64 text, data URLs and the
// first bytes of common image formats.
namespace AgentImageBytes {

// Whitespace removed, URL-safe characters and missing padding accepted; none when malformed.
std::optional<QByteArray> decodeBase64(const QString &text);

// PNG, JPEG, GIF, WebP, BMP by their signatures; SVG by its opening tag.
bool looksLikeImage(const QByteArray &bytes);

// The type the first bytes name; "image/png" for anything else, SVG included.
QString mimeTypeFromBytes(const QByteArray &bytes);
// The type a path's extension names; "image/png" for anything else.
QString mimeTypeFromPath(const QString &path);
// The file extension for a type; "png" for anything unknown.
QString extensionForMimeType(const QString &mimeType);

struct DecodedDataImage {
    QString mimeType; // lower-case, starting with "image/"
    QByteArray bytes; // never empty
};
// A "data:image/...;base64," URL; none when it is not one or its data is malformed.
std::optional<DecodedDataImage> decodeDataImage(const QString &source);

} // namespace AgentImageBytes
