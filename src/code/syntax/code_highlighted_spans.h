#pragma once

#include "code/syntax/code_syntax_theme.h"

#include <QString>

#include <optional>
#include <vector>

// One run of text with the style of its token class; a run without a style takes the
// surrounding style.
struct CodeStyledSpan {
    QString text;
    QString className;
    std::optional<CodeTokenStyle> style;
};

// Texts longer than this many UTF-16 code units are shown plain.
inline constexpr int kCodeHighlightLimit = 120000;

// Highlights one text once. None for an empty text, a text over the limit, or a language
// the highlighter cannot parse; the spans otherwise cover the whole text in order.
std::optional<std::vector<CodeStyledSpan>> highlightedCodeSpans(CodeSyntaxBrightness brightness,
                                                                const QString &languageId, const QString &text);
