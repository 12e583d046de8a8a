#pragma once

#include <QList>
#include <QString>

#include <optional>

// Measures of the editor's monospace text (Menlo 13 px): columns count code points, a
// surrogate pair once and a tab four.
inline constexpr double kCodeEditorColumnWidth = 7.85;
inline constexpr double kCodeEditorMaxContentWidth = 12000;

// The text area's width: wide enough that no line wraps, up to the cap, never narrower
// than the space available.
double codeEditorContentWidth(const QString &text, double available);

// The column of an offset within its line.
int codeEditorColumnAt(const QString &text, int offset);

// The horizontal scroll that shows the caret at this column, or the offset unchanged.
double codeEditorRevealOffset(int column, double offset, double viewport, double maxOffset);

// The find box's matches: literal, case-insensitive, left to right, never overlapping.
struct CodeEditorRange {
    int start = 0;
    int end = 0;
    bool operator==(const CodeEditorRange &) const = default;
};
QList<CodeEditorRange> codeEditorFindMatches(const QString &query, const QString &text);

// The range a search hit selects on a line (counted from 1): the first occurrence of the
// query on it, case-insensitive, else the line's start; none past the end of the text.
std::optional<CodeEditorRange> codeEditorLineSelection(const QString &text, int line, const QString &query);

// Where a completion is asked for, from the editor's selection: the end of the text when
// there is no valid selection, the caret when it is collapsed inside the text, else none.
std::optional<int> codeEditorCompletionCursor(int selectionStart, int selectionEnd, int textLength);

// The status bar's "行 L，列 C" and line count, from the caret's offset.
struct CodeEditorCaretPosition {
    int line = 1;
    int column = 1;
    int lineCount = 1;
    bool operator==(const CodeEditorCaretPosition &) const = default;
};
CodeEditorCaretPosition codeEditorCaretPosition(const QString &text, int caret);

// "1023 B", "1.5 KB", "10 KB", "1.0 MB", "15 MB".
QString formatCodeFileSize(qint64 bytes);
