/*
 * The tests drive one workspace session over real files in a temporary folder and then compare the
 * session's state with the bytes on disk. A call is either awaited to its end or kept as an
 * unfinished task, which holds the session busy while the next call is tried. Files changed
 * through the rig bypass the session, so they stand for changes made on the device by others.
 * Edits arm a timed auto-save, so several tests switch it off first to keep an edit unsaved. An
 * unfinished task is awaited before its test ends.
 */
#include "code/support/code_workspace_rig.h"

#include "code/code_workspace_exception.h"
#include "code/code_workspace_store.h"

#include <gtest/gtest.h>

namespace {

using Kind = CodeWorkspaceDocumentKind;

// Joins path and depth so that one list comparison checks order, nesting and names together:
// main.py inside a top-level src becomes ".../src/main.py@1".
QStringList pathsOf(const QList<CodeWorkspaceEntry> &entries)
{
    QStringList paths;
    for (const CodeWorkspaceEntry &entry : entries)
        paths.append(entry.path + u'@' + QString::number(entry.depth));
    return paths;
}

// Lets the auto-save timers and the writes they start run.
void settle(CodeWorkspaceSession &session, int ms)
{
    // The condition never holds, so this wait lasts the full ms and gives the timers a chance to
    // fire; the second wait then covers a write they started.
    spinUntil([] { return false; }, ms);
    spinUntil([&] { return !session.busy(); }, 5000);
}

// A saved root that no longer exists must not fail the start: the session opens home and tells the
// user through the notice.
TEST(CodeWorkspaceSession, SavedRootThatIsGoneFallsBackHomeWithNotice)
{
    CodeWorkspaceRig rig;
    // The preferences must be on disk before the session starts, and under the same key that the
    // rig uses by default, or the session would find nothing saved.
    awaitTask(FileCodeWorkspaceStore(rig.storePath)
                  .save(QStringLiteral("jetson:pi@serial1"),
                        CodeWorkspacePreferences{rig.path(QStringLiteral("deleted")), true,
                                                 {QStringLiteral("/elsewhere")}}));
    rig.put(QStringLiteral("a.txt"), "x");
    CodeWorkspaceSession &session = rig.started();
    EXPECT_EQ(session.stage(), CodeWorkspaceStage::ready);
    // The session reports the canonical path, which can differ from the rig's own when the
    // temporary folder is reached through a link.
    EXPECT_EQ(session.rootPath(), QFileInfo(rig.home).canonicalFilePath());
    EXPECT_EQ(session.notice(), QStringLiteral("上次打开的目录已不存在，已返回设备主目录。"));
    // Home goes to the front and the older entry stays behind it, while the deleted folder does
    // not enter the list.
    EXPECT_EQ(session.preferences().recentRoots, QStringList({session.rootPath(), QStringLiteral("/elsewhere")}));
    EXPECT_EQ(session.visibleEntries().size(), 1);
}

// The recent list is ordered newest first, capped at eight, and holds a folder once.
TEST(CodeWorkspaceSession, RecentRootsKeepEightMostRecentWithoutDuplicates)
{
    CodeWorkspaceRig rig;
    CodeWorkspaceSession &session = rig.started();
    const QString home = session.rootPath();
    // The start already recorded home, so r1 to r8 make nine roots and the oldest, home, drops
    // out.
    for (int i = 1; i <= 8; ++i) {
        QDir().mkpath(rig.path(QStringLiteral("r%1").arg(i)));
        awaitTask(session.openRoot(rig.path(QStringLiteral("r%1").arg(i))));
    }
    ASSERT_EQ(session.preferences().recentRoots.size(), 8);
    EXPECT_FALSE(session.preferences().recentRoots.contains(home)); // the ninth root pushed it out
    // The list now runs from r8 down to r1. Opening r3 again must move it to the front, giving r3,
    // r8, r7, r6, r5, r4, r2, r1, instead of adding a ninth entry.
    awaitTask(session.openRoot(rig.path(QStringLiteral("r3"))));
    const QStringList recent = session.preferences().recentRoots;
    EXPECT_EQ(recent.first(), home + QStringLiteral("/r3"));
    EXPECT_EQ(recent.count(home + QStringLiteral("/r3")), 1);
    EXPECT_EQ(recent.size(), 8);
    // A separate store object reads the file again, which shows that the new root was written and
    // not just held in the session's memory.
    const CodeWorkspacePreferences stored =
        awaitTask(FileCodeWorkspaceStore(rig.storePath).load(QStringLiteral("jetson:pi@serial1")));
    EXPECT_EQ(stored.rootPath, home + QStringLiteral("/r3"));
}

TEST(CodeWorkspaceSession, TreeIsListedLazilyAndCollapsesWhileBusy)
{
    CodeWorkspaceRig rig;
    rig.put(QStringLiteral("src/main.py"), "print()");
    rig.put(QStringLiteral("README.md"), "#");
    rig.put(QStringLiteral("Zeta/z.txt"), "z");
    CodeWorkspaceSession &session = rig.make();
    // The session is made but not started, so nothing has been listed yet.
    EXPECT_TRUE(session.visibleEntries().isEmpty());
    awaitTask(session.start());
    const QString root = session.rootPath();
    // Folders come before files, and names are compared without case: "src" precedes "Zeta",
    // though a plain byte comparison would put the capital Z first. Both folders are still closed,
    // so their contents are absent.
    EXPECT_EQ(pathsOf(session.visibleEntries()),
              QStringList({root + "/src@0", root + "/Zeta@0", root + "/README.md@0"}));
    // A copy, because the visible list changes with each toggle below while the same entry is
    // passed in again.
    const CodeWorkspaceEntry src = session.visibleEntries().first();
    awaitTask(session.toggleDirectory(src));
    EXPECT_EQ(pathsOf(session.visibleEntries()),
              QStringList({root + "/src@0", root + "/src/main.py@1", root + "/Zeta@0", root + "/README.md@0"}));
    // A collapse goes through while an operation runs; an expand does not.
    auto opening = session.openFile(root + QStringLiteral("/README.md"));
    // The open runs up to its first suspension as soon as it is called, so the session is busy
    // before the task is awaited.
    ASSERT_TRUE(session.busy());
    awaitTask(session.toggleDirectory(src));
    EXPECT_FALSE(session.isExpanded(src.path));
    // The same call would now be an expand, which needs a listing. It completes without an error
    // and leaves the folder closed.
    awaitTask(session.toggleDirectory(src));
    EXPECT_FALSE(session.isExpanded(src.path));
    awaitTask(std::move(opening));
}

// An expanded folder that disappears between two listings is forgotten quietly, while its
// surviving parent stays expanded.
TEST(CodeWorkspaceSession, RefreshDropsDeletedExpandedFolderAndReportsNothing)
{
    CodeWorkspaceRig rig;
    rig.put(QStringLiteral("a/b/c.txt"), "c");
    CodeWorkspaceSession &session = rig.started();
    // Expanding "a" puts "a/b" at index 1, and expanding that adds c.txt, which gives the three
    // visible rows checked below.
    awaitTask(session.toggleDirectory(session.visibleEntries().first()));
    awaitTask(session.toggleDirectory(session.visibleEntries().at(1)));
    ASSERT_EQ(session.visibleEntries().size(), 3);
    QDir(rig.path(QStringLiteral("a/b"))).removeRecursively();
    awaitTask(session.refresh());
    EXPECT_EQ(session.errorMessage(), std::nullopt);
    EXPECT_FALSE(session.isExpanded(session.rootPath() + QStringLiteral("/a/b")));
    EXPECT_TRUE(session.isExpanded(session.rootPath() + QStringLiteral("/a")));
    // Only "a" is left: it is still expanded but now empty.
    EXPECT_EQ(session.visibleEntries().size(), 1);
}

// Each row sits on or just beside a limit, so a comparison that is off by one changes its result.
TEST(CodeWorkspaceSession, OpenFileBoundariesOfSizeBinaryAndSignature)
{
    CodeWorkspaceRig rig;
    // The zero byte at index 8191 is the last of the first 8192 bytes and makes the file binary.
    // In the second array it sits at index 8192, one past that range, and the file still opens as
    // text.
    QByteArray zeroAt8192(8192, 'a');
    zeroAt8192[8191] = '\0';
    QByteArray zeroAt8193(8193, 'a');
    zeroAt8193[8192] = '\0';
    rig.put(QStringLiteral("bin8192.txt"), zeroAt8192);
    rig.put(QStringLiteral("bin8193.txt"), zeroAt8193);
    // Exactly 4 MiB (4194304 bytes) is accepted as text and one byte more is refused.
    rig.put(QStringLiteral("full.txt"), QByteArray(4 * 1024 * 1024, 'x'));
    rig.put(QStringLiteral("over.txt"), QByteArray(4 * 1024 * 1024 + 1, 'x'));
    // The signature needs more than "%PDF" and is case-sensitive, so this file and the next one
    // fail although their extension is right.
    rig.put(QStringLiteral("short.pdf"), "%PDF");
    rig.put(QStringLiteral("lower.pdf"), "%pdf-1.4");
    rig.put(QStringLiteral("good.pdf"), "%PDF-1.4 body");
    // In UTF-8 the byte E9 announces a sequence of three bytes, but the text ends there, so
    // decoding must fail.
    rig.put(QStringLiteral("latin1.txt"), "caf\xe9");
    rig.put(QStringLiteral("pic.png"), "png");
    CodeWorkspaceSession &session = rig.started();
    const struct {
        const char *name;
        // The size the caller passes to the open. 25165824 is 24 * 1024 * 1024 and still gets a
        // preview, 25165825 does not; 20971521 is likewise one byte over 20 MB. big.png, deck.pptx
        // and tool.exe are never created, so those rows pass only if the decision needs no
        // download.
        std::optional<qint64> knownSize;
        std::optional<Kind> kind; // none: the open fails
        // With a kind set, this is the document's whole message, where an empty text means no
        // message. Without a kind, it is the start of the session's error.
        const char *messageOrError;
    } cases[] = {
        {"bin8192.txt", {}, Kind::unsupported, "检测到二进制内容，无法作为文本安全编辑。"},
        {"bin8193.txt", {}, Kind::text, ""},
        {"full.txt", {}, Kind::text, ""},
        {"over.txt", {}, std::nullopt, "文件大小超过单次读取上限"},
        {"short.pdf", {}, std::nullopt, "文件扩展名是 PDF，但内容不是有效的 PDF 文件。"},
        {"lower.pdf", {}, std::nullopt, "文件扩展名是 PDF，但内容不是有效的 PDF 文件。"},
        {"good.pdf", {}, Kind::pdf, ""},
        {"latin1.txt", {}, std::nullopt, "当前文件不是 UTF-8 文本，暂时无法编辑。"},
        {"pic.png", 25165824, Kind::rasterImage, ""},
        {"big.png", 25165825, Kind::rasterImage, "文件超过 24 MB 的应用内预览上限。"},
        {"deck.pptx", 20971521, Kind::office, "文件超过 20 MB 的应用内预览上限。"},
        {"tool.exe", 77, Kind::unsupported, "该格式需要使用系统应用打开。"},
    };
    for (const auto &c : cases) {
        const QString path = session.rootPath() + u'/' + QLatin1String(c.name);
        awaitTask(session.openFile(path, c.knownSize));
        const std::optional<CodeWorkspaceDocument> document = documentAt(session, path);
        const QString expected = QString::fromUtf8(c.messageOrError);
        if (!c.kind) {
            EXPECT_FALSE(document) << c.name;
            ASSERT_TRUE(session.errorMessage()) << c.name;
            // Only the start is compared, because the size error goes on with the limit in bytes.
            EXPECT_TRUE(session.errorMessage()->startsWith(expected)) << c.name;
            continue;
        }
        ASSERT_TRUE(document) << c.name;
        EXPECT_EQ(document->kind, *c.kind) << c.name;
        EXPECT_EQ(document->message.value_or(QString()), expected) << c.name;
        EXPECT_EQ(session.activePath(), path) << c.name;
    }
    const CodeWorkspaceDocument exe = *documentAt(session, session.rootPath() + QStringLiteral("/tool.exe"));
    // No such file exists on disk, so the 77 can only come from the size passed to the open.
    EXPECT_EQ(exe.size, 77);
    EXPECT_FALSE(exe.bytes);
    EXPECT_FALSE(documentAt(session, session.rootPath() + QStringLiteral("/big.png"))->bytes);
}

TEST(CodeWorkspaceSession, OpeningAnOpenFileOnlyActivatesItAndBusyDropsTheOpen)
{
    CodeWorkspaceRig rig;
    rig.put(QStringLiteral("a.txt"), "a");
    rig.put(QStringLiteral("b.txt"), "b");
    CodeWorkspaceSession &session = rig.started();
    const QString a = session.rootPath() + QStringLiteral("/a.txt");
    const QString b = session.rootPath() + QStringLiteral("/b.txt");
    awaitTask(session.openFile(a));
    awaitTask(session.openFile(b));
    // Clears the log of the two real opens, so any remote call made by the repeated open would
    // show up.
    rig.sftp->calls.clear();
    awaitTask(session.openFile(a));
    EXPECT_EQ(session.activePath(), a);
    EXPECT_TRUE(rig.sftp->calls.isEmpty());
    // Left unfinished to keep the session busy. The open of c.txt is then dropped: no third
    // document appears and the active one stays.
    auto refreshing = session.refresh();
    awaitTask(session.openFile(session.rootPath() + QStringLiteral("/c.txt")));
    EXPECT_EQ(session.documents().size(), 2);
    EXPECT_EQ(session.activePath(), a);
    awaitTask(std::move(refreshing));
}

// A save covers the text as it was when the save began; what is typed later must neither slip into
// that write nor be marked as saved.
TEST(CodeWorkspaceSession, TypingDuringASaveKeepsTheDocumentDirtyAndSavesAgain)
{
    CodeWorkspaceRig rig;
    rig.put(QStringLiteral("a.txt"), "one");
    CodeWorkspaceSession &session = rig.started();
    const QString a = session.rootPath() + QStringLiteral("/a.txt");
    awaitTask(session.openFile(a));
    session.updateDocument(a, QStringLiteral("two"));
    // The save is suspended in its first remote call when "three" arrives, so the file gets "two"
    // and the document stays dirty against it.
    auto saving = session.saveDocument(a);
    session.updateDocument(a, QStringLiteral("three"));
    awaitTask(std::move(saving));
    EXPECT_EQ(rig.read(QStringLiteral("a.txt")), QByteArray("two"));
    EXPECT_TRUE(documentAt(session, a)->dirty());
    // The guard re-arms the auto-save 850 ms after the save.
    spinUntil([&] { return rig.read(QStringLiteral("a.txt")) == "three"; }, 5000);
    EXPECT_EQ(rig.read(QStringLiteral("a.txt")), QByteArray("three"));
    // The new bytes can be on disk before the session has finished the save, so the dirty flag is
    // checked only once it is idle.
    settle(session, 50);
    EXPECT_FALSE(documentAt(session, a)->dirty());
    EXPECT_TRUE(rig.leftovers().isEmpty());
}

// Covers the three outcomes of a remote change: an unedited document takes it, an edit equal to it
// becomes clean, and a different edit is flagged as a conflict.
TEST(CodeWorkspaceSession, ExternalChangesAreTakenOrFlaggedAtRefresh)
{
    CodeWorkspaceRig rig;
    rig.put(QStringLiteral("clean.txt"), "old");
    rig.put(QStringLiteral("dirty.txt"), "old");
    rig.put(QStringLiteral("same.txt"), "old");
    CodeWorkspaceSession &session = rig.started();
    const QString root = session.rootPath();
    for (const char *name : {"clean.txt", "dirty.txt", "same.txt"})
        awaitTask(session.openFile(root + u'/' + QLatin1String(name)));
    // Otherwise a timer could write the local edits over the files before the refresh compares
    // them.
    session.setAutoSave(false);
    session.updateDocument(root + QStringLiteral("/dirty.txt"), QStringLiteral("mine"));
    session.updateDocument(root + QStringLiteral("/same.txt"), QStringLiteral("agreed"));
    rig.put(QStringLiteral("clean.txt"), "theirs");
    rig.put(QStringLiteral("dirty.txt"), "theirs");
    rig.put(QStringLiteral("same.txt"), "agreed");
    awaitTask(session.refresh());

    const CodeWorkspaceDocument clean = *documentAt(session, root + QStringLiteral("/clean.txt"));
    EXPECT_EQ(clean.content, QStringLiteral("theirs"));
    EXPECT_FALSE(clean.dirty());
    const CodeWorkspaceDocument same = *documentAt(session, root + QStringLiteral("/same.txt"));
    EXPECT_FALSE(same.dirty());
    const CodeWorkspaceDocument dirty = *documentAt(session, root + QStringLiteral("/dirty.txt"));
    EXPECT_TRUE(dirty.externalChange);
    EXPECT_EQ(dirty.content, QStringLiteral("mine"));
    // The saved text moves on to the device's version while the edit is kept, so the document
    // stays dirty and both sides of the conflict are at hand.
    EXPECT_EQ(dirty.savedContent, QStringLiteral("theirs"));

    // While the conflict is open, a save only raises the notice and leaves the device's file
    // alone.
    awaitTask(session.saveDocument(dirty.path));
    EXPECT_EQ(session.notice(), QStringLiteral("设备上的文件已更新，请先选择保留修改或重新加载。"));
    EXPECT_EQ(rig.read(QStringLiteral("dirty.txt")), QByteArray("theirs"));

    // Choosing the local text clears the notice and lets the next save replace the device's
    // version.
    session.keepLocalDocumentChanges(dirty.path);
    EXPECT_EQ(session.notice(), std::nullopt);
    awaitTask(session.saveDocument(dirty.path));
    EXPECT_EQ(rig.read(QStringLiteral("dirty.txt")), QByteArray("mine"));
}

TEST(CodeWorkspaceSession, ReloadTakesTheDevicesTextWithoutReading)
{
    CodeWorkspaceRig rig;
    rig.put(QStringLiteral("a.txt"), "old");
    CodeWorkspaceSession &session = rig.started();
    const QString a = session.rootPath() + QStringLiteral("/a.txt");
    awaitTask(session.openFile(a));
    session.updateDocument(a, QStringLiteral("mine"));
    rig.put(QStringLiteral("a.txt"), "theirs");
    awaitTask(session.refresh());
    ASSERT_TRUE(documentAt(session, a)->externalChange);
    // The call is not awaited: it takes the text that the refresh already fetched, so the content
    // is right as soon as it returns.
    session.reloadDocumentFromRemote(a);
    EXPECT_EQ(documentAt(session, a)->content, QStringLiteral("theirs"));
    EXPECT_FALSE(documentAt(session, a)->dirty());
}

TEST(CodeWorkspaceSession, ClosingPicksTheNeighbourAndRefusesDirtyWithoutForce)
{
    CodeWorkspaceRig rig;
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        rig.put(QLatin1String(name), "x");
    CodeWorkspaceSession &session = rig.started();
    const QString root = session.rootPath();
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        awaitTask(session.openFile(root + u'/' + QLatin1String(name)));
    // With a, b and c open, closing b activates c on its right. Closing c, now the last, falls
    // back to a on its left.
    session.selectDocument(root + QStringLiteral("/b.txt"));
    EXPECT_TRUE(session.closeDocument(root + QStringLiteral("/b.txt")));
    EXPECT_EQ(session.activePath(), root + QStringLiteral("/c.txt"));
    EXPECT_TRUE(session.closeDocument(root + QStringLiteral("/c.txt")));
    EXPECT_EQ(session.activePath(), root + QStringLiteral("/a.txt"));
    session.setAutoSave(false);
    session.updateDocument(root + QStringLiteral("/a.txt"), QStringLiteral("edit"));
    // Without force, a dirty document is refused and stays open; passing true below discards the
    // edit.
    EXPECT_FALSE(session.closeDocument(root + QStringLiteral("/a.txt")));
    EXPECT_EQ(session.documents().size(), 1);
    EXPECT_TRUE(session.closeDocument(root + QStringLiteral("/a.txt"), true));
    EXPECT_EQ(session.activePath(), std::nullopt);
    // Closing a path that is not open counts as success.
    EXPECT_TRUE(session.closeDocument(root + QStringLiteral("/never-open.txt")));
}

TEST(CodeWorkspaceSession, DisposeWritesPendingAutoSavesThenNothingWorks)
{
    CodeWorkspaceRig rig;
    rig.put(QStringLiteral("a.txt"), "old");
    CodeWorkspaceSession &session = rig.started();
    const QString a = session.rootPath() + QStringLiteral("/a.txt");
    awaitTask(session.openFile(a));
    session.updateDocument(a, QStringLiteral("typed just before leaving"));
    session.dispose();
    // The dispose call is not awaited, so the closed channel serves as the sign that its last
    // write is through and the file can be read.
    spinUntil([&] { return rig.sftp->closed(); }, 5000);
    EXPECT_EQ(rig.read(QStringLiteral("a.txt")), QByteArray("typed just before leaving"));
    EXPECT_TRUE(rig.leftovers().isEmpty());
    int notifications = 0;
    // Connected only after the disposal, so the count covers just the calls below, which must all
    // pass without a signal.
    QObject::connect(&session, &CodeWorkspaceSession::changed, [&] { ++notifications; });
    awaitTask(session.start());
    awaitTask(session.retry());
    awaitTask(session.openFile(a));
    session.updateDocument(a, QStringLiteral("later"));
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(session.stage(), CodeWorkspaceStage::ready);
}

// A failed reconnect must not cost the user unsaved text: documents outlive both the failed
// attempt and the successful retry.
TEST(CodeWorkspaceSession, FailedStartReleasesAndRetryKeepsDocuments)
{
    CodeWorkspaceRig rig;
    rig.put(QStringLiteral("a.txt"), "a");
    CodeWorkspaceSession &session = rig.started();
    const QString a = session.rootPath() + QStringLiteral("/a.txt");
    awaitTask(session.openFile(a));
    session.setAutoSave(false);
    session.updateDocument(a, QStringLiteral("edit"));
    // Only path resolution fails, which is enough to stop the start before the workspace is ready.
    rig.sftp->failWhen = [](const QString &operation, const QString &) { return operation == u"canonicalize"; };
    awaitTask(session.retry());
    EXPECT_EQ(session.stage(), CodeWorkspaceStage::failed);
    EXPECT_EQ(session.errorMessage(), QStringLiteral("注入的失败：canonicalize"));
    EXPECT_TRUE(documentAt(session, a)->dirty());
    rig.sftp->failWhen = nullptr;
    awaitTask(session.retry());
    EXPECT_EQ(session.stage(), CodeWorkspaceStage::ready);
    EXPECT_EQ(documentAt(session, a)->content, QStringLiteral("edit"));
}

TEST(CodeWorkspaceSession, InspectAndBrowseFailTowardsTheCaller)
{
    CodeWorkspaceRig rig;
    rig.put(QStringLiteral("dir/sub/x.txt"), "x");
    rig.put(QStringLiteral("dir/file.txt"), "x");
    CodeWorkspaceSession &session = rig.make();
    // Before the start there is nothing to list with, and the caller gets an exception rather than
    // an empty list.
    EXPECT_THROW(awaitTask(session.inspectDirectory(rig.home)), CodeWorkspaceException);
    awaitTask(session.start());
    // The path ends in "..", so the listing must report the resolved folder "dir". Browsing
    // returns folders only, while the inspection below counts both "sub" and file.txt.
    const CodeDirectoryListing listing = awaitTask(session.browseDirectory(rig.path(QStringLiteral("dir/sub/.."))));
    EXPECT_EQ(listing.path, session.rootPath() + QStringLiteral("/dir"));
    ASSERT_EQ(listing.directories.size(), 1);
    EXPECT_EQ(listing.directories.first().name, QStringLiteral("sub"));
    EXPECT_EQ(awaitTask(session.inspectDirectory(rig.path(QStringLiteral("dir")))).size(), 2);
    auto refreshing = session.refresh();
    try {
        awaitTask(session.inspectDirectory(rig.home));
        // Reached only when the call did not throw, which would otherwise pass unnoticed.
        ADD_FAILURE() << "inspect ran while busy";
    } catch (const CodeWorkspaceException &failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("工作区正在处理其它操作，请稍后重试。"));
    }
    awaitTask(std::move(refreshing));
}

} // namespace
