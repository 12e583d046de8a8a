#pragma once

#include "agent/model_client/agent_utf8_stream_check.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Splits an event stream's bytes into lines at "\n", "\r\n" or "\r", across chunk
// boundaries (a "\r" at the end of one chunk and "\n" at the start of the next make
// one break), and checks that they are strict UTF-8. A chunk is checked as a whole
// before any of its lines is handed on, in the same pass that finds its line breaks.
// Only the unfinished last line is kept between chunks, so memory stays at one line
// whatever the stream's length.
class AgentSseLineSplitter {
public:
    enum class Fed { read, stopped, notUtf8 };

    // onLine(QByteArrayView) gives false to stop. notUtf8: the bytes so far are not UTF-8
    // and no line of this chunk was handed on.
    template<typename OnLine>
    Fed feed(QByteArrayView chunk, OnLine &&onLine)
    {
        if (!scan(chunk))
            return Fed::notUtf8;
        const char *data = chunk.data();
        const qsizetype size = chunk.size();
        qsizetype start = 0;
        if (skipLineFeed_ && size > 0) {
            skipLineFeed_ = false;
            if (data[0] == '\n')
                start = 1;
        }
        for (const qsizetype end : breaks_) {
            if (end < start)
                continue; // the "\n" of a "\r\n"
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
                return Fed::stopped;
        }
        if (start < size)
            partial_.append(data + start, size - start);
        return Fed::read;
    }

    // The end of the stream: an unfinished last line still counts as a line. False (and
    // no line) when the stream stopped inside a character.
    template<typename OnLine>
    bool finish(OnLine &&onLine)
    {
        if (!utf8_.finish())
            return false;
        if (!partial_.isEmpty()) {
            const QByteArray last = std::exchange(partial_, QByteArray());
            onLine(QByteArrayView(last));
        }
        return true;
    }

    qsizetype pendingBytes() const { return partial_.size(); }

private:
    // One pass over the chunk, a block of bytes at a time: the positions of "\n" and
    // "\r" go to breaks_, and bytes that are not ASCII are checked as UTF-8 where they
    // are met. False when they are not UTF-8.
    bool scan(QByteArrayView chunk)
    {
        breaks_.clear();
        const char *data = chunk.data();
        const qsizetype size = chunk.size();
        // Bytes before this position are checked already.
        qsizetype checked = utf8_.resume(chunk);
        if (checked < 0)
            return false;
        qsizetype i = 0;
#if defined(__SSE2__)
        const __m128i lineFeed = _mm_set1_epi8('\n');
        const __m128i carriageReturn = _mm_set1_epi8('\r');
        const auto breaksIn = [&](__m128i block) {
            return unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, lineFeed), _mm_cmpeq_epi8(block, carriageReturn))));
        };
        for (; i + 32 <= size; i += 32) {
            const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
            const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i + 16));
            // Bytes that are not ASCII have their top bit set.
            const unsigned high = unsigned(_mm_movemask_epi8(first)) | unsigned(_mm_movemask_epi8(second)) << 16;
            unsigned hits = breaksIn(first) | breaksIn(second) << 16;
            if ((hits | high) == 0)
                continue;
            while (hits) {
                breaks_.push_back(i + __builtin_ctz(hits));
                hits &= hits - 1;
            }
            if (high && i + 32 > checked) {
                for (qsizetype at = std::max(i, checked); at < i + 32; ++at) {
                    if (uchar(data[at]) < 0x80)
                        continue;
                    at = utf8_.checkRun(chunk, at);
                    if (at < 0)
                        return false;
                    checked = at;
                }
            }
        }
#endif
        for (; i < size; ++i) {
            const char c = data[i];
            if (c == '\n' || c == '\r') {
                breaks_.push_back(i);
            } else if (uchar(c) >= 0x80 && i >= checked) {
                checked = utf8_.checkRun(chunk, i);
                if (checked < 0)
                    return false;
            }
        }
        return true;
    }

    QByteArray partial_;
    bool skipLineFeed_ = false;
    AgentUtf8StreamCheck utf8_;
    // The break positions of the chunk being read; kept to reuse its memory.
    std::vector<qsizetype> breaks_;
};
