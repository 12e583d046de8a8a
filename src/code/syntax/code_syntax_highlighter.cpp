#include "code/syntax/code_syntax_highlighter.h"

#include "code/syntax/code_syntax_grammar_query.h"

#include <tree_sitter/api.h>

#include <algorithm>

namespace {

// Tree-sitter reads the text as UTF-16: its byte offsets are twice the code units.
std::uint32_t bytes(int units) { return std::uint32_t(units) * 2; }

TSPoint pointAt(const QString &text, int offset)
{
    const QChar *data = text.constData();
    std::uint32_t row = 0;
    int lineStart = 0;
    for (int i = 0; i < offset; ++i)
        if (data[i] == u'\n') {
            ++row;
            lineStart = i + 1;
        }
    return {row, bytes(offset - lineStart)};
}

struct Capture {
    int start;
    int end;
    std::uint32_t pattern;
    std::uint8_t tokenClass;
};

bool holds(const CodeSyntaxPredicate &predicate, const QString &text, const TSQueryMatch &match)
{
    auto captured = [&](std::uint32_t capture) -> QStringView {
        for (std::uint16_t i = 0; i < match.capture_count; ++i)
            if (match.captures[i].index == capture) {
                const int from = int(ts_node_start_byte(match.captures[i].node) / 2);
                const int to = int(ts_node_end_byte(match.captures[i].node) / 2);
                return QStringView(text).mid(from, to - from);
            }
        return {};
    };
    const QStringView value = captured(predicate.capture);
    bool result = true;
    switch (predicate.kind) {
    case CodeSyntaxPredicate::Kind::equals:
        result = value == predicate.value;
        break;
    case CodeSyntaxPredicate::Kind::equalsCapture:
        result = value == captured(predicate.otherCapture);
        break;
    case CodeSyntaxPredicate::Kind::matches:
        result = predicate.pattern.match(value).hasMatch();
        break;
    case CodeSyntaxPredicate::Kind::anyOf:
        result = predicate.values.contains(value);
        break;
    }
    return result != predicate.negated;
}

} // namespace

const QStringList &CodeSyntaxHighlighter::classNames()
{
    static const QStringList names = {
        QString(),  "keyword",   "string", "regexp", "number",   "literal", "comment", "title",
        "function", "type",      "class",  "built_in", "attr",   "attribute", "params", "variable",
        "meta",     "tag",       "name",   "section", "strong",  "emphasis", "addition", "deletion",
    };
    return names;
}

CodeSyntaxHighlighter::CodeSyntaxHighlighter(const QString &languageId)
    : query_(CodeSyntaxGrammarQuery::forLanguage(languageId))
{
    if (!query_)
        return;
    parser_ = ts_parser_new();
    if (!ts_parser_set_language(parser_, query_->language)) {
        ts_parser_delete(parser_);
        parser_ = nullptr;
        query_ = nullptr;
    }
}

CodeSyntaxHighlighter::~CodeSyntaxHighlighter()
{
    reset();
    if (parser_)
        ts_parser_delete(parser_);
}

void CodeSyntaxHighlighter::reset()
{
    if (tree_)
        ts_tree_delete(tree_);
    tree_ = nullptr;
    text_.clear();
    classes_.clear();
}

CodeSyntaxChange CodeSyntaxHighlighter::update(const QString &text)
{
    const int n = int(text.size());
    if (!available()) {
        classes_.assign(std::size_t(n), 0);
        return {0, n};
    }
    if (tree_ && text == text_)
        return {};

    int from = 0;
    int to = n;
    TSTree *previous = tree_;
    if (previous) {
        // The one edit that turns the previous text into this one.
        const int oldSize = int(text_.size());
        const int limit = std::min(oldSize, n);
        int prefix = 0;
        while (prefix < limit && text_.at(prefix) == text.at(prefix))
            ++prefix;
        int suffix = 0;
        while (suffix < limit - prefix && text_.at(oldSize - 1 - suffix) == text.at(n - 1 - suffix))
            ++suffix;
        const int oldEnd = oldSize - suffix;
        const int newEnd = n - suffix;
        const TSInputEdit edit{bytes(prefix),          bytes(oldEnd),           bytes(newEnd),
                               pointAt(text_, prefix), pointAt(text_, oldEnd), pointAt(text, newEnd)};
        ts_tree_edit(previous, &edit);
        classes_.erase(classes_.begin() + prefix, classes_.begin() + oldEnd);
        classes_.insert(classes_.begin() + prefix, std::size_t(newEnd - prefix), 0);
        from = prefix;
        to = newEnd;
    } else {
        classes_.assign(std::size_t(n), 0);
    }

    TSTree *tree = ts_parser_parse_string_encoding(parser_, previous, reinterpret_cast<const char *>(text.utf16()),
                                                   bytes(n), TSInputEncodingUTF16);
    if (!tree) {
        reset();
        classes_.assign(std::size_t(n), 0);
        return {0, n};
    }
    if (previous) {
        std::uint32_t count = 0;
        TSRange *ranges = ts_tree_get_changed_ranges(previous, tree, &count);
        for (std::uint32_t i = 0; i < count; ++i) {
            from = std::min(from, int(ranges[i].start_byte / 2));
            to = std::max(to, int(ranges[i].end_byte / 2));
        }
        free(ranges);
        ts_tree_delete(previous);
    }
    tree_ = tree;
    text_ = text;
    // Whole lines, so that a token cut by the edit is recomputed as one.
    from = from == 0 ? 0 : int(text.lastIndexOf(u'\n', std::min(from, n) - 1)) + 1;
    const qsizetype lineEnd = to >= n ? -1 : text.indexOf(u'\n', to);
    to = lineEnd < 0 ? n : int(lineEnd) + 1;
    paint(text, from, to);
    return {from, to};
}

void CodeSyntaxHighlighter::paint(const QString &text, int from, int to)
{
    std::fill(classes_.begin() + from, classes_.begin() + to, 0);
    if (from >= to)
        return;
    TSQueryCursor *cursor = ts_query_cursor_new();
    ts_query_cursor_set_byte_range(cursor, bytes(from), bytes(to));
    ts_query_cursor_exec(cursor, query_->query, ts_tree_root_node(tree_));
    std::vector<Capture> captures;
    TSQueryMatch match;
    while (ts_query_cursor_next_match(cursor, &match)) {
        const auto &predicates = query_->patternPredicates[match.pattern_index];
        if (!std::all_of(predicates.begin(), predicates.end(),
                         [&](const CodeSyntaxPredicate &p) { return holds(p, text, match); }))
            continue;
        for (std::uint16_t i = 0; i < match.capture_count; ++i) {
            const int start = std::max(from, int(ts_node_start_byte(match.captures[i].node) / 2));
            const int end = std::min(to, int(ts_node_end_byte(match.captures[i].node) / 2));
            if (start < end)
                captures.push_back(
                    {start, end, match.pattern_index, query_->captureClasses[match.captures[i].index]});
        }
    }
    ts_query_cursor_delete(cursor);
    // Outer nodes first so inner ones paint over them; for the same node the later
    // pattern wins, as the grammars' query files expect (general rules come first).
    std::stable_sort(captures.begin(), captures.end(), [](const Capture &a, const Capture &b) {
        if (a.start != b.start)
            return a.start < b.start;
        if (a.end != b.end)
            return a.end > b.end;
        return a.pattern < b.pattern;
    });
    for (const Capture &capture : captures)
        std::fill(classes_.begin() + capture.start, classes_.begin() + capture.end, capture.tokenClass);
}
