#include "code/syntax/code_syntax_highlighter.h"

#include "code/syntax/code_syntax_grammar_query.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <tree_sitter/api.h>

#include <algorithm>
#include <atomic>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace {

// Tree-sitter reads the text as UTF-16 (in this machine's little-endian order): its byte
// offsets are twice the code units.
std::uint32_t bytes(int units) { return std::uint32_t(units) * 2; }
#if TREE_SITTER_LANGUAGE_VERSION >= 15
constexpr TSInputEncoding kUtf16 = TSInputEncodingUTF16LE;
#else
constexpr TSInputEncoding kUtf16 = TSInputEncodingUTF16;
#endif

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

// From this many code units on, a first parse is cut into pieces parsed and queried on
// several threads (parsing a 120,000-character file whole takes 17-18 ms on the
// development machine); the tree later edits need is then parsed whole on a worker.
constexpr int kSplitParseMinimum = 32768;
// Pieces are about this long, so there are more of them than threads: the threads take
// them in turn, and one the system runs late (or not at all) takes fewer.
constexpr int kPieceLength = kSplitParseMinimum / 2;
constexpr int kMostThreads = 4;

// Threads kept for the pieces, so that a first parse starts none of its own (and each
// matches with the regular-expression copies it compiled before).
struct PieceWorkers : QThreadPool {
    PieceWorkers()
    {
        setMaxThreadCount(kMostThreads - 1);
        setExpiryTimeout(-1);
    }
};

// The pieces of one first parse, taken in turn by the calling thread and the workers.
// A worker that starts after every piece was taken touches only this.
struct PieceQueue {
    explicit PieceQueue(std::size_t count) : count(count) {}
    const std::size_t count;
    std::atomic<std::size_t> next{0};
    QSemaphore done;
};

// Where a first parse may cut the text: at a line after an empty one that starts with a
// letter, '_', '@' or "//" at the left margin, one near each even share. Whether a cut
// fell between top-level items is known only once the pieces are parsed: each must
// parse without an error (one that ended inside a block, a string or a comment does not).
std::vector<int> pieceStarts(const QString &text, int count)
{
    std::vector<int> starts{0};
    const qsizetype n = text.size();
    for (int i = 1; i < count; ++i) {
        qsizetype at = std::max<qsizetype>(n * i / count, starts.back());
        for (;;) {
            const qsizetype blank = text.indexOf(u"\n\n", at);
            if (blank < 0) {
                at = n;
                break;
            }
            at = blank + 2;
            if (at < n && (text.at(at).isLetter() || text.at(at) == u'_' || text.at(at) == u'@'
                           || QStringView(text).sliced(at).startsWith(u"//")))
                break;
        }
        if (at >= n)
            break;
        starts.push_back(int(at));
    }
    return starts;
}

// Where a first parse may cut an XML text: at a line that starts a child element (or a
// comment) of the root, indented as its first child is. Each piece is then parsed inside
// the root: with the text's head (up to the end of the root's start tag) before it and
// the root's end tag after it, so that it reads as a whole document.
struct ElementCuts {
    std::vector<int> starts;
    int headEnd = 0;
    int tailStart = 0;
};

ElementCuts elementPieceStarts(const QString &text, int count)
{
    const qsizetype n = text.size();
    qsizetype at = 0;
    // The prolog: declarations, processing instructions, comments and the document type.
    for (;;) {
        while (at < n && text.at(at).isSpace())
            ++at;
        if (at + 1 >= n || text.at(at) != u'<' || (text.at(at + 1) != u'?' && text.at(at + 1) != u'!'))
            break;
        const bool comment = QStringView(text).sliced(at).startsWith(u"<!--");
        const qsizetype end = comment ? text.indexOf(u"-->", at) : text.indexOf(u'>', at);
        if (end < 0)
            return {};
        at = end + (comment ? 3 : 1);
    }
    if (at + 1 >= n || text.at(at) != u'<' || !text.at(at + 1).isLetter())
        return {};
    const qsizetype tagEnd = text.indexOf(u'>', at);
    const qsizetype tailStart = text.lastIndexOf(u"</");
    if (tagEnd < 0 || text.at(tagEnd - 1) == u'/' || tailStart <= tagEnd)
        return {};
    // The indentation of the root's first child.
    const qsizetype firstLine = text.indexOf(u'\n', tagEnd) + 1;
    if (firstLine <= 0)
        return {};
    qsizetype indentEnd = firstLine;
    while (indentEnd < n && (text.at(indentEnd) == u' ' || text.at(indentEnd) == u'\t'))
        ++indentEnd;
    if (indentEnd >= n || text.at(indentEnd) != u'<')
        return {};
    const QStringView indent = QStringView(text).mid(firstLine, indentEnd - firstLine);
    const auto startsChild = [&](qsizetype line) {
        const qsizetype tag = line + indent.size();
        if (tag + 1 >= n || QStringView(text).mid(line, indent.size()) != indent || text.at(tag) != u'<')
            return false;
        return text.at(tag + 1).isLetter() || QStringView(text).sliced(tag).startsWith(u"<!--");
    };
    ElementCuts cuts{{0}, int(tagEnd) + 1, int(tailStart)};
    for (int i = 1; i < count; ++i) {
        qsizetype line = std::max<qsizetype>(n * i / count, cuts.starts.back() + 1);
        line = text.indexOf(u'\n', line - 1) + 1;
        while (line > 0 && line < tailStart && !startsChild(line))
            line = text.indexOf(u'\n', line) + 1;
        if (line <= 0 || line >= tailStart)
            break;
        cuts.starts.push_back(int(line));
    }
    return cuts;
}

// Where a first parse on that many threads cuts the text: each piece's start, then the
// text's end (none when it is not cut); for pieces parsed inside the root element, where
// the head before them ends and the tail after them starts.
struct PieceCuts {
    std::vector<int> bounds;
    int headEnd = 0;
    int tailStart = 0;
};

PieceCuts pieceCuts(const QString &text, int threads, bool elements)
{
    // A whole number of pieces per thread where the text has enough of them.
    int count = int(text.size()) / kPieceLength;
    if (count >= threads)
        count -= count % threads;
    if (count < 2)
        return {};
    PieceCuts cuts;
    if (elements) {
        ElementCuts found = elementPieceStarts(text, count);
        cuts = {std::move(found.starts), found.headEnd, found.tailStart};
    } else {
        cuts.bounds = pieceStarts(text, count);
    }
    if (cuts.bounds.size() < 2)
        return {};
    cuts.bounds.push_back(int(text.size()));
    return cuts;
}

// The error and missing nodes of a tree; subtrees without errors are skipped.
int errorCount(TSNode root)
{
    TSTreeCursor cursor = ts_tree_cursor_new(root);
    int count = 0;
    for (;;) {
        const TSNode node = ts_tree_cursor_current_node(&cursor);
        bool descend = false;
        if (ts_node_has_error(node)) {
            if (ts_node_is_missing(node) || ts_node_symbol(node) == TSSymbol(-1))
                ++count;
            else
                descend = true;
        }
        if (descend && ts_tree_cursor_goto_first_child(&cursor))
            continue;
        while (!ts_tree_cursor_goto_next_sibling(&cursor))
            if (!ts_tree_cursor_goto_parent(&cursor)) {
                ts_tree_cursor_delete(&cursor);
                return count;
            }
    }
}

struct Capture {
    int start;
    int end;
    std::uint32_t pattern;
    std::uint8_t tokenClass;
};

// QRegularExpression is reentrant, not thread-safe: the threads that paint the pieces of
// a text each match with copies of their own.
const QRegularExpression &patternOnThisThread(const CodeSyntaxPredicate &predicate)
{
    thread_local std::unordered_map<const CodeSyntaxPredicate *, QRegularExpression> copies;
    const auto [at, added] = copies.try_emplace(&predicate);
    if (added) {
        at->second = QRegularExpression(predicate.pattern.pattern(), predicate.pattern.patternOptions());
        at->second.optimize();
    }
    return at->second;
}

// #match? results of one paint by predicate and captured text: names recur throughout a
// file, and looking one up costs far less than matching it. The keys point into the text.
using MatchResults = std::unordered_map<const CodeSyntaxPredicate *, std::unordered_map<std::u16string_view, bool>>;

// base: where the parsed text begins in text.
bool holds(const CodeSyntaxPredicate &predicate, const QString &text, int base, const TSQueryMatch &match,
           MatchResults &matchResults)
{
    auto captured = [&](std::uint32_t capture) -> QStringView {
        for (std::uint16_t i = 0; i < match.capture_count; ++i)
            if (match.captures[i].index == capture) {
                const int from = base + int(ts_node_start_byte(match.captures[i].node) / 2);
                const int to = base + int(ts_node_end_byte(match.captures[i].node) / 2);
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
    case CodeSyntaxPredicate::Kind::matches: {
        const auto [known, added] = matchResults[&predicate].try_emplace(
            std::u16string_view(reinterpret_cast<const char16_t *>(value.utf16()), std::size_t(value.size())));
        if (added)
            known->second = patternOnThisThread(predicate).match(value).hasMatch();
        result = known->second;
        break;
    }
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
        "symbol",   "quote",
    };
    return names;
}

CodeSyntaxHighlighter::CodeSyntaxHighlighter(const QString &languageId, FirstParse firstParse)
    : firstParse_(firstParse)
{
    parser_ = ts_parser_new();
    for (const CodeSyntaxGrammarQuery *dialect : CodeSyntaxGrammarQuery::dialectsFor(languageId))
        if (ts_parser_set_language(parser_, dialect->language))
            dialects_.push_back(dialect);
    if (dialects_.empty()) {
        ts_parser_delete(parser_);
        parser_ = nullptr;
        return;
    }
    query_ = dialects_.front();
    ts_parser_set_language(parser_, query_->language);
}

const TSLanguage *CodeSyntaxHighlighter::dialect() const { return query_ ? query_->language : nullptr; }

CodeSyntaxHighlighter::~CodeSyntaxHighlighter()
{
    reset();
    if (parser_)
        ts_parser_delete(parser_);
}

void CodeSyntaxHighlighter::reset()
{
    finishWholeParse(true);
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
    // The tree of a text first parsed in pieces is needed from here on.
    finishWholeParse(false);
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
        firstParsePieces_ = 1;
        chooseDialect(text);
        if (firstParse_ != FirstParse::whole && !query_->wholeFirstParse && n >= kSplitParseMinimum &&
            paintInPieces(text)) {
            // Edits need the whole tree: it is parsed on a worker meanwhile.
            if (firstParse_ == FirstParse::inPieces) {
                text_ = text;
                startWholeParse();
            }
            return {0, n};
        }
    }

    TSTree *tree = ts_parser_parse_string_encoding(parser_, previous, reinterpret_cast<const char *>(text.utf16()),
                                                   bytes(n), kUtf16);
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
    // And whole injected nodes: an edit on one line of a paragraph can change what the
    // inline grammar reads on another (emphasis across a line break).
    if (query_->injected) {
        TSQueryCursor *cursor = ts_query_cursor_new();
        ts_query_cursor_set_byte_range(cursor, bytes(from), bytes(to));
        ts_query_cursor_exec(cursor, query_->injectionNodes, ts_tree_root_node(tree_));
        TSQueryMatch match;
        while (ts_query_cursor_next_match(cursor, &match))
            for (std::uint16_t i = 0; i < match.capture_count; ++i) {
                from = std::min(from, int(ts_node_start_byte(match.captures[i].node) / 2));
                to = std::max(to, int(ts_node_end_byte(match.captures[i].node) / 2));
            }
        ts_query_cursor_delete(cursor);
    }
    paint(text, from, to);
    return {from, to};
}

void CodeSyntaxHighlighter::paint(const QString &text, int from, int to)
{
    paintTree(tree_, 0, text, from, to);
}

void CodeSyntaxHighlighter::paintTree(const TSTree *tree, int base, const QString &text, int from, int to)
{
    std::fill(classes_.begin() + from, classes_.begin() + to, 0);
    if (from >= to)
        return;
    paintCaptures(*query_, tree, base, text, from, to);
    if (query_->injected)
        paintInjections(tree, base, text, from, to);
}

void CodeSyntaxHighlighter::paintCaptures(const CodeSyntaxGrammarQuery &query, const TSTree *tree, int base,
                                          const QString &text, int from, int to)
{
    TSQueryCursor *cursor = ts_query_cursor_new();
    ts_query_cursor_set_byte_range(cursor, bytes(from - base), bytes(to - base));
    ts_query_cursor_exec(cursor, query.query, ts_tree_root_node(tree));
    std::vector<Capture> captures;
    MatchResults matchResults;
    TSQueryMatch match;
    while (ts_query_cursor_next_match(cursor, &match)) {
        const auto &predicates = query.patternPredicates[match.pattern_index];
        if (!std::all_of(predicates.begin(), predicates.end(),
                         [&](const CodeSyntaxPredicate &p) { return holds(p, text, base, match, matchResults); }))
            continue;
        for (std::uint16_t i = 0; i < match.capture_count; ++i) {
            const int start = std::max(from, base + int(ts_node_start_byte(match.captures[i].node) / 2));
            const int end = std::min(to, base + int(ts_node_end_byte(match.captures[i].node) / 2));
            const std::uint8_t tokenClass = query.captureClasses[match.captures[i].index];
            if (start < end && tokenClass != kCodeSyntaxNoPaint)
                captures.push_back({start, end, match.pattern_index, tokenClass});
        }
    }
    ts_query_cursor_delete(cursor);
    // Outer nodes first so inner ones paint over them; for the same node the later
    // pattern wins, as most grammars' query files expect (general rules come first), or
    // the first where the grammar says so.
    const bool firstWins = query.firstPatternWins;
    std::stable_sort(captures.begin(), captures.end(), [firstWins](const Capture &a, const Capture &b) {
        if (a.start != b.start)
            return a.start < b.start;
        if (a.end != b.end)
            return a.end > b.end;
        return firstWins ? a.pattern > b.pattern : a.pattern < b.pattern;
    });
    for (const Capture &capture : captures)
        std::fill(classes_.begin() + capture.start, classes_.begin() + capture.end, capture.tokenClass);
}

void CodeSyntaxHighlighter::paintInjections(const TSTree *tree, int base, const QString &text, int from, int to)
{
    const CodeSyntaxGrammarQuery &injected = *query_->injected;
    TSQueryCursor *cursor = ts_query_cursor_new();
    ts_query_cursor_set_byte_range(cursor, bytes(from - base), bytes(to - base));
    ts_query_cursor_exec(cursor, query_->injectionNodes, ts_tree_root_node(tree));
    // One parser for the nodes of this paint; each node is parsed alone, from its own text.
    TSParser *parser = ts_parser_new();
    ts_parser_set_language(parser, injected.language);
    TSQueryMatch match;
    while (ts_query_cursor_next_match(cursor, &match)) {
        for (std::uint16_t i = 0; i < match.capture_count; ++i) {
            const int start = base + int(ts_node_start_byte(match.captures[i].node) / 2);
            const int end = base + int(ts_node_end_byte(match.captures[i].node) / 2);
            if (std::max(from, start) >= std::min(to, end))
                continue;
            TSTree *inner = ts_parser_parse_string_encoding(
                parser, nullptr, reinterpret_cast<const char *>(text.utf16() + start), bytes(end - start),
                kUtf16);
            if (!inner)
                continue;
            paintCaptures(injected, inner, start, text, std::max(from, start), std::min(to, end));
            ts_tree_delete(inner);
        }
    }
    ts_parser_delete(parser);
    ts_query_cursor_delete(cursor);
}

void CodeSyntaxHighlighter::chooseDialect(const QString &text)
{
    if (dialects_.size() < 2)
        return;
    // The beginning of the text decides: whole lines up to about 8 Ki code units.
    constexpr int kDialectSample = 8192;
    int length = int(text.size());
    if (length > kDialectSample) {
        const qsizetype lineEnd = text.indexOf(u'\n', kDialectSample);
        length = lineEnd < 0 ? length : int(lineEnd) + 1;
    }
    const CodeSyntaxGrammarQuery *best = nullptr;
    int fewest = 0;
    for (const CodeSyntaxGrammarQuery *dialect : dialects_) {
        ts_parser_set_language(parser_, dialect->language);
        TSTree *tree = ts_parser_parse_string_encoding(parser_, nullptr, reinterpret_cast<const char *>(text.utf16()),
                                                       bytes(length), kUtf16);
        if (!tree)
            continue;
        const int errors = errorCount(ts_tree_root_node(tree));
        ts_tree_delete(tree);
        if (!best || errors < fewest) {
            best = dialect;
            fewest = errors;
        }
        if (errors == 0)
            break;
    }
    query_ = best ? best : dialects_.front();
    ts_parser_set_language(parser_, query_->language);
}

bool CodeSyntaxHighlighter::paintInPieces(const QString &text)
{
    // The processors this process may run on, not all the machine has.
    const int threads = std::min(kMostThreads, QThread::idealThreadCount());
    if (threads < 2)
        return false;
    const bool elements = query_->cutAtElements;
    const PieceCuts cuts = pieceCuts(text, threads, elements);
    const std::vector<int> &bounds = cuts.bounds;
    if (bounds.empty())
        return false;
    // Each piece is parsed by a parser of its own and painted from its own tree; the
    // pieces write disjoint parts of the classes.
    std::vector<char> clean(bounds.size() - 1, 0);
    const auto parseAndPaint = [&](std::size_t piece) {
        TSParser *parser = ts_parser_new();
        ts_parser_set_language(parser, query_->language);
        const int from = bounds[piece];
        const int to = bounds[piece + 1];
        TSTree *tree = nullptr;
        int base = from;
        if (elements) {
            // The whole text, of which the parser reads the head, the piece and the tail.
            const int n = int(text.size());
            std::vector<std::pair<int, int>> spans;
            if (from > 0)
                spans.emplace_back(0, cuts.headEnd);
            spans.emplace_back(from, to);
            if (to < n)
                spans.emplace_back(cuts.tailStart, n);
            std::vector<TSRange> ranges;
            for (const auto &[start, end] : spans)
                ranges.push_back({pointAt(text, start), pointAt(text, end), bytes(start), bytes(end)});
            ts_parser_set_included_ranges(parser, ranges.data(), std::uint32_t(ranges.size()));
            tree = ts_parser_parse_string_encoding(parser, nullptr, reinterpret_cast<const char *>(text.utf16()),
                                                   bytes(n), kUtf16);
            base = 0;
        } else {
            tree = ts_parser_parse_string_encoding(parser, nullptr, reinterpret_cast<const char *>(text.utf16() + from),
                                                   bytes(to - from), kUtf16);
        }
        if (tree) {
            clean[piece] = !ts_node_has_error(ts_tree_root_node(tree));
            paintTree(tree, base, text, from, to);
            ts_tree_delete(tree);
        }
        ts_parser_delete(parser);
    };
    static PieceWorkers workers;
    const auto queue = std::make_shared<PieceQueue>(clean.size());
    // A piece taken is finished before this returns, so the work it refers to is alive.
    const auto takePieces = [queue, &parseAndPaint] {
        for (std::size_t piece; (piece = queue->next++) < queue->count;) {
            parseAndPaint(piece);
            queue->done.release();
        }
    };
    for (int i = 1; i < std::min(threads, int(clean.size())); ++i)
        workers.start(takePieces);
    takePieces();
    queue->done.acquire(int(queue->count));
    // A piece that parsed cleanly ends between top-level items, so the next begins there
    // as in the whole text. The last piece ends with the text: its errors are the text's
    // own. Any other piece with an error may have been cut inside something, and the
    // caller parses whole.
    if (std::all_of(clean.begin(), clean.end() - 1, [](char c) { return c != 0; })) {
        firstParsePieces_ = int(clean.size());
        return true;
    }
    std::fill(classes_.begin(), classes_.end(), 0);
    return false;
}

void CodeSyntaxHighlighter::startWholeParse()
{
    cancelWholeParse_ = 0;
    ts_parser_set_cancellation_flag(parser_, &cancelWholeParse_);
    // The worker owns the parser until it is joined; the text it reads is this copy.
    wholeParse_ = std::thread([this, text = text_] {
        wholeTree_ = ts_parser_parse_string_encoding(parser_, nullptr, reinterpret_cast<const char *>(text.utf16()),
                                                     bytes(int(text.size())), kUtf16);
    });
}

void CodeSyntaxHighlighter::finishWholeParse(bool cancel)
{
    if (!wholeParse_.joinable())
        return;
    if (cancel)
        std::atomic_ref(cancelWholeParse_).store(1);
    wholeParse_.join();
    ts_parser_set_cancellation_flag(parser_, nullptr);
    // A cancelled parser would otherwise resume the old text on its next parse.
    if (cancel)
        ts_parser_reset(parser_);
    // A cancelled parse may still hand back a tree; only a finished one is kept.
    if (cancel && wholeTree_) {
        ts_tree_delete(wholeTree_);
        wholeTree_ = nullptr;
    }
    tree_ = std::exchange(wholeTree_, nullptr);
    if (!tree_)
        text_.clear();
}
