/*
 * Wraps bytes in SLIP frames and rebuilds frames from a received stream. The decoder keeps its
 * open frame and any pending escape between feed() calls, so a chunk may end anywhere.
 */
#include "embedded/flash/slip_codec.h"

QByteArray Slip::encode(const QByteArray &bytes)
{
    QByteArray encoded;
    // Room for a few escapes, 1090 bytes for 1024; more of them just make the array grow.
    encoded.reserve(bytes.size() + bytes.size() / 16 + 2);
    encoded.append(end);
    // The bytes C0 01 DB go out as C0 DB DC 01 DB DD C0, so END never appears inside a frame.
    for (char byte : bytes) {
        if (byte == end) {
            encoded.append(esc);
            encoded.append(escEnd);
        } else if (byte == esc) {
            encoded.append(esc);
            encoded.append(escEsc);
        } else {
            encoded.append(byte);
        }
    }
    encoded.append(end);
    return encoded;
}

QList<QByteArray> SlipDecoder::feed(const QByteArray &bytes)
{
    QList<QByteArray> frames;
    for (char byte : bytes) {
        if (!inFrame_) {
            if (byte == Slip::end) {
                inFrame_ = true;
                escapePending_ = false;
                frame_.clear();
            }
            continue;
        }
        // The escape may have been the last byte of the previous chunk.
        if (escapePending_) {
            escapePending_ = false;
            if (byte == Slip::escEnd) {
                frame_.append(Slip::end);
            } else if (byte == Slip::escEsc) {
                frame_.append(Slip::esc);
            } else {
                // A bad escape abandons the frame; what follows waits for the next END.
                inFrame_ = false;
                frame_.clear();
            }
            continue;
        }
        if (byte == Slip::esc) {
            escapePending_ = true;
        } else if (byte == Slip::end) {
            // The closing END also opens the next frame.
            if (!frame_.isEmpty()) {
                // Only non-empty frames are handed out, so the END END between two frames yields
                // nothing extra.
                frames.append(frame_);
                frame_ = QByteArray();
            }
        } else {
            frame_.append(byte);
        }
    }
    return frames;
}

void SlipDecoder::reset()
{
    inFrame_ = false;
    escapePending_ = false;
    frame_.clear();
}
