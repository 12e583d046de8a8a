/*
 * Tests searching and replacing across a workspace through CodeWorkspaceSession, on real files
 * laid out by CodeWorkspaceRig. A search runs commands through the rig's shell and leaves file
 * name hits and content hits, or an error text, on the session, where the tests read them back.
 * Replacing returns a summary of counts, which is checked together with the files on disk and the
 * documents open in the session.
 */
#include "code/support/code_workspace_rig.h"

#include <gtest/gtest.h>

namespace {

// Flattens hits into strings that can be compared, with paths relative to the root. A content hit
// without a line number shows as -1 instead of passing unnoticed.
QStringList describe(const QList<CodeSearchMatch> &hits, const QString &root)
{
    QStringList lines;
    for (const CodeSearchMatch &hit : hits) {
        QString path = hit.path;
        path.replace(root + u'/', QString());
        lines.append(hit.kind == CodeSearchMatchKind::filename
                         ? QStringLiteral("name ") + path
                         : QStringLiteral("line ") + path + u':' + QString::number(hit.line.value_or(-1)) + u' ' +
                               hit.preview);
    }
    return lines;
}

TEST(CodeSearch, NamesIgnoreCaseContentsDoNotAndExcludedFoldersStayOut)
{
    CodeWorkspaceRig rig;
    // Matches by name, where case is ignored, but not by content, where "Readme" differs from
    // "readme".
    rig.put(QStringLiteral("README.md"), "Readme text\n");
    rig.put(QStringLiteral("src/app.py"), "import os\n  readme = 1  \n");
    rig.put(QStringLiteral(".git/readme"), "readme\n");
    rig.put(QStringLiteral("node_modules/readme.js"), "readme\n");
    // Found by its name but absent from the content hits: the content search leaves out build,
    // while the name search enters it. Neither reports .git or node_modules.
    rig.put(QStringLiteral("build/readme.txt"), "readme\n");
    // The colon in the name would mislead code that splits a path:line hit at the first colon.
    rig.put(QStringLiteral("odd:name.txt"), "readme here\n");
    // The explicit length of 13 keeps the bytes after the NUL, which make the file binary; without
    // it the array would end at "readme".
    rig.put(QStringLiteral("blob.bin"), QByteArray("readme\0binary", 13));
    CodeWorkspaceSession &session = rig.started();
    awaitTask(session.search(QStringLiteral("  readme ")));
    EXPECT_EQ(session.searchError(), std::nullopt);
    QStringList found = describe(session.searchResults(), session.rootPath());
    const QStringList names = found.filter(QStringLiteral("name "));
    const QStringList lines = found.filter(QStringLiteral("line "));
    // Compared as sets because the order within one kind is not fixed; the last check requires
    // names to come before lines.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()),
              QSet<QString>({"name README.md", "name build/readme.txt"}));
    EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()),
              QSet<QString>({"line src/app.py:2 readme = 1", "line odd:name.txt:1 readme here"}));
    EXPECT_EQ(found.indexOf(names.first()) < found.indexOf(lines.first()), true);
}

TEST(CodeSearch, QuotesTravelIntactAndLinksBelowTheRootAreNotFollowed)
{
    CodeWorkspaceRig rig;
    rig.put(QStringLiteral("it's.txt"), "it's a 'quoted' $(touch pwned) line\n");
    QTemporaryDir outside;
    // Contains the search text, so it would appear among the hits if the link were followed.
    QFile secret(outside.filePath(QStringLiteral("secret.txt")));
    secret.open(QIODevice::WriteOnly);
    secret.write("it's outside\n");
    secret.close();
    ASSERT_TRUE(QFile::link(outside.path(), rig.path(QStringLiteral("linked"))));
    CodeWorkspaceSession &session = rig.started();
    awaitTask(session.search(QStringLiteral("it's")));
    EXPECT_EQ(describe(session.searchResults(), session.rootPath()),
              QStringList({"name it's.txt", "line it's.txt:1 it's a 'quoted' $(touch pwned) line"}));
    // Has to be matched as plain text: as a regular expression its $ and parentheses would have
    // special meaning, and as shell input it would create the file checked for below.
    awaitTask(session.search(QStringLiteral("$(touch pwned)")));
    EXPECT_EQ(session.searchResults().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(rig.path(QStringLiteral("pwned"))));
}

TEST(CodeSearch, NameHitsAreCutAtEightyAndBlankQueriesClear)
{
    CodeWorkspaceRig rig;
    for (int i = 0; i < 90; ++i)
        rig.put(QStringLiteral("many/hit%1.txt").arg(i), "nothing\n");
    // Its name does not match but its contents do, which shows that name hits over the limit do
    // not crowd out content hits.
    rig.put(QStringLiteral("content.txt"), "hit\nhit\n");
    CodeWorkspaceSession &session = rig.started();
    awaitTask(session.search(QStringLiteral("hit")));
    const QStringList found = describe(session.searchResults(), session.rootPath());
    EXPECT_EQ(found.filter(QStringLiteral("name ")).size(), 80);
    EXPECT_EQ(found.filter(QStringLiteral("line ")),
              QStringList({"line content.txt:1 hit", "line content.txt:2 hit"}));
    int notifications = 0;
    QObject::connect(&session, &CodeWorkspaceSession::changed, [&] { ++notifications; });
    awaitTask(session.search(QStringLiteral("   ")));
    EXPECT_TRUE(session.searchResults().isEmpty());
    EXPECT_EQ(notifications, 1);
    // Both commands belong to the earlier "hit" search.
    EXPECT_TRUE(rig.shell->commands.size() == 2); // the blank query ran nothing
}

TEST(CodeSearch, AFailedCommandEmptiesTheResultsWithItsMessage)
{
    CodeWorkspaceRig rig;
    rig.put(QStringLiteral("a.txt"), "x\n");
    CodeWorkspaceSession &session = rig.started();
    awaitTask(session.search(QStringLiteral("x")));
    // Without hits here, the empty list after the failure would prove nothing.
    ASSERT_FALSE(session.searchResults().isEmpty());
    rig.shell->failure = QStringLiteral("SSH 命令执行失败：设备连接已断开。");
    awaitTask(session.search(QStringLiteral("x")));
    EXPECT_TRUE(session.searchResults().isEmpty());
    EXPECT_EQ(session.searchError(), QStringLiteral("SSH 命令执行失败：设备连接已断开。"));
    EXPECT_FALSE(session.searching());
    session.clearSearch();
    EXPECT_EQ(session.searchError(), std::nullopt);
}

TEST(CodeSearch, ReplaceAllCountsWithoutOverlapAndSkipsWhatItMust)
{
    CodeWorkspaceRig rig;
    rig.put(QStringLiteral("double.txt"), "foofoo");
    rig.put(QStringLiteral("triple.txt"), "ooo");
    rig.put(QStringLiteral("dirty.txt"), "foo");
    rig.put(QStringLiteral("clean.txt"), "foo and foo");
    // A lone 0xE9 byte is not valid UTF-8, so this file is skipped although it contains the text.
    rig.put(QStringLiteral("latin1.txt"), "foo caf\xe9");
    rig.put(QStringLiteral("big.txt"), "foo" + QByteArray(4 * 1024 * 1024, 'x'));
    rig.put(QStringLiteral("build/skip.txt"), "foo");
    CodeWorkspaceSession &session = rig.started();
    const QString root = session.rootPath();
    awaitTask(session.openFile(root + QStringLiteral("/dirty.txt")));
    awaitTask(session.openFile(root + QStringLiteral("/clean.txt")));
    // Has to come before the edit, so that auto save cannot write it out and the document stays
    // unsaved.
    session.setAutoSave(false);
    session.updateDocument(root + QStringLiteral("/dirty.txt"), QStringLiteral("mine"));
    awaitTask(session.search(QStringLiteral("foo")));
    ASSERT_FALSE(session.searchResults().isEmpty());

    const CodeReplaceSummary summary = awaitTask(session.replaceAll(QStringLiteral(" foo "), QStringLiteral("bar")));
    // double.txt and clean.txt change with two matches each, giving 2 and 4. The 1 is dirty.txt
    // with its unsaved edit, the next 2 are latin1.txt and big.txt, and false means the file limit
    // was not reached. build/skip.txt is not counted at all. The spaces around the search text are
    // trimmed, or "foofoo" would not match.
    EXPECT_EQ(summary, (CodeReplaceSummary{2, 4, 1, 2, false}));
    EXPECT_EQ(rig.read(QStringLiteral("double.txt")), QByteArray("barbar"));
    EXPECT_EQ(rig.read(QStringLiteral("dirty.txt")), QByteArray("foo"));
    EXPECT_EQ(rig.read(QStringLiteral("build/skip.txt")), QByteArray("foo"));
    const CodeWorkspaceDocument clean = *documentAt(session, root + QStringLiteral("/clean.txt"));
    // The open document takes over the replaced text and counts as saved, so a later save cannot
    // bring the old text back.
    EXPECT_EQ(clean.content, QStringLiteral("bar and bar"));
    EXPECT_FALSE(clean.dirty());
    EXPECT_TRUE(session.searchResults().isEmpty());
    EXPECT_TRUE(rig.leftovers().isEmpty());

    rig.put(QStringLiteral("ooo.txt"), "ooo");
    // "ooo" holds "oo" once; the unsaved, non-UTF-8 and oversized files are still skipped.
    EXPECT_EQ(awaitTask(session.replaceAll(QStringLiteral("oo"), QString())), (CodeReplaceSummary{2, 2, 1, 2, false}));
    // The match at the first two letters is removed and the scan goes on after it, leaving a
    // single "o". Counting overlaps would have found two matches.
    EXPECT_EQ(rig.read(QStringLiteral("ooo.txt")), QByteArray("o"));
    EXPECT_EQ(rig.read(QStringLiteral("triple.txt")), QByteArray("o"));
}

TEST(CodeSearch, ReplaceAllStopsAfterFourHundredFiles)
{
    CodeWorkspaceRig rig;
    for (int i = 0; i < 401; ++i)
        rig.put(QStringLiteral("f/%1.txt").arg(i, 3, 10, QLatin1Char('0')), "needle");
    CodeWorkspaceSession &session = rig.started();
    // No search comes first: replaceAll finds the files by itself.
    const CodeReplaceSummary summary = awaitTask(session.replaceAll(QStringLiteral("needle"), QStringLiteral("pin")), 120000);
    EXPECT_EQ(summary.filesChanged, 400);
    EXPECT_TRUE(summary.truncated);
    // Counts the files left alone without fixing which one it is, as the order of processing is
    // not part of the check.
    int untouched = 0;
    for (int i = 0; i < 401; ++i)
        untouched += rig.read(QStringLiteral("f/%1.txt").arg(i, 3, 10, QLatin1Char('0'))) == "needle" ? 1 : 0;
    EXPECT_EQ(untouched, 1);
}

} // namespace
