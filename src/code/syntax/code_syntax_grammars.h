#pragma once

#include <QString>

#include <vector>

struct TSLanguage;

// One grammar compiled into the application: the language id it serves, its parser and
// its highlight query (the packages' query files joined in their order).
struct CodeSyntaxGrammar {
    const char *id;
    const TSLanguage *(*language)();
    QString highlightQuery;
};

// Generated at configure time from the fetched grammar packages.
const std::vector<CodeSyntaxGrammar> &codeSyntaxGrammars();
