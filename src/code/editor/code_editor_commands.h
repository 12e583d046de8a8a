#pragma once

#include <QString>

#include <optional>

// The outcome of one line command: the whole new text and the new selection. The offsets
// may lie outside the new text; the caller clamps them.
struct CodeEditorTextCommandResult {
    QString text;
    int selectionBase = 0;
    int selectionExtent = 0;

    bool operator==(const CodeEditorTextCommandResult &) const = default;
};

// Line commands of the code editor. Each is a pure function of the text, the selection's
// base and extent (in either order) and the document's path; none means the command does
// not apply. Only the comment command reads the path.
using CodeEditorTextCommand = std::optional<CodeEditorTextCommandResult> (*)(const QString &text, int base,
                                                                              int extent, const QString &path);

std::optional<CodeEditorTextCommandResult> insertEditorIndent(const QString &text, int base, int extent,
                                                              const QString &path);
std::optional<CodeEditorTextCommandResult> copySelectedLinesDown(const QString &text, int base, int extent,
                                                                 const QString &path);
std::optional<CodeEditorTextCommandResult> copySelectedLinesUp(const QString &text, int base, int extent,
                                                               const QString &path);
std::optional<CodeEditorTextCommandResult> moveSelectedLinesDown(const QString &text, int base, int extent,
                                                                 const QString &path);
std::optional<CodeEditorTextCommandResult> moveSelectedLinesUp(const QString &text, int base, int extent,
                                                               const QString &path);
std::optional<CodeEditorTextCommandResult> deleteSelectedLines(const QString &text, int base, int extent,
                                                               const QString &path);
std::optional<CodeEditorTextCommandResult> toggleLineComment(const QString &text, int base, int extent,
                                                             const QString &path);

// The line comment of a file, from the whole path's last dot; none for markup files.
std::optional<QString> codeLineCommentToken(const QString &path);
