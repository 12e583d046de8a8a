#include "network/http1_response.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct HeadCase {
    const char *name;
    QByteArray head;
    int status; // 0: refused
};

class Http1HeadParsing : public ::testing::TestWithParam<HeadCase> {};

TEST_P(Http1HeadParsing, ReadsStatusAndFieldsOrRefuses)
{
    const HeadCase &c = GetParam();
    const auto parsed = parseHttp1ResponseHead(c.head);
    if (c.status == 0) {
        EXPECT_FALSE(parsed.has_value());
        return;
    }
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Http1HeadParsing,
    ::testing::Values(HeadCase{"partial", "HTTP/1.1 206 Partial Content\r\nContent-Length: 5\r\n\r\n", 206},
                      HeadCase{"noReason", "HTTP/1.1 200\r\n\r\n", 200},
                      HeadCase{"http10", "HTTP/1.0 302 Found\r\nLocation: /x\r\n\r\n", 302},
                      HeadCase{"interim", "HTTP/1.1 100 Continue\r\n\r\n", 100},
                      HeadCase{"http2Line", "HTTP/2 200 OK\r\n\r\n", 0},
                      HeadCase{"shortCode", "HTTP/1.1 20 OK\r\n\r\n", 0},
                      HeadCase{"codeNotDigits", "HTTP/1.1 2x0 OK\r\n\r\n", 0},
                      HeadCase{"codeRunsOn", "HTTP/1.1 2000 OK\r\n\r\n", 0},
                      HeadCase{"fieldWithoutColon", "HTTP/1.1 200 OK\r\nBroken\r\n\r\n", 0},
                      HeadCase{"spaceInName", "HTTP/1.1 200 OK\r\nContent Length: 1\r\n\r\n", 0},
                      HeadCase{"unfinished", "HTTP/1.1 200 OK\r\n", 0},
                      HeadCase{"empty", "\r\n\r\n", 0}),
    [](const ::testing::TestParamInfo<HeadCase> &info) { return std::string(info.param.name); });

TEST(Http1Head, FieldsAreFoundByLowerCaseNameWithTrimmedValues)
{
    const QByteArray text = "HTTP/1.1 301 Moved\r\nLOCATION:   https://example.test/a  \r\nX-Empty:\r\n\r\nbody";
    const auto length = http1HeadLength(text);
    ASSERT_TRUE(length.has_value());
    EXPECT_EQ(text.mid(*length), "body");
    const auto head = parseHttp1ResponseHead(QByteArrayView(text).first(*length));
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(head->field("location"), "https://example.test/a");
    EXPECT_TRUE(head->field("x-empty").isEmpty());
    EXPECT_TRUE(head->field("content-length").isEmpty());
    EXPECT_FALSE(http1HeadLength("HTTP/1.1 200 OK\r\nA: b\r\n").has_value());
}

Http1ResponseHead headWith(std::vector<std::pair<QByteArray, QByteArray>> fields)
{
    Http1ResponseHead head;
    head.status = 200;
    head.fields = std::move(fields);
    return head;
}

struct BodyOutcome {
    QByteArray payload;
    Http1BodyReader::Result result = Http1BodyReader::Result::needMore;
    bool completeAtClose = false;
};

// Feeds the input in pieces of `step` bytes (the whole at once when 0).
BodyOutcome readBody(Http1BodyReader reader, const QByteArray &input, qsizetype step)
{
    BodyOutcome outcome;
    const auto collect = [&outcome](const char *data, qsizetype size) { outcome.payload.append(data, size); };
    if (step == 0)
        step = std::max<qsizetype>(input.size(), 1);
    for (qsizetype at = 0; at < input.size(); at += step) {
        outcome.result = reader.feed(QByteArrayView(input).sliced(at, std::min(step, input.size() - at)), collect);
        if (outcome.result != Http1BodyReader::Result::needMore)
            break;
    }
    outcome.completeAtClose = reader.completeAtClose();
    return outcome;
}

TEST(Http1Body, FramingsCutTheBodyWhereverTheInputIsSplit)
{
    const auto chunked = Http1BodyReader::forHead(headWith({{"transfer-encoding", "Chunked"}, {"content-length", "3"}}));
    const auto sized = Http1BodyReader::forHead(headWith({{"content-length", "11"}}));
    const auto toClose = Http1BodyReader::forHead(headWith({}));
    ASSERT_TRUE(chunked && sized && toClose);

    const QByteArray chunkedInput = "5;name=value\r\nhello\r\n6\r\n world\r\n0\r\nTrailer: x\r\n\r\nnext response";
    for (const qsizetype step : {0, 1, 2, 7}) {
        SCOPED_TRACE(step);
        const BodyOutcome fromChunks = readBody(*chunked, chunkedInput, step);
        EXPECT_EQ(fromChunks.payload, "hello world");
        EXPECT_EQ(fromChunks.result, Http1BodyReader::Result::complete);
        EXPECT_TRUE(fromChunks.completeAtClose);

        const BodyOutcome fromLength = readBody(*sized, "hello worldEXTRA", step);
        EXPECT_EQ(fromLength.payload, "hello world");
        EXPECT_EQ(fromLength.result, Http1BodyReader::Result::complete);

        const BodyOutcome untilClose = readBody(*toClose, "hello world", step);
        EXPECT_EQ(untilClose.payload, "hello world");
        EXPECT_EQ(untilClose.result, Http1BodyReader::Result::needMore);
        EXPECT_TRUE(untilClose.completeAtClose);
    }

    // Cut short: only a close-delimited body is whole when the connection ends.
    EXPECT_FALSE(readBody(*sized, "hello", 0).completeAtClose);
    EXPECT_FALSE(readBody(*chunked, "5\r\nhello\r\n", 0).completeAtClose);
}

TEST(Http1Body, UntrustworthyFramingIsRefused)
{
    EXPECT_FALSE(Http1BodyReader::forHead(headWith({{"transfer-encoding", "gzip, chunked"}})));
    EXPECT_FALSE(Http1BodyReader::forHead(headWith({{"content-length", "5"}, {"content-length", "6"}})));
    EXPECT_FALSE(Http1BodyReader::forHead(headWith({{"content-length", "-1"}})));
    EXPECT_FALSE(Http1BodyReader::forHead(headWith({{"content-length", "99999999999999999999"}})));
    EXPECT_TRUE(Http1BodyReader::forHead(headWith({{"content-length", "5"}, {"content-length", "5"}})));

    const auto chunked = Http1BodyReader::forHead(headWith({{"transfer-encoding", "chunked"}}));
    for (const QByteArray &input : {QByteArray("zz\r\n"), QByteArray("3\r\nabcX\r\n"), QByteArray("3\nabc"),
                                    QByteArray(9000, '1')}) {
        SCOPED_TRACE(input.left(20).toStdString());
        EXPECT_EQ(readBody(*chunked, input, 0).result, Http1BodyReader::Result::malformed);
    }
}

} // namespace
