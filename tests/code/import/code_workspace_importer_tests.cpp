/*
 * Runs the workspace importer from a temporary local folder into the rig's started session, then
 * checks the returned summary, the status lines and the bytes that arrived. Sources are written
 * with local(), the importer reports its progress into statuses_, and results are read back
 * through rig_. Uploads go to root_, so the session has to be started before a test body runs.
 */
#include "code/support/code_workspace_rig.h"

#include "code/code_workspace_importer.h"

#include <gtest/gtest.h>

namespace {

class CodeImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig_.started();
        root_ = rig_.session->rootPath();
    }
    // Writes a source file on the local side, creating its parent folders first because opening a
    // QFile for writing doesn't create them. Without bytes the file is empty, which the size test
    // then stretches. Returns the absolute path.
    QString local(const QString &relative, const QByteArray &bytes = {}) const
    {
        const QString path = local_.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
    // The callback holds this fixture, so an importer must not outlive the test. Lines pile up in
    // statuses_ in the order they are reported.
    CodeWorkspaceImporter importer()
    {
        return CodeWorkspaceImporter(*rig_.session, [this](const QString &line) { statuses_.append(line); });
    }
    // Only the path is set; the name has to be derived from it by the importer.
    static CodeDroppedItem dropped(const QString &path)
    {
        CodeDroppedItem item;
        item.localPath = path;
        return item;
    }

    CodeWorkspaceRig rig_;
    QTemporaryDir local_;
    QString root_;
    QStringList statuses_;
};

TEST_F(CodeImportTest, DroppedFolderUploadsFilesInPathOrderAndSkipsLinks)
{
    local(QStringLiteral("proj/a.txt"), "a");
    local(QStringLiteral("proj/B.txt"), "b");
    local(QStringLiteral("proj/sub/c.txt"), "c");
    ASSERT_TRUE(QFile::link(local_.filePath(QStringLiteral("proj/a.txt")), local_.filePath(QStringLiteral("proj/link"))));
    auto run = importer();
    const CodeWorkspaceImportSummary summary = awaitTask(
        run.importDroppedItems(CodeUploadConflictPolicy::reject, {dropped(local_.filePath(QStringLiteral("proj")))}, root_));
    // The two directories are proj and proj/sub; the link counts as skipped, not as a file.
    EXPECT_EQ(summary.directories, 2);
    EXPECT_EQ(summary.files, 3);
    EXPECT_EQ(summary.skipped, 1);
    EXPECT_EQ(summary.details, QStringList({QStringLiteral("link：已跳过符号链接或特殊文件")}));
    // "B.txt" precedes "a.txt" because the order is by character code, not alphabetical without
    // case. The link gets a status line before it is skipped, and sub's content follows sub
    // itself.
    EXPECT_EQ(statuses_, QStringList({"正在上传 proj", "正在上传 B.txt", "正在上传 a.txt", "正在上传 link",
                                      "正在上传 sub", "正在上传 c.txt"}));
    EXPECT_EQ(rig_.read(QStringLiteral("proj/sub/c.txt")), QByteArray("c"));
    EXPECT_FALSE(QFileInfo::exists(rig_.path(QStringLiteral("proj/link"))));
}

TEST_F(CodeImportTest, OversizedFilesAreSkippedWithTheirSize)
{
    const QString big = local(QStringLiteral("big.bin"));
    // Resizing gives the file its length without building 200 MB of content in memory.
    ASSERT_TRUE(QFile::resize(big, 200LL * 1024 * 1024));
    const QString exact = local(QStringLiteral("exact.bin"));
    // 134217728 is 128 * 1024 * 1024, exactly the limit, so this file must still be uploaded: the
    // limit is inclusive.
    ASSERT_TRUE(QFile::resize(exact, 134217728));
    auto run = importer();
    const CodeWorkspaceImportSummary summary = awaitTask(
        run.importDroppedItems(CodeUploadConflictPolicy::reject, {dropped(big), dropped(exact)}, root_), 120000);
    EXPECT_EQ(summary.skipped, 1);
    EXPECT_EQ(summary.files, 1);
    EXPECT_EQ(summary.details, QStringList({QStringLiteral("big.bin：大小为 200 MB，超过 128 MB 上限")}));
    EXPECT_EQ(QFileInfo(rig_.path(QStringLiteral("exact.bin"))).size(), 134217728);
}

TEST_F(CodeImportTest, FailuresCountAllButDetailOnlyTheFirstSix)
{
    QList<CodeLocalImportFile> files;
    for (int i = 0; i < 10; ++i) {
        const QString name = QStringLiteral("f%1.txt").arg(i);
        // The name is already taken on the device, so under the reject policy each of these ten
        // files fails.
        rig_.put(name, "taken");
        files.append(CodeLocalImportFile{local(name, "new"), name, 3});
    }
    local(QStringLiteral("kept.txt"), "k");
    // This file was never created locally. With the ten conflicts it makes 11 failures, and index
    // 3 puts it within the six details kept: f0, f1, f2, deleted, f3, f4.
    files.insert(3, CodeLocalImportFile{local_.filePath(QStringLiteral("deleted.txt")), QStringLiteral("deleted.txt"), 1});
    // Placed last to show that the failures before it don't stop the run.
    files.append(CodeLocalImportFile{local_.filePath(QStringLiteral("kept.txt")), QStringLiteral("kept.txt"), 1});
    auto run = importer();
    const CodeWorkspaceImportSummary summary =
        awaitTask(run.importLocalFiles(CodeUploadConflictPolicy::reject, files, root_));
    EXPECT_EQ(summary.failed, 11);
    EXPECT_EQ(summary.files, 1);
    ASSERT_EQ(summary.details.size(), 6);
    EXPECT_EQ(summary.details.first(), QStringLiteral("f0.txt：“f0.txt”已存在，请选择处理方式。"));
    EXPECT_EQ(summary.details.at(3), QStringLiteral("deleted.txt：本机文件已不存在"));
    EXPECT_EQ(rig_.read(QStringLiteral("kept.txt")), QByteArray("k"));
}

TEST_F(CodeImportTest, ReplaceMergesIntoAnExistingFolder)
{
    rig_.put(QStringLiteral("proj/old.txt"), "old");
    rig_.put(QStringLiteral("proj/a.txt"), "before");
    local(QStringLiteral("proj/a.txt"), "after");
    auto run = importer();
    const CodeWorkspaceImportSummary summary = awaitTask(
        run.importDroppedItems(CodeUploadConflictPolicy::replace, {dropped(local_.filePath(QStringLiteral("proj")))}, root_));
    // proj exists already, so it counts as a directory and as merged. Replacing applies to a.txt
    // alone; old.txt, which has no local counterpart, must survive.
    EXPECT_EQ(summary.directories, 1);
    EXPECT_EQ(summary.merged, 1);
    EXPECT_EQ(summary.replaced, 1);
    EXPECT_EQ(rig_.read(QStringLiteral("proj/a.txt")), QByteArray("after"));
    EXPECT_EQ(rig_.read(QStringLiteral("proj/old.txt")), QByteArray("old"));
}

TEST_F(CodeImportTest, ItemsWithoutAPathComeFromTheDropAndGetANameAnyway)
{
    CodeDroppedItem unnamed;
    // An item without a local path supplies its size and bytes through these callbacks.
    unnamed.length = [] { return qint64(2); };
    unnamed.contents = [] { return QByteArray("hi"); };
    CodeDroppedItem folder;
    folder.name = QStringLiteral("virtual");
    folder.reportedAsFolder = true;
    CodeDroppedItem child = unnamed;
    child.name = QStringLiteral("inner.txt");
    folder.children = {child};
    // Reported as a folder but with neither a path nor children, so there is nothing to walk: it
    // yields a detail line and isn't counted in directories.
    CodeDroppedItem unreadable;
    unreadable.name = QStringLiteral("empty-folder");
    unreadable.reportedAsFolder = true;
    auto run = importer();
    const CodeWorkspaceImportSummary summary = awaitTask(
        run.importDroppedItems(CodeUploadConflictPolicy::reject, {unnamed, folder, unreadable}, root_));
    EXPECT_EQ(rig_.read(QStringLiteral("未命名文件")), QByteArray("hi"));
    EXPECT_EQ(rig_.read(QStringLiteral("virtual/inner.txt")), QByteArray("hi"));
    EXPECT_EQ(summary.files, 2);
    EXPECT_EQ(summary.directories, 1);
    EXPECT_EQ(summary.details, QStringList({QStringLiteral("empty-folder：无法读取文件夹内容")}));

    // A given name wins and is trimmed; otherwise the last part of the path is used, ignoring a
    // trailing slash, and the fixed fallback comes last.
    const struct {
        const char *name;
        const char *path;
        const char *expected;
    } names[] = {
        {"  spaced  ", "", "spaced"},
        {"", "/tmp/photos/", "photos"},
        {"", "/tmp/a/./b/../c.txt", "c.txt"},
        {"", "", "未命名文件"},
    };
    for (const auto &n : names) {
        CodeDroppedItem item;
        item.name = QString::fromUtf8(n.name);
        item.localPath = QString::fromUtf8(n.path);
        EXPECT_EQ(CodeWorkspaceImporter::droppedItemName(item), QString::fromUtf8(n.expected)) << n.path;
    }
}

TEST_F(CodeImportTest, ADroppedLinkIsSkipped)
{
    const QString target = local(QStringLiteral("real.txt"), "r");
    const QString link = local_.filePath(QStringLiteral("alias.txt"));
    ASSERT_TRUE(QFile::link(target, link));
    auto run = importer();
    const CodeWorkspaceImportSummary summary =
        awaitTask(run.importDroppedItems(CodeUploadConflictPolicy::reject, {dropped(link)}, root_));
    EXPECT_EQ(summary.skipped, 1);
    // A link dropped by itself has its own wording, without the "special file" part used for a
    // link found inside a folder.
    EXPECT_EQ(summary.details, QStringList({QStringLiteral("alias.txt：已跳过符号链接")}));
}

} // namespace
