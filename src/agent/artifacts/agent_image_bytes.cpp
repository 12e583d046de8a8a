/*
 * Decodes Base64 text and data URLs into bytes and maps signatures, paths, MIME types and
 * extensions to one another, without keeping state. The type and extension lookups fall back to
 * PNG, so their answer does not prove that the input is an image; looksLikeImage is the test for
 * that.
 */
#include "agent/artifacts/agent_image_bytes.h"

namespace AgentImageBytes {

namespace {

constexpr qsizetype kSniffedTextBytes = 512;

bool startsWith(const QByteArray &bytes, const char *prefix, qsizetype minimumSize)
{
    return bytes.size() >= minimumSize && bytes.startsWith(prefix);
}

// A WebP file starts with "RIFF" and a four-byte length, so its tag sits at offset 8 and 12 bytes
// are needed to see it.
bool hasWebpTag(const QByteArray &bytes) { return bytes.size() >= 12 && bytes.mid(8, 4) == "WEBP"; }

bool isBase64Character(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'/';
}

} // namespace

std::optional<QByteArray> decodeBase64(const QString &text)
{
    QByteArray data;
    data.reserve(text.size());
    qsizetype padding = 0;
    for (const QChar character : text) {
        if (character.isSpace())
            continue;
        char16_t c = character.unicode();
        if (c == u'-')
            c = u'+';
        else if (c == u'_')
            c = u'/';
        if (c == u'=') {
            ++padding;
            continue;
        }
        if (padding > 0 || !isBase64Character(c))
            return std::nullopt; // data after padding, or not Base64 at all
        data.append(char(c));
    }
    // One character left over holds only 6 bits, too few for a byte. Padding may be missing, but
    // when present it must complete the last group: "QUI=" passes with 3 + 1 characters, "QUI=="
    // fails with 3 + 2. The loop dropped the padding, so it is put back below.
    if (data.size() % 4 == 1 || padding > 2 || (padding > 0 && (data.size() + padding) % 4 != 0))
        return std::nullopt;
    while (data.size() % 4 != 0)
        data.append('=');
    QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(data, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.decoded);
}

bool looksLikeImage(const QByteArray &bytes)
{
    if (startsWith(bytes, "\x89PNG", 8) || startsWith(bytes, "\xFF\xD8\xFF", 3))
        return true;
    if (bytes.size() >= 6 && (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")))
        return true;
    if (startsWith(bytes, "RIFF", 12) && hasWebpTag(bytes))
        return true;
    if (startsWith(bytes, "BM", 2))
        return true;
    // SVG is text without a binary signature, so the start is decoded and searched. After an XML
    // declaration, the "<svg" tag must appear within these first 512 bytes.
    const QString head = QString::fromUtf8(bytes.left(kSniffedTextBytes));
    qsizetype start = 0;
    while (start < head.size() && head[start].isSpace())
        ++start;
    const QStringView text = QStringView(head).mid(start);
    return text.startsWith(u"<svg") || (text.startsWith(u"<?xml") && text.contains(u"<svg"));
}

QString mimeTypeFromBytes(const QByteArray &bytes)
{
    // The prefixes here are shorter than in looksLikeImage, because this only chooses a type and
    // does not decide whether the bytes are an image.
    if (startsWith(bytes, "\x89P", 8))
        return QStringLiteral("image/png");
    if (startsWith(bytes, "\xFF\xD8", 3))
        return QStringLiteral("image/jpeg");
    if (startsWith(bytes, "GIF", 6))
        return QStringLiteral("image/gif");
    if (hasWebpTag(bytes))
        return QStringLiteral("image/webp");
    if (startsWith(bytes, "BM", 2))
        return QStringLiteral("image/bmp");
    return QStringLiteral("image/png");
}

QString mimeTypeFromPath(const QString &path)
{
    const QString lower = path.toLower();
    if (lower.endsWith(u".jpg") || lower.endsWith(u".jpeg"))
        return QStringLiteral("image/jpeg");
    if (lower.endsWith(u".gif"))
        return QStringLiteral("image/gif");
    if (lower.endsWith(u".webp"))
        return QStringLiteral("image/webp");
    if (lower.endsWith(u".bmp"))
        return QStringLiteral("image/bmp");
    if (lower.endsWith(u".svg"))
        return QStringLiteral("image/svg+xml");
    return QStringLiteral("image/png");
}

QString extensionForMimeType(const QString &mimeType)
{
    const QString lower = mimeType.toLower();
    if (lower == u"image/jpeg" || lower == u"image/jpg")
        return QStringLiteral("jpg");
    if (lower == u"image/gif")
        return QStringLiteral("gif");
    if (lower == u"image/webp")
        return QStringLiteral("webp");
    if (lower == u"image/bmp")
        return QStringLiteral("bmp");
    return QStringLiteral("png");
}

std::optional<DecodedDataImage> decodeDataImage(const QString &source)
{
    const qsizetype comma = source.indexOf(u',');
    // The type starts at index 5, after "data:". In "data:image/png;base64,AAAA" the comma is at
    // 21, so meta becomes "image/png;base64". The first five characters are not compared here;
    // imageFromSource checks the prefix before it calls.
    if (comma <= 5)
        return std::nullopt;
    const QString meta = source.mid(5, comma - 5).toLower();
    if (!meta.contains(u";base64"))
        return std::nullopt;
    const QString mimeType = meta.left(meta.indexOf(u';')).trimmed();
    if (!mimeType.startsWith(u"image/"))
        return std::nullopt;
    std::optional<QByteArray> bytes = decodeBase64(source.mid(comma + 1));
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    return DecodedDataImage{mimeType, std::move(*bytes)};
}

} // namespace AgentImageBytes
