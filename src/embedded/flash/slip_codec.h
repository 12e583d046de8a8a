#pragma once

#include <QByteArray>
#include <QList>

// SLIP framing of the serial bootloaders (ESP ROM loader, K210 ISP).
namespace Slip {
inline constexpr char end = char(0xC0);
inline constexpr char esc = char(0xDB);
inline constexpr char escEnd = char(0xDC);
inline constexpr char escEsc = char(0xDD);

// END, the bytes with END and ESC escaped, END. Empty input gives END END.
QByteArray encode(const QByteArray &bytes);
} // namespace Slip

// Collects frames from received chunks; a frame may span any number of chunks. Bytes
// outside a frame are ignored, and a frame with a bad escape is dropped up to the next END.
class SlipDecoder {
public:
    // The frames completed by this chunk, in arrival order.
    QList<QByteArray> feed(const QByteArray &bytes);
    void reset();

private:
    bool inFrame_ = false;
    bool escapePending_ = false;
    QByteArray frame_;
};
