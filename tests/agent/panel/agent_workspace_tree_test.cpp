// The workspace card's rules: the tree's rows from the flat listing, which files open
// as text, the size texts and the preview's lines.
#include "agent/panel/agent_workspace_preview.h"
#include "agent/panel/agent_workspace_tree.h"

#include <gtest/gtest.h>

namespace {

QStringList describe(const QList<AgentWorkspaceTreeRow> &rows)
{
    QStringList lines;
    for (const AgentWorkspaceTreeRow &row : rows)
        lines << QString(row.depth * 2, QLatin1Char(' ')) + (row.isDirectory ? QStringLiteral("[") + row.name + u']'
                                                                               : row.name + u' ' + QString::number(row.size));
    return lines;
}

TEST(AgentWorkspaceTreeTest, FoldersComeFirstSortedAndClosedThenFilesInTheServicesOrder)
{
    const QList<AgentWorkspaceFile> files{{QStringLiteral("src/main.cpp"), 1536},
                                          {QStringLiteral("README.md"), 12},
                                          {QStringLiteral("src/util/a.h"), 0}};
    EXPECT_EQ(describe(agentWorkspaceTreeRows(files, {})), (QStringList{QStringLiteral("[src]"), QStringLiteral("README.md 12")}));
    EXPECT_EQ(describe(agentWorkspaceTreeRows(files, {QStringLiteral("src")})),
              (QStringList{QStringLiteral("[src]"), QStringLiteral("  [util]"), QStringLiteral("  main.cpp 1536"),
                           QStringLiteral("README.md 12")}));
    // An open folder inside a closed one stays hidden; folders sort by their whole path in
    // code-unit order (capitals first), files keep the listing's order.
    const QList<AgentWorkspaceFile> mixed{{QStringLiteral("b/z.c"), 1}, {QStringLiteral("b/a.c"), 2},
                                          {QStringLiteral("a/x/y/deep.txt"), 3}, {QStringLiteral("B/q"), 4}};
    EXPECT_EQ(describe(agentWorkspaceTreeRows(mixed, {QStringLiteral("a/x"), QStringLiteral("b")})),
              (QStringList{QStringLiteral("[B]"), QStringLiteral("[a]"), QStringLiteral("[b]"), QStringLiteral("  z.c 1"),
                           QStringLiteral("  a.c 2")}));
    EXPECT_EQ(describe(agentWorkspaceTreeRows(mixed, {QStringLiteral("a"), QStringLiteral("a/x"), QStringLiteral("a/x/y")})),
              (QStringList{QStringLiteral("[B]"), QStringLiteral("[a]"), QStringLiteral("  [x]"), QStringLiteral("    [y]"),
                           QStringLiteral("      deep.txt 3"), QStringLiteral("[b]")}));
    const QList<AgentWorkspaceTreeRow> rows = agentWorkspaceTreeRows(mixed, {QStringLiteral("a")});
    EXPECT_EQ(rows[2].path, QStringLiteral("a/x"));
    EXPECT_TRUE(agentWorkspaceTreeRows({}, {}).isEmpty());
}

TEST(AgentWorkspaceTreeTest, TextFilesAreKnownNamesAndExtensions)
{
    const std::pair<const char *, bool> cases[] = {
        {"Makefile", true}, {"sdkconfig", true},   {".gitignore", true}, {"Kconfig.projbuild", true},
        {"main.INO", true}, {"a.tar.json", true},  {"notes.log", true},  {"firmware.bin", false},
        {"README", false},  {"trailing.", false},  {".env", true},       {"photo.png", false},
    };
    for (const auto &[name, text] : cases)
        EXPECT_EQ(agentWorkspaceIsTextFile(QString::fromLatin1(name)), text) << name;
}

TEST(AgentWorkspaceTreeTest, SizesShowBytesThenKilobytesWithADecimalUnderTenThenMegabytes)
{
    const std::pair<qint64, const char *> cases[] = {
        {0, "0 B"},          {512, "512 B"},      {1023, "1023 B"},     {1536, "1.5 KB"},  {2048, "2.0 KB"},
        {10239, "10.0 KB"}, {10240, "10 KB"},     {15360, "15 KB"},     {1048576, "1.0 MB"}, {3670016, "3.5 MB"},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(agentWorkspaceSizeText(bytes), QString::fromLatin1(text)) << bytes;
}

TEST(AgentWorkspaceTreeTest, PreviewLinesSplitSpansAtLineBreaksAndKeepATrailingEmptyLine)
{
    // Three lines each ending in a line break give four lines, the last one empty.
    const QList<QList<AgentPreviewPiece>> plain = agentPreviewLines(std::nullopt, QStringLiteral("a\nbb\nccc\n"));
    ASSERT_EQ(plain.size(), 4);
    EXPECT_EQ(plain[0], (QList<AgentPreviewPiece>{{QStringLiteral("a"), std::nullopt}}));
    EXPECT_TRUE(plain[3].isEmpty());

    // A span that crosses lines gives each line its own piece with the span's style.
    const CodeTokenStyle keyword{QColor(Qt::red), false, true};
    const std::vector<CodeStyledSpan> spans{{QStringLiteral("int"), QStringLiteral("keyword"), keyword},
                                            {QStringLiteral(" x;\n/*a\nb*/"), QStringLiteral("comment"), std::nullopt}};
    const QList<QList<AgentPreviewPiece>> styled = agentPreviewLines(spans, QString());
    ASSERT_EQ(styled.size(), 3);
    EXPECT_EQ(styled[0], (QList<AgentPreviewPiece>{{QStringLiteral("int"), keyword}, {QStringLiteral(" x;"), std::nullopt}}));
    EXPECT_EQ(styled[1], (QList<AgentPreviewPiece>{{QStringLiteral("/*a"), std::nullopt}}));
    EXPECT_EQ(styled[2], (QList<AgentPreviewPiece>{{QStringLiteral("b*/"), std::nullopt}}));
}

} // namespace
