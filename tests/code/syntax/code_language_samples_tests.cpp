// One small real file per language of the editor's language table, highlighted as the
// editor and the agent's file preview highlight it: the language comes from the file's
// name, and the sample's keywords, strings, comments and numbers (and what else the
// language has: headings, tags, keys) get their style classes. Languages without a
// grammar are shown plain.
#include "code/syntax/code_highlighted_spans.h"
#include "code/syntax/code_language.h"
#include "code/syntax/code_syntax_highlighter.h"
#include "code/syntax/code_span_class.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

#include <vector>

namespace {

// One expected token. Its class is looked up at the first character of the text alone, so the text
// may begin inside a longer piece of code, as "camera]" begins after the bracket of its section
// header, or run past the end of a span. A longer text is the way to choose between several places
// where a shorter one occurs.
struct Token {
    const char *text;      // its first occurrence in the sample
    const char *className; // "" for plain
};

// One row of the table. The first test checks that the file name leads to the language id; the
// other two hand that id straight to the highlighter, so together they cover the way from name to
// colours.
struct Sample {
    // Serves twice: its name decides the language, and it is also the name under which the sample
    // is read from the samples folder.
    const char *file;
    // Several rows may share an id when one grammar serves several kinds of file: main.c and
    // pid.hpp are both "cpp", rover.urdf and status.html both "xml".
    const char *languageId;
    // Whether this is empty also decides which test examines the row: rows with tokens have their
    // classes checked, rows without must yield no highlighting at all.
    std::vector<Token> tokens; // empty: the language has no grammar and shows plain
};

// The table all three tests walk. The order of the rows matters for those without tokens, because
// the last test compares their ids as an ordered list.
const std::vector<Sample> &samples()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and the tests share one copy. The texts are string literals, which makes it fine for
    // the rows to hold bare pointers.
    static const std::vector<Sample> table = {
        {"Dockerfile", "dockerfile", {}},
        {"Makefile", "makefile",
         {{"# Builds", "comment"}, {"CC", "literal"}, {"ifeq", "keyword"}, {"endif", "keyword"}}},
        {"CMakeLists.txt", "cmake", {}},
        {"pyproject.toml", "ini",
         {{"# Packaging", "comment"}, {"\"line-follower\"", "string"}, {"0.35", "number"}, {"512", "number"},
          {"false", "literal"}, {"name", "attr"}}},
        {"camera.ini", "ini",
         {{"; Camera", "comment"}, {"camera]", "section"}, {"device", "attr"}, {"/dev/video0", "string"}}},
        {"params.yaml", "yaml",
         {{"# Navigation", "comment"}, {"controller_server", "attr"}, {"\"FollowPath\"", "string"}, {"20.0", "number"},
          {"false", "literal"}, {"null", "literal"}}},
        {"hello.py", "python",
         {{"import", "keyword"}, {"# Blinks", "comment"}, {"def", "keyword"}, {"blink", "function"},
          {"\"\"\"Turn", "string"}, {"3", "number"}, {"True", "literal"}, {"print", "built_in"}}},
        {"robot.dart", "dart",
         {{"import", "keyword"}, {"'dart:math'", "string"}, {"// One wheel", "comment"}, {"class", "keyword"},
          {"0.033", "number"}, {"return", "keyword"}, {"Wheel", "type"}}},
        {"bridge.js", "javascript",
         {{"// Talks", "comment"}, {"const", "keyword"}, {"\"roslib\"", "string"}, {"class", "keyword"},
          {"3", "number"}, {"publish", "function"}, {"false", "literal"}}},
        {"telemetry.ts", "typescript",
         {{"// Telemetry", "comment"}, {"interface", "keyword"}, {"string", "built_in"}, {"0.5", "number"},
          {"\"battery\"", "string"}, {"average", "function"}, {"return", "keyword"}}},
        {"Gauge.tsx", "typescript",
         {{"// A gauge", "comment"}, {"import", "keyword"}, {"\"react\"", "string"}, {"100", "number"},
          {"div", "tag"}, {"className", "attribute"}, {"return", "keyword"}}},
        {"main.c", "cpp",
         {{"#include", "keyword"}, {"/* Reads", "comment"}, {"int", "type"}, {"\"sonar\"", "string"}, {"42", "number"},
          {"if", "keyword"}, {"main", "function"}}},
        {"pid.hpp", "cpp",
         {{"#pragma", "keyword"}, {"// A PID", "comment"}, {"class", "keyword"}, {"0.8", "number"}, {"\"left\"", "string"},
          {"double", "type"}, {"step", "function"}}},
        {"blink.ino", "arduino",
         {{"// Blinks", "comment"}, {"const", "keyword"}, {"13", "number"}, {"\"tick\"", "string"}, {"void", "type"},
          {"setup", "function"}}},
        {"odometry.rs", "rust",
         {{"use", "keyword"}, {"/// Distance", "comment"}, {"struct", "keyword"}, {"0.033", "literal"},
          {"\"{} m\"", "string"}, {"metres", "function"}, {"i64", "built_in"}}},
        {"server.go", "go",
         {{"package", "keyword"}, {"\"fmt\"", "string"}, {"// Port", "comment"}, {"8080", "number"}, {"func", "keyword"},
          {"true", "literal"}, {"Println", "function"}}},
        {"Motor.java", "java",
         {{"package", "keyword"}, {"// One DC", "comment"}, {"class", "keyword"}, {"0.0", "number"},
          {"\"motor on pin \"", "string"}, {"int", "built_in"}, {"describe", "function"}}},
        {"Sensor.kt", "kotlin",
         {{"package", "keyword"}, {"// A distance", "comment"}, {"class", "keyword"}, {"0.5", "number"},
          {"\"front\"", "string"}, {"fun", "keyword"}, {"String", "built_in"}}},
        {"Joystick.swift", "swift",
         {{"import", "keyword"}, {"// Reads", "comment"}, {"struct", "keyword"}, {"0.1", "number"},
          {"\"centred: ", "string"}, {"func", "keyword"}, {"Double", "type"}}},
        {"Bluetooth.m", "objectivec",
         {{"#import", "keyword"}, {"// Connects", "comment"}, {"@interface", "keyword"}, {"3;", "number"},
          {"connecting to", "string"}, {"return", "keyword"}}},
        {"Servo.cs", "cs",
         {{"using", "keyword"}, {"// One servo", "comment"}, {"class", "keyword"}, {"90", "number"},
          {"$\"servo", "string"}, {"int", "built_in"}, {"Describe", "function"}}},
        {"setup.sh", "bash",
         {{"# Installs", "comment"}, {"for", "keyword"}, {"\"attempt $i\"", "string"},
          {"if", "keyword"}, {"echo", "function"}}},
        {"deploy.ps1", "powershell",
         {{"# Copies", "comment"}, {"\"COM3\"", "string"}, {"3\n", "number"}, {"function", "keyword"},
          {"if", "keyword"}, {"Write-Host", "function"}}},
        {"config.json", "json",
         {{"\"name\"", "attr"}, {"\"rover\"", "string"}, {"4", "number"}, {"false", "literal"}, {"null", "literal"}}},
        {"rover.urdf", "xml",
         {{"<!-- The rover", "comment"}, {"robot", "tag"}, {"name", "attr"}, {"rover\" xmlns", "string"},
          {"xml version", "keyword"}}},
        {"status.html", "xml",
         {{"<!-- Filled", "comment"}, {"head>", "tag"}, {"class", "attribute"}, {"battery\">", "string"},
          {"br>", "tag"}}},
        {"panel.css", "css",
         {{"/* The status", "comment"}, {"@media", "keyword"}, {"\"Noto Sans\"", "string"}, {"12px", "number"},
          {"color", "attr"}}},
        {"theme.scss", "scss",
         {{"// Colours", "comment"}, {"@mixin", "keyword"}, {"\"Noto Sans\"", "string"}, {"8px", "number"},
          {"padding", "attr"}}},
        {"theme.less", "less",
         {{"/* Colours", "comment"}, {"\"Noto Sans\"", "string"}, {"16px", "number"}, {"padding", "attr"}}},
        {"README.md", "markdown",
         {{"Line follower", "section"}, {"Setup", "section"}, {"black line", "strong"}, {"two", "emphasis"},
          {"follower.hex", "string"}, {"https://example.org/guide", "symbol"}, {"bash\n", "string"},
          {"make flash", ""}, {"Keep the sensors", "quote"}}},
        {"readings.sql", "sql",
         {{"-- Readings", "comment"}, {"CREATE", "keyword"}, {"'sonar'", "string"}, {"0.5", "number"},
          {"SELECT", "keyword"}, {"INTEGER", "built_in"}}},
        {"motor.proto", "protobuf", {}},
        {"init.lua", "lua",
         {{"-- Starts", "comment"}, {"local", "keyword"}, {"500", "number"}, {"\"sonar\"", "string"},
          {"function", "keyword"}, {"nil", "literal"}, {"print", "built_in"}}},
        {"rover.rb", "ruby",
         {{"require", "function"}, {"'json'", "string"}, {"# Keeps", "comment"}, {"class", "keyword"}, {"0.5", "number"},
          {"initialize", "function"}, {"@name", "attr"}}},
        {"status.php", "php",
         {{"<?php", "tag"}, {"// Status", "comment"}, {"87", "number"}, {"function", "keyword"}, {"\"good\"", "string"},
          {"return", "keyword"}, {"level", "function"}}},
        {"analysis.R", "r",
         {{"# Averages", "comment"}, {"\"readings.csv\"", "string"}, {"0.5", "number"}, {"function", "keyword"},
          {"if", "keyword"}, {"average", "function"}}},
        {"report.tex", "tex",
         {{"\\documentclass", "keyword"}, {"% The lab", "comment"}, {"\\usepackage", "keyword"}, {"amsmath", "string"},
          {"document}", "function"}, {"Speed", "section"}, {"$v = 0.35$", "string"}}},
    };
    return table;
}

// Reads a sample as UTF-8. A file that can't be opened gives an empty string, the same as an empty
// file, so callers that need the text must check for that.
QString sampleText(const char *file)
{
    // The folder comes from a macro that has to expand to a string literal, since QStringLiteral
    // accepts nothing else.
    QFile in(QDir(QStringLiteral(ORVEX_SYNTAX_SAMPLES_DIR)).filePath(QString::fromUtf8(file)));
    // Opened without text mode, so line endings arrive as they are stored. Tokens that include a
    // line feed, such as "3\n" in deploy.ps1 and "bash\n" in README.md, match only if the
    // character is directly followed by that line feed; a carriage return between them would make
    // the search fail.
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
}

// Ties the sample table to the language lookup in both directions: each sample's name must give
// the id its row states, and the ids reached this way must be exactly the expected set.
TEST(CodeLanguageSamples, EveryLanguageOfTheTableHasASample)
{
    // Written out by hand, so a new language needs its id here as well as a row in the table. The
    // comparison at the end fails both for an id without a sample and for a sample whose id is not
    // listed.
    const QSet<QString> ids = {"dockerfile", "makefile", "cmake",  "ini",      "yaml",     "python",     "dart",
                               "javascript", "typescript", "cpp",  "arduino",  "rust",     "go",         "java",
                               "kotlin",     "swift",    "objectivec", "cs",   "bash",     "powershell", "json",
                               "xml",        "css",      "scss",   "less",     "markdown", "sql",        "protobuf",
                               "lua",        "ruby",     "php",    "r",        "tex"};
    QSet<QString> covered;
    // Only names are examined in this loop. The samples themselves are not read, and the folder in
    // front of the name just makes it look like a path on a robot.
    for (const Sample &sample : samples()) {
        const auto language = codeLanguageForPath(QStringLiteral("/home/pi/robot/") + QString::fromUtf8(sample.file));
        // Stops the test here, because the next lines dereference the result.
        ASSERT_TRUE(language) << sample.file;
        EXPECT_EQ(language->id, QString::fromUtf8(sample.languageId)) << sample.file;
        // Records the id that was found rather than the one the row expects, so the final
        // comparison reflects the lookup itself. Being a set, it takes the second "ini" or "cpp"
        // sample without a change.
        covered.insert(language->id);
    }
    EXPECT_EQ(covered, ids);
}

// Each sample's tokens: their class, and that class's style in both brightnesses.
TEST(CodeLanguageSamples, TokensOfEachLanguageGetTheirClasses)
{
    for (const Sample &sample : samples()) {
        const QString text = sampleText(sample.file);
        // Comes before the skip below so that samples without tokens are checked for presence too.
        // The test for plain languages could not notice a missing one: an empty text gets no
        // highlighting whatever its language is.
        ASSERT_FALSE(text.isEmpty()) << sample.file;
        const QString id = QString::fromUtf8(sample.languageId);
        if (sample.tokens.empty())
            continue;
        // The classes are read from the dark spans only; the light style of each class is looked
        // up separately further down.
        const auto spans = highlightedCodeSpans(CodeSyntaxBrightness::dark, id, text);
        ASSERT_TRUE(spans) << sample.file << " has no grammar";
        QString joined;
        for (const CodeStyledSpan &span : *spans)
            joined += span.text;
        // The spans must cover the text without gaps, overlaps or changes. The lookups below
        // depend on it, since they use offsets found in the text to find a place in the spans.
        EXPECT_EQ(joined, text) << sample.file;
        for (const Token &token : sample.tokens) {
            const qsizetype at = text.indexOf(QString::fromUtf8(token.text));
            // A token absent from the sample gives -1, which is no offset to look up. It means the
            // sample and the table have drifted apart, and the test ends there.
            ASSERT_GE(at, 0) << sample.file << ": " << token.text;
            const QString className = codeSpanClassAt(*spans, at);
            // For deploy.ps1, "3\n" finds a 3 that ends a line and expects "number". A bare "3"
            // could have matched inside "COM3", where the digit belongs to a string. A mismatch is
            // reported and the loop goes on to the next token.
            EXPECT_EQ(className.toStdString(), token.className) << sample.file << ": " << token.text;
            // Plain text has no class and so no style to look up. "make flash" in README.md is
            // such a token, and its plainness has already been checked above.
            if (className.isEmpty())
                continue;
            // Checks only that a style exists for the class in each brightness, so that a class
            // given by a grammar is also known to the theme. The actual colours are compared in
            // the theme's own test.
            for (const CodeSyntaxBrightness brightness : {CodeSyntaxBrightness::light, CodeSyntaxBrightness::dark})
                EXPECT_TRUE(codeTokenStyleFor(className, brightness)) << className.toStdString();
        }
    }
}

// Languages no grammar package serves: their files show as plain text, in the editor and
// the preview alike, and nothing fails.
TEST(CodeLanguageSamples, LanguagesWithoutAGrammarArePlain)
{
    // Collects the ids in table order for the comparison at the end.
    QStringList plain;
    for (const Sample &sample : samples()) {
        if (!sample.tokens.empty())
            continue;
        const QString id = QString::fromUtf8(sample.languageId);
        plain.append(id);
        EXPECT_FALSE(highlightedCodeSpans(CodeSyntaxBrightness::dark, id, sampleText(sample.file))) << sample.file;
        // The highlighter reports the lack of a grammar right after construction, before it has
        // been given any text.
        CodeSyntaxHighlighter highlighter(id);
        EXPECT_FALSE(highlighter.available()) << sample.file;
    }
    // Fixes which languages may be plain. A row that lost its tokens would otherwise drop out of
    // the token checks unnoticed; here its id would appear as an extra entry. When one of these
    // languages gains a grammar, its row needs tokens and its id leaves this list.
    EXPECT_EQ(plain, QStringList({"dockerfile", "cmake", "protobuf"}));
}

} // namespace
