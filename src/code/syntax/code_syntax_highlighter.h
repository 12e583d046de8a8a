#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

struct TSLanguage;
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

// Keeps one text's token class per UTF-16 code unit for one language. An update finds
// the single edit between the previous text and the new one, re-parses from the previous
// tree and re-runs the highlight query only over the lines the edit and the syntax change
// touch. A large first text is parsed and queried in pieces on several threads when it
// can be cut between top-level items; its whole tree, which edits start from, is then
// parsed on a worker. A language of several dialects (TOML or properties, XML or HTML,
// TypeScript or TSX) takes, at each first parse, the first whose grammar reads the
// text's beginning with the fewest errors. Only the UI thread uses it.
class CodeSyntaxHighlighter {
public:
    // inPiecesOnce: for a text highlighted once, in pieces without the whole tree after
    // them (a later update then starts from scratch).
    enum class FirstParse { inPieces, inPiecesOnce, whole };

    // No grammar for the id leaves the highlighter unavailable: every update is plain.
    explicit CodeSyntaxHighlighter(const QString &languageId, FirstParse firstParse = FirstParse::inPieces);
    ~CodeSyntaxHighlighter();
    CodeSyntaxHighlighter(const CodeSyntaxHighlighter &) = delete;
    CodeSyntaxHighlighter &operator=(const CodeSyntaxHighlighter &) = delete;

    bool available() const { return query_ != nullptr; }
    // The grammar's parser that the last first parse chose (for tests).
    const TSLanguage *dialect() const;
    // False when the parser gave up (then the classes are all plain).
    CodeSyntaxChange update(const QString &text);
    // Forgets the previous tree, so that the next update parses from scratch.
    void reset();

    // How many pieces the last first parse was cut into; 1 when it parsed whole.
    int firstParsePieces() const { return firstParsePieces_; }

    // Index into classNames(); 0 is no class.
    const std::vector<std::uint8_t> &classes() const { return classes_; }
    static const QStringList &classNames();

private:
    void paint(const QString &text, int from, int to);
    // Paints [from, to) of text from a tree of the text that begins at base.
    void paintTree(const TSTree *tree, int base, const QString &text, int from, int to);
    // Paints the captures of one grammar's query over [from, to), over what is there.
    void paintCaptures(const CodeSyntaxGrammarQuery &query, const TSTree *tree, int base, const QString &text,
                       int from, int to);
    // Highlights the text of the nodes another grammar reads (see CodeSyntaxGrammar).
    void paintInjections(const TSTree *tree, int base, const QString &text, int from, int to);
    void chooseDialect(const QString &text);
    // False, with nothing painted, when a cut turned out not to fall between top-level
    // items.
    bool paintInPieces(const QString &text);
    void startWholeParse();
    // Waits for the whole parse, or stops it; its tree becomes the one edits start from.
    void finishWholeParse(bool cancel);

    std::vector<const CodeSyntaxGrammarQuery *> dialects_;
    const CodeSyntaxGrammarQuery *query_ = nullptr;
    FirstParse firstParse_ = FirstParse::inPieces;
    int firstParsePieces_ = 1;
    TSParser *parser_ = nullptr;
    TSTree *tree_ = nullptr;
    QString text_;
    std::vector<std::uint8_t> classes_;
    std::thread wholeParse_;
    TSTree *wholeTree_ = nullptr;
    std::size_t cancelWholeParse_ = 0;
};
