/*
 * Exercises the catalog source that reads firmware from the application's resources or from a
 * folder. Most tests create a temporary root, write files into it and load segments through
 * awaitTask, comparing either the bytes or the exact message of the failure. Between them they
 * cover digest checks, the re-rooting of paths that contain the collection folder, absolute paths,
 * and the keeping of a parsed catalog. The last test changes the firmware root variable of the
 * process and clears it again before it builds a source with default arguments.
 */
#include "embedded/catalog/directory_embedded_catalog_source.h"
#include "embedded/catalog/embedded_catalog_format_exception.h"
#include "embedded/catalog/embedded_firmware_blob_cache.h"
#include "embedded/catalog/embedded_firmware_unavailable_exception.h"

#include "support/await_task.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kBundledPath = QStringLiteral("assets/embedded/firmwares/avr/blink.hex");

// Sets just the path and digest, since these tests load by path. Leaving out the digest stands for
// a catalog entry that gives none.
EmbeddedFirmwareSegment segmentAt(const QString &path, std::optional<QString> sha256 = std::nullopt)
{
    EmbeddedFirmwareSegment segment;
    segment.path = path;
    segment.sha256 = std::move(sha256);
    return segment;
}

// The message of the failure of a segment load, or none when it succeeded.
std::optional<QString> failureOf(DirectoryEmbeddedCatalogSource &source, const EmbeddedFirmwareSegment &segment)
{
    // Only the "firmware unavailable" exception becomes a message. Another exception type escapes
    // and fails the test, so a wrong type cannot pass as an expected failure.
    try {
        awaitTask(source.loadFirmwareSegment(segment));
    } catch (const EmbeddedFirmwareUnavailableException &error) {
        return error.message();
    }
    return std::nullopt;
}

// An open failure shows up as an empty array, which the caller rules out before it compares
// anything.
QByteArray bundledBytes()
{
    QFile file(QStringLiteral(":/OrvexDeck/") + kBundledPath);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The expected text for a file missing from the folder. It contains the full path that was tried,
// so comparing it also checks how the path was resolved.
QString missingMessage(const QString &path)
{
    return QStringLiteral("未找到固件文件：%1。请确认固件资料目录可访问（可用 ORVEXDECK_EMBEDDED_FIRMWARE_ROOT 指定根目录）。").arg(path);
}

} // namespace

TEST(DirectoryEmbeddedCatalogSource, BuiltInAssetsComeFromTheApplicationWithTheirDigestChecked)
{
    QTemporaryDir root;
    DirectoryEmbeddedCatalogSource source(root.path());
    const QByteArray expected = bundledBytes();
    ASSERT_FALSE(expected.isEmpty());

    EXPECT_EQ(awaitTask(source.loadFirmwareSegment(segmentAt(kBundledPath))), expected) << "no digest: unchecked";
    EXPECT_EQ(awaitTask(source.loadFirmwareSegment(segmentAt(kBundledPath, EmbeddedFirmwareBlobCache::digestOf(expected)))),
              expected);
    // This digest has the right length but does not match, so the failure comes from the
    // comparison and has its own message, apart from that of a missing asset.
    EXPECT_EQ(failureOf(source, segmentAt(kBundledPath, QString(64, QLatin1Char('0')))),
              QStringLiteral("内置固件数据校验失败，请更新 OrvexDeck 到最新版本后重试。"));
    EXPECT_EQ(failureOf(source, segmentAt(QStringLiteral("assets/embedded/firmwares/none.bin"))),
              QStringLiteral("内置固件不可用：assets/embedded/firmwares/none.bin。请重新安装 OrvexDeck 后重试。"));

    // The prefix is exact: a capitalised path is a folder path.
    const QString capitalised = QStringLiteral("Assets/embedded/firmwares/avr/blink.hex");
    // First the folder file is missing, then it is written and the same source loads it. That
    // shows the path goes to the folder and that an earlier failure is not remembered.
    EXPECT_EQ(failureOf(source, segmentAt(capitalised)), missingMessage(QDir(root.path()).filePath(capitalised)));
    writeTestFile(QDir(root.path()).filePath(capitalised), "from the folder");
    EXPECT_EQ(awaitTask(source.loadFirmwareSegment(segmentAt(capitalised))), QByteArray("from the folder"));
}

TEST(DirectoryEmbeddedCatalogSource, FolderFilesAreCheckedAgainstTheCatalogDigest)
{
    QTemporaryDir root;
    DirectoryEmbeddedCatalogSource source(root.path());
    writeTestFile(QDir(root.path()).filePath(QStringLiteral("app.bin")), "image");
    EXPECT_EQ(awaitTask(source.loadFirmwareSegment(segmentAt(QStringLiteral("app.bin")))), QByteArray("image"));
    EXPECT_EQ(awaitTask(source.loadFirmwareSegment(
                  segmentAt(QStringLiteral("app.bin"), EmbeddedFirmwareBlobCache::digestOf("image")))),
              QByteArray("image"));
    // The digest belongs to other bytes than the file holds. Only the start of the message is
    // compared, because more text follows it.
    const std::optional<QString> mismatch =
        failureOf(source, segmentAt(QStringLiteral("app.bin"), EmbeddedFirmwareBlobCache::digestOf("other")));
    ASSERT_TRUE(mismatch.has_value());
    EXPECT_TRUE(mismatch->startsWith(QStringLiteral("固件文件校验失败："))) << mismatch->toStdString();
}

TEST(DirectoryEmbeddedCatalogSource, CollectionFolderRootReRootsLongerPaths)
{
    QTemporaryDir base;
    // The root folder itself carries the name of the collection, which is what makes re-rooting
    // apply; the same layout under another root name is tested further down.
    const QString root = QDir(base.path()).filePath(QStringLiteral("固件合集"));
    writeTestFile(QDir(root).filePath(QStringLiteral("B/c.bin")), "c");
    DirectoryEmbeddedCatalogSource source(root);

    // The plain candidate, A/固件合集/B/c.bin below the root, does not exist yet. The part after the
    // collection folder, B/c.bin, is therefore joined to the root.
    EXPECT_EQ(source.resolveFirmwareFile(QStringLiteral("A/固件合集/B/c.bin")), QDir(root).filePath(QStringLiteral("B/c.bin")));
    EXPECT_EQ(awaitTask(source.loadFirmwareSegment(segmentAt(QStringLiteral("A/固件合集/B/c.bin")))), QByteArray("c"));
    // Backslashes count as separators too, so catalog paths written in Windows style resolve to
    // the same file.
    EXPECT_EQ(awaitTask(source.loadFirmwareSegment(segmentAt(QStringLiteral("A\\固件合集\\B\\c.bin")))), QByteArray("c"));
    // The last "固件合集" counts.
    EXPECT_EQ(source.resolveFirmwareFile(QStringLiteral("固件合集/x/固件合集/B/c.bin")),
              QDir(root).filePath(QStringLiteral("B/c.bin")));

    // A path ending in the collection folder keeps its plain candidate, reported missing.
    const QString endsInCollection = QStringLiteral("A/固件合集");
    EXPECT_EQ(failureOf(source, segmentAt(endsInCollection)), missingMessage(QDir(root).filePath(endsInCollection)));

    // An existing plain candidate wins.
    writeTestFile(QDir(root).filePath(QStringLiteral("A/固件合集/B/c.bin")), "plain");
    // Both files exist now, B/c.bin with "c" and the longer path with "plain". Getting "plain"
    // proves that re-rooting is a fallback and not a rewrite.
    EXPECT_EQ(awaitTask(source.loadFirmwareSegment(segmentAt(QStringLiteral("A/固件合集/B/c.bin")))), QByteArray("plain"));
}

TEST(DirectoryEmbeddedCatalogSource, OtherRootsNeverReRoot)
{
    QTemporaryDir root;
    // The file that re-rooting would find does exist, so the failure below shows that the step is
    // not taken rather than that it found nothing.
    writeTestFile(QDir(root.path()).filePath(QStringLiteral("B/c.bin")), "c");
    DirectoryEmbeddedCatalogSource source(root.path());
    const QString path = QStringLiteral("A/固件合集/B/c.bin");
    EXPECT_EQ(failureOf(source, segmentAt(path)), missingMessage(QDir(root.path()).filePath(path)));
}

TEST(DirectoryEmbeddedCatalogSource, AbsolutePathsAreReadAsGiven)
{
    QTemporaryDir root;
    QTemporaryDir elsewhere;
    const QString absolute = QDir(elsewhere.path()).filePath(QStringLiteral("abs.bin"));
    writeTestFile(absolute, "abs");
    DirectoryEmbeddedCatalogSource source(root.path());
    EXPECT_EQ(awaitTask(source.loadFirmwareSegment(segmentAt(absolute))), QByteArray("abs"));
}

TEST(DirectoryEmbeddedCatalogSource, CatalogIsKeptOnlyAfterASuccessfulLoad)
{
    int calls = 0;
    // An unclosed object, so the first load fails in the parser after the document has been
    // fetched.
    QByteArray document = "{";
    // The lambda captures by reference, so a later load sees the new text in document and calls
    // counts the fetches.
    DirectoryEmbeddedCatalogSource source(QString(), [&]() -> QCoro::Task<QByteArray> {
        ++calls;
        co_return QByteArray(document);
    });
    EXPECT_THROW(awaitTask(source.loadCatalog()), EmbeddedCatalogFormatException);
    document = R"({"series": []})";
    const EmbeddedCatalogPtr first = awaitTask(source.loadCatalog());
    const EmbeddedCatalogPtr second = awaitTask(source.loadCatalog());
    // The same pointer shows that the catalog was kept and not parsed again.
    EXPECT_EQ(first.get(), second.get());
    // One fetch for the failed load and one for the first good load; the third load needs none. A
    // remembered failure would have left the count at 1.
    EXPECT_EQ(calls, 2);
}

TEST(DirectoryEmbeddedCatalogSource, DefaultsReadTheBuiltInCatalogAndTheEnvironmentRoot)
{
    qputenv("ORVEXDECK_EMBEDDED_FIRMWARE_ROOT", " /srv/firmware ");
    EXPECT_EQ(DirectoryEmbeddedCatalogSource::defaultFirmwareRoot(), QStringLiteral(" /srv/firmware "))
        << "used untrimmed";
    qputenv("ORVEXDECK_EMBEDDED_FIRMWARE_ROOT", "  ");
    // A blank value is not used as a root. The fallback depends on the machine, so the test just
    // checks that the blanks were not taken over.
    EXPECT_NE(DirectoryEmbeddedCatalogSource::defaultFirmwareRoot(), QStringLiteral("  "));
    // Cleared before the default source is built, so the blank value affects neither it nor later
    // tests in this process.
    qunsetenv("ORVEXDECK_EMBEDDED_FIRMWARE_ROOT");

    DirectoryEmbeddedCatalogSource source;
    EXPECT_FALSE(awaitTask(source.loadCatalog())->allProducts().isEmpty());
}
