#pragma once

#include <QByteArray>
#include <QByteArrayView>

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
        for (qsizetype i = start; i < size; ++i) {
            const char c = data[i];
            if (c != '\n' && c != '\r')
                continue;
            bool go;
            if (partial_.isEmpty()) {
                go = onLine(QByteArrayView(data + start, i - start));
            } else {
                partial_.append(data + start, i - start);
                go = onLine(QByteArrayView(partial_));
                partial_.resize(0);
            }
            start = i + 1;
            if (c == '\r') {
                if (start < size) {
                    if (data[start] == '\n')
                        ++start;
                } else {
                    skipLineFeed_ = true;
                }
                i = start - 1;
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
    QByteArray partial_;
    bool skipLineFeed_ = false;
};
