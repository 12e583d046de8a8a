/*
 * Follows an avatar from picked bytes to the cached picture. Source images whose pixels encode
 * their own coordinates let the crop be compared pixel by pixel, and a small PNG chunk reader
 * takes the converted output apart to look at chunk order, checksums and single animation frames.
 * In the cache tests a CountingFetch plays the service: it counts calls and can answer, fail or
 * wait at a TestGate, which puts the timing of disk copy, fetch and merged loads in the test's
 * hands. A second cache over the same directory plays the next run of the program.
 */
#include "auth/avatar/account_avatar_cache.h"
#include "auth/avatar/apng_writer.h"
#include "auth/avatar/avatar_picker.h"

#include "support/await_task.h"
#include "support/task_outcome.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Every pixel tells where it came from.
QImage coordinateImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // Red and green hold the low eight bits of x and y; blue holds the next bits, x in its upper
    // half and y in its lower. Pixel (300, 513) becomes red 44, green 1, blue 18. Pixels stay
    // distinct for images up to 4096 by 4096.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x & 0xFF, y & 0xFF, ((x >> 8) << 4) | (y >> 8), 255));
    return image;
}

// PNG is lossless, so the coordinates stored in the pixels survive encoding and decoding.
QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One chunk as chunks() reads it; crcOk tells whether the stored checksum equals the one computed
// again from type and data.
struct PngChunk {
    QByteArray type;
    QByteArray data;
    bool crcOk;
};

// Splits a complete PNG into its chunks in file order. A chunk is a 4-byte length, a 4-byte type,
// the data and a 4-byte checksum, with numbers in big-endian order.
QList<PngChunk> chunks(const QByteArray &png)
{
    QList<PngChunk> list;
    // Starts behind the 8-byte signature. Twelve bytes is the size of a chunk without data, such
    // as IEND. The 13-byte IHDR moves the position from 8 to 33.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        // The checksum covers the type and the data but not the length, so those two are cut out
        // together.
        const QByteArray typeAndData = png.mid(at + 4, 4 + length);
        const quint32 crc = qFromBigEndian<quint32>(png.constData() + at + 8 + length);
        list.append({typeAndData.left(4), typeAndData.mid(4), pngCrc32(typeAndData) == crc});
        at += 12 + length;
    }
    return list;
}

// The reverse of chunks(): the length counts the data alone, while the checksum is taken over type
// and data.
QByteArray chunkBytes(const QByteArray &type, const QByteArray &data)
{
    QByteArray length(4, '\0');
    qToBigEndian(quint32(data.size()), length.data());
    QByteArray crc(4, '\0');
    qToBigEndian(pngCrc32(type + data), crc.data());
    return length + type + data + crc;
}

// Frame n of an APNG as a plain PNG of its own: the header, its data chunks, the end.
QImage apngFrame(const QByteArray &apng, int n)
{
    QByteArray png = apng.left(8);
    // Each fcTL chunk opens a frame, so the count is -1 until the first one, and image data ahead
    // of it belongs to no frame.
    int frame = -1;
    QByteArray data;
    for (const PngChunk &c : chunks(apng)) {
        // The rebuilt picture takes the animation's own header, so this works for frames that fill
        // the whole canvas.
        if (c.type == "IHDR")
            png += chunkBytes("IHDR", c.data);
        if (c.type == "fcTL")
            ++frame;
        if (frame == n && c.type == "IDAT")
            png += chunkBytes("IDAT", c.data);
        // Later frames keep their pixels in fdAT, which is IDAT with a 4-byte sequence number in
        // front. Dropping the number and writing a new checksum gives a chunk that a plain PNG
        // reader accepts.
        if (frame == n && c.type == "fdAT")
            png += chunkBytes("IDAT", c.data.mid(4));
    }
    png += chunkBytes("IEND", {});
    return QImage::fromData(png, "PNG");
}

} // namespace

TEST(AvatarCrop, CentredSquareSampledNearestNeighbour)
{
    struct Case {
        int width, height;
        std::function<QPoint(int, int)> source; // destination (x, y) -> source pixel
    };
    // The crop is the centred square on the shorter side, mapped to 256 by 256. For 1024 by 512 it
    // starts at (1024 - 512) / 2 = 256 and steps by 512 / 256 = 2, so destination (10, 3) reads
    // source (276, 6). In the last row integer division rounds down: 255 * 100 / 256 is 99, the
    // last column.
    const Case cases[] = {
        {512, 256, [](int x, int y) { return QPoint(x + 128, y); }},         // middle 256 columns, unscaled
        {1024, 512, [](int x, int y) { return QPoint(2 * x + 256, 2 * y); }}, // every second of the middle 512
        {256, 1024, [](int x, int y) { return QPoint(x, y + 384); }},
        {100, 100, [](int x, int y) { return QPoint(x * 100 / 256, y * 100 / 256); }}, // enlarged
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const QImage source = coordinateImage(c.width, c.height);
        const QImage cropped = cropAvatarFrame(source);
        ASSERT_EQ(cropped.size(), QSize(256, 256));
        // Differences are counted and checked once, as a wrong offset could otherwise print up to
        // 65,536 failures.
        int mismatches = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                mismatches += cropped.pixel(x, y) != source.pixel(c.source(x, y));
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(AvatarPicker, DecodesByContentAndRefusesWhatItCannotOrMustNotDecode)
{
    const auto png = avatarPngFromImageBytes(pngOf(coordinateImage(512, 256)));
    ASSERT_TRUE(png.has_value());
    const QImage decoded = QImage::fromData(*png, "PNG");
    EXPECT_EQ(decoded.size(), QSize(256, 256));
    // The crop of a 512-pixel-wide source starts at (512 - 256) / 2 = 128, which the first pixel
    // shows as its red value.
    EXPECT_EQ(decoded.pixel(0, 0), qRgba(128, 0, 0, 255));
    for (const PngChunk &c : chunks(*png))
        EXPECT_NE(c.type, "acTL") << "one frame gives a plain PNG";

    EXPECT_FALSE(avatarPngFromImageBytes("just some text, saved as photo.png").has_value());
    EXPECT_FALSE(avatarPngFromImageBytes(QByteArray()).has_value());

    // A tiny file whose header declares an enormous picture is refused before decoding.
    QByteArray bomb = pngOf(coordinateImage(4, 4));
    // Signature, length and type take 8 + 4 + 4 = 16 bytes, so the 13 bytes of header data start
    // there. Width and height are its first two 4-byte fields.
    QByteArray header = bomb.mid(16, 13);
    qToBigEndian(quint32(60000), header.data());
    qToBigEndian(quint32(60000), header.data() + 4);
    // The new chunk gets a matching checksum, so a bad one cannot be the reason for the refusal.
    // The old header chunk ends at byte 33, where the rest is joined on. At four bytes a pixel the
    // declared picture would need 14.4 GB.
    bomb = bomb.left(8) + chunkBytes("IHDR", header) + bomb.mid(33);
    EXPECT_FALSE(avatarPngFromImageBytes(bomb).has_value());

    QTemporaryDir dir;
    QFile huge(dir.filePath(QStringLiteral("huge.png")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.resize(64 * 1024 * 1024); // sparse: costs no disk
    huge.close();
    EXPECT_FALSE(readPickedImageFile(huge.fileName()).has_value()) << "an oversized file is never read";
}

TEST(AvatarPicker, AnimatedSourceGivesAnAnimatedPng)
{
    QFile gif(QStringLiteral(AVATAR_FIXTURE_DIR "/three_frames.gif"));
    ASSERT_TRUE(gif.open(QIODevice::ReadOnly));
    const auto apng = avatarPngFromImageBytes(gif.readAll());
    ASSERT_TRUE(apng.has_value());

    const QList<PngChunk> list = chunks(*apng);
    ASSERT_GE(list.size(), 3);
    EXPECT_EQ(list.at(0).type, "IHDR");
    EXPECT_EQ(list.at(1).type, "acTL");
    // The acTL data is two 4-byte numbers, first the frames and then the plays.
    EXPECT_EQ(qFromBigEndian<quint32>(list.at(1).data.constData()), 3u) << "frames";
    EXPECT_EQ(qFromBigEndian<quint32>(list.at(1).data.constData() + 4), 2u) << "the source plays twice (one repeat)";
    QList<quint32> sequence;
    QList<int> delays;
    for (const PngChunk &c : list) {
        EXPECT_TRUE(c.crcOk) << c.type.constData();
        // Both chunk types begin with a number from one shared counter, so they are gathered into
        // a single list in file order.
        if (c.type == "fcTL" || c.type == "fdAT")
            sequence.append(qFromBigEndian<quint32>(c.data.constData()));
        // The delay follows the sequence number, width, height and two offsets, 5 * 4 = 20 bytes.
        // This reads its numerator; the denominator behind it sets the unit.
        if (c.type == "fcTL")
            delays.append(qFromBigEndian<quint16>(c.data.constData() + 20));
    }
    for (qsizetype i = 0; i < sequence.size(); ++i)
        EXPECT_EQ(sequence.at(i), quint32(i)) << "sequence numbers run without gaps";
    EXPECT_EQ(delays, (QList<int>{100, 200, 300}));

    const QRgb expected[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    // Each frame is decoded on its own, so it must be whole and must not lean on the picture
    // before it.
    for (int n = 0; n < 3; ++n) {
        const QImage frame = apngFrame(*apng, n);
        ASSERT_EQ(frame.size(), QSize(256, 256)) << "frame " << n;
        EXPECT_EQ(frame.pixel(128, 128), expected[n]) << "frame " << n;
    }
    EXPECT_EQ(QImage::fromData(*apng).size(), QSize(256, 256)) << "plain PNG readers see the first frame";
}

namespace {

// Plays the account service for the cache. As built it answers that there is no avatar; a test
// sets answer, fail or gate to change that.
struct CountingFetch {
    int calls = 0;
    std::optional<QByteArray> answer;
    bool fail = false;
    TestGate *gate = nullptr;

    AccountAvatarCache::Fetch fetch()
    {
        // The lambda keeps a pointer to this object, which must therefore outlive any load that
        // uses it.
        return [this]() -> QCoro::Task<std::optional<QByteArray>> {
            // Counted ahead of the gate, so calls includes requests that are still waiting.
            ++calls;
            if (gate)
                co_await gate->wait();
            if (fail)
                throw std::runtime_error("service down");
            co_return std::optional<QByteArray>(answer);
        };
    }
};

const QString kKey = QStringLiteral("ada@orvexdeck.example");

} // namespace

TEST(AccountAvatarCache, FirstRunFetchesOnceAndWritesTheDiskCopy)
{
    QTemporaryDir dir;
    // The subdirectory does not exist yet, so the cache has to create it before it can write the
    // copy.
    AccountAvatarCache cache(dir.filePath(QStringLiteral("avatars")));
    // The file name holds the first 24 hex digits of the key's SHA-256, so no character of an
    // e-mail or token ends up in the path. Changing this rule would leave copies from earlier runs
    // unfound.
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(kKey.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
    EXPECT_EQ(cache.diskPathFor(kKey), dir.filePath(QStringLiteral("avatars/avatar_") + digest + QStringLiteral(".png")));

    CountingFetch service;
    service.answer = pngOf(coordinateImage(8, 8));
    EXPECT_EQ(awaitTask(cache.load(kKey, service.fetch())), service.answer);
    EXPECT_EQ(cache.valueFor(kKey)->value(), service.answer);
    QFile copy(cache.diskPathFor(kKey));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), *service.answer);

    EXPECT_EQ(awaitTask(cache.load(kKey, service.fetch())), service.answer);
    EXPECT_EQ(service.calls, 1) << "one load per key per run";
}

TEST(AccountAvatarCache, NextRunShowsTheCopyAtOnceThenTheServicesBytes)
{
    QTemporaryDir dir;
    const QByteArray previous = pngOf(coordinateImage(4, 4));
    const QByteArray current = pngOf(coordinateImage(6, 6));
    // This cache is gone at the end of the statement, so the picture can reach the next one
    // through the disk alone.
    AccountAvatarCache(dir.path()).update(kKey, previous);

    AccountAvatarCache cache(dir.path());
    TestGate gate;
    CountingFetch service;
    service.answer = current;
    service.gate = &gate;
    std::optional<QByteArray> result;
    // A named coroutine lambda: its captures must outlive the suspended task.
    auto loadIntoResult = [&]() -> QCoro::Task<> {
        // Held in the coroutine's frame, so the function object lasts as long as the suspended
        // load.
        AccountAvatarCache::Fetch fetch = service.fetch();
        result = co_await cache.load(kKey, fetch);
    };
    // The closed gate holds back the service's answer, so the value checked next can come only
    // from the disk copy.
    auto outcome = startTask(loadIntoResult());
    EXPECT_EQ(cache.valueFor(kKey)->value(), previous) << "shown before the service answers";
    gate.open();
    ASSERT_TRUE(spinUntil([&] { return outcome->finished; }));
    EXPECT_EQ(result, current);
    EXPECT_EQ(cache.valueFor(kKey)->value(), current);
}

TEST(AccountAvatarCache, NoAvatarFailuresAndMergedLoads)
{
    QTemporaryDir dir;
    {
        // Each block has a cache of its own, because a cache remembers the outcome for a key and
        // would carry it into the next case.
        AccountAvatarCache cache(dir.path());
        CountingFetch service; // answers no avatar
        EXPECT_FALSE(awaitTask(cache.load(kKey, service.fetch())).has_value());
        EXPECT_FALSE(awaitTask(cache.load(kKey, service.fetch())).has_value());
        EXPECT_EQ(service.calls, 1) << "an answer without an avatar is not asked again";
    }
    {
        AccountAvatarCache cache(dir.path());
        CountingFetch service;
        service.fail = true;
        // The fetch's exception passes through load to the caller and is not remembered as an
        // answer, unlike a missing avatar.
        EXPECT_THROW(awaitTask(cache.load(kKey, service.fetch())), std::runtime_error);
        service.fail = false;
        service.answer = pngOf(coordinateImage(3, 3));
        EXPECT_EQ(awaitTask(cache.load(kKey, service.fetch())), service.answer);
        EXPECT_EQ(service.calls, 2) << "a failed fetch is retried";
    }
    {
        // A separate directory, since the block above has stored a picture for the same key.
        AccountAvatarCache cache(dir.filePath(QStringLiteral("other")));
        TestGate gate;
        CountingFetch service;
        service.gate = &gate;
        service.answer = pngOf(coordinateImage(5, 5));
        auto loadOnce = [&]() -> QCoro::Task<> {
            AccountAvatarCache::Fetch fetch = service.fetch();
            co_await cache.load(kKey, fetch);
        };
        // Both loads start before the gate opens, so the second finds the first still waiting and
        // has to join it. Without the gate the second could be answered from a finished load, and
        // merging would go untested.
        auto first = startTask(loadOnce());
        auto second = startTask(loadOnce());
        gate.open();
        ASSERT_TRUE(spinUntil([&] { return first->finished && second->finished; }));
        EXPECT_EQ(service.calls, 1) << "two loads at once make one request";

        const QByteArray uploaded = pngOf(coordinateImage(7, 7));
        // An update counts as the load for its key: the next load returns these bytes without
        // asking the service.
        cache.update(QStringLiteral("grace@orvexdeck.example"), uploaded);
        CountingFetch unused;
        EXPECT_EQ(awaitTask(cache.load(QStringLiteral("grace@orvexdeck.example"), unused.fetch())), uploaded);
        EXPECT_EQ(unused.calls, 0);
    }
}

TEST(AccountAvatarCache, OversizedServiceBytesAreNotKept)
{
    QTemporaryDir dir;
    AccountAvatarCache cache(dir.path());
    CountingFetch service;
    service.answer = QByteArray(5 * 1024 * 1024, 'x');
    // Too many bytes are treated as no avatar and not as an error. With no file written, the next
    // run has no copy of them to show.
    EXPECT_FALSE(awaitTask(cache.load(kKey, service.fetch())).has_value());
    EXPECT_FALSE(QFile::exists(cache.diskPathFor(kKey)));
}

TEST(AccountAvatarCache, PrefetchSetsTheActiveKeyFromTheSession)
{
    QTemporaryDir dir;
    AccountAvatarCache cache(dir.path());
    AuthClientSession session{QStringLiteral("tok"), AppUser{}, std::nullopt};
    // The same rule as AccountIdentity::cacheKey: the e-mail first, the token if that is empty.
    EXPECT_EQ(AccountAvatarCache::keyFor(session), "tok") << "the token when the e-mail is empty";
    session.user.email = kKey;
    EXPECT_EQ(AccountAvatarCache::keyFor(session), kKey);
    EXPECT_EQ(cache.activeValue(), nullptr);
    cache.setActiveKey(kKey);
    // This compares the objects and not their bytes. The active value must be the very one that
    // valueFor returns, so a later load for the key is seen through both.
    EXPECT_EQ(cache.activeValue(), cache.valueFor(kKey));
}
