#include "media/jpeg_frames.h"

#include <gtest/gtest.h>

namespace {

// Test buffers are written as text with these stand-ins for the marker bytes.
// S = 0xFF 0xD8 (start of image), E = 0xFF 0xD9 (end of image).
QByteArray bytes(const char *text)
{
    QByteArray out;
    for (const char *c = text; *c; ++c) {
        if (*c == 'S')
            out += "\xFF\xD8";
        else if (*c == 'E')
            out += "\xFF\xD9";
        else
            out += *c;
    }
    return out;
}

struct SplitCase {
    const char *name;
    QByteArray buffer;
    QList<QByteArray> frames;
    QByteArray rest;
};

void PrintTo(const SplitCase &c, std::ostream *os) { *os << c.name; }

class JpegFrameSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(JpegFrameSplit, CutsCompleteFramesAndKeepsTheRest)
{
    const SplitCase &c = GetParam();
    const JpegFrames result = extractJpegFrames(c.buffer);

    QList<QByteArray> frames;
    for (QByteArrayView frame : result.frames)
        frames.append(frame.toByteArray());
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(result.rest.toByteArray(), c.rest);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JpegFrameSplit,
    ::testing::Values(
        SplitCase{"empty", bytes(""), {}, bytes("")},
        SplitCase{"one_byte", QByteArray("\xFF", 1), {}, QByteArray("\xFF", 1)},
        SplitCase{"no_marker", bytes("abc"), {}, bytes("abc")},
        SplitCase{"one_whole_frame", bytes("SxyzE"), {bytes("SxyzE")}, bytes("")},
        SplitCase{"whole_frame_then_half", bytes("Sone_EStw"), {bytes("Sone_E")}, bytes("Stw")},
        SplitCase{"start_without_end", bytes("junkSpartial"), {}, bytes("junkSpartial")},
        SplitCase{"rest_from_last_frame_end", bytes("SaEjunkSpartial"), {bytes("SaE")}, bytes("junkSpartial")},
        SplitCase{"garbage_before_start_dropped", bytes("junk\xFF" "SaE"), {bytes("SaE")}, bytes("")},
        SplitCase{"end_marker_inside_data_ends_frame", bytes("SabEcdE"), {bytes("SabE")}, bytes("cdE")},
        SplitCase{"end_before_any_start_ignored", bytes("ExSyE"), {bytes("SyE")}, bytes("")},
        // The end marker is searched from after the start marker, never inside it.
        SplitCase{"empty_frame", bytes("SE"), {bytes("SE")}, bytes("")},
        SplitCase{"overlapping_pair_is_not_an_end", QByteArray("\xFF\xD8\xD9", 3), {}, QByteArray("\xFF\xD8\xD9", 3)},
        // Bytes between frames go with the next frame's start and are dropped.
        SplitCase{"several_frames", bytes("SaE..SbbE-ScccE"), {bytes("SaE"), bytes("SbbE"), bytes("ScccE")}, bytes("")},
        SplitCase{"lone_ff_at_end_kept", bytes("SaE\xFF"), {bytes("SaE")}, QByteArray("\xFF", 1)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(JpegFrameSplitViews, FramesAndRestPointIntoTheCallersBuffer)
{
    const QByteArray buffer = bytes("xxSaEyySb");
    const JpegFrames result = extractJpegFrames(buffer);

    ASSERT_EQ(result.frames.size(), 1);
    EXPECT_EQ(result.frames[0].data(), buffer.constData() + 2);
    EXPECT_EQ(result.rest.data(), buffer.constData() + 7);
    EXPECT_EQ(result.rest.size(), 5);
}

TEST(JpegFrameSplitViews, FeedingChunkByChunkYieldsEveryFrameOnce)
{
    // The way a camera view uses it: append each received chunk to the rest.
    const QByteArray stream = bytes("--b\r\nSframe1E\r\n--b\r\nSframe2E\r\n--b\r\nSframe3E");
    QList<QByteArray> seen;
    QByteArray pending;
    for (qsizetype at = 0; at < stream.size(); at += 3) {
        pending += stream.mid(at, 3);
        const JpegFrames result = extractJpegFrames(pending);
        for (QByteArrayView frame : result.frames)
            seen.append(frame.toByteArray());
        pending = result.rest.toByteArray();
    }
    EXPECT_EQ(seen, (QList<QByteArray>{bytes("Sframe1E"), bytes("Sframe2E"), bytes("Sframe3E")}));
}

} // namespace
