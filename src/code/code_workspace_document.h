#pragma once

#include "code/code_file_kind.h"

#include <QByteArray>
#include <QString>

#include <optional>

// One open file, an immutable value replaced on every change.
struct CodeWorkspaceDocument {
    QString path;
    QString content;      // the current text (text documents)
    QString savedContent; // the text as last read from or written to the device
    CodeWorkspaceDocumentKind kind = CodeWorkspaceDocumentKind::text;
    std::optional<QByteArray> bytes; // as last read; none when not read
    qint64 size = 0;
    std::optional<QString> message; // shown in place of the content
    bool externalChange = false;    // the device's copy changed under unsaved edits

    bool dirty() const { return kind == CodeWorkspaceDocumentKind::text && content != savedContent; }
    QString name() const { return path.mid(path.lastIndexOf(u'/') + 1); }
};
