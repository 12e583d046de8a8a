/*
 * Markdown text is rendered into a flat list of blocks, and these tests check the blocks directly
 * and then through two list models. The document model renders the whole text again when it is set
 * and compares the result with its rows, and the table model does the same for the rows of one
 * table. Signal spies show which rows and roles were reported, since a streamed reply must not
 * make the view rebuild what stayed the same. The last test passes the produced HTML through a
 * rich-text document to see which colours survive.
 */
#include "agent/panel/agent_markdown_document.h"
#include "agent/panel/agent_markdown_table_rows.h"

#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

// Markdown as blocks: code blocks for every "pre" with their labels, escaped text, tables,
// and a streamed reply (and a streamed table's grid) that reports only what changed.
namespace {

using Kind = AgentMarkdownBlock::Kind;

// Keeps the code blocks in document order and drops the rest, so a case may contain other text
// around its fence.
QList<AgentMarkdownBlock> codeBlocks(const QString &markdown)
{
    QList<AgentMarkdownBlock> code;
    for (const AgentMarkdownBlock &block : AgentMarkdown::render(markdown))
        if (block.kind == Kind::code)
            code << block;
    return code;
}

TEST(AgentMarkdownCodeBlocks, LabelEveryPreByItsLanguage)
{
    struct Case {
        const char *name;
        QString markdown;
        QString label;
        QString code;
    };
    // The language is the first word of the info string, so the attributes after "c++" do not
    // reach the label. A block without a language, fenced or indented, is labelled PLAINTEXT. The
    // expected code has no final line break, and the indentation that belongs to the list item or
    // the indented block is removed.
    const QList<Case> cases{
        {"python", QStringLiteral("```python\nprint(1)\n```"), QStringLiteral("PYTHON"), QStringLiteral("print(1)")},
        {"x86-asm", QStringLiteral("```x86-asm\nmov eax, 1\n```"), QStringLiteral("X86-ASM"), QStringLiteral("mov eax, 1")},
        {"no language", QStringLiteral("```\nplain\n```"), QStringLiteral("PLAINTEXT"), QStringLiteral("plain")},
        {"an indented block", QStringLiteral("text\n\n    indented\n    code\n"), QStringLiteral("PLAINTEXT"),
         QStringLiteral("indented\ncode")},
        {"info with attributes", QStringLiteral("~~~c++ {.numberLines}\nint x;\n~~~"), QStringLiteral("C++"),
         QStringLiteral("int x;")},
        {"a fence inside a list item", QStringLiteral("- step\n\n  ```bash\n  ls\n  ```\n"), QStringLiteral("BASH"),
         QStringLiteral("ls")},
    };
    for (const Case &c : cases) {
        const auto code = codeBlocks(c.markdown);
        ASSERT_EQ(code.size(), 1) << c.name;
        EXPECT_EQ(AgentMarkdown::codeBlockLabel(code.first().language), c.label) << c.name;
        EXPECT_EQ(code.first().code, c.code) << c.name;
    }
    // Here the argument is a class attribute and not Markdown. The name is what follows
    // "language-", including its own hyphen, and a list without such a class gives no value, which
    // differs from an empty name.
    EXPECT_EQ(AgentMarkdown::codeBlockLanguage(QStringLiteral("hljs language-objective-c")), QStringLiteral("objective-c"))
        << "the second of two classes, hyphenated";
    EXPECT_FALSE(AgentMarkdown::codeBlockLanguage(QStringLiteral("hljs")).has_value());
    const QString longLine(300, u'x');
    EXPECT_EQ(codeBlocks(QStringLiteral("```\n") + longLine + QStringLiteral("\n```")).first().code, longLine)
        << "a long line stays one line";
}

TEST(AgentMarkdownText, EscapesEveryTextAndShowsRawHtmlAsText)
{
    // The first paragraph is an HTML block and the second has inline tags, because a Markdown
    // parser handles the two separately. Both have to come out as visible text. The link's address
    // is escaped as well, as its quotes would otherwise end the href attribute.
    const auto blocks = AgentMarkdown::render(
        QStringLiteral("<script>alert(1)</script>\n\nA <b>bold</b> & `<i>` [link](https://example.test/?a=1&b=\"2\")"));
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0].kind, Kind::text);
    EXPECT_TRUE(blocks[0].html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;"))) << blocks[0].html.toStdString();
    EXPECT_FALSE(blocks[0].html.contains(QStringLiteral("<script")));
    EXPECT_TRUE(blocks[1].html.contains(QStringLiteral("&lt;b&gt;bold&lt;/b&gt; &amp; "))) << blocks[1].html.toStdString();
    EXPECT_TRUE(blocks[1].html.contains(QStringLiteral("&lt;i&gt;"))) << "inline code is escaped too";
    EXPECT_TRUE(blocks[1].html.contains(QStringLiteral("href=\"https://example.test/?a=1&amp;b=&quot;2&quot;\"")))
        << blocks[1].html.toStdString();
}

TEST(AgentMarkdownText, MakesTablesListsQuotesAndHeadings)
{
    // Six blocks result: heading, table, two list items, quote and rule. List items are separate
    // blocks in one flat list, and their nesting survives only as the indent number.
    const auto blocks = AgentMarkdown::render(QStringLiteral(
        "# Title\n\n| a | b |\n|:--|--:|\n| 1 | **2** |\n| 3 |\n\n- one\n  - two\n\n> quoted\n\n---\n"));
    ASSERT_EQ(blocks.size(), 6);
    EXPECT_EQ(blocks[0].headingLevel, 1);
    ASSERT_EQ(blocks[1].kind, Kind::table);
    // The header counts as a row and the line with the dashes does not, so the three rows are the
    // header and two data rows. The dashes are read into the alignments instead.
    EXPECT_EQ(blocks[1].rows.size(), 3);
    EXPECT_EQ(blocks[1].rows[1][1], QStringLiteral("<b>2</b>"));
    EXPECT_EQ(blocks[1].rows[2], (QStringList{QStringLiteral("3"), QString()})) << "short rows are padded";
    EXPECT_EQ(blocks[1].alignments, (QList<int>{int(Qt::AlignLeft), int(Qt::AlignRight)}));
    EXPECT_EQ(blocks[2].indent, 1);
    EXPECT_EQ(blocks[3].indent, 2) << "a nested item";
    EXPECT_EQ(blocks[4].quoteDepth, 1);
    EXPECT_EQ(blocks[5].kind, Kind::rule);
}

TEST(AgentMarkdownStreaming, ReportsOnlyTheBlocksADeltaChanged)
{
    AgentMarkdownDocument document;
    // Three rows: the intro, the code block and the tail. The spies are created after this first
    // text, so its insertions are not counted.
    document.setText(QStringLiteral("Intro\n\n```cpp\nint a;\n```\n\nTail"));
    ASSERT_EQ(document.rowCount(), 3);
    QSignalSpy changed(&document, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&document, &QAbstractItemModel::rowsInserted);
    // The whole text is set again with a longer tail. The first two blocks compare equal, so the
    // one report is for row 2 and names only the HTML role.
    document.setText(document.text() + QStringLiteral(" grows"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 2);
    EXPECT_EQ(changed.first().at(2).value<QList<int>>(), QList<int>{AgentMarkdownDocument::HtmlRole})
        << "the view is told which role changed, so it converts nothing else";
    EXPECT_TRUE(inserted.isEmpty());

    changed.clear();
    // Only the fence's language differs from the text before. The code role is absent from the
    // report because the code is the same, while the label follows from the language and changes
    // with it.
    document.setText(QStringLiteral("Intro\n\n```py\nint a;\n```\n\nTail grows"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().at(2).value<QList<int>>(),
              (QList<int>{AgentMarkdownDocument::LanguageRole, AgentMarkdownDocument::LabelRole}));

    changed.clear();
    // The blank line ends the tail paragraph, so the new table becomes a block of its own at row 3
    // and the tail is not touched.
    document.setText(document.text() + QStringLiteral("\n\n| x |\n|---|\n| 1 |"));
    EXPECT_TRUE(changed.isEmpty()) << "the earlier blocks are unchanged";
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(document.data(document.index(3), AgentMarkdownDocument::KindRole).toString(), QStringLiteral("table"));
}

TEST(AgentMarkdownStreaming, ATableGridReportsOnlyTheRowsAPieceChanged)
{
    // The table's rows as the document gives them after each piece of a streamed table.
    const auto rowsOf = [](const QString &markdown) {
        // A new document is made for each piece, so no state is carried from one to the next.
        // Whatever the grid reports comes from its own comparison of the rows.
        AgentMarkdownDocument document;
        document.setText(markdown);
        return document.data(document.index(0), AgentMarkdownDocument::RowsRole).toList();
    };
    const QString head = QStringLiteral("| Package | Build |\n|:--|--:|\n| talker_0 | 1 s |\n");
    AgentMarkdownTableRows grid;
    // The head gives two rows, the header and talker_0, and the unfinished line is already the
    // third. Its second cell holds "4" until the next piece completes it.
    grid.setRows(rowsOf(head + QStringLiteral("| talker_1 | 4")));
    ASSERT_EQ(grid.rowCount(), 3);

    QSignalSpy changed(&grid, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&grid, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&grid, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&grid, &QAbstractItemModel::modelReset);
    // Row 2 grows from "4" to "4 s" and talker_2 arrives as row 3. That is one change and one
    // insertion whose first and last index are both 3. A reset would make the view rebuild all
    // rows.
    grid.setRows(rowsOf(head + QStringLiteral("| talker_1 | 4 s |\n| talker_2")));
    ASSERT_EQ(changed.size(), 1) << "the grown row, and no other";
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 2);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted.first().at(1).toInt(), 3);
    EXPECT_EQ(inserted.first().at(2).toInt(), 3);
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_TRUE(reset.isEmpty());
    EXPECT_EQ(grid.data(grid.index(2), AgentMarkdownTableRows::CellsRole).toStringList(),
              (QStringList{QStringLiteral("talker_1"), QStringLiteral("4 s")}));
    // Only the first cell is checked, since the streamed line has not reached its second column
    // yet.
    EXPECT_EQ(grid.data(grid.index(3), AgentMarkdownTableRows::CellsRole).toStringList().first(),
              QStringLiteral("talker_2"));

    changed.clear();
    inserted.clear();
    grid.setRows(grid.rows());
    EXPECT_TRUE(changed.isEmpty() && inserted.isEmpty()) << "the same rows report nothing";

    // The grid goes from four rows to two, and both leave in a single removal. The two that stay
    // are equal to the old ones, so no change is reported.
    grid.setRows(rowsOf(head));
    ASSERT_EQ(removed.size(), 1) << "a table that lost rows drops them from the end";
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_TRUE(changed.isEmpty());
}

} // namespace

// The conversation style's translucent inline-code background reaches the rich text
// with its alpha: an opaque one would paint a white box under dark-theme code.
TEST(AgentMarkdownText, InlineCodeKeepsTheStylesTranslucentBackgroundAndColours)
{
    AgentMarkdownDocument document;
    // White with a low alpha separates the two outcomes: if the alpha were dropped on the way
    // through HTML, the colour read back would be solid white.
    QColor background(Qt::white);
    background.setAlphaF(0.082f);
    document.setInlineCodeBackground(background);
    document.setInlineCodeColor(QColor::fromRgba(0xFFFFD2BA));
    document.setLinkColor(QColor::fromRgba(0xFF9DCCFF));
    document.setText(QStringLiteral("清理 `/var/log` 或看 [文档](https://example.org/)"));
    // Parsing the HTML here tests what the text engine understands and not how the markup is
    // spelled.
    QTextDocument rich;
    rich.setHtml(document.data(document.index(0), AgentMarkdownDocument::HtmlRole).toString());
    // The found cursor stands at the end of its match, and its format is that of the character
    // before it, so the last character of the searched text is examined. A null cursor means the
    // text was not found, and its format would say nothing about the style.
    QTextCursor cursor = rich.find(QStringLiteral("/var/log"));
    ASSERT_FALSE(cursor.isNull());
    const QTextCharFormat code = cursor.charFormat();
    EXPECT_EQ(code.background().color().rgba(), background.rgba());
    EXPECT_EQ(code.foreground().color(), QColor::fromRgba(0xFFFFD2BA));
    cursor = rich.find(QStringLiteral("文档"));
    ASSERT_FALSE(cursor.isNull());
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor::fromRgba(0xFF9DCCFF));
}
