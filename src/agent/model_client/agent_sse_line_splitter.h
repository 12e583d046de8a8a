#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Splits an event stream's bytes into lines at "\n", "\r\n" or "\r", across chunk
// boundaries (a "\r" at the end of one chunk and "\n" at the start of the next make
// one break). Only the unfinished last line is kept between chunks, so memory stays
// at one line whatever the stream's length.
class AgentSseLineSplitter {
public:
    // onLine(QByteArrayView) gives false to stop; returns false when it was stopped.
    template<typename OnLine>
    bool feed(QByteArrayView chunk, OnLine &&onLine)
    {
        const char *data = chunk.data();
        const qsizetype size = chunk.size();
        qsizetype start = 0;
        if (skipLineFeed_ && size > 0) {
            skipLineFeed_ = false;
            if (data[0] == '\n')
                start = 1;
        }
        BreakFinder breaks(data, size, start);
        while (true) {
            const qsizetype end = breaks.next(start);
            if (end >= size)
                break;
            bool go;
            if (partial_.isEmpty()) {
                go = onLine(QByteArrayView(data + start, end - start));
            } else {
                partial_.append(data + start, end - start);
                go = onLine(QByteArrayView(partial_));
                partial_.resize(0);
            }
            start = end + 1;
            if (data[end] == '\r') {
                if (start == size)
                    skipLineFeed_ = true;
                else if (data[start] == '\n')
                    ++start;
            }
            if (!go)
                return false;
        }
        if (start < size)
            partial_.append(data + start, size - start);
        return true;
    }

    // The end of the stream: an unfinished last line still counts as a line.
    template<typename OnLine>
    void finish(OnLine &&onLine)
    {
        if (!partial_.isEmpty()) {
            const QByteArray last = std::exchange(partial_, QByteArray());
            onLine(QByteArrayView(last));
        }
    }

    qsizetype pendingBytes() const { return partial_.size(); }

private:
    // Finds the next "\n" or "\r" a block of bytes at a time (a loop over single bytes
    // made the split several times slower than the read it serves).
    class BreakFinder {
    public:
        BreakFinder(const char *data, qsizetype size, qsizetype from) : data_(data), size_(size)
        {
#if !defined(__SSE2__)
            lineFeed_ = find('\n', from);
            carriageReturn_ = find('\r', from);
#else
            Q_UNUSED(from);
#endif
        }

        // The position of the next break at or after from, or the size.
        qsizetype next(qsizetype from)
        {
#if defined(__SSE2__)
            const __m128i lineFeed = _mm_set1_epi8('\n');
            const __m128i carriageReturn = _mm_set1_epi8('\r');
            qsizetype i = from;
            for (; i + 16 <= size_; i += 16) {
                const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data_ + i));
                const int hits = _mm_movemask_epi8(
                    _mm_or_si128(_mm_cmpeq_epi8(block, lineFeed), _mm_cmpeq_epi8(block, carriageReturn)));
                if (hits)
                    return i + __builtin_ctz(unsigned(hits));
            }
            for (; i < size_; ++i) {
                if (data_[i] == '\n' || data_[i] == '\r')
                    return i;
            }
            return size_;
#else
            if (lineFeed_ < from)
                lineFeed_ = find('\n', from);
            if (carriageReturn_ < from)
                carriageReturn_ = find('\r', from);
            return std::min(lineFeed_, carriageReturn_);
#endif
        }

    private:
#if !defined(__SSE2__)
        qsizetype find(char c, qsizetype from) const
        {
            const void *found = from < size_ ? std::memchr(data_ + from, c, std::size_t(size_ - from)) : nullptr;
            return found ? qsizetype(static_cast<const char *>(found) - data_) : size_;
        }
        qsizetype lineFeed_ = 0;
        qsizetype carriageReturn_ = 0;
#endif
        const char *data_;
        qsizetype size_;
    };

    QByteArray partial_;
    bool skipLineFeed_ = false;
};
