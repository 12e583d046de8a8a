#pragma once

#include <QList>
#include <QString>

// One other open file sent along as context; shortened only when the prompt is built.
struct CodeCompletionContextFile {
    QString path;
    QString language;
    QString content;

    bool operator==(const CodeCompletionContextFile &) const = default;
};

// What the editor asks a completion for. Offsets count UTF-16 code units.
struct CodeCompletionRequest {
    QString path;
    QString language;
    QString text;
    int cursorOffset = 0;
    QList<CodeCompletionContextFile> contextFiles;

    bool operator==(const CodeCompletionRequest &) const = default;
};

// Text to insert at the cursor, replacing this many characters before and after it.
struct CodeCompletionSuggestion {
    QString insertText;
    int replacePrefixLength = 0;
    int replaceSuffixLength = 0;

    bool operator==(const CodeCompletionSuggestion &) const = default;
};

// A suggestion together with the request it answers.
struct CodeCompletionPreview {
    CodeCompletionRequest request;
    CodeCompletionSuggestion suggestion;

    bool operator==(const CodeCompletionPreview &) const = default;
};

// The whole text after applying a suggestion, and where the caret goes.
struct CodeCompletionApplication {
    QString text;
    int cursorOffset = 0;

    bool operator==(const CodeCompletionApplication &) const = default;
};
