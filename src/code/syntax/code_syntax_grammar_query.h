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
// pattern's predicates. Built once per language and shared.
struct CodeSyntaxGrammarQuery {
    const TSLanguage *language = nullptr;
    TSQuery *query = nullptr;
    std::vector<std::uint8_t> captureClasses;
    std::vector<std::vector<CodeSyntaxPredicate>> patternPredicates;

    // None when the language has no grammar or its query does not compile.
    static const CodeSyntaxGrammarQuery *forLanguage(const QString &languageId);
};

// The token class (index into CodeSyntaxHighlighter::classNames()) of a query capture name.
std::uint8_t codeSyntaxClassForCapture(const QString &captureName);
