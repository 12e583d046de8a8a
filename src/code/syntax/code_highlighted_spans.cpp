/*
 * Colours one whole text in a single pass: the highlighter gives a class for each UTF-16 unit, and
 * neighbouring units of the same class are joined into one span.
 */
#include "code/syntax/code_highlighted_spans.h"

#include "code/syntax/code_syntax_highlighter.h"

#include <functional>
#include <numeric>

std::optional<std::vector<CodeStyledSpan>> highlightedCodeSpans(CodeSyntaxBrightness brightness,
                                                                const QString &languageId, const QString &text)
{
    if (text.isEmpty() || text.size() > kCodeHighlightLimit)
        return std::nullopt;
    // A highlighter of its own per call, so that this may run on a worker.
    CodeSyntaxHighlighter highlighter(languageId, CodeSyntaxHighlighter::FirstParse::inPiecesOnce);
    if (!highlighter.available())
        return std::nullopt;
    highlighter.update(text);
    const auto &classes = highlighter.classes();
    // Each class's style once, not per span.
    const QStringList &names = CodeSyntaxHighlighter::classNames();
    std::vector<std::optional<CodeTokenStyle>> styles;
    for (const QString &name : names)
        styles.push_back(codeTokenStyleFor(name, brightness));
    std::vector<CodeStyledSpan> spans;
    // Counts the places where neighbouring classes differ, plus one for the first span: classes 0
    // 0 3 3 0 differ twice and give three spans. Starting at begin() + 1 relies on the empty text
    // having been turned away above.
    spans.reserve(std::size_t(1 + std::inner_product(classes.begin() + 1, classes.end(), classes.begin(), 0,
                                                     std::plus<>(), std::not_equal_to<>())));
    int start = 0;
    for (int i = 1; i <= int(text.size()); ++i) {
        // The loop goes one step past the last unit to close the final run; the size test comes
        // first so that classes is not read there.
        if (i < int(text.size()) && classes[std::size_t(i)] == classes[std::size_t(start)])
            continue;
        const std::uint8_t tokenClass = classes[std::size_t(start)];
        spans.push_back({text.mid(start, i - start), names.at(tokenClass), styles[tokenClass]});
        start = i;
    }
    return spans;
}
