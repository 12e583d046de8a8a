#pragma once

#include <QByteArrayView>

#include <algorithm>

// Where UTF-8 characters start and end in a byte stream cut into chunks anywhere.
namespace Utf8Boundary {

inline bool isContinuation(char byte)
{
    return (quint8(byte) & 0xC0) == 0x80;
}

// The bytes of the character a lead byte starts; 1 for ASCII and for a byte that
// starts none (shown as a replacement character when it reaches the screen).
inline qsizetype sequenceLength(char lead)
{
    const quint8 byte = quint8(lead);
    if (byte >= 0xF0 && byte < 0xF8)
        return 4;
    if (byte >= 0xE0 && byte < 0xF0)
        return 3;
    if (byte >= 0xC0 && byte < 0xE0)
        return 2;
    return 1;
}

// The length of the leading part of bytes that ends on a character boundary: only an
// unfinished sequence at the very end is held back; malformed bytes are passed on.
inline qsizetype completeLength(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= std::min<qsizetype>(4, size); ++back) {
        const char byte = bytes[size - back];
        if (isContinuation(byte))
            continue;
        return sequenceLength(byte) > back ? size - back : size;
    }
    return size;
}

} // namespace Utf8Boundary
