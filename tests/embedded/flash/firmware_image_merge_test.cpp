/*
 * Checks how firmware images with offsets are joined into one block of bytes, and which inputs are
 * refused. The fixture writes real files to a temporary folder, because the merge takes paths and
 * reads the contents itself. One test compares merged bytes, one compares the messages of refused
 * lists, and the last checks that a read error reaches the caller as a file system error.
 */
#include "common/file_system_exception.h"
#include "embedded/flash/firmware_image_merge.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace FirmwareImageMergeMessages;

class FirmwareImageMerge : public ::testing::Test {
protected:
    // An artifact whose file holds bytes.
    AgentBuildArtifact image(qint64 offset, const QByteArray &bytes)
    {
        // The counter gives each image its own file, so artifacts built in the same table do not
        // overwrite one another.
        const QString path = folder_.filePath(QStringLiteral("image%1.bin").arg(++count_));
        // The file is a local, so it is closed and its buffer written out on return, before a
        // merge reads it.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return AgentBuildArtifact{offset, path, QStringLiteral("unknown")};
    }

    QTemporaryDir folder_;
    int count_ = 0;
};

// Gaps are expected to hold 0xFF, the value erased NOR flash reads as.
QByteArray filled(qsizetype length) { return QByteArray(length, char(0xFF)); }

TEST_F(FirmwareImageMerge, PlacesImagesAtTheirOffsetsOverFF)
{
    // In the out-of-order case the 20 bytes of boot start at 16 and end at 36, so 220 filler bytes
    // lead up to the 110 bytes of app at 256.
    const QByteArray app = QByteArray("application").repeated(10);
    const QByteArray boot = QByteArray("boot").repeated(5);
    const struct {
        const char *what;
        QList<AgentBuildArtifact> artifacts;
        QByteArray expected;
    } cases[] = {
        {"one image above zero", {image(0x1000, "\x01\x02\x03")}, filled(0x1000) + "\x01\x02\x03"},
        {"out of order", {image(0x100, app), image(0x10, boot)},
         filled(0x10) + boot + filled(0x100 - 0x10 - boot.size()) + app},
        {"touching", {image(0, "abc"), image(3, "def")}, "abcdef"},
        {"empty file beyond every end lengthens", {image(0, "ab"), image(6, QByteArray())}, "ab" + filled(4)},
        {"empty file at the start", {image(0, QByteArray())}, QByteArray()},
    };
    for (const auto &c : cases) {
        const QByteArray merged = mergeFirmwareArtifacts(c.artifacts);
        // Comparing as hex keeps a mismatch readable, as most of these bytes are not printable.
        EXPECT_EQ(merged.toHex(), c.expected.toHex()) << c.what;
    }
}

TEST_F(FirmwareImageMerge, RefusesWhatCannotBeJoined)
{
    // Placed at 0x10000, these 0x200 bytes end with 0x101FF, which is where the overlap case puts
    // its single byte.
    const QByteArray app(0x200, 'a');
    const struct {
        const char *what;
        QList<AgentBuildArtifact> artifacts;
        QString message;
    } cases[] = {
        {"empty list", {}, nothingToMerge},
        {"overlap by one byte", {image(0x10000, app), image(0x10000 + app.size() - 1, "x")}, overlapping},
        {"same offset", {image(0x40, "ab"), image(0x40, "cd")}, overlapping},
        {"empty file inside another image", {image(0, "abcd"), image(2, QByteArray())}, overlapping},
        // The negative offset is reported even when images also overlap.
        {"negative offset first", {image(0, "abcd"), image(1, "xy"), image(-1, "z")}, negativeOffset(-1)},
    };
    for (const auto &c : cases) {
        // Stays empty if nothing is thrown, so a merge that wrongly succeeds fails the comparison
        // too.
        std::optional<QString> failure;
        try {
            mergeFirmwareArtifacts(c.artifacts);
        } catch (const FirmwareImageMergeException &error) {
            failure = error.message();
        }
        EXPECT_EQ(failure, std::optional<QString>(c.message)) << c.what;
    }
    // The table builds its expected message with the same function, so only this line pins the
    // actual text.
    EXPECT_EQ(negativeOffset(-1), QStringLiteral("镜像偏移不能为负：-1"));
}

TEST_F(FirmwareImageMerge, PassesOnAFileThatCannotBeRead)
{
    const QString missing = folder_.filePath(QStringLiteral("missing.bin"));
    try {
        // The first image is readable, so the error has to come from the second, whose path is
        // then checked.
        mergeFirmwareArtifacts({image(0, "ab"), AgentBuildArtifact{0x10, missing, QStringLiteral("app")}});
        FAIL() << "merged a missing file";
    } catch (const FileSystemException &error) {
        EXPECT_EQ(error.path(), missing);
        EXPECT_FALSE(error.osMessage().isEmpty());
        EXPECT_TRUE(error.message().contains(missing));
    }
}

} // namespace
