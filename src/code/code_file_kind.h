#pragma once

#include <QString>

// The six kinds a file of the code workspace opens as, told from its name alone.
enum class CodeWorkspaceDocumentKind { text, rasterImage, svgImage, pdf, office, unsupported };

// Only the last extension of the base name counts, in lower case; a name whose only dot
// leads it (".bashrc") has none. Anything not listed is text.
CodeWorkspaceDocumentKind codeDocumentKindForPath(const QString &path);

// The kind's name as views read it: "text", "rasterImage", "svgImage", "pdf", "office",
// "unsupported".
QString codeDocumentKindName(CodeWorkspaceDocumentKind kind);

// The short name the editor's status bar shows.
QString codeDocumentKindLabel(CodeWorkspaceDocumentKind kind);
