#include "code/syntax/code_syntax_grammar_query.h"

#include "code/syntax/code_syntax_grammars.h"
#include "code/syntax/code_syntax_highlighter.h"

#include <QHash>
#include <QLoggingCategory>
#include <QMutex>

#include <tree_sitter/api.h>

#include <memory>

Q_LOGGING_CATEGORY(lcCodeSyntax, "orvexdeck.code.syntax")

namespace {

std::uint8_t classIndex(const QString &name)
{
    return std::uint8_t(CodeSyntaxHighlighter::classNames().indexOf(name));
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
        std::uint32_t end = i;
        while (end < count && steps[end].type != TSQueryPredicateStepTypeDone)
            ++end;
        if (end > i + 1 && steps[i].type == TSQueryPredicateStepTypeString &&
            steps[i + 1].type == TSQueryPredicateStepTypeCapture) {
            QString op = stringValue(query, steps[i].value_id);
            CodeSyntaxPredicate predicate;
            predicate.capture = steps[i + 1].value_id;
            if (op.startsWith(QLatin1String("not-"))) {
                predicate.negated = true;
                op = op.mid(4);
            }
            bool known = true;
            if (op == QLatin1String("eq?") && end == i + 3) {
                if (steps[i + 2].type == TSQueryPredicateStepTypeCapture) {
                    predicate.kind = CodeSyntaxPredicate::Kind::equalsCapture;
                    predicate.otherCapture = steps[i + 2].value_id;
                } else {
                    predicate.kind = CodeSyntaxPredicate::Kind::equals;
                    predicate.value = stringValue(query, steps[i + 2].value_id);
                }
            } else if (op == QLatin1String("match?") && end == i + 3) {
                predicate.kind = CodeSyntaxPredicate::Kind::matches;
                predicate.pattern = QRegularExpression(stringValue(query, steps[i + 2].value_id));
                predicate.pattern.optimize();
            } else if (op == QLatin1String("any-of?")) {
                predicate.kind = CodeSyntaxPredicate::Kind::anyOf;
                for (std::uint32_t k = i + 2; k < end; ++k)
                    predicate.values.append(stringValue(query, steps[k].value_id));
            } else {
                // #set!, #is? and the like say nothing about whether the match holds.
                known = false;
            }
            if (known)
                result.push_back(std::move(predicate));
        }
        i = end + 1;
    }
    return result;
}

std::unique_ptr<CodeSyntaxGrammarQuery> compile(const CodeSyntaxGrammar &grammar)
{
    auto compiled = std::make_unique<CodeSyntaxGrammarQuery>();
    compiled->language = grammar.language();
    if (ts_language_version(compiled->language) < TREE_SITTER_MIN_COMPATIBLE_LANGUAGE_VERSION ||
        ts_language_version(compiled->language) > TREE_SITTER_LANGUAGE_VERSION) {
        qCWarning(lcCodeSyntax) << "grammar" << grammar.id << "has an ABI this library cannot load";
        return nullptr;
    }
    const QByteArray source = grammar.highlightQuery.toUtf8();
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
        const char *name = ts_query_capture_name_for_id(compiled->query, c, &length);
        compiled->captureClasses.push_back(codeSyntaxClassForCapture(QString::fromUtf8(name, length)));
    }
    const std::uint32_t patterns = ts_query_pattern_count(compiled->query);
    for (std::uint32_t p = 0; p < patterns; ++p)
        compiled->patternPredicates.push_back(predicatesOf(compiled->query, p));
    return compiled;
}

} // namespace

std::uint8_t codeSyntaxClassForCapture(const QString &captureName)
{
    static const QHash<QString, QString> exact = {
        {"string.escape", "regexp"},       {"escape", "regexp"},
        {"string.regex", "regexp"},        {"string.special.regex", "regexp"},
        {"constant.builtin", "literal"},   {"boolean", "literal"},
        {"function.builtin", "built_in"},  {"type.builtin", "built_in"},
        {"variable.builtin", "built_in"},  {"variable.parameter", "params"},
        {"parameter", "params"},           {"constructor", "class"},
        {"property", "attr"},              {"attribute", "attribute"},
        {"tag", "tag"},                    {"label", "name"},
        {"keyword.directive", "meta"},     {"preproc", "meta"},
        {"embedded", "meta"},              {"markup.heading", "section"},
        {"markup.bold", "strong"},         {"markup.italic", "emphasis"},
        {"diff.plus", "addition"},         {"diff.minus", "deletion"},
    };
    static const QHash<QString, QString> byFirstPart = {
        {"keyword", "keyword"}, {"string", "string"},     {"comment", "comment"}, {"function", "function"},
        {"method", "function"}, {"type", "type"},         {"number", "number"},   {"float", "number"},
        {"tag", "tag"},         {"attribute", "attribute"},
    };
    const auto found = exact.constFind(captureName);
    if (found != exact.constEnd())
        return classIndex(*found);
    const auto byPart = byFirstPart.constFind(captureName.section(u'.', 0, 0));
    return byPart == byFirstPart.constEnd() ? 0 : classIndex(*byPart);
}

const CodeSyntaxGrammarQuery *CodeSyntaxGrammarQuery::forLanguage(const QString &languageId)
{
    // Compiled on first use and kept for the run; a failure is kept too. Highlighting also
    // runs on workers (the agent panel's file preview), so the cache is shared under a lock.
    static QHash<QString, std::shared_ptr<CodeSyntaxGrammarQuery>> compiled;
    static QMutex compiling;
    const QMutexLocker locked(&compiling);
    const auto found = compiled.constFind(languageId);
    if (found != compiled.constEnd())
        return found->get();
    std::shared_ptr<CodeSyntaxGrammarQuery> query;
    // Arduino sketches are C++.
    const QString grammarId = languageId == QLatin1String("arduino") ? QStringLiteral("cpp") : languageId;
    for (const CodeSyntaxGrammar &grammar : codeSyntaxGrammars())
        if (grammarId == QLatin1String(grammar.id)) {
            query = compile(grammar);
            break;
        }
    compiled.insert(languageId, query);
    return query.get();
}
