#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>

// Strict UTF-8 over a byte stream that arrives in chunks, checked while the chunk is
// scanned for other reasons: ASCII bytes need no check, so the scanner calls checkRun()
// only where it meets a byte that is not ASCII. A character cut at the end of one chunk
// is checked once the next one completes it (resume()).
class AgentUtf8StreamCheck {
public:
    // At the start of a chunk: completes a character the previous chunk cut short. Gives
    // how many of the chunk's first bytes that took (they need no further check), or -1
    // when the completed character is not UTF-8.
    qsizetype resume(QByteArrayView chunk)
    {
        if (pendingSize_ == 0)
            return 0;
        const qsizetype taken = std::min<qsizetype>(chunk.size(), expected_ - pendingSize_);
        std::copy_n(chunk.data(), taken, pending_ + pendingSize_);
        pendingSize_ += int(taken);
        if (pendingSize_ < expected_)
            return taken;
        pendingSize_ = 0;
        return sequenceLength(pending_, expected_) == expected_ ? taken : -1;
    }

    // Checks the bytes from at (a byte that is not ASCII) up to the next ASCII byte and
    // gives that byte's position (the chunk's size at its end), or -1 when they are not
    // UTF-8. A character that the chunk's end cuts short is kept for resume().
    qsizetype checkRun(QByteArrayView chunk, qsizetype at)
    {
        const char *data = chunk.data();
        const qsizetype size = chunk.size();
        while (at < size && uchar(data[at]) >= 0x80) {
            if (isCutAtEnd(data, size, at)) {
                pendingSize_ = int(size - at);
                expected_ = expectedLength(uchar(data[at]));
                std::copy_n(data + at, pendingSize_, pending_);
                return size;
            }
            const int length = sequenceLength(data + at, int(std::min<qsizetype>(4, size - at)));
            if (length < 0)
                return -1;
            at += length;
        }
        return at;
    }

    // The whole chunk at once: false once the bytes so far are not UTF-8.
    bool feed(QByteArrayView chunk)
    {
        qsizetype at = resume(chunk);
        while (at >= 0 && at < chunk.size()) {
            if (uchar(chunk[at]) < 0x80)
                ++at;
            else
                at = checkRun(chunk, at);
        }
        return at >= 0;
    }

    // The stream ended: false when it stopped inside a character.
    bool finish() const { return pendingSize_ == 0; }

private:
    // The length a lead byte announces; bytes that lead nothing are caught when the
    // sequence is checked.
    static int expectedLength(uchar lead) { return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2; }

    // A lead byte among the last three whose character runs past the end, followed only
    // by continuation bytes: it may still be completed by the next chunk.
    static bool isCutAtEnd(const char *data, qsizetype size, qsizetype at)
    {
        const uchar lead = uchar(data[at]);
        if (lead < 0xC0 || at < size - 3 || at + expectedLength(lead) <= size)
            return false;
        for (qsizetype next = at + 1; next < size; ++next)
            if ((uchar(data[next]) & 0xC0) != 0x80)
                return false;
        return true;
    }

    // The length of the well-formed sequence at bytes (at most available of them), or
    // -1: no overlong forms, no surrogates, nothing above U+10FFFF.
    static int sequenceLength(const char *bytes, int available)
    {
        const auto at = [bytes](int i) { return uchar(bytes[i]); };
        const uchar lead = at(0);
        int length;
        uchar low = 0x80;
        uchar high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return -1;
        }
        if (available < length || at(1) < low || at(1) > high)
            return -1;
        for (int i = 2; i < length; ++i)
            if ((at(i) & 0xC0) != 0x80)
                return -1;
        return length;
    }

    char pending_[4] = {};
    int pendingSize_ = 0;
    int expected_ = 0;
};
