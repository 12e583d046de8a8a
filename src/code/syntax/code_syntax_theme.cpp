/*
 * Turns a highlighter class name into a colour and font flags by scanning one static table from
 * the top. Its rows group class names and hold one colour for dark and one for light. The first
 * row that lists the name decides; an empty or unlisted name gives no style at all.
 */
#include "code/syntax/code_syntax_theme.h"

#include <QStringList>

#include <vector>

namespace {

struct StyleRow {
    QStringList classes;
    const char *dark; // null: the colour is inherited
    const char *light;
    bool italic = false;
    bool bold = false;
};

const std::vector<StyleRow> &styleTable()
{
    // Built at the first call and shared afterwards, so lookups must only read it.
    static const std::vector<StyleRow> rows = {
        {{"keyword", "selector-tag", "meta-keyword"}, "#FF7AB2", "#9B2393"},
        {{"string", "regexp", "meta-string", "symbol"}, "#FF8170", "#C41A16"},
        {{"number", "literal"}, "#D9C97C", "#1C00CF"},
        {{"comment", "quote"}, "#7F8C98", "#5D6C79", true},
        {{"title", "function", "section"}, "#67B7A4", "#326D74"},
        {{"type", "class", "built_in", "builtin-name"}, "#6BDFFF", "#0B4F79"},
        {{"attr", "attribute", "params", "variable", "template-variable"}, "#B7D7FF", "#836C28"},
        {{"meta", "doctag", "tag", "name"}, "#C49A6C", "#643820"},
        {{"addition"}, "#7FD08A", "#187A2F"},
        {{"deletion"}, "#FF6961", "#C82020"},
        {{"strong"}, nullptr, nullptr, false, true},
        {{"emphasis"}, nullptr, nullptr, true},
    };
    return rows;
}

} // namespace

std::optional<CodeTokenStyle> codeTokenStyleFor(const QString &className, CodeSyntaxBrightness brightness)
{
    if (className.isEmpty())
        return std::nullopt;
    for (const StyleRow &row : styleTable()) {
        if (!row.classes.contains(className))
            continue;
        CodeTokenStyle style;
        const char *colour = brightness == CodeSyntaxBrightness::dark ? row.dark : row.light;
        // "strong" and "emphasis" have null colours: for "strong" the result has bold set and
        // color left empty, which is still a style and not nullopt.
        if (colour)
            style.color = QColor(QLatin1String(colour));
        style.italic = row.italic;
        style.bold = row.bold;
        return style;
    }
    return std::nullopt;
}
