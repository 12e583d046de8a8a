/*
 * Checks that the decoder emits pictures in order, skips stale and broken ones, and forgets
 * earlier input on reset. A test hands in JPEGs of known widths, collects the widths that decoded
 * reports, and spins the event loop until the awaited one arrives.
 */
#include "support/coro_test_support.h"

#include "media/newest_jpeg_decoder.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The width is the picture's identity in these tests: decoding keeps it exactly, while JPEG may
// shift colours.
QByteArray jpegOfWidth(int width)
{
    QImage image(width, 600, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

} // namespace

TEST(NewestJpegDecoder, WhileOneDecodesOnlyTheNewestWaitsAndBrokenPicturesAreSkipped)
{
    NewestJpegDecoder decoder;
    QList<int> widths;
    QObject::connect(&decoder, &NewestJpegDecoder::decoded, [&](const QImage &image) { widths.append(image.width()); });
    // Handed in faster than they decode: pictures may be dropped, but never shown out
    // of order, and the newest is always shown.
    for (int width = 1000; width <= 1004; ++width)
        decoder.decode(jpegOfWidth(width));
    ASSERT_TRUE(spinUntil([&] { return !widths.isEmpty() && widths.last() == 1004; }));
    QTest::qWait(50);
    EXPECT_TRUE(std::is_sorted(widths.begin(), widths.end()));
    // is_sorted accepts equal neighbours, so a repeated picture needs this check of its own.
    EXPECT_EQ(std::adjacent_find(widths.begin(), widths.end()), widths.end()) << "a picture shown twice";
    EXPECT_EQ(widths.last(), 1004);

    widths.clear();
    decoder.decode(QByteArray("not a picture"));
    decoder.decode(jpegOfWidth(40));
    ASSERT_TRUE(spinUntil([&] { return !widths.isEmpty(); }));
    EXPECT_EQ(widths, QList<int>{40});
}

TEST(NewestJpegDecoder, AResetDropsWhatWasHandedInBefore)
{
    NewestJpegDecoder decoder;
    QList<int> widths;
    QObject::connect(&decoder, &NewestJpegDecoder::decoded, [&](const QImage &image) { widths.append(image.width()); });
    decoder.decode(jpegOfWidth(10));
    decoder.decode(jpegOfWidth(20));
    decoder.reset();
    decoder.decode(jpegOfWidth(50));
    ASSERT_TRUE(spinUntil([&] { return !widths.isEmpty(); }));
    // Leaves time for a late 10 or 20 to appear, which would make the list differ from {50}.
    QTest::qWait(50);
    EXPECT_EQ(widths, QList<int>{50});
}
