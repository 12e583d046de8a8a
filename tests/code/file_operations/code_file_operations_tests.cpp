/*
 * Exercises the workspace session's file operations (create, rename, delete, copy, move, upload
 * and download) on real files, and the helpers that choose local download names. Apart from the
 * local name checks, a test builds its own rig, runs operations through awaitTask and then
 * compares the session's view with the disk. A refusal shows as a message in errorMessage() and,
 * for operations that return a value, an empty result. The messages are matched word for word, so
 * a change of wording in the session must be made here as well.
 */
#include "code/support/code_workspace_rig.h"

#include "code/code_local_download.h"

#include <gtest/gtest.h>

namespace {

// Prefers the entry the session lists and otherwise builds one from the disk. The fallback serves
// paths outside the visible tree, such as the root itself. A link to a folder is then not marked
// as a directory, since isDir() alone would follow the link.
CodeWorkspaceEntry entryOf(const CodeWorkspaceSession &session, const QString &path)
{
    for (const CodeWorkspaceEntry &entry : session.visibleEntries()) {
        if (entry.path == path)
            return entry;
    }
    const QFileInfo info(path);
    return CodeWorkspaceEntry{path, info.fileName(), info.isDir() && !info.isSymLink(), info.size()};
}

TEST(CodeFileOperations, NamesAreValidatedBeforeAnythingElse)
{
    CodeWorkspaceRig rig;
    // The session is made but not started here, so the name check has to work without a
    // connection.
    CodeWorkspaceSession &unconnected = rig.make();
    // Names are trimmed before they are judged: " . " becomes "." and gets the same message as a
    // blank name. Both kinds of slash are refused, although a backslash is a legal character in a
    // POSIX file name.
    const struct {
        const char *name;
        const char *message;
    } cases[] = {
        {"   ", "请输入有效的名称。"},
        {"..", "请输入有效的名称。"},
        {" . ", "请输入有效的名称。"},
        {"a/b", "名称中不能包含路径分隔符。"},
        {"a\\b", "名称中不能包含路径分隔符。"},
    };
    for (const auto &c : cases) {
        awaitTask(unconnected.createFile(rig.home, QString::fromUtf8(c.name)));
        EXPECT_EQ(unconnected.errorMessage(), QString::fromUtf8(c.message)) << c.name;
    }
    // This case stands outside the table because a null character would end the C string there,
    // leaving just "x", a valid name.
    awaitTask(unconnected.createDirectory(rig.home, QStringLiteral("x") + QChar(0)));
    EXPECT_EQ(unconnected.errorMessage(), QStringLiteral("名称中不能包含路径分隔符。"));
}

TEST(CodeFileOperations, CreateChecksTheFreshListingAndOpensTheNewFile)
{
    CodeWorkspaceRig rig;
    CodeWorkspaceSession &session = rig.started();
    const QString root = session.rootPath();
    // Written after the session has listed the root, so the refusal below can only come from
    // looking at the device again.
    rig.put(QStringLiteral("a.txt"), "made on the device after the listing");
    awaitTask(session.createFile(root, QStringLiteral("a.txt")));
    EXPECT_EQ(session.errorMessage(), QStringLiteral("“a.txt”已存在，请使用其它名称。"));
    // The spaces are trimmed, and A.txt may stand beside a.txt because names are compared with
    // their case. Success must also clear the message of the refused attempt.
    awaitTask(session.createFile(root, QStringLiteral("  A.txt ")));
    EXPECT_EQ(session.errorMessage(), std::nullopt);
    EXPECT_EQ(session.activePath(), root + QStringLiteral("/A.txt"));
    EXPECT_EQ(session.activeDocument()->kind, CodeWorkspaceDocumentKind::text);
    EXPECT_EQ(session.activeDocument()->content, QString());
    awaitTask(session.createDirectory(root, QStringLiteral("pkg")));
    EXPECT_TRUE(QFileInfo(rig.path(QStringLiteral("pkg"))).isDir());
    // A new folder appears collapsed, while a new file is opened at once.
    EXPECT_FALSE(session.isExpanded(root + QStringLiteral("/pkg")));
}

TEST(CodeFileOperations, RenameMovesOpenDirtyDocumentsAndTheTree)
{
    CodeWorkspaceRig rig;
    rig.put(QStringLiteral("pkg/mod.py"), "x = 1");
    CodeWorkspaceSession &session = rig.started();
    const QString root = session.rootPath();
    awaitTask(session.toggleDirectory(entryOf(session, root + QStringLiteral("/pkg"))));
    awaitTask(session.openFile(root + QStringLiteral("/pkg/mod.py")));
    // Leaves an unsaved edit in the document, which the rename of its parent folder must carry
    // along.
    session.updateDocument(root + QStringLiteral("/pkg/mod.py"), QStringLiteral("x = 2"));
    awaitTask(session.renameEntry(entryOf(session, root + QStringLiteral("/pkg")), QStringLiteral("lib")));
    ASSERT_EQ(session.errorMessage(), std::nullopt);
    EXPECT_EQ(session.activePath(), root + QStringLiteral("/lib/mod.py"));
    EXPECT_TRUE(session.activeDocument()->dirty());
    EXPECT_TRUE(session.isExpanded(root + QStringLiteral("/lib")));
    // Index 0 is the folder lib, and its child comes at index 1 only if the folder is still
    // expanded.
    EXPECT_EQ(session.visibleEntries().at(1).path, root + QStringLiteral("/lib/mod.py"));
    // The auto-save armed after the rename writes to the new place.
    spinUntil([&] { return rig.read(QStringLiteral("lib/mod.py")) == "x = 2"; }, 5000);
    EXPECT_EQ(rig.read(QStringLiteral("lib/mod.py")), QByteArray("x = 2"));
    // Trimmed, " lib " is the name the folder already has, so the rename must end without a single
    // SFTP call. The log is cleared first to drop the calls of the steps above.
    rig.sftp->calls.clear();
    awaitTask(session.renameEntry(entryOf(session, root + QStringLiteral("/lib")), QStringLiteral(" lib ")));
    EXPECT_TRUE(rig.sftp->calls.isEmpty());
}

TEST(CodeFileOperations, DeleteClosesDocumentsInsideAndNeverTakesTheRoot)
{
    CodeWorkspaceRig rig;
    rig.put(QStringLiteral("pkg/sub/deep.txt"), "d");
    rig.put(QStringLiteral("pkg/top.txt"), "t");
    // The link points out of the tree. Deleting pkg has to remove the link itself and not follow
    // it, which the later check on /etc/hostname confirms.
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/hostname"), rig.path(QStringLiteral("pkg/link"))));
    CodeWorkspaceSession &session = rig.started();
    const QString root = session.rootPath();
    // Tried while the folder is still full, so a root that wrongly went away would be noticed.
    awaitTask(session.deleteEntry(entryOf(session, root)));
    EXPECT_TRUE(QFileInfo::exists(root));
    awaitTask(session.openFile(root + QStringLiteral("/pkg/sub/deep.txt")));
    // Unsaved edits do not hold up a delete: the document is closed along with its file.
    session.updateDocument(root + QStringLiteral("/pkg/sub/deep.txt"), QStringLiteral("unsaved"));
    awaitTask(session.deleteEntry(entryOf(session, root + QStringLiteral("/pkg"))));
    EXPECT_EQ(session.errorMessage(), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(rig.path(QStringLiteral("pkg"))));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/etc/hostname")));
    EXPECT_TRUE(session.documents().isEmpty());
    EXPECT_TRUE(session.visibleEntries().isEmpty());
}

TEST(CodeFileOperations, CopiesAreNumberedAndRefusedIntoThemselves)
{
    CodeWorkspaceRig rig;
    rig.put(QStringLiteral("main.py"), "print(1)");
    rig.put(QStringLiteral("pkg/sub/x.txt"), "x");
    CodeWorkspaceSession &session = rig.started();
    const QString root = session.rootPath();
    const CodeWorkspaceEntry main = entryOf(session, root + QStringLiteral("/main.py"));
    // Copying into the entry's own folder always meets a taken name. The number goes before the
    // extension, so main.py gives main (1).py, and the next copy finds that taken as well and
    // gives main (2).py.
    const auto first = awaitTask(session.copyEntry(main, root));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name(), QStringLiteral("main (1).py"));
    EXPECT_TRUE(first->nameAdjusted);
    EXPECT_EQ(awaitTask(session.copyEntry(main, root))->name(), QStringLiteral("main (2).py"));
    EXPECT_EQ(rig.read(QStringLiteral("main (2).py")), QByteArray("print(1)"));

    const CodeWorkspaceEntry pkg = entryOf(session, root + QStringLiteral("/pkg"));
    // The target lies inside the folder being copied, so the copy would become part of its own
    // source.
    EXPECT_FALSE(awaitTask(session.copyEntry(pkg, root + QStringLiteral("/pkg/sub"))));
    EXPECT_EQ(session.errorMessage(), QStringLiteral("不能把文件夹复制或移动到自身内部。"));
    // The folder's own parent is a valid target; the copy gets a number and keeps the whole tree
    // below it.
    const auto folder = awaitTask(session.copyEntry(pkg, root));
    ASSERT_TRUE(folder);
    EXPECT_EQ(rig.read(QStringLiteral("pkg (1)/sub/x.txt")), QByteArray("x"));
    EXPECT_TRUE(rig.leftovers().isEmpty());

    awaitTask(session.openFile(root + QStringLiteral("/pkg/sub/x.txt")));
    // Otherwise auto-save could store the edit before the copy starts, and there would be nothing
    // unsaved to refuse.
    session.setAutoSave(false);
    session.updateDocument(root + QStringLiteral("/pkg/sub/x.txt"), QStringLiteral("y"));
    // One unsaved document deep inside is enough to refuse the whole folder, since a copy made on
    // the device would miss the edit.
    EXPECT_FALSE(awaitTask(session.copyEntry(pkg, rig.path(QStringLiteral("pkg (1)")))));
    EXPECT_EQ(session.errorMessage(), QStringLiteral("要复制的内容包含尚未保存的修改，请先保存后再复制。"));
}

TEST(CodeFileOperations, FolderCopyOverTheEntryLimitLeavesNothing)
{
    CodeWorkspaceRig rig;
    QDir().mkpath(rig.path(QStringLiteral("big/inner")));
    for (int i = 0; i < 9999; ++i)
        QFile(rig.path(QStringLiteral("big/f%1").arg(i))).open(QIODevice::WriteOnly);
    QFile(rig.path(QStringLiteral("big/inner/last"))).open(QIODevice::WriteOnly);
    CodeWorkspaceSession &session = rig.started();
    const QString root = session.rootPath();
    QDir().mkpath(rig.path(QStringLiteral("dest")));
    // 10,001 entries: the folder, 9,999 files and the file inside it.
    EXPECT_FALSE(awaitTask(session.copyEntry(entryOf(session, root + QStringLiteral("/big")),
                                             rig.path(QStringLiteral("dest"))), 600000));
    EXPECT_EQ(session.errorMessage(), QStringLiteral("文件夹项目数量超过复制上限（10000 项），请缩小范围。"));
    // Hidden entries are listed too, so a partial copy under a dotted name would also fail the
    // check.
    EXPECT_TRUE(QDir(rig.path(QStringLiteral("dest"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // Without this file, inner and the 9,999 files make exactly 10,000 entries, which the limit
    // still allows. The folder big itself is not counted.
    QFile::remove(rig.path(QStringLiteral("big/inner/last")));
    const auto copied = awaitTask(session.copyEntry(entryOf(session, root + QStringLiteral("/big")),
                                                    rig.path(QStringLiteral("dest"))), 600000);
    ASSERT_TRUE(copied);
    // QDir::count() includes "." and "..", hence the 2 on top of the 10,000 entries.
    EXPECT_EQ(QDir(rig.path(QStringLiteral("dest/big"))).count(), 10000u + 2u);
    EXPECT_EQ(QDir(rig.path(QStringLiteral("dest"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("big")}));
}

TEST(CodeFileOperations, MoveRefusesItsOwnFolderAndCarriesDocuments)
{
    CodeWorkspaceRig rig;
    rig.put(QStringLiteral("a.txt"), "a");
    rig.put(QStringLiteral("dest/a.txt"), "taken");
    CodeWorkspaceSession &session = rig.started();
    const QString root = session.rootPath();
    awaitTask(session.openFile(root + QStringLiteral("/a.txt")));
    const CodeWorkspaceEntry a = entryOf(session, root + QStringLiteral("/a.txt"));
    // The root is already the parent of a.txt. This is refused as a move to the same place, not
    // given a number as a copy would be.
    EXPECT_FALSE(awaitTask(session.moveEntry(a, root)));
    EXPECT_EQ(session.errorMessage(), QStringLiteral("该项目已经位于所选文件夹中。"));
    // dest/a.txt is taken, so the file arrives as a (1).txt. The open document must take on that
    // adjusted path, not the one first asked for.
    const auto moved = awaitTask(session.moveEntry(a, root + QStringLiteral("/dest")));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->path, root + QStringLiteral("/dest/a (1).txt"));
    EXPECT_EQ(session.activePath(), moved->path);
}

TEST(CodeFileOperations, UploadPoliciesOnATakenName)
{
    CodeWorkspaceRig rig;
    rig.put(QStringLiteral("report.pdf"), "%PDF-old");
    QDir().mkpath(rig.path(QStringLiteral("folder")));
    CodeWorkspaceSession &session = rig.started();
    const QString root = session.rootPath();
    // Opened so that the replace further down has a document of the old contents to close.
    awaitTask(session.openFile(root + QStringLiteral("/report.pdf")));

    // keepBoth leaves the old file alone and numbers the new one, just as a copy does.
    const auto kept = awaitTask(session.uploadBytes("%PDF-new", QStringLiteral("report.pdf"), root,
                                                    CodeUploadConflictPolicy::keepBoth));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->name(), QStringLiteral("report (1).pdf"));
    EXPECT_TRUE(kept->nameAdjusted);

    EXPECT_FALSE(awaitTask(session.uploadBytes("x", QStringLiteral("report.pdf"), root, CodeUploadConflictPolicy::reject)));
    EXPECT_EQ(session.errorMessage(), QStringLiteral("“report.pdf”已存在，请选择处理方式。"));

    const auto replaced = awaitTask(session.uploadBytes("%PDF-new", QStringLiteral("report.pdf"), root,
                                                        CodeUploadConflictPolicy::replace));
    ASSERT_TRUE(replaced);
    EXPECT_TRUE(replaced->replaced);
    EXPECT_EQ(rig.read(QStringLiteral("report.pdf")), QByteArray("%PDF-new"));
    EXPECT_TRUE(session.documents().isEmpty()); // the old contents' document is closed

    // The replace policy covers a file over a file only; a folder is never swapped for a file.
    EXPECT_FALSE(awaitTask(session.uploadBytes("x", QStringLiteral("folder"), root, CodeUploadConflictPolicy::replace)));
    EXPECT_EQ(session.errorMessage(), QStringLiteral("“folder”是已有文件夹，无法用文件替换。"));

    // For a folder, replace means merging into the one that exists. A file of that name is still
    // refused, as the next call shows.
    const auto merged = awaitTask(session.ensureUploadDirectory(root, QStringLiteral("folder"), CodeUploadConflictPolicy::replace));
    ASSERT_TRUE(merged);
    EXPECT_TRUE(merged->merged);
    EXPECT_FALSE(awaitTask(session.ensureUploadDirectory(root, QStringLiteral("report.pdf"), CodeUploadConflictPolicy::replace)));
    EXPECT_EQ(session.errorMessage(), QStringLiteral("“report.pdf”是已有文件，无法直接合并为文件夹。"));

    EXPECT_FALSE(awaitTask(session.uploadLocalFile(rig.dir.filePath(QStringLiteral("gone")), root,
                                                   CodeUploadConflictPolicy::reject, QStringLiteral("gone"))));
    EXPECT_EQ(session.errorMessage(), QStringLiteral("所选本机文件已不存在。"));
    // Throws as soon as the source is opened, so the upload has to be refused on its stated size
    // alone, before a byte is read.
    std::function<SshChunkSource()> never = []() -> SshChunkSource { throw std::logic_error("must not open"); };
    // 134217729 is 128 × 1024 × 1024 + 1, one byte over the limit. The message rounds it, so size
    // and limit both read 128 MB.
    EXPECT_FALSE(awaitTask(session.uploadFileStream(CodeUploadConflictPolicy::reject, QStringLiteral("huge.bin"), never,
                                                    root, 134217729)));
    EXPECT_EQ(session.errorMessage(), QStringLiteral("“huge.bin”大小为 128 MB，超过单文件上传上限 128 MB。"));
    EXPECT_TRUE(rig.leftovers().isEmpty());
}

TEST(CodeFileOperations, FolderDownloadMakesSafeUniqueNamesAndRefusesAnExistingTarget)
{
    CodeWorkspaceRig rig;
    // Both names are legal on the device, but ? and * each turn into an underscore locally, so the
    // two files compete for a_.txt.
    rig.put(QStringLiteral("proj/a?.txt"), "q");
    rig.put(QStringLiteral("proj/a*.txt"), "s");
    rig.put(QStringLiteral("proj/sub/deep.txt"), "d");
    CodeWorkspaceSession &session = rig.started();
    QTemporaryDir local;
    const QString target = local.filePath(QStringLiteral("proj"));
    awaitTask(session.downloadDirectoryToLocal(rig.path(QStringLiteral("proj")), target));
    ASSERT_EQ(session.errorMessage(), std::nullopt);
    // One of the pair gets a number instead of overwriting the other. Which one is left open, as
    // only the names are compared.
    EXPECT_EQ(QDir(target).entryList(QDir::Files, QDir::Name), QStringList({"a_ (1).txt", "a_.txt"}));
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/sub/deep.txt")));
    // The target now exists from the first download. The empty call log shows that the local check
    // comes before any request to the device.
    rig.sftp->calls.clear();
    awaitTask(session.downloadDirectoryToLocal(rig.path(QStringLiteral("proj")), target));
    EXPECT_EQ(session.errorMessage(), QStringLiteral("本机目标位置已经存在，请选择其它保存位置。"));
    EXPECT_TRUE(rig.sftp->calls.isEmpty());
    // Hidden entries are included, so a temporary folder left beside the target would be caught.
    EXPECT_EQ(QDir(local.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("proj")}));
}

TEST(CodeFileOperations, LocalNamesAreMadeSafe)
{
    // Characters that Windows forbids and control characters become underscores, and a trailing
    // dot and space shrink to a single one. Device names such as con and LPT1 are reserved in any
    // case and with any extension, so they get a prefix; com10 is not reserved and stays. A name
    // with nothing left becomes "_".
    const struct {
        const char *name;
        const char *safe;
    } cases[] = {
        {"a:b?.txt", "a_b_.txt"}, {"notes. ", "notes_"}, {"con.txt", "_con.txt"}, {"LPT1.log", "_LPT1.log"},
        {"com10", "com10"},       {"...", "_"},          {"", "_"},               {"tab\there", "tab_here"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(codeSafeLocalDownloadName(QString::fromUtf8(c.name)), QString::fromUtf8(c.safe)) << c.name;
    QTemporaryDir folder;
    // Opening for writing creates an empty file, which is enough to take the name. With data and
    // data (1) gone, the first free number is 2.
    QFile(folder.filePath(QStringLiteral("data"))).open(QIODevice::WriteOnly);
    QFile(folder.filePath(QStringLiteral("data (1)"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(codeAvailableLocalDownloadPath(folder.path(), QStringLiteral("data")),
              folder.filePath(QStringLiteral("data (2)")));
}

} // namespace
