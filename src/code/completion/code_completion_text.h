#pragma once

#include "code/completion/code_completion_records.h"

#include <optional>

// The most other open files a completion request carries as context.
inline constexpr int kCodeCompletionMaxContextFiles = 6;

// Whether the text at the cursor gives a reason to ask for a completion: not for huge or
// blank texts, and only when the line before the cursor ends in an operator or bracket
// or holds at least two characters.
bool shouldRequestCodeCompletion(const QString &text, int cursorOffset);

// The user message of a completion request: one compact JSON object.
QString buildCodeCompletionPrompt(const CodeCompletionRequest &request);

// The three cuts of the prompt.
QString codeCompletionCursorBefore(const QString &text);
QString codeCompletionCursorAfter(const QString &text);
QString codeCompletionFileSnippet(const QString &text);

// Reads the model's answer: JSON, possibly fenced or with text around it. Never fails;
// none when the answer holds no usable suggestion.
std::optional<CodeCompletionSuggestion> parseCodeCompletionSuggestion(const QString &answer);

// Applies a suggestion at the cursor, clamping every offset and length to the text.
CodeCompletionApplication applyCodeCompletion(int cursorOffset, const QString &text,
                                              const CodeCompletionSuggestion &suggestion);
