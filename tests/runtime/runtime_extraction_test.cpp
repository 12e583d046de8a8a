/*
 * Checks how a runtime archive is unpacked and how the unpacked folder is then swapped into its
 * final place. Both operations report failure by throwing, so two helpers await them and turn the
 * outcome into text, where an empty string means success. Each test then compares that text and
 * looks at what is on disk, since a refusal must also leave the right files behind. Every fixture
 * works inside its own temporary folder.
 */
#include "runtime/runtime_archive_extractor.h"
#include "runtime/runtime_install_exception.h"
#include "runtime/runtime_promotion.h"
#include "runtime_archive_test_support.h"
#include "support/await_task.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QString unsafePath = QStringLiteral("运行环境压缩包包含不安全的文件路径。");
const QString unsafeLink = QStringLiteral("运行环境压缩包包含不安全的符号链接。");

// The flag passed to the extractor stays false for the whole call, so these cases run without
// cancellation. Another exception type is not caught here and fails the test.
QString extractionMessage(const QString &archive, const QString &destination)
{
    try {
        awaitTask(defaultExtractArchive(archive, destination, std::make_shared<std::atomic_bool>(false)));
    } catch (const RuntimeInstallException &error) {
        return error.message();
    }
    return {};
}

QString promotionMessage(const QString &source, const QString &target, const QString &application)
{
    try {
        awaitTask(promoteRuntimeDirectory(source, target, application));
    } catch (const RuntimeInstallException &error) {
        return error.message();
    }
    return {};
}

} // namespace

// The destination lies two levels below canary_, so an entry that climbs out by one or two levels
// still lands in a tree the test lists.
class RuntimeExtractionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        canary_ = path("canary");
        destination_ = path("canary/work/extract");
        ASSERT_TRUE(QDir().mkpath(destination_));
    }

    QString path(const QString &name) const { return QDir(folder_.path()).filePath(name); }

    // Uses EXPECT because a gtest ASSERT returns without a value and so cannot stand in a function
    // that returns a string. After a failure the path is still returned.
    QString archiveOf(const QString &name, const QByteArray &entriesJson)
    {
        const QString archive = path(name);
        EXPECT_TRUE(makeRuntimeArchive({"entries", archive, QString::fromUtf8(entriesJson)}));
        return archive;
    }

    QTemporaryDir folder_;
    QString canary_;
    QString destination_;
};

TEST_F(RuntimeExtractionTest, HostileArchivesWriteNothingAnywhere)
{
    // The corpus lies beside canary_, not inside it, so its archives do not show up in the listing
    // of canary_.
    const QString corpus = path("corpus");
    ASSERT_TRUE(makeRuntimeArchive({"hostile", canary_, corpus}));
    const QMap<QString, QString> expected{
        {"dotdot", unsafePath},           {"nested-dotdot", unsafePath},
        {"absolute-name", unsafePath},    {"absolute-link", unsafeLink},
        {"climbing-link", unsafeLink},    {"chained-links", unsafeLink},
        {"link-through-link", unsafeLink}, {"file-behind-link", unsafeLink},
        {"duplicate-file", unsafePath},   {"duplicate-kinds", unsafePath},
        {"link-then-file", unsafePath},   {"dot-slash-dotdot", unsafePath},
    };
    // Keeps the table and the generated corpus in step: an archive added to one without the other
    // fails here.
    ASSERT_EQ(QDir(corpus).entryList(QDir::Files).size(), expected.size());
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // Each archive starts with no destination folder. The listing below still expects
        // work/extract, so the extractor has to create the folder again even for an archive it
        // refuses, and leave it empty.
        QDir(destination_).removeRecursively();
        EXPECT_EQ(extractionMessage(QDir(corpus).filePath(it.key() + ".zip"), destination_), it.value());
        EXPECT_EQ(treeOf(canary_), QStringList({"work", "work/extract"}));
    }
}

TEST_F(RuntimeExtractionTest, WritesFoldersFilesModesAndLinks)
{
    // JSON has no octal numbers, so modes are decimal: 2541 is 04755, 493 is 0755 and 384 is 0600.
    // The link bin/python comes before the file it points to, so links must be accepted while
    // their target is still absent.
    const QString archive = archiveOf("good.zip", R"([
        ["dir", "runtime/"], ["file", "runtime/bin/tool", "#!/bin/sh\n", 2541],
        ["link", "runtime/bin/python", "../python/bin/python3"], ["dir", "runtime/python/bin/"],
        ["file", "runtime/python/bin/python3", "py", 493], ["link", "runtime/lib64", "python"],
        ["file", "runtime/data.txt", "hello", 384]])");
    EXPECT_EQ(extractionMessage(archive, destination_), QString());
    const QString root = QDir(destination_).filePath("runtime");
    EXPECT_EQ(fileBytes(root + "/bin/tool"), "#!/bin/sh\n");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(root + "/bin/tool").constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u); // the setuid bit of 04755 is dropped
    ASSERT_EQ(::stat(QFile::encodeName(root + "/data.txt").constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_TRUE(QFileInfo(root + "/bin/python").isSymLink());
    // Reads through the link, which proves that ../python/bin/python3 resolves from runtime/bin.
    EXPECT_EQ(fileBytes(root + "/bin/python"), "py");
    // symLinkTarget() returns an absolute path, so the stored relative target "python" is compared
    // in its absolute form.
    EXPECT_EQ(QFileInfo(root + "/lib64").symLinkTarget(), QFileInfo(root + "/python").absoluteFilePath());
}

TEST_F(RuntimeExtractionTest, RefusesOtherFormatsAndDamagedArchives)
{
    writeBytes(path("runtime.tar"), "not a zip");
    EXPECT_EQ(extractionMessage(path("runtime.tar"), destination_), "不支持的运行环境压缩格式。");
    // Starts with the signature of a zip entry, so the name and first bytes look right and only
    // the content is damaged. The space also ends the \x04 escape; a letter b directly after it
    // would be read as another hex digit.
    writeBytes(path("broken.zip"), "PK\x03\x04 broken");
    EXPECT_EQ(extractionMessage(path("broken.zip"), destination_), "解压失败，请重新下载。");
    EXPECT_EQ(treeOf(destination_), QStringList());
}

// SetUp creates the application folder but not "home", so a first install also has to create the
// parent of the target.
class RuntimePromotionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        target_ = path("home/runtime");
        backup_ = target_ + ".backup";
        application_ = path("app");
        QDir().mkpath(application_);
    }

    QString path(const QString &name) const { return QDir(folder_.path()).filePath(name); }

    // A runtime folder this application installed, holding `label`.
    QString runtime(const QString &where, const QByteArray &label)
    {
        // This marker file is what separates a replaceable runtime from a foreign folder in the
        // tests below.
        writeBytes(where + "/orvexdeck-runtime.json", "{}");
        writeBytes(where + "/label", label);
        return where;
    }

    QString promote(const QString &source) { return promotionMessage(source, target_, application_); }

    QTemporaryDir folder_;
    QString target_;
    QString backup_;
    QString application_;
};

TEST_F(RuntimePromotionTest, ReplacesAndRepairsEarlierSwaps)
{
    // First install: no target yet.
    EXPECT_EQ(promote(runtime(path("new1"), "one")), QString());
    EXPECT_EQ(fileBytes(target_ + "/label"), "one");

    // A backup left by a finished swap is removed first.
    runtime(backup_, "stale");
    // At this point the target holds "one" and the backup holds "stale". The stale backup must go
    // first, because the old runtime needs that name during the swap.
    EXPECT_EQ(promote(runtime(path("new2"), "two")), QString());
    EXPECT_EQ(fileBytes(target_ + "/label"), "two");
    EXPECT_FALSE(QFileInfo::exists(backup_));

    // Interrupted after moving the old runtime aside: it is put back, then replaced.
    ASSERT_TRUE(QDir().rename(target_, backup_));
    // The rename above left "two" in the backup and nothing at the target, the state of a swap
    // that stopped halfway.
    EXPECT_EQ(promote(runtime(path("new3"), "three")), QString());
    EXPECT_EQ(fileBytes(target_ + "/label"), "three");
    EXPECT_FALSE(QFileInfo::exists(backup_));
    // The source folder is moved, not copied, so nothing remains at its old path.
    EXPECT_FALSE(QFileInfo::exists(path("new3")));
}

TEST_F(RuntimePromotionTest, RestoresTheOldRuntimeWhenTheMoveFails)
{
    runtime(target_, "old");
    // No folder exists at the source, so the new runtime cannot be moved in. The old one must be
    // at the target afterwards, with no backup left.
    EXPECT_EQ(promote(path("missing-source")), "磁盘写入失败，请确认剩余空间充足后重试。");
    EXPECT_EQ(fileBytes(target_ + "/label"), "old");
    EXPECT_FALSE(QFileInfo::exists(backup_));
}

TEST_F(RuntimePromotionTest, NeverMovesAFolderItDidNotInstall)
{
    const QString refused =
        QStringLiteral("运行环境的安装位置已有其它文件，为避免误删未做任何改动。请检查运行环境位置后重试。");
    // A runtime variable pointing at a folder full of the user's files.
    writeBytes(target_ + "/notes.txt", "mine");
    // The target has content but no marker file, which is enough to refuse it.
    EXPECT_EQ(promote(runtime(path("new"), "new")), refused);
    EXPECT_EQ(fileBytes(target_ + "/notes.txt"), "mine");
    // The refused source must survive, and the steps below use the same folder again.
    EXPECT_TRUE(QFileInfo::exists(path("new/label")));
    EXPECT_FALSE(QFileInfo::exists(backup_));

    // Nor the application's own folder, even with the marker.
    runtime(application_, "app");
    // Source and marker are both acceptable here, so the refusal can only come from the target
    // being the application folder.
    EXPECT_EQ(promotionMessage(path("new"), application_, application_), refused);
    EXPECT_EQ(fileBytes(application_ + "/label"), "app");

    // An empty folder made for the runtime may be replaced.
    QDir(target_).removeRecursively();
    // The folder exists but is empty, so there is no marker and nothing to lose either.
    QDir().mkpath(target_);
    EXPECT_EQ(promote(path("new")), QString());
    EXPECT_EQ(fileBytes(target_ + "/label"), "new");
}
