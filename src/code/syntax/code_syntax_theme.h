#pragma once

#include <QColor>
#include <QString>

#include <optional>

enum class CodeSyntaxBrightness { light, dark };

// What one token class sets; anything it leaves unset comes from the editor's base style.
struct CodeTokenStyle {
    std::optional<QColor> color;
    bool italic = false;
    bool bold = false;

    bool operator==(const CodeTokenStyle &) const = default;
};

// The style of a highlighter token class ("keyword", "string", …) in one brightness, or
// none for a class the table does not list.
std::optional<CodeTokenStyle> codeTokenStyleFor(const QString &className, CodeSyntaxBrightness brightness);
