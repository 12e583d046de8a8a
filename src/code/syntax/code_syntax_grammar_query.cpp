/*
 * Turns the grammar table into tree-sitter queries ready for the highlighter. dialectsFor is the
 * way in: under one lock it finds the grammars of a language id, has each compiled once through
 * CompiledGrammars and keeps the answer. compile() checks the grammar's ABI, builds its query,
 * gives each capture a colour class, and translates the predicates of each pattern, because the C
 * library only lists predicates and leaves testing them to its caller. A grammar that embeds
 * another also gets a query for the embedding nodes and a pointer to the other's compiled form.
 */
#include "code/syntax/code_syntax_grammar_query.h"

#include "code/syntax/code_syntax_grammars.h"
#include "code/syntax/code_syntax_highlighter.h"

#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>

#include <tree_sitter/api.h>

#include <map>
#include <memory>

Q_LOGGING_CATEGORY(lcCodeSyntax, "orvexdeck.code.syntax")

namespace {

// The name must be in classNames(): indexOf gives -1 for any other, which the cast turns into 255.
// A class newly used in the tables of codeSyntaxClassForCapture therefore needs its entry there.
std::uint8_t classIndex(const QString &name)
{
    return std::uint8_t(CodeSyntaxHighlighter::classNames().indexOf(name));
}

// A Lua pattern (#lua-match?) as a regular expression: its % classes and escapes.
QString regexFromLuaPattern(const QString &pattern)
{
    static const QHash<QChar, QString> classes = {
        {u'a', "[A-Za-z]"}, {u'd', "\\d"},       {u'l', "[a-z]"},  {u's', "\\s"},
        {u'u', "[A-Z]"},    {u'w', "[A-Za-z0-9]"}, {u'x', "[0-9A-Fa-f]"}, {u'p', "[[:punct:]]"},
    };
    QString regex;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'%' && i + 1 < pattern.size()) {
            // A character that is not in the table stands for itself and is escaped: "^%u%d+%.$"
            // becomes "^[A-Z]\d+\.$". A % at the very end has nothing after it and is copied as it
            // is.
            const QChar next = pattern.at(++i);
            regex += classes.value(next, QRegularExpression::escape(QString(next)));
        } else {
            regex += c;
        }
    }
    return regex;
}

QString stringValue(const TSQuery *query, std::uint32_t id)
{
    std::uint32_t length = 0;
    const char *value = ts_query_string_value_for_id(query, id, &length);
    return QString::fromUtf8(value, length);
}

// The predicates of one pattern, in the library's flat step list ending at each "done".
std::vector<CodeSyntaxPredicate> predicatesOf(const TSQuery *query, std::uint32_t pattern)
{
    std::vector<CodeSyntaxPredicate> result;
    std::uint32_t count = 0;
    const TSQueryPredicateStep *steps = ts_query_predicates_for_pattern(query, pattern, &count);
    std::uint32_t i = 0;
    while (i < count) {
        // A predicate (#eq? @a "x") arrives as string, capture, string, done. With i at 0 the
        // search stops at end = 3, so end == i + 3 below means exactly two arguments.
        std::uint32_t end = i;
        while (end < count && steps[end].type != TSQueryPredicateStepTypeDone)
            ++end;
        // Only predicates whose first argument is a capture are taken; the rest are stepped over.
        if (end > i + 1 && steps[i].type == TSQueryPredicateStepTypeString &&
            steps[i + 1].type == TSQueryPredicateStepTypeCapture) {
            QString op = stringValue(query, steps[i].value_id);
            CodeSyntaxPredicate predicate;
            predicate.capture = steps[i + 1].value_id;
            // "not-eq?" becomes "eq?" with the flag set, so the branches below deal with one form
            // of each operator.
            if (op.startsWith(QLatin1String("not-"))) {
                predicate.negated = true;
                op = op.mid(4);
            }
            bool known = true;
            if (op == QLatin1String("eq?") && end == i + 3) {
                // The second argument may be another capture, whose text is compared, or a fixed
                // string.
                if (steps[i + 2].type == TSQueryPredicateStepTypeCapture) {
                    predicate.kind = CodeSyntaxPredicate::Kind::equalsCapture;
                    predicate.otherCapture = steps[i + 2].value_id;
                } else {
                    predicate.kind = CodeSyntaxPredicate::Kind::equals;
                    predicate.value = stringValue(query, steps[i + 2].value_id);
                }
            } else if ((op == QLatin1String("match?") || op == QLatin1String("vim-match?") ||
                        op == QLatin1String("lua-match?")) &&
                       end == i + 3) {
                predicate.kind = CodeSyntaxPredicate::Kind::matches;
                QString pattern = stringValue(query, steps[i + 2].value_id);
                // Lua's patterns; some #match? patterns use its %d too.
                if (op == QLatin1String("lua-match?"))
                    pattern = regexFromLuaPattern(pattern);
                else
                    pattern.replace(QLatin1String("%d"), QLatin1String("\\d"));
                predicate.pattern = QRegularExpression(pattern);
                // Compiles the expression now, while the grammar is being prepared, and not at its
                // first match.
                predicate.pattern.optimize();
            } else if (op == QLatin1String("any-of?")) {
                predicate.kind = CodeSyntaxPredicate::Kind::anyOf;
                // The list may have any length, so there is no test of end here: (#any-of? @a "x"
                // "y") has end at 4, and k takes 2 and 3.
                for (std::uint32_t k = i + 2; k < end; ++k)
                    predicate.values.append(stringValue(query, steps[k].value_id));
            } else {
                // #set!, #is? and the like say nothing about whether the match holds.
                known = false;
            }
            if (known)
                result.push_back(std::move(predicate));
        }
        // Steps over the "done" entry to the next predicate.
        i = end + 1;
    }
    return result;
}

// Null means that the grammar cannot be used, with the reason logged; compiled() stores the null,
// so neither the attempt nor the warning is repeated.
std::unique_ptr<CodeSyntaxGrammarQuery> compile(const CodeSyntaxGrammar &grammar)
{
    auto compiled = std::make_unique<CodeSyntaxGrammarQuery>();
    compiled->language = grammar.language();
#if TREE_SITTER_LANGUAGE_VERSION >= 15
    const std::uint32_t abi = ts_language_abi_version(compiled->language);
#else
    const std::uint32_t abi = ts_language_version(compiled->language);
#endif
    // Checked before ts_query_new, which needs a language this library can read.
    if (abi < TREE_SITTER_MIN_COMPATIBLE_LANGUAGE_VERSION || abi > TREE_SITTER_LANGUAGE_VERSION) {
        qCWarning(lcCodeSyntax) << "grammar" << grammar.id << "has an ABI this library cannot load";
        return nullptr;
    }
    const QByteArray source = grammar.highlightQuery.toUtf8();
    // The offset counts bytes of the UTF-8 source, not characters of the QString, which matters
    // when looking up a reported error.
    std::uint32_t errorOffset = 0;
    TSQueryError error = TSQueryErrorNone;
    compiled->query = ts_query_new(compiled->language, source.constData(), std::uint32_t(source.size()),
                                   &errorOffset, &error);
    if (!compiled->query) {
        qCWarning(lcCodeSyntax) << "highlight query of" << grammar.id << "fails at byte" << errorOffset
                                << "with error" << int(error);
        return nullptr;
    }
    const std::uint32_t captures = ts_query_capture_count(compiled->query);
    for (std::uint32_t c = 0; c < captures; ++c) {
        std::uint32_t length = 0;
        const char *text = ts_query_capture_name_for_id(compiled->query, c, &length);
        const QString name = QString::fromUtf8(text, length);
        // Captures for predicates (_name), editor annotations (spelling) and names of a
        // grammar's own (@assignvalue) say nothing about colour, and must not paint over
        // the capture beside them or around them; the highlight names do, plain ones too.
        static const QSet<QString> highlightNames = {
            "attribute", "boolean",  "character", "comment",   "conditional", "constant",    "constructor",
            "define",    "delimiter", "diff",     "embedded",  "error",       "escape",      "exception",
            "field",     "float",    "function",  "include",   "keyword",     "label",       "markup",
            "method",    "module",   "namespace", "none",      "number",      "operator",    "parameter",
            "preproc",   "property", "punctuation", "repeat",  "storageclass", "string",     "symbol",
            "tag",       "text",     "type",      "variable",
        };
        // The part before the first dot decides: "keyword.return" passes as "keyword", "_name"
        // does not. A highlight name without a style, such as "variable", passes too and gets
        // class 0, which is different from kCodeSyntaxNoPaint.
        const bool paints = highlightNames.contains(name.section(u'.', 0, 0));
        // Pushed in the order of the ids, so a capture id is an index into captureClasses, as a
        // pattern number is into patternPredicates.
        compiled->captureClasses.push_back(paints ? codeSyntaxClassForCapture(name) : kCodeSyntaxNoPaint);
    }
    const std::uint32_t patterns = ts_query_pattern_count(compiled->query);
    for (std::uint32_t p = 0; p < patterns; ++p)
        compiled->patternPredicates.push_back(predicatesOf(compiled->query, p));
    compiled->wholeFirstParse = grammar.wholeFirstParse;
    compiled->firstPatternWins = grammar.firstPatternWins;
    compiled->cutAtElements = grammar.cutAtElements;
    return compiled;
}

// Compiled grammars, each once for the run (a failure is kept too). Highlighting also runs
// on workers (the agent panel's file preview), so they are shared under a lock.
struct CompiledGrammars {
    // Held by dialectsFor for the whole lookup. compiled() relies on that and does not lock, since
    // it calls itself and a QMutex cannot be taken twice by one thread.
    QMutex lock;
    // Owns the queries. The key is the grammar's address, so the grammar table must stay in place
    // for the run.
    std::map<const CodeSyntaxGrammar *, std::unique_ptr<CodeSyntaxGrammarQuery>> byGrammar;
    // Points at queries owned by byGrammar, whose entries are not erased or replaced once stored.
    std::map<QString, std::vector<const CodeSyntaxGrammarQuery *>> byLanguage;

    const CodeSyntaxGrammarQuery *compiled(const CodeSyntaxGrammar &grammar)
    {
        const auto found = byGrammar.find(&grammar);
        if (found != byGrammar.end())
            return found->second.get();
        std::unique_ptr<CodeSyntaxGrammarQuery> query = compile(grammar);
        if (query && grammar.injectNode && grammar.injectId) {
            // For a node type x this gives "(x) @injection", which captures each such node as a
            // place for the other grammar.
            const QByteArray nodes = QByteArray("(") + grammar.injectNode + ") @injection";
            std::uint32_t errorOffset = 0;
            TSQueryError error = TSQueryErrorNone;
            query->injectionNodes =
                ts_query_new(query->language, nodes.constData(), std::uint32_t(nodes.size()), &errorOffset, &error);
            for (const CodeSyntaxGrammar &other : codeSyntaxGrammars())
                if (qstrcmp(other.id, grammar.injectId) == 0) {
                    // The current grammar is stored only after this call returns, so the table
                    // must not let grammars inject each other in a circle: the recursion would not
                    // end.
                    query->injected = compiled(other);
                    break;
                }
            // Without either, the grammar highlights what it can alone.
            if (!query->injectionNodes || !query->injected) {
                qCWarning(lcCodeSyntax) << "grammar" << grammar.id << "cannot inject" << grammar.injectId;
                // The two fields are valid together or both null, so a query without its injected
                // grammar is freed here.
                if (query->injectionNodes)
                    ts_query_delete(query->injectionNodes);
                query->injectionNodes = nullptr;
                query->injected = nullptr;
            }
        }
        return byGrammar.emplace(&grammar, std::move(query)).first->second.get();
    }
};

} // namespace

std::uint8_t codeSyntaxClassForCapture(const QString &captureName)
{
    // Names of the grammars' query files (tree-sitter's own and the older editor names
    // some packages still use) onto the style table's class names.
    static const QHash<QString, QString> exact = {
        {"string.escape", "regexp"},       {"escape", "regexp"},
        {"string.regex", "regexp"},        {"string.special.regex", "regexp"},
        {"string.regexp", "regexp"},       {"string.special.symbol", "symbol"},
        {"string.special.key", "attr"},
        {"constant.builtin", "literal"},   {"boolean", "literal"},
        {"function.builtin", "built_in"},  {"type.builtin", "built_in"},
        {"variable.builtin", "built_in"},  {"module.builtin", "built_in"},
        {"variable.parameter", "params"},  {"parameter", "params"},
        {"constructor", "class"},          {"type.qualifier", "keyword"},
        {"property", "attr"},              {"attribute", "attribute"},
        {"tag", "tag"},                    {"label", "name"},
        {"keyword.directive", "meta"},     {"preproc", "meta"},
        {"embedded", "meta"},              {"character", "string"},
        {"markup.heading", "section"},     {"text.title", "section"},
        {"markup.bold", "strong"},         {"markup.strong", "strong"},
        {"text.strong", "strong"},         {"markup.italic", "emphasis"},
        {"text.emphasis", "emphasis"},     {"markup.quote", "quote"},
        {"markup.raw", "string"},          {"text.literal", "string"},
        {"markup.link.url", "symbol"},     {"text.uri", "symbol"},
        {"markup.link.label", "string"},   {"text.reference", "string"},
        {"diff.plus", "addition"},         {"diff.minus", "deletion"},
    };
    // Used for names the first table does not list in full: "keyword.return" takes the class of
    // "keyword".
    static const QHash<QString, QString> byFirstPart = {
        {"keyword", "keyword"},   {"conditional", "keyword"}, {"repeat", "keyword"},  {"include", "keyword"},
        {"exception", "keyword"}, {"storageclass", "keyword"}, {"string", "string"},  {"comment", "comment"},
        {"function", "function"}, {"method", "function"},      {"type", "type"},      {"number", "number"},
        {"float", "number"},      {"tag", "tag"},              {"attribute", "attribute"},
        {"property", "attr"},     {"field", "attr"},
    };
    // The full name goes first because it may differ from its first part: "string.escape" gets
    // "regexp", while "string.special" is not listed and falls back to "string".
    const auto found = exact.constFind(captureName);
    if (found != exact.constEnd())
        return classIndex(*found);
    const auto byPart = byFirstPart.constFind(captureName.section(u'.', 0, 0));
    // Class 0 is the one the editor leaves in its own colour, so names in neither table, such as
    // "operator", stay plain.
    return byPart == byFirstPart.constEnd() ? 0 : classIndex(*byPart);
}

const std::vector<const CodeSyntaxGrammarQuery *> &CodeSyntaxGrammarQuery::dialectsFor(const QString &languageId)
{
    static CompiledGrammars grammars;
    const QMutexLocker locked(&grammars.lock);
    const auto found = grammars.byLanguage.find(languageId);
    if (found != grammars.byLanguage.end())
        return found->second;
    // Arduino sketches are C++; Less is CSS with variables and mixins, whose CSS the CSS
    // grammar colours.
    QString grammarId = languageId;
    if (languageId == QLatin1String("arduino"))
        grammarId = QStringLiteral("cpp");
    else if (languageId == QLatin1String("less"))
        grammarId = QStringLiteral("css");
    std::vector<const CodeSyntaxGrammarQuery *> dialects;
    // Several grammars may carry the same id; those that compiled are listed in table order and
    // failed ones are left out. A language without a grammar gets an empty list, which is stored
    // too, so the next call ends at the lookup.
    for (const CodeSyntaxGrammar &grammar : codeSyntaxGrammars())
        if (grammarId == QLatin1String(grammar.id))
            if (const CodeSyntaxGrammarQuery *query = grammars.compiled(grammar))
                dialects.push_back(query);
    // The reference is used after the lock is released. That holds because a std::map does not
    // move its entries when others are added, and a stored list is not changed again.
    return grammars.byLanguage.emplace(languageId, std::move(dialects)).first->second;
}
