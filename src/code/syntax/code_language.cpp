/*
 * Finds a file's grammar id and label in a fixed table, searched first for the whole base name and
 * then for the last extension. Both passes take the first row that matches. The path is lowered
 * before the comparison, so names and extensions in the table must be in lower case. Rows may
 * share an id under different labels, as ".c" and ".cpp" do.
 */
#include "code/syntax/code_language.h"

#include <QStringList>

#include <vector>

namespace {

struct LanguageRow {
    QString id;
    QString label;
    QStringList names;
    // Each keeps its leading dot, because the lookup cuts the name at the dot and not after it.
    QStringList extensions;
};

const std::vector<LanguageRow> &languageTable()
{
    static const std::vector<LanguageRow> rows = {
        {"dockerfile", "Dockerfile", {"dockerfile"}, {}},
        {"makefile", "Makefile", {"makefile", "gnumakefile"}, {}},
        {"cmake", "CMake", {"cmakelists.txt"}, {".cmake"}},
        {"ini",
         "Configuration",
         {"sdkconfig", "kconfig", "kconfig.projbuild"},
         {".toml", ".ini", ".cfg", ".conf", ".properties", ".defaults", ".projbuild"}},
        {"yaml", "YAML", {"dependencies.lock"}, {".yaml", ".yml", ".lock"}},
        {"python", "Python", {}, {".py", ".pyi"}},
        {"dart", "Dart", {}, {".dart"}},
        {"javascript", "JavaScript", {}, {".js", ".jsx", ".mjs", ".cjs"}},
        {"typescript", "TypeScript", {}, {".ts", ".tsx", ".mts", ".cts"}},
        {"cpp", "C", {}, {".c"}},
        {"cpp", "C/C++", {}, {".h", ".hh", ".hpp", ".hxx", ".cc", ".cpp", ".cxx"}},
        {"arduino", "Arduino", {}, {".ino"}},
        {"rust", "Rust", {}, {".rs"}},
        {"go", "Go", {}, {".go"}},
        {"java", "Java", {}, {".java"}},
        {"kotlin", "Kotlin", {}, {".kt", ".kts"}},
        {"swift", "Swift", {}, {".swift"}},
        {"objectivec", "Objective-C", {}, {".m", ".mm"}},
        {"cs", "C#", {}, {".cs"}},
        {"bash", "Shell", {}, {".sh", ".bash", ".zsh"}},
        {"powershell", "PowerShell", {}, {".ps1"}},
        {"json", "JSON", {}, {".json"}},
        {"xml", "XML/HTML", {}, {".xml", ".html", ".htm", ".svg", ".xacro", ".urdf"}},
        {"css", "CSS", {}, {".css"}},
        {"scss", "SCSS", {}, {".scss"}},
        {"less", "Less", {}, {".less"}},
        {"markdown", "Markdown", {}, {".md", ".markdown"}},
        {"sql", "SQL", {}, {".sql"}},
        {"protobuf", "Protocol Buffers", {}, {".proto"}},
        {"lua", "Lua", {}, {".lua"}},
        {"ruby", "Ruby", {}, {".rb"}},
        {"php", "PHP", {}, {".php"}},
        {"r", "R", {}, {".r"}},
        {"tex", "TeX", {}, {".tex"}},
    };
    return rows;
}

} // namespace

std::optional<CodeLanguageDescriptor> codeLanguageForPath(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole path.
    const QString name = path.mid(path.lastIndexOf(u'/') + 1).toLower();
    // Names go before extensions so that "CMakeLists.txt" is found although no row has ".txt".
    for (const LanguageRow &row : languageTable())
        if (row.names.contains(name))
            return CodeLanguageDescriptor{row.id, row.label};
    const qsizetype dot = name.lastIndexOf(u'.');
    // This turns away both a name without a dot (-1) and one whose only dot is at 0.
    // ".eslintrc.json" passes, since its last dot is at 9, and is found as JSON.
    if (dot <= 0)
        return std::nullopt;
    const QString extension = name.mid(dot);
    for (const LanguageRow &row : languageTable())
        if (row.extensions.contains(extension))
            return CodeLanguageDescriptor{row.id, row.label};
    return std::nullopt;
}
