#pragma once

#include <QByteArray>

// The client-to-server messages of RFB, byte for byte (all integers big-endian).
namespace RfbClientMessages {

// 32-bit true colour, depth 24, little-endian, red at bit 16, green at 8, blue at 0:
// each pixel arrives as blue, green, red, unused.
QByteArray setPixelFormat();
// CopyRect, Raw, DesktopSize, in that order of preference.
QByteArray setEncodings();
QByteArray framebufferUpdateRequest(bool incremental, int width, int height);
QByteArray keyEvent(quint32 keysym, bool down);
QByteArray pointerEvent(int buttonMask, int x, int y);

} // namespace RfbClientMessages
