#pragma once

#include <QString>

#include <vector>

struct TSLanguage;

// One grammar compiled into the application: the language id it serves, its parser and
// its highlight query (the packages' query files joined in their order). Several grammars
// with one id are dialects of that language, in order of preference.
struct CodeSyntaxGrammar {
    const char *id;
    const TSLanguage *(*language)();
    QString highlightQuery;
    // A first text is parsed whole, never in pieces: the grammar reports no errors, so a
    // cut in the wrong place would go unnoticed.
    bool wholeFirstParse = false;
    // The query was written for the first of several patterns on one node to win (as
    // tree-sitter's own highlighter reads it), not the last.
    bool firstPatternWins = false;
    // A large first text is cut between the root element's children, not at blank lines.
    bool cutAtElements = false;
    // The text of every node of this type is highlighted again with the grammar of that
    // id, over this grammar's classes (Markdown's inline content); null for none.
    const char *injectNode = nullptr;
    const char *injectId = nullptr;
};

// Generated at configure time from the fetched grammar packages.
const std::vector<CodeSyntaxGrammar> &codeSyntaxGrammars();
