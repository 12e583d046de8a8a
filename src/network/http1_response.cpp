#include "network/http1_response.h"

#include <limits>

namespace {

constexpr qsizetype kMaxLineLength = 8 * 1024;

bool isToken(QByteArrayView name)
{
    if (name.isEmpty())
        return false;
    for (const char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
        if (!allowed)
            return false;
    }
    return true;
}

// A non-negative decimal number that fits in qint64.
std::optional<qint64> parseDecimal(QByteArrayView text)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        if (value > (std::numeric_limits<qint64>::max() - (c - '0')) / 10)
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<qint64> parseHex(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

QByteArray Http1ResponseHead::field(QByteArrayView name) const
{
    for (const auto &[fieldName, value] : fields) {
        if (fieldName == name)
            return value;
    }
    return {};
}

std::optional<qsizetype> http1HeadLength(QByteArrayView received)
{
    const qsizetype end = received.indexOf(QByteArrayView("\r\n\r\n"));
    if (end < 0)
        return std::nullopt;
    return end + 4;
}

std::optional<Http1ResponseHead> parseHttp1ResponseHead(QByteArrayView head)
{
    if (!head.endsWith(QByteArrayView("\r\n\r\n")))
        return std::nullopt;
    head.chop(4);
    Http1ResponseHead parsed;
    bool statusLine = true;
    while (!head.isEmpty() || statusLine) {
        qsizetype end = head.indexOf(QByteArrayView("\r\n"));
        if (end < 0)
            end = head.size();
        const QByteArrayView line = head.first(end);
        head = head.sliced(std::min(end + 2, head.size()));
        if (statusLine) {
            // HTTP/1.1 206 Partial Content
            if (line.size() < 12 || !line.startsWith(QByteArrayView("HTTP/1.")) || line[8] != ' ')
                return std::nullopt;
            if (line.size() > 12 && line[12] != ' ')
                return std::nullopt;
            const std::optional<qint64> code = parseDecimal(line.sliced(9, 3));
            if (!code || *code < 100)
                return std::nullopt;
            parsed.status = int(*code);
            statusLine = false;
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(line.first(colon)))
            return std::nullopt;
        parsed.fields.emplace_back(line.first(colon).toByteArray().toLower(), line.sliced(colon + 1).trimmed().toByteArray());
    }
    return parsed;
}

std::optional<Http1BodyReader> Http1BodyReader::forHead(const Http1ResponseHead &head)
{
    const QByteArray coding = head.field("transfer-encoding").trimmed().toLower();
    if (!coding.isEmpty()) {
        // Only the chunked coding is understood, and it must come last.
        if (coding != "chunked")
            return std::nullopt;
        return Http1BodyReader(Framing::chunked);
    }
    std::optional<qint64> length;
    for (const auto &[name, value] : head.fields) {
        if (name != "content-length")
            continue;
        const std::optional<qint64> parsed = parseDecimal(value);
        if (!parsed || (length && *length != *parsed))
            return std::nullopt;
        length = parsed;
    }
    if (length)
        return Http1BodyReader(Framing::length, *length);
    return Http1BodyReader(Framing::untilClose);
}

bool Http1BodyReader::completeAtClose() const
{
    switch (framing_) {
    case Framing::untilClose:
        return true;
    case Framing::length:
        return remaining_ == 0;
    case Framing::chunked:
        return chunkState_ == ChunkState::done;
    }
    return false;
}

Http1BodyReader::Result Http1BodyReader::feed(QByteArrayView input, const Payload &payload)
{
    switch (framing_) {
    case Framing::untilClose:
        if (!input.isEmpty())
            payload(input.data(), input.size());
        return Result::needMore;
    case Framing::length: {
        const qsizetype take = qsizetype(std::min<qint64>(remaining_, input.size()));
        if (take > 0)
            payload(input.data(), take);
        remaining_ -= take;
        return remaining_ == 0 ? Result::complete : Result::needMore;
    }
    case Framing::chunked:
        return feedChunked(input, payload);
    }
    return Result::malformed;
}

Http1BodyReader::Result Http1BodyReader::feedChunked(QByteArrayView input, const Payload &payload)
{
    while (chunkState_ != ChunkState::done) {
        if (chunkState_ == ChunkState::data) {
            const qsizetype take = qsizetype(std::min<qint64>(remaining_, input.size()));
            if (take > 0)
                payload(input.data(), take);
            remaining_ -= take;
            input = input.sliced(take);
            if (remaining_ > 0)
                return Result::needMore;
            chunkState_ = ChunkState::dataEnd;
            continue;
        }
        // The other states read one line: a chunk size, the end of a chunk's data, a trailer.
        const qsizetype newline = input.indexOf('\n');
        if (newline < 0) {
            line_ += input.toByteArray();
            return line_.size() > kMaxLineLength ? Result::malformed : Result::needMore;
        }
        line_ += input.first(newline + 1).toByteArray();
        input = input.sliced(newline + 1);
        if (!line_.endsWith("\r\n"))
            return Result::malformed;
        line_.chop(2);
        const QByteArray line = std::exchange(line_, QByteArray());
        if (chunkState_ == ChunkState::dataEnd) {
            if (!line.isEmpty())
                return Result::malformed;
            chunkState_ = ChunkState::size;
        } else if (chunkState_ == ChunkState::size) {
            const qsizetype extension = line.indexOf(';');
            const std::optional<qint64> size = parseHex(QByteArrayView(line).first(extension < 0 ? line.size() : extension).trimmed());
            if (!size)
                return Result::malformed;
            remaining_ = *size;
            chunkState_ = *size == 0 ? ChunkState::trailer : ChunkState::data;
        } else if (line.isEmpty()) { // the blank line after the trailer fields
            chunkState_ = ChunkState::done;
        }
    }
    return Result::complete;
}
