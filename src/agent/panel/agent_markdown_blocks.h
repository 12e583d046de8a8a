#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// GitHub-flavoured Markdown (cmark-gfm with its extensions) as the blocks the message
// views draw: rich-text blocks (every text escaped; raw HTML shows as text), table
// grids, code blocks for every "pre" and rules. Blocks inside lists and quotes keep
// their depth, so a fenced block inside a list item is still a code block.
struct AgentMarkdownBlock {
    enum class Kind { text, code, table, rule };

    Kind kind = Kind::text;
    QString html;           // text: Qt rich text
    QString code;           // code: the element's whole text
    std::optional<QString> language;
    int indent = 0;         // list depth
    int quoteDepth = 0;     // block quote depth
    int headingLevel = 0;   // 1..6 for headings, else 0
    QList<QStringList> rows; // table: cells as rich text, the head row first
    QList<int> alignments;  // table: Qt::Alignment flags per column

    bool operator==(const AgentMarkdownBlock &) const = default;
};

struct AgentMarkdownStyle {
    QString linkColor = QStringLiteral("#2f6fed");
    QString inlineCodeColor = QStringLiteral("#c2410c");
    QString inlineCodeBackground = QStringLiteral("#f3f3f3");
    QString mutedColor = QStringLiteral("#8a8a8a"); // list bullets
};

namespace AgentMarkdown {

QList<AgentMarkdownBlock> render(const QString &markdown, const AgentMarkdownStyle &style = {});

// The language of a "pre" element from its class text: what follows "language-"
// (word characters, "+" and "-"), or none.
std::optional<QString> codeBlockLanguage(const QString &classText);

// The code block's label: the language, or "plaintext", upper-cased.
QString codeBlockLabel(const std::optional<QString> &language);

} // namespace AgentMarkdown
