/*
 * Tests the picture cache in front of the workshop client by counting the media requests that
 * reach the local service. A load is answered from memory, then from a folder on disk, then by the
 * network; a new cache object over the same folder plays the part of a later program run. The
 * fixture points the cache's static directory resolver at a temporary folder and puts the previous
 * one back afterwards. Disk writes finish in the background, so tests call waitForDiskWrites
 * before they look at the folder or depend on a stored copy.
 */
#include "embedded/workshop/workshop_media_cache.h"
#include "support/task_outcome.h"
#include "workshop_test_support.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Encodes a real PNG, since the cache rejects bytes that are not a picture. Different colours give
// different bytes, which is how the tests tell pictures apart.
QByteArray pngOf(QColor colour)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// The target must outlive the task. If the load throws, the assignment is not reached and the
// target keeps its old value.
QCoro::Task<> collect(QCoro::Task<QByteArray> load, QByteArray *into)
{
    *into = co_await load;
}

// Hidden files are included, so a leftover temporary file would be noticed. A folder that does not
// exist gives an empty list.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

class WorkshopMediaCacheTest : public WorkshopServiceTest {
protected:
    void SetUp() override
    {
        WorkshopServiceTest::SetUp();
        ASSERT_TRUE(base.isValid());
        previousResolver = WorkshopMediaCache::diskDirectoryResolver;
        // The resolver is static and shared by all caches. This one captures the fixture, so it
        // must not stay installed after the test.
        WorkshopMediaCache::diskDirectoryResolver = [this] { return base.path(); };
        firmwareId = service.addWorkshopFirmware(
            nlohmann::ordered_json{{"id", "fw1"}, {"name", "点灯"}, {"chip", "esp32"}}, "x", QStringLiteral("ada"));
        service.setWorkshopMedia(firmwareId, QStringLiteral("m1"), red);
    }
    void TearDown() override { WorkshopMediaCache::diskDirectoryResolver = previousResolver; }

    // The cache creates this subfolder itself below the resolved directory; tests that prepare
    // files in advance have to use the same name.
    QString folder() const { return QDir(base.path()).filePath(QStringLiteral("workshop-media")); }
    // Counts what actually reached the service, which is how a test knows whether memory or disk
    // answered instead.
    qsizetype mediaRequests(const QString &firmware = QStringLiteral("fw1"), const QString &media = QStringLiteral("m1"))
    {
        return service.requestsTo(QStringLiteral("/api/workshop/firmwares/%1/media/%2").arg(firmware, media)).size();
    }
    QByteArray load(WorkshopMediaCache &cache, const QString &firmware = QStringLiteral("fw1"),
                    const QString &media = QStringLiteral("m1"))
    {
        return awaitTask(cache.load(*client, token, firmware, media));
    }

    QTemporaryDir base;
    std::function<QString()> previousResolver;
    QString firmwareId;
    const QByteArray red = pngOf(Qt::red);
    const QByteArray blue = pngOf(Qt::blue);
};

} // namespace

TEST_F(WorkshopMediaCacheTest, ViewsOfOnePictureShareOneRequest)
{
    WorkshopMediaCache cache;
    const QString key = WorkshopMediaCache::keyFor(QStringLiteral("fw1"), QStringLiteral("m1"));
    // The requested width is part of the key, so the same picture at another width would be a
    // separate entry.
    EXPECT_EQ(key, "fw1/m1@600");
    EXPECT_FALSE(cache.resolved(key));

    QByteArray first, second;
    auto card = startTask(collect(cache.load(*client, token, QStringLiteral("fw1"), QStringLiteral("m1")), &first));
    // Started before the event loop gets to finish the first load, so it has to join the request
    // under way rather than send a second.
    auto detail = startTask(collect(cache.load(*client, token, QStringLiteral("fw1"), QStringLiteral("m1")), &second));
    ASSERT_TRUE(spinUntil([&] { return card->finished && detail->finished; }));
    EXPECT_FALSE(card->failed);
    EXPECT_EQ(first, red);
    EXPECT_EQ(second, red);
    EXPECT_EQ(mediaRequests(), 1);
    EXPECT_EQ(service.requestsTo(QStringLiteral("/api/workshop/firmwares/fw1/media/m1")).front().query.queryItemValue(
                  QStringLiteral("w")),
              "600");

    EXPECT_EQ(cache.resolved(key), red) << "a later view shows it at once";
    // A load after completion is served from memory and leaves the count at 1.
    EXPECT_EQ(load(cache), red);
    EXPECT_EQ(mediaRequests(), 1);
}

// A failure must not stick: nothing is kept in memory or on disk, and the next load goes to the
// server again. A 2xx status alone is not enough, as HTML and an empty body fail too.
TEST_F(WorkshopMediaCacheTest, AFailedLoadIsForgottenAndTheNextViewAsksAgain)
{
    WorkshopMediaCache cache;
    const QString path = QStringLiteral("/api/workshop/firmwares/fw1/media/m1");
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        QByteArray contentType;
    };
    const std::vector<Case> cases = {
        {"refused", 500, R"({"message":"坏了"})", "application/json"},
        {"HTML with a 2xx status", 200, "<html><body>maintenance</body></html>", "text/html"},
        {"empty 2xx body", 200, "", "image/png"},
    };
    for (const Case &c : cases) {
        service.script("GET", path, c.status, c.body, c.contentType);
        const qsizetype before = mediaRequests();
        EXPECT_TRUE(failureOf<AuthClientException>(cache.load(*client, token, QStringLiteral("fw1"), QStringLiteral("m1"))))
            << c.name;
        EXPECT_EQ(mediaRequests(), before + 1) << c.name;
        EXPECT_FALSE(cache.resolved(WorkshopMediaCache::keyFor(QStringLiteral("fw1"), QStringLiteral("m1")))) << c.name;
    }
    // Without this wait the folder could look empty merely because a write was still pending.
    cache.waitForDiskWrites();
    EXPECT_TRUE(filesIn(folder()).isEmpty()) << "nothing but pictures reaches the disk";

    service.clearScripts();
    EXPECT_EQ(load(cache), red);
    // Three failed loads and the successful one.
    EXPECT_EQ(mediaRequests(), 4);
}

TEST_F(WorkshopMediaCacheTest, ALaterRunReadsThePictureFromDiskWithoutARequest)
{
    {
        // Scoped so that the first cache and its memory are gone before the second starts, which
        // leaves the disk as the only source besides the server.
        WorkshopMediaCache firstRun;
        EXPECT_EQ(load(firstRun), red);
        firstRun.waitForDiskWrites();
    }
    const QString key = WorkshopMediaCache::keyFor(QStringLiteral("fw1"), QStringLiteral("m1"));
    const QString name = WorkshopMediaCache::diskFileNameFor(key);
    // The key contains a slash and an at sign; the file name is 64 lower-case hex digits instead,
    // so it can be used directly in the folder.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}\\.bin$")).match(name).hasMatch()) << name.toStdString();
    EXPECT_EQ(filesIn(folder()), QStringList{name});
    QFile stored(QDir(folder()).filePath(name));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), red) << "the bytes as the server sent them";

    WorkshopMediaCache secondRun;
    EXPECT_EQ(load(secondRun), red);
    EXPECT_EQ(mediaRequests(), 1);
}

// Media ids are unique within one firmware, not across them. Both the memory key and the file name
// must include the firmware, or fw2 would be shown the red picture of fw1.
TEST_F(WorkshopMediaCacheTest, EqualMediaIdsOfTwoFirmwareAreTwoPictures)
{
    service.addWorkshopFirmware(nlohmann::ordered_json{{"id", "fw2"}, {"name", "二"}, {"chip", "avr"}}, "y",
                                QStringLiteral("ada"));
    service.setWorkshopMedia(QStringLiteral("fw2"), QStringLiteral("m1"), blue);
    const QString first = WorkshopMediaCache::keyFor(QStringLiteral("fw1"), QStringLiteral("m1"));
    const QString second = WorkshopMediaCache::keyFor(QStringLiteral("fw2"), QStringLiteral("m1"));
    EXPECT_NE(first, second);
    EXPECT_NE(WorkshopMediaCache::diskFileNameFor(first), WorkshopMediaCache::diskFileNameFor(second));

    WorkshopMediaCache cache;
    EXPECT_EQ(load(cache, QStringLiteral("fw1")), red);
    EXPECT_EQ(load(cache, QStringLiteral("fw2")), blue);
    cache.waitForDiskWrites();
    EXPECT_EQ(filesIn(folder()).size(), 2);
}

TEST_F(WorkshopMediaCacheTest, The241stFileTakesThePlaceOfTheOldest)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    // A day back, so the prepared files are all older than the one the cache is about to write.
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
    // Fills the folder to its limit: file 0 is 999.bin and the oldest, file 1 is 998.bin and one
    // second younger. Evicting by name would therefore remove the wrong one.
    for (int i = 0; i < WorkshopMediaCache::kMaxDiskFiles; ++i) {
        // Names run against age, so the order by name says nothing about the order by time.
        QFile file(QDir(folder()).filePath(QStringLiteral("%1.bin").arg(999 - i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(red);
        file.flush(); // a later flush would stamp the time again
        ASSERT_TRUE(file.setFileTime(start.addSecs(i), QFileDevice::FileModificationTime));
    }
    WorkshopMediaCache cache;
    // None of the prepared names belongs to this key, so the picture comes from the server and its
    // copy pushes the folder over the limit.
    EXPECT_EQ(load(cache), red);
    cache.waitForDiskWrites();

    const QStringList files = filesIn(folder());
    EXPECT_EQ(files.size(), WorkshopMediaCache::kMaxDiskFiles);
    EXPECT_FALSE(files.contains(QStringLiteral("999.bin"))) << "the oldest went";
    EXPECT_TRUE(files.contains(QStringLiteral("998.bin")));
    EXPECT_TRUE(files.contains(WorkshopMediaCache::diskFileNameFor(WorkshopMediaCache::keyFor(
        QStringLiteral("fw1"), QStringLiteral("m1")))));
}

TEST_F(WorkshopMediaCacheTest, DiskTroubleOnlyCostsTheDiskCopy)
{
    // The base "folder" is a file: nothing can be read or written below it.
    const QString blocker = QDir(base.path()).filePath(QStringLiteral("blocker"));
    // Opening for writing creates an empty file, which then stands where a directory is needed.
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    WorkshopMediaCache::diskDirectoryResolver = [blocker] { return blocker; };

    WorkshopMediaCache cache;
    EXPECT_EQ(load(cache), red);
    cache.waitForDiskWrites();
    // Answered from memory, which shows that a failed disk write does not cost the picture already
    // loaded.
    EXPECT_EQ(load(cache), red);
    EXPECT_EQ(mediaRequests(), 1);

    // A damaged copy on disk is not a picture: the network answers instead.
    WorkshopMediaCache::diskDirectoryResolver = [this] { return base.path(); };
    ASSERT_TRUE(QDir().mkpath(folder()));
    QFile damaged(QDir(folder()).filePath(
        WorkshopMediaCache::diskFileNameFor(WorkshopMediaCache::keyFor(QStringLiteral("fw1"), QStringLiteral("m1")))));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("<html>");
    damaged.close();
    // A fresh cache has nothing in memory, so it meets the damaged file first. It has to fall
    // through to the server, which makes the second request.
    WorkshopMediaCache nextRun;
    EXPECT_EQ(load(nextRun), red);
    EXPECT_EQ(mediaRequests(), 2);
}

TEST_F(WorkshopMediaCacheTest, MemoryKeepsTheRecentlyUsedPicturesWithinItsBudget)
{
    const QByteArray green = pngOf(Qt::green);
    service.setWorkshopMedia(firmwareId, QStringLiteral("m2"), blue);
    service.setWorkshopMedia(firmwareId, QStringLiteral("m3"), green);
    const auto key = [](const char *media) { return WorkshopMediaCache::keyFor(QStringLiteral("fw1"), QString::fromLatin1(media)); };

    // Room for any two of the three pictures, not for all three.
    WorkshopMediaCache cache(red.size() + blue.size() + green.size() - 1);
    EXPECT_EQ(load(cache, QStringLiteral("fw1"), QStringLiteral("m1")), red);
    EXPECT_EQ(load(cache, QStringLiteral("fw1"), QStringLiteral("m2")), blue);
    // Looking a picture up counts as using it. Without this line m1 would be the oldest entry, and
    // loading m3 would evict it instead of m2.
    EXPECT_TRUE(cache.resolved(key("m1"))) << "m1 is now the more recently used";
    EXPECT_EQ(load(cache, QStringLiteral("fw1"), QStringLiteral("m3")), green);

    EXPECT_EQ(cache.resolved(key("m1")), red);
    EXPECT_EQ(cache.resolved(key("m3")), green);
    EXPECT_FALSE(cache.resolved(key("m2"))) << "the least recently used went";

    // A picture dropped from memory comes back from disk, not from the server.
    cache.waitForDiskWrites();
    EXPECT_EQ(load(cache, QStringLiteral("fw1"), QStringLiteral("m2")), blue);
    EXPECT_EQ(mediaRequests(QStringLiteral("fw1"), QStringLiteral("m2")), 1);
}
