/*
 * Parses Markdown into a cmark-gfm tree and flattens that tree into a list of drawable blocks.
 * render() sets up the parser and starts Renderer at the document node; block() then recurses
 * through containers, raising the list or quote depth, and appends a block for each leaf in
 * document order. Inline nodes become one rich-text string for the block around them. Lists work
 * afterwards on the blocks their items appended, so the order of the block list matters.
 */
#include "agent/panel/agent_markdown_blocks.h"

#include <QRegularExpression>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <memory>

namespace AgentMarkdown {

namespace {

QString literalOf(cmark_node *node)
{
    const char *literal = cmark_node_get_literal(node);
    return literal ? QString::fromUtf8(literal) : QString();
}

// Extension node types get their numbers at run time and cannot be case labels, so they are told
// apart by name.
bool isType(cmark_node *node, const char *name)
{
    return qstrcmp(cmark_node_get_type_string(node), name) == 0;
}

// The task-list extension names its items "tasklist".
bool isTaskItem(cmark_node *item)
{
    return isType(item, "tasklist");
}

// Keeps a reference to the style, which must outlive the renderer; one renderer serves one
// document, as its blocks only accumulate.
class Renderer {
public:
    explicit Renderer(const AgentMarkdownStyle &style) : style_(style) {}

    QList<AgentMarkdownBlock> blocks;

    void block(cmark_node *node, int indent, int quote)
    {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_DOCUMENT:
            children(node, indent, quote);
            return;
        case CMARK_NODE_PARAGRAPH:
            text(inlines(node), indent, quote);
            return;
        case CMARK_NODE_HEADING: {
            const int level = cmark_node_get_heading_level(node);
            text(inlines(node), indent, quote, level);
            return;
        }
        case CMARK_NODE_CODE_BLOCK: {
            AgentMarkdownBlock code;
            code.kind = AgentMarkdownBlock::Kind::code;
            QString body = literalOf(node);
            // The parser ends a code literal with a newline; left in, it would show as an empty
            // last line. Only one is cut, so blank lines the writer put at the end remain.
            if (body.endsWith(u'\n'))
                body.chop(1);
            code.code = body;
            const QString info = QString::fromUtf8(cmark_node_get_fence_info(node)).trimmed();
            // Only the first word of the fence info names the language: "cpp title=x" gives "cpp".
            // The prefix lets codeBlockLanguage() apply its one rule, by which "c++" stays whole
            // and "c#" becomes "c". An indented block has no info and so no language.
            const QString word = info.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
            code.language = codeBlockLanguage(word.isEmpty() ? QString() : QStringLiteral("language-") + word);
            code.indent = indent;
            code.quoteDepth = quote;
            blocks.append(std::move(code));
            return;
        }
        case CMARK_NODE_HTML_BLOCK: {
            QString raw = literalOf(node);
            if (raw.endsWith(u'\n'))
                raw.chop(1);
            text(escaped(raw), indent, quote);
            return;
        }
        case CMARK_NODE_THEMATIC_BREAK: {
            AgentMarkdownBlock rule;
            rule.kind = AgentMarkdownBlock::Kind::rule;
            rule.indent = indent;
            rule.quoteDepth = quote;
            blocks.append(std::move(rule));
            return;
        }
        case CMARK_NODE_BLOCK_QUOTE:
            children(node, indent, quote + 1);
            return;
        case CMARK_NODE_LIST:
            list(node, indent, quote);
            return;
        default:
            break;
        }
        if (isType(node, "table")) {
            table(node, indent, quote);
            return;
        }
        // A block type not handled above loses its own frame but not its content, which is drawn
        // at the same depth.
        children(node, indent, quote);
    }

private:
    void children(cmark_node *node, int indent, int quote)
    {
        for (cmark_node *child = cmark_node_first_child(node); child; child = cmark_node_next(child))
            block(child, indent, quote);
    }

    void text(const QString &html, int indent, int quote, int headingLevel = 0)
    {
        AgentMarkdownBlock block;
        block.html = html;
        block.indent = indent;
        block.quoteDepth = quote;
        block.headingLevel = headingLevel;
        blocks.append(std::move(block));
    }

    void list(cmark_node *node, int indent, int quote)
    {
        const bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
        // Numbering goes on from the list's own start: a list that begins with 3 shows "3. ", then
        // "4. ". Bullet lists ignore the number.
        int number = cmark_node_get_list_start(node);
        for (cmark_node *item = cmark_node_first_child(node); item; item = cmark_node_next(item), ++number) {
            QString marker = ordered ? QString::number(number) + QStringLiteral(". ") : QStringLiteral("•  ");
            // The box replaces the number as well as the bullet.
            if (isTaskItem(item))
                marker = cmark_gfm_extensions_get_tasklist_item_checked(item) ? QStringLiteral("☑ ") : QStringLiteral("☐ ");
            // Where this item's first block will land; the marker can be placed only once the
            // children are appended.
            const qsizetype first = blocks.size();
            children(item, indent + 1, quote);
            const QString bullet = QStringLiteral("<span style=\"color:%1\">%2</span>")
                                       .arg(style_.mutedColor, escaped(marker));
            // The marker joins the item's first text, so both share a line. In "- - a" the inner
            // list has already put its bullet before "a", and the outer one goes in front of it.
            // An item that is empty or opens with a code block, table or rule gets a text block
            // for the marker alone.
            if (first < blocks.size() && blocks[first].kind == AgentMarkdownBlock::Kind::text)
                blocks[first].html.prepend(bullet);
            else
                blocks.insert(first, AgentMarkdownBlock{AgentMarkdownBlock::Kind::text, bullet, {}, {}, indent + 1, quote});
        }
    }

    void table(cmark_node *node, int indent, int quote)
    {
        AgentMarkdownBlock grid;
        grid.kind = AgentMarkdownBlock::Kind::table;
        grid.indent = indent;
        grid.quoteDepth = quote;
        const int columns = cmark_gfm_extensions_get_table_columns(node);
        const uint8_t *align = cmark_gfm_extensions_get_table_alignments(node);
        for (int c = 0; c < columns; ++c) {
            // The parser gives one letter per column; a column without a set alignment, or a
            // missing array, falls to left.
            const char a = align ? char(align[c]) : 0;
            grid.alignments << (a == 'c' ? int(Qt::AlignHCenter) : a == 'r' ? int(Qt::AlignRight) : int(Qt::AlignLeft));
        }
        for (cmark_node *row = cmark_node_first_child(node); row; row = cmark_node_next(row)) {
            QStringList cells;
            for (cmark_node *cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell))
                cells << inlines(cell);
            // Short rows are filled up, so a view can index every column: with 3 columns, a row of
            // one cell gets two empty ones.
            while (cells.size() < columns)
                cells << QString();
            grid.rows << cells;
        }
        blocks.append(std::move(grid));
    }

    QString inlines(cmark_node *parent)
    {
        QString html;
        for (cmark_node *node = cmark_node_first_child(parent); node; node = cmark_node_next(node))
            html += inlineHtml(node);
        return html;
    }

    QString inlineHtml(cmark_node *node)
    {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_TEXT: return escaped(literalOf(node));
        // A line wrapped in the source flows on as one line; only a hard break starts a new one.
        case CMARK_NODE_SOFTBREAK: return QStringLiteral(" ");
        case CMARK_NODE_LINEBREAK: return QStringLiteral("<br/>");
        case CMARK_NODE_HTML_INLINE: return escaped(literalOf(node));
        case CMARK_NODE_CODE:
            // The arg() call with several strings fills all places in one pass, so a "%1" inside
            // the code itself is not taken for a placeholder.
            return QStringLiteral("<span style=\"font-family:'Menlo','DejaVu Sans Mono',monospace;font-weight:600;"
                                  "color:%1;background-color:%2\">&nbsp;%3&nbsp;</span>")
                .arg(style_.inlineCodeColor, style_.inlineCodeBackground, escaped(literalOf(node)));
        case CMARK_NODE_EMPH: return QStringLiteral("<i>") + inlines(node) + QStringLiteral("</i>");
        case CMARK_NODE_STRONG: return QStringLiteral("<b>") + inlines(node) + QStringLiteral("</b>");
        case CMARK_NODE_LINK:
        case CMARK_NODE_IMAGE: {
            // An image is drawn as a link too: its children are the alternative text, and nothing
            // is loaded. Escaping covers double quotes, so one in the address does not end the
            // href attribute. A link without text shows its address, as it would otherwise be
            // invisible.
            const QString url = QString::fromUtf8(cmark_node_get_url(node));
            const QString inner = inlines(node);
            return QStringLiteral("<a href=\"%1\" style=\"color:%2;text-decoration:underline\">%3</a>")
                .arg(escaped(url), style_.linkColor, inner.isEmpty() ? escaped(url) : inner);
        }
        default: break;
        }
        if (isType(node, "strikethrough"))
            return QStringLiteral("<s>") + inlines(node) + QStringLiteral("</s>");
        // Unhandled inline types keep their content and lose only their styling.
        return inlines(node);
    }

    static QString escaped(const QString &text) { return text.toHtmlEscaped(); }

    const AgentMarkdownStyle &style_;
};

struct ParserDeleter {
    void operator()(cmark_parser *parser) const { cmark_parser_free(parser); }
};
struct NodeDeleter {
    void operator()(cmark_node *node) const { cmark_node_free(node); }
};

} // namespace

QList<AgentMarkdownBlock> render(const QString &markdown, const AgentMarkdownStyle &style)
{
    // Registers the extensions once per process, on the first call. It must precede the lookup
    // below, which would find nothing and leave tables and task lists as ordinary text.
    static const bool registered = [] {
        cmark_gfm_core_extensions_ensure_registered();
        return true;
    }();
    Q_UNUSED(registered);
    std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(CMARK_OPT_DEFAULT));
    for (const char *name : {"table", "strikethrough", "autolink", "tasklist"}) {
        // Extensions have to be attached before the text is fed, since they take part in the
        // parsing.
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), extension);
    }
    const QByteArray utf8 = markdown.toUtf8();
    // The length is in bytes, not characters: "é" is one QChar but two bytes in UTF-8.
    cmark_parser_feed(parser.get(), utf8.constData(), size_t(utf8.size()));
    // Finishing hands over a tree that the caller owns, apart from the parser, hence the two
    // deleters.
    std::unique_ptr<cmark_node, NodeDeleter> document(cmark_parser_finish(parser.get()));
    Renderer renderer(style);
    renderer.block(document.get(), 0, 0);
    return renderer.blocks;
}

std::optional<QString> codeBlockLanguage(const QString &classText)
{
    // The match may sit anywhere in the text: "hljs language-cpp" gives "cpp". At least one
    // character must follow the prefix, so a language is never an empty string.
    static const QRegularExpression language(QStringLiteral("language-([\\w+-]+)"));
    const QRegularExpressionMatch match = language.match(classText);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QString codeBlockLabel(const std::optional<QString> &language)
{
    return language.value_or(QStringLiteral("plaintext")).toUpper();
}

} // namespace AgentMarkdown
