// The workspace card's rules: the tree's rows from the flat listing, which files open
// as text, the size texts and the preview's lines, and how many rows enter its lists at
// a time.
#include "agent/panel/agent_keyed_list_model.h"
#include "agent/panel/agent_row_pacing.h"
#include "agent/panel/agent_workspace_preview.h"
#include "agent/panel/agent_workspace_tree.h"
#include "support/coro_test_support.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Checks the rules behind the workspace card in two ways. The row building, text-file check, size
// texts and preview splitting are called as plain functions and their results compared with
// literals. The stepped list and the frame pacing hold state, so those tests make a sequence of
// calls and look at the signals or step counts in between. Rows are compared through describe(),
// which writes two spaces per depth, brackets round a folder's name and the size after a file's.
// It leaves out the path, which needs a check of its own.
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
    // With no folder open only the top level shows. The listing has no entry for src itself; its
    // row comes from the paths of the files below it.
    EXPECT_EQ(describe(agentWorkspaceTreeRows(files, {})), (QStringList{QStringLiteral("[src]"), QStringLiteral("README.md 12")}));
    // util comes before main.cpp although its file is listed later, because folders precede files
    // at each level. It is not in the open set, so a.h stays out.
    EXPECT_EQ(describe(agentWorkspaceTreeRows(files, {QStringLiteral("src")})),
              (QStringList{QStringLiteral("[src]"), QStringLiteral("  [util]"), QStringLiteral("  main.cpp 1536"),
                           QStringLiteral("README.md 12")}));
    // An open folder inside a closed one stays hidden; folders sort by their whole path in
    // code-unit order (capitals first), files keep the listing's order.
    const QList<AgentWorkspaceFile> mixed{{QStringLiteral("b/z.c"), 1}, {QStringLiteral("b/a.c"), 2},
                                          {QStringLiteral("a/x/y/deep.txt"), 3}, {QStringLiteral("B/q"), 4}};
    // a/x is open but a is not, so nothing below a appears. B precedes a since 0x42 is less than
    // 0x61, and z.c stays ahead of a.c as listed.
    EXPECT_EQ(describe(agentWorkspaceTreeRows(mixed, {QStringLiteral("a/x"), QStringLiteral("b")})),
              (QStringList{QStringLiteral("[B]"), QStringLiteral("[a]"), QStringLiteral("[b]"), QStringLiteral("  z.c 1"),
                           QStringLiteral("  a.c 2")}));
    // Each ancestor has to be in the open set for deep.txt to show. It lies at depth 3, hence the
    // six spaces.
    EXPECT_EQ(describe(agentWorkspaceTreeRows(mixed, {QStringLiteral("a"), QStringLiteral("a/x"), QStringLiteral("a/x/y")})),
              (QStringList{QStringLiteral("[B]"), QStringLiteral("[a]"), QStringLiteral("  [x]"), QStringLiteral("    [y]"),
                           QStringLiteral("      deep.txt 3"), QStringLiteral("[b]")}));
    const QList<AgentWorkspaceTreeRow> rows = agentWorkspaceTreeRows(mixed, {QStringLiteral("a")});
    // Row 2 follows [B] and [a]. Its path is the full one from the root while its name is only x;
    // SteppedRows below relies on that path as the row's key.
    EXPECT_EQ(rows[2].path, QStringLiteral("a/x"));
    EXPECT_TRUE(agentWorkspaceTreeRows({}, {}).isEmpty());
}

TEST(AgentWorkspaceTreeTest, TextFilesAreKnownNamesAndExtensions)
{
    // Case is ignored (main.INO) and only the last extension counts (a.tar.json). A name with
    // nothing after its dot is not text, and a name without a dot must itself be known: Makefile
    // is, README is not.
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
    // The cases sit on both sides of each switch of unit or precision. 10239 / 1024 is just under
    // ten, so it keeps its decimal and rounds to 10.0 KB, while 10240 is exactly ten and loses it.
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
    // The size is asserted because the lines below index into the list, which would be out of
    // range if it were shorter.
    ASSERT_EQ(plain.size(), 4);
    EXPECT_EQ(plain[0], (QList<AgentPreviewPiece>{{QStringLiteral("a"), std::nullopt}}));
    EXPECT_TRUE(plain[3].isEmpty());

    // A span that crosses lines gives each line its own piece with the span's style.
    const CodeTokenStyle keyword{QColor(Qt::red), false, true};
    // The second span holds two line breaks, so it spreads over three lines, the first of them
    // shared with the keyword span.
    const std::vector<CodeStyledSpan> spans{{QStringLiteral("int"), QStringLiteral("keyword"), keyword},
                                            {QStringLiteral(" x;\n/*a\nb*/"), QStringLiteral("comment"), std::nullopt}};
    const QList<QList<AgentPreviewPiece>> styled = agentPreviewLines(spans, QString());
    ASSERT_EQ(styled.size(), 3);
    // Pieces carry text and style only; the span's kind, such as keyword, does not reach them.
    EXPECT_EQ(styled[0], (QList<AgentPreviewPiece>{{QStringLiteral("int"), keyword}, {QStringLiteral(" x;"), std::nullopt}}));
    EXPECT_EQ(styled[1], (QList<AgentPreviewPiece>{{QStringLiteral("/*a"), std::nullopt}}));
    EXPECT_EQ(styled[2], (QList<AgentPreviewPiece>{{QStringLiteral("b*/"), std::nullopt}}));
}

// The tree's rows in a keyed list, moved on one step at a time.
class SteppedRows : public AgentKeyedListModel {
public:
    // A flat list has no children, so a valid parent must report none.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    QVariant data(const QModelIndex &, int) const override { return {}; }
    // Moves rows towards next, entering at most limit new rows, and returns true while some are
    // still to come. The path is the key that tells a kept row from a new one.
    bool step(const QList<AgentWorkspaceTreeRow> &next, qsizetype limit)
    {
        return stepRows(rows, next, [](const AgentWorkspaceTreeRow &row) { return row.path; }, limit);
    }
    QList<AgentWorkspaceTreeRow> rows;
};

TEST(AgentWorkspaceTreeTest, AnOpenedFoldersRowsEnterInStepsAndTheRowsAroundThemStay)
{
    const QList<AgentWorkspaceFile> files{{QStringLiteral("a/1.c"), 1}, {QStringLiteral("a/2.c"), 2},
                                          {QStringLiteral("a/3.c"), 3}, {QStringLiteral("b/x.c"), 4},
                                          {QStringLiteral("top.md"), 5}};
    const QList<AgentWorkspaceTreeRow> closed = agentWorkspaceTreeRows(files, {});
    const QList<AgentWorkspaceTreeRow> open = agentWorkspaceTreeRows(files, {QStringLiteral("a")});
    SteppedRows model;
    // All three closed rows fit under the limit, so a single call finishes and reports nothing
    // left.
    EXPECT_FALSE(model.step(closed, 100));
    ASSERT_EQ(model.rows, closed);

    // The spies start after the first fill, so they count only what opening and closing the folder
    // cause.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    EXPECT_TRUE(model.step(open, 2)) << "two of the three files now";
    EXPECT_TRUE(removed.isEmpty()) << "b and top.md keep their rows";
    ASSERT_EQ(inserted.size(), 1);
    // Arguments 1 and 2 of the signal are the first and last row; argument 0 is the parent. The
    // two files enter directly below [a], at rows 1 and 2.
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    EXPECT_EQ(inserted[0][2].toInt(), 2);
    EXPECT_EQ(describe(model.rows), (QStringList{QStringLiteral("[a]"), QStringLiteral("  1.c 1"), QStringLiteral("  2.c 2"),
                                                 QStringLiteral("[b]"), QStringLiteral("top.md 5")}));
    // The same target is passed again to go on. The one file left enters at row 3, and the result
    // turns false because the list has reached the target.
    EXPECT_FALSE(model.step(open, 2));
    EXPECT_EQ(model.rows, open);
    EXPECT_EQ(inserted[1][1].toInt(), 3);

    // Closing removes the folder's rows at once, again leaving the rows around them.
    EXPECT_FALSE(model.step(closed, 2));
    ASSERT_EQ(removed.size(), 1);
    // Rows 1 to 3 go in one signal although the limit is 2, so the limit holds back entering rows
    // only.
    EXPECT_EQ(removed[0][1].toInt(), 1);
    EXPECT_EQ(removed[0][2].toInt(), 3);
    EXPECT_EQ(model.rows, closed);

    // A changed row around the block is reported as changed, not moved.
    QList<AgentWorkspaceTreeRow> resized = closed;
    // Only the size differs. The path, and so the key, is the same, which makes this an update of
    // row 2 and not a removal with an insertion.
    resized.last().size = 50;
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_FALSE(model.step(resized, 2));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 2);
    EXPECT_EQ(model.rows, resized);
}

TEST(AgentWorkspaceTreeTest, PacedRowsEnterAFewAFrameThenTheRestAtOnce)
{
    // 500 rows beyond the paced part leave a remainder for the final step to bring in at once.
    const qsizetype total = AgentRowPacing::kPacedRows + 500;
    qsizetype shown = 0;
    QList<qsizetype> steps;
    // Plays the list's part: it takes up to limit rows, notes how many entered, and returns true
    // to be called again while rows are missing.
    AgentRowPacing pacing([&](qsizetype limit) {
        const qsizetype entering = std::min(limit, total - shown);
        shown += entering;
        steps.append(entering);
        return shown < total;
    });
    // The first step runs inside restart(), before any event loop turn, which is why shown can be
    // checked on the next line.
    pacing.restart();
    EXPECT_EQ(shown, AgentRowPacing::kRowsPerFrame) << "the first rows enter at once";
    ASSERT_TRUE(spinUntil([&] { return shown == total; }, 5000));
    EXPECT_FALSE(pacing.pending());
    // The count works out only while kPacedRows is a whole multiple of kRowsPerFrame. One more
    // step then brings the 500 left over.
    const qsizetype pacedSteps = AgentRowPacing::kPacedRows / AgentRowPacing::kRowsPerFrame;
    ASSERT_EQ(steps.size(), pacedSteps + 1);
    EXPECT_EQ(steps.last(), total - AgentRowPacing::kPacedRows);
}

} // namespace
