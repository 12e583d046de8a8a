#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

struct TSLanguage;
struct TSQuery;

// A text test a query pattern puts on its captures (#eq?, #match?, #any-of? and their
// negations); the library leaves checking them to its user.
struct CodeSyntaxPredicate {
    enum class Kind { equals, equalsCapture, matches, anyOf };
    Kind kind = Kind::equals;
    bool negated = false;
    std::uint32_t capture = 0;
    std::uint32_t otherCapture = 0;
    QString value;
    QRegularExpression pattern;
    QStringList values;
};

// One grammar's compiled highlight query with each capture's token class and each
// pattern's predicates. Built once per grammar and shared.
struct CodeSyntaxGrammarQuery {
    const TSLanguage *language = nullptr;
    TSQuery *query = nullptr;
    std::vector<std::uint8_t> captureClasses;
    std::vector<std::vector<CodeSyntaxPredicate>> patternPredicates;
    // As the grammar's row says (see CodeSyntaxGrammar).
    bool wholeFirstParse = false;
    bool firstPatternWins = false;
    bool cutAtElements = false;
    // The nodes whose text the injected grammar highlights again, and that grammar; both
    // null for none.
    TSQuery *injectionNodes = nullptr;
    const CodeSyntaxGrammarQuery *injected = nullptr;

    // The grammars of a language id in order of preference (dialects); empty when it has
    // none, or when none of their queries compiles.
    static const std::vector<const CodeSyntaxGrammarQuery *> &dialectsFor(const QString &languageId);
};

// The class of a capture that leaves the text under it as it is.
inline constexpr std::uint8_t kCodeSyntaxNoPaint = 0xFF;

// The token class (index into CodeSyntaxHighlighter::classNames()) of a query capture name.
std::uint8_t codeSyntaxClassForCapture(const QString &captureName);
