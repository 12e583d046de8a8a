#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

struct TSParser;
struct TSTree;
struct CodeSyntaxGrammarQuery;

// The stretch of text whose token classes an update recomputed, in UTF-16 code units
// of the new text; empty when nothing changed.
struct CodeSyntaxChange {
    int from = 0;
    int to = 0;

    bool empty() const { return to <= from; }
};

// Keeps one text's token class per UTF-16 code unit for one grammar. An update finds
// the single edit between the previous text and the new one, re-parses from the previous
// tree and re-runs the highlight query only over the lines the edit and the syntax change
// touch. Only the UI thread uses it.
class CodeSyntaxHighlighter {
public:
    // No grammar for the id leaves the highlighter unavailable: every update is plain.
    explicit CodeSyntaxHighlighter(const QString &languageId);
    ~CodeSyntaxHighlighter();
    CodeSyntaxHighlighter(const CodeSyntaxHighlighter &) = delete;
    CodeSyntaxHighlighter &operator=(const CodeSyntaxHighlighter &) = delete;

    bool available() const { return query_ != nullptr; }
    // False when the parser gave up (then the classes are all plain).
    CodeSyntaxChange update(const QString &text);
    // Forgets the previous tree, so that the next update parses from scratch.
    void reset();

    // Index into classNames(); 0 is no class.
    const std::vector<std::uint8_t> &classes() const { return classes_; }
    static const QStringList &classNames();

private:
    void paint(const QString &text, int from, int to);

    const CodeSyntaxGrammarQuery *query_ = nullptr;
    TSParser *parser_ = nullptr;
    TSTree *tree_ = nullptr;
    QString text_;
    std::vector<std::uint8_t> classes_;
};
