/*
 * Exposes Markdown text as a list model with one row per block. A new text or colour renders the
 * whole text again, and moveRows() compares the result with the current rows, so views hear only
 * of rows and roles that differ. The property signal comes last, when the rows already match the
 * new value.
 */
#include "agent/panel/agent_markdown_document.h"

AgentMarkdownDocument::AgentMarkdownDocument(QObject *parent) : AgentKeyedListModel(parent) {}

void AgentMarkdownDocument::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    rerender();
    Q_EMIT textChanged();
}

// The target is one of this object's own colour members. Colours are written into the blocks'
// HTML, so a new one needs a full render, not just a repaint.
void AgentMarkdownDocument::setColour(QColor &target, const QColor &value)
{
    if (target == value)
        return;
    target = value;
    rerender();
    Q_EMIT styleChanged();
}

void AgentMarkdownDocument::setLinkColor(const QColor &color) { setColour(linkColor_, color); }
void AgentMarkdownDocument::setInlineCodeColor(const QColor &color) { setColour(inlineCodeColor_, color); }
void AgentMarkdownDocument::setInlineCodeBackground(const QColor &color) { setColour(inlineCodeBackground_, color); }
void AgentMarkdownDocument::setMutedColor(const QColor &color) { setColour(mutedColor_, color); }

void AgentMarkdownDocument::rerender()
{
    AgentMarkdownStyle style;
    // This form has no alpha, so a translucent text colour is drawn opaque.
    style.linkColor = linkColor_.name(QColor::HexRgb);
    style.inlineCodeColor = inlineCodeColor_.name(QColor::HexRgb);
    // The background is translucent over the message: the alpha goes with it.
    style.inlineCodeBackground = inlineCodeBackground_.name(QColor::HexArgb);
    style.mutedColor = mutedColor_.name(QColor::HexRgb);
    // The constant key below makes all rows match by position. Going from 3 blocks to 4 compares
    // rows 0 to 2 and inserts row 3; going from 4 to 2 removes the last two. A block added at the
    // top therefore shows as changes in the rows after it.
    QList<AgentMarkdownBlock> next = AgentMarkdown::render(text_, style);

    // Blocks have no identity of their own: each keeps its place. A streamed block
    // changes one field: its view is told of that field's roles alone.
    moveRows(blocks_, std::move(next), [](const AgentMarkdownBlock &) { return 0; }, &changedRoles);
}

// Called only for blocks that differ, and must cover each field of AgentMarkdownBlock. A field
// left out would go unreported when another changes with it; if it changed alone, the empty list
// would mean every role.
QList<int> AgentMarkdownDocument::changedRoles(const AgentMarkdownBlock &was, const AgentMarkdownBlock &is)
{
    QList<int> roles;
    if (was.kind != is.kind)
        roles << KindRole;
    if (was.html != is.html)
        roles << HtmlRole;
    if (was.code != is.code)
        roles << CodeRole;
    // The label is derived from the language, so both roles go stale together; the column count
    // depends on the alignments in the same way.
    if (was.language != is.language)
        roles << LanguageRole << LabelRole;
    if (was.indent != is.indent)
        roles << IndentRole;
    if (was.quoteDepth != is.quoteDepth)
        roles << QuoteDepthRole;
    if (was.headingLevel != is.headingLevel)
        roles << HeadingLevelRole;
    if (was.rows != is.rows)
        roles << RowsRole;
    if (was.alignments != is.alignments)
        roles << AlignmentsRole << ColumnCountRole;
    return roles;
}

int AgentMarkdownDocument::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : int(blocks_.size());
}

QVariant AgentMarkdownDocument::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= blocks_.size())
        return {};
    const AgentMarkdownBlock &block = blocks_[index.row()];
    switch (role) {
    case KindRole:
        switch (block.kind) {
        case AgentMarkdownBlock::Kind::text: return QStringLiteral("text");
        case AgentMarkdownBlock::Kind::code: return QStringLiteral("code");
        case AgentMarkdownBlock::Kind::table: return QStringLiteral("table");
        case AgentMarkdownBlock::Kind::rule: return QStringLiteral("rule");
        }
        return {};
    case HtmlRole: return block.html;
    case CodeRole: return block.code;
    // A missing language reads as an empty string here, while the label role gives "PLAINTEXT" for
    // it.
    case LanguageRole: return block.language.value_or(QString());
    case LabelRole: return AgentMarkdown::codeBlockLabel(block.language);
    case IndentRole: return block.indent;
    case QuoteDepthRole: return block.quoteDepth;
    case HeadingLevelRole: return block.headingLevel;
    // Each row goes in as one value holding its list of cells, so a view indexes the row first and
    // then the column.
    case RowsRole: {
        QVariantList rows;
        for (const QStringList &row : block.rows)
            rows.append(row);
        return rows;
    }
    case AlignmentsRole: {
        QVariantList alignments;
        for (int alignment : block.alignments)
            alignments.append(alignment);
        return alignments;
    }
    // Zero for blocks other than tables, as only tables fill the alignments.
    case ColumnCountRole: return int(block.alignments.size());
    default: return {};
    }
}

QHash<int, QByteArray> AgentMarkdownDocument::roleNames() const
{
    // Delegates bind to these names, so renaming one breaks its views without a compile error
    // here.
    return {{KindRole, "blockKind"}, {HtmlRole, "html"}, {CodeRole, "code"}, {LanguageRole, "language"},
            {LabelRole, "label"}, {IndentRole, "indent"}, {QuoteDepthRole, "quoteDepth"},
            {HeadingLevelRole, "headingLevel"}, {RowsRole, "rows"}, {AlignmentsRole, "alignments"},
            {ColumnCountRole, "columnCount"}};
}
