#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>

// Strict UTF-8 over a byte stream that arrives in chunks: a character cut at the end of
// one chunk is checked once the next one completes it. Each chunk is checked as a whole,
// before any of its lines is read, and in one pass (far faster than line by line).
class AgentUtf8StreamCheck {
public:
    // False once the bytes so far are not UTF-8.
    bool feed(QByteArrayView chunk)
    {
        if (!pending_.isEmpty()) {
            const qsizetype taken = std::min(chunk.size(), expected_ - pending_.size());
            pending_.append(chunk.first(taken));
            chunk = chunk.sliced(taken);
            if (pending_.size() < expected_)
                return true;
            if (!QByteArrayView(pending_).isValidUtf8())
                return false;
            pending_.clear();
        }
        const qsizetype cut = incompleteTail(chunk);
        if (!chunk.first(cut).isValidUtf8())
            return false;
        if (cut < chunk.size()) {
            pending_ = chunk.sliced(cut).toByteArray();
            expected_ = sequenceLength(uchar(pending_[0]));
        }
        return true;
    }

    // The stream ended: false when it stopped inside a character.
    bool finish() const { return pending_.isEmpty(); }

private:
    static qsizetype sequenceLength(uchar lead) { return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2; }

    // Where a character that the chunk's end cuts short begins, or the chunk's size.
    static qsizetype incompleteTail(QByteArrayView chunk)
    {
        const qsizetype size = chunk.size();
        for (qsizetype back = 1; back <= std::min<qsizetype>(3, size); ++back) {
            const uchar byte = uchar(chunk[size - back]);
            if ((byte & 0xC0) == 0x80)
                continue;
            if (byte >= 0xC0 && sequenceLength(byte) > back)
                return size - back;
            break;
        }
        return size;
    }

    QByteArray pending_;
    qsizetype expected_ = 0;
};
