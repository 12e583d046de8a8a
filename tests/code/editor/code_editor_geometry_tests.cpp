/*
 * Checks the arithmetic the code editor uses for layout, search and its status line: content
 * width, columns, horizontal scrolling, matches, the selection for a search hit, caret figures and
 * file sizes. These are pure functions without shared state, so the expected values can be worked
 * out by hand from a character width of 7.85.
 */
#include "code/editor/code_editor_geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(CodeEditorGeometry, ContentWidthFitsTheWidestLineUpToTheCap)
{
    // 2000 characters would need 2000 * 7.85 + 42 = 15742, so the cap of 12000 applies.
    EXPECT_DOUBLE_EQ(codeEditorContentWidth(QString(2000, u'x'), 800), 12000);
    // The width never falls below the given minimum, here 900.
    EXPECT_DOUBLE_EQ(codeEditorContentWidth("short", 900), 900);
    // Both "\r\n" and a lone "\r" end a line, and a tab takes 4 columns, so "\tc" is the widest
    // line with 5.
    EXPECT_DOUBLE_EQ(codeEditorContentWidth("ab\r\n\tc\rdddd", 0), 5 * 7.85 + 42);
    // Each of these characters takes two UTF-16 units but counts as one column.
    EXPECT_DOUBLE_EQ(codeEditorContentWidth(QString::fromUtf8("😀😀"), 0), 2 * 7.85 + 42);
    EXPECT_EQ(codeEditorColumnAt("x\n\tab", 4), 5);
    EXPECT_EQ(codeEditorColumnAt("x\n\tab", 99), 6);
}

TEST(CodeEditorGeometry, RevealScrollsOnlyWhenTheCaretLeavesTheMargins)
{
    // Column 100 is at x = 799.
    EXPECT_DOUBLE_EQ(codeEditorRevealOffset(100, 0, 400, 5000), 799 - 400 + 28);
    // The view spans 500 to 900 and 799 lies well inside, so the offset stays.
    EXPECT_DOUBLE_EQ(codeEditorRevealOffset(100, 500, 400, 5000), 500);
    // At 799 the caret is only 9 from the left edge, so the view moves back to leave 16.
    EXPECT_DOUBLE_EQ(codeEditorRevealOffset(100, 790, 400, 5000), 799 - 16);
    EXPECT_DOUBLE_EQ(codeEditorRevealOffset(0, 300, 400, 5000), 0);
    // The result is held to the largest allowed offset, 1000.
    EXPECT_DOUBLE_EQ(codeEditorRevealOffset(1000, 0, 400, 1000), 1000);
}

TEST(CodeEditorGeometry, FindIsLiteralCaseInsensitiveAndWithoutOverlaps)
{
    using R = CodeEditorRange;
    // The search goes on after the end of a match, so 1 to 3 is not reported.
    EXPECT_EQ(codeEditorFindMatches("aa", "aaaa"), (QList<R>{{0, 2}, {2, 4}}));
    EXPECT_EQ(codeEditorFindMatches("A", "a A"), (QList<R>{{0, 1}, {2, 3}}));
    EXPECT_EQ(codeEditorFindMatches(".*", "a.*b"), (QList<R>{{1, 3}}));
    EXPECT_TRUE(codeEditorFindMatches("", "abc").isEmpty());
    EXPECT_TRUE(codeEditorFindMatches("a", "").isEmpty());
}

TEST(CodeEditorGeometry, SearchHitsSelectTheQueryOnTheirLine)
{
    const QString text = "one\nTwo two\nthree";
    // Lines count from 1 and the range is in offsets of the whole text. The first of the two
    // matches on the line is taken.
    EXPECT_EQ(codeEditorLineSelection(text, 2, "TWO"), (CodeEditorRange{4, 7}));
    EXPECT_EQ(codeEditorLineSelection(text, 2, ""), (CodeEditorRange{4, 4}));
    EXPECT_EQ(codeEditorLineSelection(text, 3, "zzz"), (CodeEditorRange{12, 12}));
    // The query spans two lines and so cannot match within one; the caret goes to the line's
    // start.
    EXPECT_EQ(codeEditorLineSelection(text, 1, "one\nTwo"), (CodeEditorRange{0, 0}));
    EXPECT_FALSE(codeEditorLineSelection(text, 4, "x"));
}

TEST(CodeEditorGeometry, StatusFiguresAndFileSizes)
{
    EXPECT_EQ(codeEditorCaretPosition("", 0), (CodeEditorCaretPosition{1, 1, 1}));
    // The figures are line, column and number of lines. Here a tab counts as one column, unlike in
    // codeEditorColumnAt().
    EXPECT_EQ(codeEditorCaretPosition("ab\n", 3), (CodeEditorCaretPosition{2, 1, 2}));
    EXPECT_EQ(codeEditorCaretPosition("a\n\tbc\n", 4), (CodeEditorCaretPosition{2, 3, 3}));
    const struct {
        qint64 bytes;
        const char *text;
    } sizes[] = {{1023, "1023 B"}, {1536, "1.5 KB"}, {10240, "10 KB"}, {1048576, "1.0 MB"}, {15728640, "15 MB"}};
    for (const auto &c : sizes)
        EXPECT_EQ(formatCodeFileSize(c.bytes), QString::fromUtf8(c.text));
}

} // namespace
