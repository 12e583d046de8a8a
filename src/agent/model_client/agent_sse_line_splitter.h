#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <cstring>
#include <utility>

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
        // memchr finds the breaks far faster than a loop over the bytes.
        const auto next = [data, size](char c, qsizetype from) {
            const void *found = from < size ? std::memchr(data + from, c, std::size_t(size - from)) : nullptr;
            return found ? qsizetype(static_cast<const char *>(found) - data) : size;
        };
        qsizetype lineFeed = next('\n', start);
        qsizetype carriageReturn = next('\r', start);
        while (true) {
            const qsizetype end = std::min(lineFeed, carriageReturn);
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
            if (lineFeed < start)
                lineFeed = next('\n', start);
            if (carriageReturn < start)
                carriageReturn = next('\r', start);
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
    QByteArray partial_;
    bool skipLineFeed_ = false;
};
