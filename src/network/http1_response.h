#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The status line and header fields of one HTTP/1.x response.
struct Http1ResponseHead {
    int status = 0;
    // Field names in lower case, values trimmed, in the order received.
    std::vector<std::pair<QByteArray, QByteArray>> fields;

    // The first value of a field (name in lower case), empty when it is absent.
    QByteArray field(QByteArrayView name) const;
};

// Where a response head ends in `received`: the offset just after its blank line, or
// nothing while the blank line has not arrived.
std::optional<qsizetype> http1HeadLength(QByteArrayView received);

// Parses a head up to and including its blank line. Nothing for anything that is not
// an HTTP/1.x status line followed by well-formed fields.
std::optional<Http1ResponseHead> parseHttp1ResponseHead(QByteArrayView head);

// Splits a response body from the bytes that follow its head, by the framing the head
// announces: chunked transfer coding, a Content-Length, or the end of the connection.
class Http1BodyReader {
public:
    enum class Result { needMore, complete, malformed };
    using Payload = std::function<void(const char *data, qsizetype size)>;

    // Nothing for a head whose framing cannot be trusted (a coding other than chunked,
    // conflicting or unreadable lengths).
    static std::optional<Http1BodyReader> forHead(const Http1ResponseHead &head);

    // Hands the body's bytes in `input` to payload; anything after a complete body is
    // ignored.
    Result feed(QByteArrayView input, const Payload &payload);

    // Whether the body is whole once the connection ends now.
    bool completeAtClose() const;

private:
    enum class Framing { chunked, length, untilClose };
    enum class ChunkState { size, data, dataEnd, trailer, done };

    explicit Http1BodyReader(Framing framing, qint64 length = 0) : framing_(framing), remaining_(length) {}
    Result feedChunked(QByteArrayView input, const Payload &payload);

    Framing framing_;
    qint64 remaining_ = 0; // of the body (length) or of the current chunk (chunked)
    ChunkState chunkState_ = ChunkState::size;
    QByteArray line_; // a chunk-size or trailer line split across reads
};
