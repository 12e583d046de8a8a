#pragma once

#include <QString>

#include <optional>

// The language of a file: the grammar id the highlighter knows it by and the name shown
// to the user (and sent with a completion request).
struct CodeLanguageDescriptor {
    QString id;
    QString label;

    bool operator==(const CodeLanguageDescriptor &) const = default;
};

// From the path alone: first the whole base name in lower case, then its last extension.
// A name whose only dot leads it (".bashrc") has no extension. Files the table does not
// cover have no language.
std::optional<CodeLanguageDescriptor> codeLanguageForPath(const QString &path);
