/*
 * Checks the editor's text commands as pure functions: each takes a text, a selection and a path,
 * and returns the new text with its new selection, or nothing when there is nothing to act on.
 * Most cases are rows of a table that expectCases() runs and compares. The offsets matter as much
 * as the text, because the selection has to stay on the same characters after lines are copied,
 * moved or commented.
 */
#include "code/editor/code_editor_commands.h"

#include <gtest/gtest.h>

namespace {

// The base is where the selection started and the extent is its moving end, so a backwards
// selection has the larger number first.
struct Case {
    const char *name;
    CodeEditorTextCommand command;
    const char *text;
    int base;
    int extent;
    const char *path;
    const char *expectedText;
    int expectedBase;
    int expectedExtent;
};

void expectCases(const std::initializer_list<Case> &cases)
{
    for (const Case &c : cases) {
        const auto result = c.command(QString::fromUtf8(c.text), c.base, c.extent, QString::fromUtf8(c.path));
        // A missing result ends this function, so later rows of the same table are not run; a mere
        // mismatch below lets them continue.
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(result->text, QString::fromUtf8(c.expectedText)) << c.name;
        EXPECT_EQ(result->selectionBase, c.expectedBase) << c.name;
        EXPECT_EQ(result->selectionExtent, c.expectedExtent) << c.name;
    }
}

TEST(CodeEditorCommands, IndentReplacesTheSelectionWithOneSpace)
{
    // Offsets are clamped and put in order first: -5 and 99 on "ab" become 0 and 2, so the whole
    // text is replaced.
    expectCases({
        {"three selected", insertEditorIndent, "abcdef", 1, 4, "a.py", "a ef", 2, 2},
        {"backwards", insertEditorIndent, "abcdef", 4, 1, "a.py", "a ef", 2, 2},
        {"caret", insertEditorIndent, "ab", 1, 1, "a.py", "a b", 2, 2},
        {"out of range", insertEditorIndent, "ab", -5, 99, "a.py", " ", 1, 1},
    });
}

TEST(CodeEditorCommands, CopyAndMoveActOnTheSelectedWholeLines)
{
    // A line counts as selected if the selection reaches into it, not if it merely ends at its
    // start. In the third row 3 to 8 covers "bb" and "cc" but not "d"; the copied block is 6 long,
    // so the selection moves to 9 and 14. Moving past the first or last line returns the text
    // unchanged rather than nothing.
    expectCases({
        {"copy down mid-line caret", copySelectedLinesDown, "one\ntwo\n", 5, 5, "", "one\ntwo\ntwo\n", 9, 9},
        {"copy up keeps the upper copy", copySelectedLinesUp, "one\ntwo\n", 5, 5, "", "one\ntwo\ntwo\n", 5, 5},
        {"selection ending at a line start", copySelectedLinesDown, "a\nbb\ncc\nd\n", 3, 8, "",
         "a\nbb\ncc\nbb\ncc\nd\n", 9, 14},
        {"move up", moveSelectedLinesUp, "a\nb\nc\n", 2, 2, "", "b\na\nc\n", 0, 0},
        {"move down", moveSelectedLinesDown, "a\nb\nc\n", 2, 3, "", "a\nc\nb\n", 4, 5},
        {"move first up is unchanged", moveSelectedLinesUp, "a\nb", 0, 0, "", "a\nb", 0, 0},
        {"move last down is unchanged", moveSelectedLinesDown, "a\nb", 2, 2, "", "a\nb", 2, 2},
        {"empty first line moves down", moveSelectedLinesDown, "\nx\n", 0, 0, "", "x\n\n", 2, 2},
        {"backwards selection", moveSelectedLinesDown, "a\nb\nc\n", 3, 2, "", "a\nc\nb\n", 5, 4},
    });
}

// The last line without a final line break keeps its own line instead of merging.
TEST(CodeEditorCommands, AnUnterminatedLastLineStaysSeparate)
{
    // A line break has to be supplied where the last line has none. Copying "b" down in "a\nb"
    // adds a break and the "b", two characters, so the caret goes from 2 to 4. A move keeps the
    // text's end without a break.
    expectCases({
        {"copy last down", copySelectedLinesDown, "a\nb", 2, 2, "", "a\nb\nb", 4, 4},
        {"copy last up", copySelectedLinesUp, "a\nb", 2, 2, "", "a\nb\nb", 2, 2},
        {"copy only line", copySelectedLinesDown, "b", 1, 1, "", "b\nb", 3, 3},
        {"move last up", moveSelectedLinesUp, "a\nb", 3, 3, "", "b\na", 1, 1},
        {"move first down", moveSelectedLinesDown, "a\nb", 1, 1, "", "b\na", 3, 3},
        {"move middle up past unterminated", moveSelectedLinesUp, "x\na\nb", 4, 4, "", "x\nb\na", 2, 2},
    });
    // After a final break the caret is on an empty last line, and there is nothing to copy; the
    // same holds for an empty text.
    EXPECT_FALSE(copySelectedLinesDown("a\n", 2, 2, QString()).has_value());
    EXPECT_FALSE(copySelectedLinesUp(QString(), 0, 0, QString()).has_value());
}

TEST(CodeEditorCommands, DeleteRemovesTheLinesWithTheirBreaks)
{
    // The caret lands where the removed block began. In the last row offset 8 is the start of "d",
    // so that line stays.
    expectCases({
        {"single line", deleteSelectedLines, "abc", 1, 1, "", "", 0, 0},
        {"middle", deleteSelectedLines, "a\nb\nc\n", 2, 2, "", "a\nc\n", 2, 2},
        {"empty first line", deleteSelectedLines, "\nx\n", 0, 0, "", "x\n", 0, 0},
        {"two lines", deleteSelectedLines, "a\nbb\ncc\nd", 3, 8, "", "a\nd", 2, 2},
    });
}

TEST(CodeEditorCommands, CommentTokenFollowsTheWholePathsLastDot)
{
    // The path is trimmed and compared without regard to case. Formats without a line comment give
    // no token, and unknown endings fall back to "//". In "dir.py/Makefile" the last dot belongs
    // to the folder, so the ending is "py/Makefile", which is not Python's.
    const struct {
        const char *path;
        std::optional<const char *> token;
    } cases[] = {
        {"x.py", "#"},    {"x.YML", "#"},    {" x.toml ", "#"},   {"x.sql", "--"},     {"x.md", std::nullopt},
        {"x.html", std::nullopt}, {"x.svg", std::nullopt}, {"x.xml", std::nullopt}, {"Makefile", "//"},
        {"x.ini", "//"},  {"x.lua", "//"},   {"dir.py/Makefile", "//"}, {"x.cpp", "//"},
    };
    for (const auto &c : cases) {
        const auto token = codeLineCommentToken(QString::fromUtf8(c.path));
        if (c.token)
            EXPECT_EQ(token, QString::fromUtf8(*c.token)) << c.path;
        else
            EXPECT_FALSE(token.has_value()) << c.path;
    }
    // Without a token for the file type the command returns nothing.
    EXPECT_FALSE(toggleLineComment("x", 0, 0, "a.md").has_value());
}

TEST(CodeEditorCommands, ToggleCommentCommentsAndRestores)
{
    const QString original = "  a\n\n    b\n";
    // The token goes after the indentation and the blank line is left alone. Two tokens with their
    // space add 4, so the selection end grows from 11 to 15.
    const auto commented = toggleLineComment(original, 0, int(original.size()), "x.py");
    ASSERT_TRUE(commented);
    EXPECT_EQ(commented->text, "  # a\n\n    # b\n");
    EXPECT_EQ(commented->selectionBase, 0);
    EXPECT_EQ(commented->selectionExtent, int(commented->text.size()));
    const auto restored =
        toggleLineComment(commented->text, commented->selectionBase, commented->selectionExtent, "x.py");
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->text, original);

    // Comments are removed only if the selected lines with text all have one; otherwise each gets
    // another, as in the first row. Removing takes the token and at most one space, so "//  a"
    // keeps one.
    expectCases({
        {"mixed lines all get commented", toggleLineComment, "// a\nb\n", 0, 6, "x.c", "// // a\n// b\n", 0, 12},
        {"token glued to text", toggleLineComment, "//a", 1, 1, "x.c", "a", -1, 0},
        {"token and two spaces", toggleLineComment, "//  a", 0, 0, "x.c", " a", 0, 0},
        {"sql", toggleLineComment, "select", 3, 3, "q.sql", "-- select", 6, 6},
        {"no extension", toggleLineComment, "x", 0, 0, "Dockerfile", "// x", 0, 3},
        {"caret in a line keeps its place", toggleLineComment, "ab\ncd", 4, 4, "x.js", "ab\n// cd", 7, 7},
        {"backwards selection", toggleLineComment, "ab\ncd", 5, 0, "x.js", "// ab\n// cd", 11, 6},
        {"blank only lines comment nothing", toggleLineComment, "  \n", 0, 0, "x.c", "  \n", 0, 0},
    });
}

} // namespace
