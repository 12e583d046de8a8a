/*
 * Builds the client's outgoing RFB messages as byte arrays; it neither sends them nor keeps any
 * state. Each builder appends its fields in wire order, beginning with the message type byte, and
 * passes multi-byte integers through two helpers that fix the byte order, so the result does not
 * depend on the host.
 */
#include "workbench/remote_desktop/rfb_client_messages.h"

#include <QtEndian>

namespace {

void appendU16(QByteArray &bytes, quint16 value)
{
    const quint16 wire = qToBigEndian(value);
    bytes.append(reinterpret_cast<const char *>(&wire), 2);
}

void appendU32(QByteArray &bytes, quint32 value)
{
    const quint32 wire = qToBigEndian(value);
    bytes.append(reinterpret_cast<const char *>(&wire), 4);
}

} // namespace

namespace RfbClientMessages {

QByteArray setPixelFormat()
{
    QByteArray bytes;
    bytes.append(char(0));         // message type
    bytes.append(3, char(0));      // padding
    bytes.append(char(32));        // bits per pixel
    bytes.append(char(24));        // depth
    bytes.append(char(0));         // big-endian flag
    bytes.append(char(1));         // true colour
    appendU16(bytes, 255);         // red maximum
    appendU16(bytes, 255);         // green maximum
    appendU16(bytes, 255);         // blue maximum
    bytes.append(char(16));        // red shift
    bytes.append(char(8));         // green shift
    bytes.append(char(0));         // blue shift
    bytes.append(3, char(0));      // padding
    return bytes;
}

QByteArray setEncodings()
{
    QByteArray bytes;
    bytes.append(char(2));
    bytes.append(char(0));
    // The number of encodings that follow. It must change together with the list, or the server
    // misjudges where the next message starts.
    appendU16(bytes, 3);
    appendU32(bytes, 1);                   // CopyRect
    appendU32(bytes, 0);                   // Raw
    // A negative encoding number travels as two's complement: -223 goes out as FF FF FF 21.
    appendU32(bytes, quint32(qint32(-223))); // DesktopSize
    return bytes;
}

QByteArray framebufferUpdateRequest(bool incremental, int width, int height)
{
    QByteArray bytes;
    bytes.append(char(3));
    bytes.append(char(incremental ? 1 : 0));
    appendU16(bytes, 0);
    appendU16(bytes, 0);
    // The area starts at (0, 0). Sizes must fit 16 bits, since the cast wraps: 65536 would be sent
    // as 0.
    appendU16(bytes, quint16(width));
    appendU16(bytes, quint16(height));
    return bytes;
}

QByteArray keyEvent(quint32 keysym, bool down)
{
    QByteArray bytes;
    bytes.append(char(4));
    bytes.append(char(down ? 1 : 0));
    bytes.append(2, char(0));
    appendU32(bytes, keysym);
    return bytes;
}

QByteArray pointerEvent(int buttonMask, int x, int y)
{
    QByteArray bytes;
    bytes.append(char(5));
    bytes.append(char(quint8(buttonMask)));
    appendU16(bytes, quint16(x));
    appendU16(bytes, quint16(y));
    return bytes;
}

} // namespace RfbClientMessages
