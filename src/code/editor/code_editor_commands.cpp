/*
 * Implements editor commands as pure functions: each takes the whole text with the two selection
 * ends and returns the new text and selection, or nothing when it does not apply. Commands on
 * whole lines first widen the selection with selectedLineRange() and then rebuild the text around
 * that block. Copying and moving each have one helper, whose direction is +1 for down and -1 for
 * up. These helpers shift base and extent by the same amount, so a selection made backwards stays
 * backwards. Only "\n" counts as a line break, and the last line may lack one, which is the source
 * of most special cases.
 */
#include "code/editor/code_editor_commands.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QChar kLineBreak = u'\n';

struct LineRange {
    int start = 0;
    int end = 0; // exclusive; includes the last line's break when it has one
};

struct Line {
    QString text;
    QString ending;
};

int clampTo(int value, int length) { return std::clamp(value, 0, length); }

// The whole lines the selection touches; a selection ending right at a line's start does
// not take in that line.
LineRange selectedLineRange(const QString &text, int base, int extent)
{
    const int n = int(text.size());
    const int lo = clampTo(std::min(base, extent), n);
    const int hi = clampTo(std::max(base, extent), n);
    int stop = hi;
    // In "ab\ncd\n" with 0 to 3 selected, the character before 3 is a break, so stop becomes 2 and
    // the range is 0 to 3. Searching from 3 would find the break at 5 and take in "cd" as well.
    if (hi > lo && text.at(hi - 1) == kLineBreak)
        stop = hi - 1;
    // The case lo == 0 is needed because lastIndexOf reads -1 as the last character. Otherwise the
    // search starts before lo, so a caret at a line's start stays on that line.
    const int start = lo == 0 ? 0 : int(text.lastIndexOf(kLineBreak, lo - 1)) + 1;
    const int breakAt = int(text.indexOf(kLineBreak, stop));
    return {start, breakAt < 0 ? n : breakAt + 1};
}

bool endsWithBreak(const QString &block) { return !block.isEmpty() && block.back() == kLineBreak; }

// A block that is the text's last line without a final line break gets one where it
// would otherwise be glued to a neighbouring line.
std::optional<CodeEditorTextCommandResult> copySelectedLines(const QString &text, int base, int extent,
                                                             int direction)
{
    const LineRange range = selectedLineRange(text, base, extent);
    const QString block = text.mid(range.start, range.end - range.start);
    // Happens for an empty text, or for a caret on the empty line after a final break.
    if (block.isEmpty())
        return std::nullopt;
    const bool unterminated = !endsWithBreak(block);
    if (direction > 0) {
        // The break goes in front of the copy here: "ab" becomes "ab\nab". The selection moves by
        // the copy's length, break included, so a caret at 1 lands at 4, the same place in the
        // lower copy.
        const QString copy = unterminated ? kLineBreak + block : block;
        const int shift = int(copy.size());
        return CodeEditorTextCommandResult{text.left(range.end) + copy + text.mid(range.end), base + shift,
                                           extent + shift};
    }
    // The copy goes in before the block, so unchanged offsets now point into the upper copy.
    const QString copy = unterminated ? block + kLineBreak : block;
    return CodeEditorTextCommandResult{text.left(range.start) + copy + text.mid(range.start), base, extent};
}

std::optional<CodeEditorTextCommandResult> moveSelectedLines(const QString &text, int base, int extent,
                                                             int direction)
{
    const int n = int(text.size());
    const LineRange range = selectedLineRange(text, base, extent);
    const QString block = text.mid(range.start, range.end - range.start);
    if (direction < 0) {
        // Already at the top: the result is the same text and selection, not an empty optional.
        if (range.start == 0)
            return CodeEditorTextCommandResult{text, base, extent};
        // range.start - 1 is the break ending the previous line, so the search starts one before
        // it. In "a\nbc\nd" with the block at 5 it starts at 3, finds the break at 1, and the
        // previous line starts at 2. If that break is at index 0, the previous line is empty and
        // the search would start at -1, hence the separate case.
        const int previousStart =
            range.start - 1 == 0 ? 0 : int(text.lastIndexOf(kLineBreak, range.start - 2)) + 1;
        const QString previous = text.mid(previousStart, range.start - previousStart);
        const int shift = int(previous.size());
        // For "a\nb" with the caret on "b" this gives "b\na" and a shift of 2. Nothing needs
        // appending, since an unterminated block reaches the end of the text.
        if (!endsWithBreak(block)) {
            // The last line moves up: it takes the break the previous line loses.
            return CodeEditorTextCommandResult{text.left(previousStart) + block + kLineBreak + previous.chopped(1),
                                               base - shift, extent - shift};
        }
        return CodeEditorTextCommandResult{text.left(previousStart) + block + previous + text.mid(range.end),
                                           base - shift, extent - shift};
    }
    if (range.end == n)
        return CodeEditorTextCommandResult{text, base, extent};
    const int nextBreak = int(text.indexOf(kLineBreak, range.end));
    const int nextEnd = nextBreak < 0 ? n : nextBreak + 1;
    const QString next = text.mid(range.end, nextEnd - range.end);
    // In "a\nb" with "a" moving down, next is "b" and the result is "b\na". The shift is 1 + 1,
    // because the break that now follows "b" also lies before the block.
    if (!endsWithBreak(next)) {
        // The block moves below the unterminated last line: that line takes the block's break.
        const int shift = int(next.size()) + 1;
        return CodeEditorTextCommandResult{text.left(range.start) + next + kLineBreak + block.chopped(1),
                                           base + shift, extent + shift};
    }
    const int shift = int(next.size());
    return CodeEditorTextCommandResult{text.left(range.start) + next + block + text.mid(nextEnd), base + shift,
                                       extent + shift};
}

// Keeps each break beside its line, so joining text and ending in order gives back the exact
// block. A final break adds no empty line: "a\n" is one line, and an empty block has none.
QList<Line> splitLines(const QString &block)
{
    QList<Line> lines;
    qsizetype from = 0;
    while (from < block.size()) {
        const qsizetype lineBreak = block.indexOf(kLineBreak, from);
        if (lineBreak < 0) {
            lines.append({block.mid(from), QString()});
            break;
        }
        lines.append({block.mid(from, lineBreak - from), QString(kLineBreak)});
        from = lineBreak + 1;
    }
    return lines;
}

qsizetype leadingWhitespace(const QString &line)
{
    qsizetype i = 0;
    while (i < line.size() && line.at(i).isSpace())
        ++i;
    return i;
}

} // namespace

// The suffix is compared in lower case, so "A.PY" gets "#". Whatever is not listed, including a
// path without a dot, falls through to "//".
std::optional<QString> codeLineCommentToken(const QString &path)
{
    const QString lower = path.trimmed().toLower();
    const qsizetype dot = lower.lastIndexOf(u'.');
    const QString suffix = dot < 0 ? QString() : lower.mid(dot);
    static const QStringList markup = {".html", ".xml", ".svg", ".md", ".mdx"};
    static const QStringList hash = {".py", ".rb", ".sh", ".bash", ".zsh", ".ps1", ".yaml", ".yml", ".toml"};
    // These formats have no line comment token, and toggleLineComment() passes the empty result
    // on.
    if (markup.contains(suffix))
        return std::nullopt;
    if (hash.contains(suffix))
        return QStringLiteral("#");
    if (suffix == QLatin1String(".sql"))
        return QStringLiteral("--");
    return QStringLiteral("//");
}

// Puts one space in place of the selection and does not widen it to whole lines. In "abcd" with 1
// to 3 selected the result is "a d" with the caret at 2. The path is taken but not needed, which
// keeps the parameter list equal to that of the other commands.
std::optional<CodeEditorTextCommandResult> insertEditorIndent(const QString &text, int base, int extent,
                                                              const QString &)
{
    const int n = int(text.size());
    const int lo = clampTo(std::min(base, extent), n);
    const int hi = clampTo(std::max(base, extent), n);
    return CodeEditorTextCommandResult{text.left(lo) + u' ' + text.mid(hi), lo + 1, lo + 1};
}

std::optional<CodeEditorTextCommandResult> copySelectedLinesDown(const QString &text, int base, int extent,
                                                                 const QString &)
{
    return copySelectedLines(text, base, extent, +1);
}

std::optional<CodeEditorTextCommandResult> copySelectedLinesUp(const QString &text, int base, int extent,
                                                               const QString &)
{
    return copySelectedLines(text, base, extent, -1);
}

std::optional<CodeEditorTextCommandResult> moveSelectedLinesDown(const QString &text, int base, int extent,
                                                                 const QString &)
{
    return moveSelectedLines(text, base, extent, +1);
}

std::optional<CodeEditorTextCommandResult> moveSelectedLinesUp(const QString &text, int base, int extent,
                                                               const QString &)
{
    return moveSelectedLines(text, base, extent, -1);
}

// Removes the touched lines with their breaks and puts the caret where the next line now begins.
// When the last line has no break, the one before it stays: "a\nb" with the caret on "b" becomes
// "a\n" with the caret at 2.
std::optional<CodeEditorTextCommandResult> deleteSelectedLines(const QString &text, int base, int extent,
                                                               const QString &)
{
    const LineRange range = selectedLineRange(text, base, extent);
    return CodeEditorTextCommandResult{text.left(range.start) + text.mid(range.end), range.start, range.start};
}

std::optional<CodeEditorTextCommandResult> toggleLineComment(const QString &text, int base, int extent,
                                                             const QString &path)
{
    const std::optional<QString> token = codeLineCommentToken(path);
    if (!token)
        return std::nullopt;
    const LineRange range = selectedLineRange(text, base, extent);
    const QList<Line> lines = splitLines(text.mid(range.start, range.end - range.start));

    // One decision covers the whole block: the token is removed only if each non-blank line starts
    // with it. In a mixed block lines that have it get a second one, so "// a" and "b" become "//
    // // a" and "// b", and the next toggle restores both.
    bool anyContent = false;
    bool allCommented = true;
    for (const Line &line : lines) {
        if (line.text.trimmed().isEmpty())
            continue;
        anyContent = true;
        if (!line.text.mid(leadingWhitespace(line.text)).startsWith(*token))
            allCommented = false;
    }
    // Blank lines do not clear allCommented, so anyContent keeps a block of blank lines from
    // counting as commented.
    const bool uncomment = anyContent && allCommented;

    QString joined;
    for (const Line &line : lines) {
        if (line.text.trimmed().isEmpty()) {
            joined += line.text + line.ending;
            continue;
        }
        const qsizetype indent = leadingWhitespace(line.text);
        QString rest = line.text.mid(indent);
        if (uncomment) {
            rest.remove(0, token->size());
            // Takes off at most the one space that commenting adds, so further spaces after the
            // token survive: "//  x" becomes " x".
            if (rest.startsWith(u' '))
                rest.remove(0, 1);
            joined += line.text.left(indent) + rest + line.ending;
        } else {
            // The token goes after the indentation, so "  x" becomes "  // x" and the code keeps
            // its column.
            joined += line.text.left(indent) + *token + u' ' + rest + line.ending;
        }
    }
    // The growth of the whole block, negative when tokens are removed. With "a\nb" fully selected
    // from 0, "// a\n// b" has 9 characters instead of 3, so delta is 6, base stays 0 and extent
    // goes from 3 to 9.
    const int delta = int(joined.size()) - (range.end - range.start);
    const int newBase = base == range.start ? base : base + delta;
    const int newExtent = std::max(range.start, extent + delta);
    return CodeEditorTextCommandResult{text.left(range.start) + joined + text.mid(range.end), newBase, newExtent};
}
