/*
 * Checks two lookups that highlighting rests on: from a file path to a language id and label, and
 * from a token's class name to its colour and font style. Both are table-driven and return an
 * optional, so each test first settles whether there is a result and only then reads it. The cases
 * share no state and may be reordered or extended freely. Expected colours are written as
 * lower-case hex strings because that is how QColor::name() returns them.
 */
#include "code/syntax/code_language.h"
#include "code/syntax/code_syntax_theme.h"

#include <gtest/gtest.h>

namespace {

// Folders play no part: "dir.py/Makefile" is a makefile, not Python. Case is ignored, as
// "MAKEFILE" and "sketch.INO" show. Only the last extension counts, so ".vimrc.py" is Python while
// "archive.tar.gz" is judged by "gz" and has no language.
TEST(CodeLanguage, LanguageComesFromTheWholeNameThenTheLastExtension)
{
    const struct {
        const char *path;
        const char *id; // null: no language
        // Can differ where the id is the same: main.c and main.h both use "cpp" but are labelled
        // "C" and "C/C++".
        const char *label;
    } cases[] = {
        {"/srv/app/Dockerfile", "dockerfile", "Dockerfile"},
        {"MAKEFILE", "makefile", "Makefile"},
        {"src/GNUmakefile", "makefile", "Makefile"},
        {"a/b/CMakeLists.txt", "cmake", "CMake"},
        {"notes.txt", nullptr, nullptr},
        {"config/Kconfig.projbuild", "ini", "Configuration"},
        {"sdkconfig", "ini", "Configuration"},
        {"pyproject.toml", "ini", "Configuration"},
        {"ci.yml", "yaml", "YAML"},
        {"dependencies.lock", "yaml", "YAML"},
        {"Cargo.lock", "yaml", "YAML"},
        {"sketch.INO", "arduino", "Arduino"},
        {"analysis.R", "r", "R"},
        {"archive.tar.gz", nullptr, nullptr},
        {"/home/pi/.bashrc", nullptr, nullptr},
        {".env", nullptr, nullptr},
        {".vimrc.py", "python", "Python"},
        {"main.c", "cpp", "C"},
        {"main.h", "cpp", "C/C++"},
        {"robot.urdf", "xml", "XML/HTML"},
        {"types.pyi", "python", "Python"},
        {"", nullptr, nullptr},
        {"dir.py/Makefile", "makefile", "Makefile"},
    };
    for (const auto &c : cases) {
        const auto language = codeLanguageForPath(QString::fromUtf8(c.path));
        // A null id marks a path that must have no language. Leaving here also keeps the null
        // pointers away from the string conversions below.
        if (!c.id) {
            EXPECT_FALSE(language.has_value()) << c.path;
            continue;
        }
        ASSERT_TRUE(language.has_value()) << c.path;
        EXPECT_EQ(language->id, QString::fromUtf8(c.id)) << c.path;
        EXPECT_EQ(language->label, QString::fromUtf8(c.label)) << c.path;
    }
}

// Classes that share a colour, such as "string" and "regexp", each have their own row, so changing
// one without the other shows up.
TEST(CodeSyntaxTheme, EachClassHasItsColourInBothBrightnesses)
{
    using B = CodeSyntaxBrightness;
    const struct {
        const char *className;
        const char *dark;
        const char *light;
        bool italic;
    } cases[] = {
        {"keyword", "#ff7ab2", "#9b2393", false},     {"meta-keyword", "#ff7ab2", "#9b2393", false},
        {"string", "#ff8170", "#c41a16", false},      {"regexp", "#ff8170", "#c41a16", false},
        {"number", "#d9c97c", "#1c00cf", false},      {"literal", "#d9c97c", "#1c00cf", false},
        {"comment", "#7f8c98", "#5d6c79", true},      {"quote", "#7f8c98", "#5d6c79", true},
        {"function", "#67b7a4", "#326d74", false},    {"section", "#67b7a4", "#326d74", false},
        {"built_in", "#6bdfff", "#0b4f79", false},    {"class", "#6bdfff", "#0b4f79", false},
        {"params", "#b7d7ff", "#836c28", false},      {"template-variable", "#b7d7ff", "#836c28", false},
        {"tag", "#c49a6c", "#643820", false},         {"doctag", "#c49a6c", "#643820", false},
        {"addition", "#7fd08a", "#187a2f", false},    {"deletion", "#ff6961", "#c82020", false},
    };
    for (const auto &c : cases) {
        const auto dark = codeTokenStyleFor(QString::fromUtf8(c.className), B::dark);
        const auto light = codeTokenStyleFor(QString::fromUtf8(c.className), B::light);
        // Both styles must exist before they are dereferenced. The colour inside a style is
        // optional as well, and each class in this table is expected to have one.
        ASSERT_TRUE(dark && light) << c.className;
        EXPECT_EQ(dark->color->name(), QString::fromUtf8(c.dark)) << c.className;
        EXPECT_EQ(light->color->name(), QString::fromUtf8(c.light)) << c.className;
        // Italic and bold are compared on the dark style only; the light one is checked for its
        // colour.
        EXPECT_EQ(dark->italic, c.italic) << c.className;
        EXPECT_FALSE(dark->bold) << c.className;
    }
    // "strong" and "emphasis" have a style that carries no colour, only a weight or a slant. That
    // differs from having no style at all, which is what the last two checks expect.
    const auto strong = codeTokenStyleFor("strong", B::light);
    ASSERT_TRUE(strong);
    EXPECT_FALSE(strong->color.has_value());
    EXPECT_TRUE(strong->bold);
    const auto emphasis = codeTokenStyleFor("emphasis", B::dark);
    ASSERT_TRUE(emphasis);
    EXPECT_FALSE(emphasis->color.has_value());
    EXPECT_TRUE(emphasis->italic);
    // A class the theme does not colour gives no style, and so does the empty name that stands for
    // plain text.
    EXPECT_FALSE(codeTokenStyleFor("operator", B::dark).has_value());
    EXPECT_FALSE(codeTokenStyleFor(QString(), B::dark).has_value());
}

} // namespace
