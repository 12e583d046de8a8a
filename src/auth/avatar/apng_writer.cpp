#include "auth/avatar/apng_writer.h"

#include <QBuffer>
#include <QtEndian>

#include <array>

namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";

struct Chunk {
    QByteArray type;
    QByteArray data;
};

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray bigEndian16(quint16 value)
{
    QByteArray bytes(2, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray chunk(const QByteArray &type, const QByteArray &data)
{
    return bigEndian32(quint32(data.size())) + type + data + bigEndian32(pngCrc32(type + data));
}

// The chunks of a PNG that Qt encoded (signature checked, CRCs trusted).
QList<Chunk> chunksOf(const QByteArray &png)
{
    QList<Chunk> chunks;
    if (!png.startsWith(QByteArray(kSignature, 8)))
        return chunks;
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        if (at + 12 + qsizetype(length) > png.size())
            break;
        chunks.append({png.mid(at + 4, 4), png.mid(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}

QByteArray encodePng(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // One pixel format for every frame, so all frames share the header's colour type.
    image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
    return png;
}

} // namespace

quint32 pngCrc32(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

QByteArray encodeAnimatedPng(const QList<ApngFrame> &frames, quint32 numPlays)
{
    if (frames.isEmpty())
        return {};
    const QSize size = frames.front().image.size();
    QByteArray header;
    QList<QList<QByteArray>> frameData;
    for (const ApngFrame &frame : frames) {
        if (frame.image.size() != size)
            return {};
        QByteArray frameHeader;
        QList<QByteArray> data;
        for (const Chunk &c : chunksOf(encodePng(frame.image))) {
            if (c.type == "IHDR")
                frameHeader = c.data;
            else if (c.type == "IDAT")
                data.append(c.data);
        }
        if (frameHeader.isEmpty() || data.isEmpty() || (!header.isEmpty() && frameHeader != header))
            return {};
        header = frameHeader;
        frameData.append(data);
    }

    QByteArray out(kSignature, 8);
    out += chunk("IHDR", header);
    out += chunk("acTL", bigEndian32(quint32(frames.size())) + bigEndian32(numPlays));
    quint32 sequence = 0;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const int delay = std::clamp(frames.at(i).delayMs, 0, 65535);
        out += chunk("fcTL", bigEndian32(sequence++) + bigEndian32(quint32(size.width()))
                                 + bigEndian32(quint32(size.height())) + bigEndian32(0) + bigEndian32(0)
                                 + bigEndian16(quint16(delay)) + bigEndian16(1000)
                                 + QByteArray(1, '\0')   // dispose: none
                                 + QByteArray(1, '\0')); // blend: source
        for (const QByteArray &data : frameData.at(i)) {
            if (i == 0)
                out += chunk("IDAT", data);
            else
                out += chunk("fdAT", bigEndian32(sequence++) + data);
        }
    }
    out += chunk("IEND", {});
    return out;
}
