#include "code/syntax/code_highlighted_spans.h"
#include "code/syntax/code_syntax_editing_controller.h"
#include "code/syntax/code_syntax_highlighter.h"
#include "code/syntax/code_span_class.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

namespace {

using B = CodeSyntaxBrightness;

// The class name of the span that holds the first occurrence of a word.
QString classOf(const std::vector<CodeStyledSpan> &spans, const QString &text, const QString &word)
{
    return codeSpanClassAt(spans, text.indexOf(word));
}

QString joined(const std::vector<CodeStyledSpan> &spans)
{
    QString text;
    for (const CodeStyledSpan &span : spans)
        text += span.text;
    return text;
}

TEST(CodeHighlighting, PythonAndCppTokensGetTheirClasses)
{
    const QString python = "import os\n\n@cached\ndef area(radius, scale=2):\n"
                           "    \"\"\"Area.\"\"\"\n    return 3.14 * radius ** 2  # circle\n"
                           "print(True, None, 'x\\n')\nmeasure(LIMIT)\nkind = Sensor\n";
    const auto spans = highlightedCodeSpans(B::dark, "python", python);
    ASSERT_TRUE(spans);
    EXPECT_EQ(joined(*spans), python);
    const struct {
        const char *word;
        const char *className;
    } pythonCases[] = {
        {"import", "keyword"}, {"def", "keyword"},  {"area", "function"}, {"\"\"\"Area", "string"},
        {"3.14", "number"},    {"# circle", "comment"}, {"True", "literal"}, {"print", "built_in"},
        {"return", "keyword"}, {"'x", "string"},
        // The same #match? predicates over different names: a builtin call and another,
        // a name in capitals and a capitalised one.
        {"measure", "function"}, {"LIMIT", ""}, {"Sensor", "class"},
    };
    for (const auto &c : pythonCases)
        EXPECT_EQ(classOf(*spans, python, c.word), QString::fromUtf8(c.className)) << c.word;
    const CodeStyledSpan &comment = spans->at(std::size_t(std::find_if(spans->begin(), spans->end(), [](const auto &s) {
                                                              return s.className == "comment";
                                                          }) - spans->begin()));
    ASSERT_TRUE(comment.style);
    EXPECT_TRUE(comment.style->italic);
    EXPECT_EQ(comment.style->color->name(), QStringLiteral("#7f8c98"));

    const QString cpp = "#include <vector>\n// note\nint main() {\n  return 42 + \"s\"[0];\n}\n";
    const auto cppSpans = highlightedCodeSpans(B::light, "cpp", cpp);
    ASSERT_TRUE(cppSpans);
    EXPECT_EQ(joined(*cppSpans), cpp);
    const struct {
        const char *word;
        const char *className;
    } cppCases[] = {
        {"#include", "keyword"}, {"// note", "comment"}, {"int", "type"}, {"main", "function"},
        {"return", "keyword"},   {"42", "number"},       {"\"s\"", "string"}, {"<vector>", "string"},
    };
    for (const auto &c : cppCases)
        EXPECT_EQ(classOf(*cppSpans, cpp, c.word), QString::fromUtf8(c.className)) << c.word;
}

TEST(CodeHighlighting, EmptyOverLongAndUnknownTextsAreNotHighlighted)
{
    EXPECT_FALSE(highlightedCodeSpans(B::dark, "python", QString()));
    const QString line = QStringLiteral("x = 1\n");
    const QString atLimit = line.repeated(kCodeHighlightLimit / line.size());
    ASSERT_EQ(atLimit.size(), kCodeHighlightLimit);
    EXPECT_TRUE(highlightedCodeSpans(B::dark, "python", atLimit));
    EXPECT_FALSE(highlightedCodeSpans(B::dark, "python", atLimit + u' '));
    EXPECT_FALSE(highlightedCodeSpans(B::dark, "dockerfile", line));
    EXPECT_FALSE(highlightedCodeSpans(B::dark, "no-such-grammar", line));
}

// Every edit re-highlights only what it touches, and the result equals a fresh highlight.
TEST(CodeHighlighting, IncrementalUpdatesMatchAFreshHighlight)
{
    QString text = "def f(a):\n    return a + 1\n\nclass K:\n    x = 'v'\n";
    CodeSyntaxHighlighter incremental("python");
    incremental.update(text);
    const struct {
        int at;
        int remove;
        const char *insert;
    } edits[] = {
        {4, 0, "g"},        // inside a name
        {25, 0, "\"\"\""},  // opens a string that swallows the rest
        {25, 3, ""},        // closes it again
        {0, 0, "# "},       // comments the first line
        {0, 2, ""},
        {10, 0, "\n"},      // splits a line
        {int(text.size()), 0, "\nwhile True:\n    pass"},
    };
    for (const auto &edit : edits) {
        text.replace(std::min(edit.at, int(text.size())), edit.remove, QString::fromUtf8(edit.insert));
        const CodeSyntaxChange change = incremental.update(text);
        EXPECT_FALSE(change.empty()) << edit.insert;
        CodeSyntaxHighlighter fresh("python");
        fresh.update(text);
        EXPECT_EQ(incremental.classes(), fresh.classes()) << "after inserting '" << edit.insert << "'";
    }
    EXPECT_TRUE(incremental.update(text).empty());
}

// The same for Markdown, whose inline text a second grammar highlights over the first
// (edits inside, into and out of its inline nodes), and for a language of two dialects,
// whose edits keep the dialect its first parse chose.
TEST(CodeHighlighting, IncrementalUpdatesOfInjectedAndDialectGrammarsMatchAFreshHighlight)
{
    const struct {
        const char *language;
        QString text;
        std::vector<std::pair<QString, QString>> edits; // replace the first occurrence
    } cases[] = {
        {"markdown",
         "# Rover\n\nDrives **two** wheels,\nslowly *when\nturning* left.\n\n- Run `make`\n- Read the [guide](docs.md)\n\n"
         "> Keep it dry.\n",
         {{"two", "two *left*"}, {"Rover", "Rover `v2`"}, {"- Run", "1. Run"}, {"**two**", "two"},
          {"> Keep", "Keep"}, {"*when", "when"}, {"when", "*when"}}},
        {"xml",
         "<?xml version=\"1.0\"?>\n<robot name=\"r\">\n  <link name=\"base\"/>\n  <!-- wheels -->\n</robot>\n",
         {{"base", "base_link"}, {"<!-- wheels -->", "<joint name=\"j\" type=\"fixed\"/>"}, {"\"r\"", "\"rover\""}}},
    };
    for (const auto &c : cases) {
        QString text = c.text;
        CodeSyntaxHighlighter incremental(c.language);
        incremental.update(text);
        for (const auto &[from, to] : c.edits) {
            text.replace(text.indexOf(from), from.size(), to);
            incremental.update(text);
            CodeSyntaxHighlighter fresh(c.language);
            fresh.update(text);
            EXPECT_EQ(incremental.dialect(), fresh.dialect()) << c.language;
            EXPECT_EQ(incremental.classes(), fresh.classes()) << c.language << " after '" << to.toStdString() << "'";
        }
    }
}

// A large first text is parsed and painted in pieces on several threads. The classes
// are those of a whole parse: where the cuts fall between top-level items, where one
// falls inside a string (its lines include blank ones and lines at the margin), and
// where the text ends in an error; edits then go on from the whole tree, or, for a text
// highlighted once, from scratch.
TEST(CodeHighlighting, ALargeFirstTextHighlightsInPiecesAsWhole)
{
    const auto repeated = [](const QString &block, int count) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QString(block).replace(QStringLiteral("%1"), QString::number(i));
        return text;
    };
    const QString python = repeated("@dataclass\nclass Sensor%1:\n    \"\"\"Channel %1.\"\"\"\n    scale: float = 1.5\n\n"
                                    "    def read(self, raw: int) -> float:\n        # volts\n"
                                    "        return raw * self.scale / 4096.0\n\n",
                                    200);
    const QString note = "NOTE = \"\"\"\n" + repeated("\nkeep line %1\n", 900) + "\"\"\"\n\n";
    const QString urdfLinks = repeated("  <link name=\"wheel_%1\">\n    <visual>\n      <cylinder radius=\"0.033\" "
                                       "length=\"0.02\"/>\n    </visual>\n  </link>\n",
                                       500);
    const struct {
        const char *language;
        QString text;
        bool inPieces;
    } cases[] = {
        {"python", python + python, true},
        // More pieces than the four threads there are at most: each thread takes several.
        {"python", python.repeated(4), true},
        {"python", python + note + python, false},
        {"python", python + python + "def broken(:\n    pass\n", true},
        {"cpp", repeated("// Reads channel %1.\nint readChannel%1(int raw)\n{\n    return raw * %1 + 0x1F;\n}\n\n", 700), true},
        {"javascript", repeated("function read%1(raw) {\n  const scale = %1.5;\n  return `v${raw * scale}`;\n}\n\n", 800), true},
        // XML is cut between the root's children, each piece parsed inside the root.
        {"xml", "<?xml version=\"1.0\"?>\n<!-- rover -->\n<robot name=\"rover\">\n" + urdfLinks + "</robot>\n", true},
        // A cut that falls inside a comment spanning lines like the children's parses whole.
        {"xml", "<robot name=\"rover\">\n  <!--\n" + urdfLinks + "  -->\n  <link name=\"last\"/>\n</robot>\n", false},
    };
    // One processor: nothing to share the work with.
    const bool canCut = QThread::idealThreadCount() >= 2;
    for (const auto &c : cases) {
        ASSERT_GE(c.text.size(), 40000) << c.language;
        CodeSyntaxHighlighter pieces(c.language);
        CodeSyntaxHighlighter once(c.language, CodeSyntaxHighlighter::FirstParse::inPiecesOnce);
        CodeSyntaxHighlighter whole(c.language, CodeSyntaxHighlighter::FirstParse::whole);
        pieces.update(c.text);
        once.update(c.text);
        whole.update(c.text);
        EXPECT_EQ(pieces.firstParsePieces() > 1, c.inPieces && canCut) << c.language;
        EXPECT_EQ(once.firstParsePieces(), pieces.firstParsePieces()) << c.language;
        EXPECT_EQ(whole.firstParsePieces(), 1);
        EXPECT_EQ(pieces.classes(), whole.classes()) << c.language;
        EXPECT_EQ(once.classes(), whole.classes()) << c.language;
        QString edited = c.text;
        edited.insert(int(edited.size()) / 2, QStringLiteral("\nvalue = 1\n"));
        pieces.update(edited);
        once.update(edited);
        whole.update(edited);
        EXPECT_EQ(pieces.classes(), whole.classes()) << c.language << " after an edit";
        EXPECT_EQ(once.classes(), whole.classes()) << c.language << " after an edit";
    }
}

// A QML TextEdit's document, as the editor hands it to the controller.
class ShownDocument {
public:
    ShownDocument()
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nTextEdit { textFormat: TextEdit.PlainText }", QUrl());
        item.reset(qobject_cast<QQuickItem *>(component.create()));
    }
    QQuickTextDocument *quickDocument() const { return item->property("textDocument").value<QQuickTextDocument *>(); }
    QTextDocument *document() const { return quickDocument()->textDocument(); }
    void show(const QString &text) { item->setProperty("text", text); }

    // The colour painted at an offset, or an invalid colour when it is plain.
    QColor colourAt(int offset) const
    {
        const QTextBlock block = document()->findBlock(offset);
        for (const QTextLayout::FormatRange &range : block.layout()->formats())
            if (offset - block.position() >= range.start && offset - block.position() < range.start + range.length)
                return range.format.foreground().color();
        return {};
    }

private:
    QQmlEngine engine;
    std::unique_ptr<QQuickItem> item;
};

TEST(CodeSyntaxEditingController, PaintsTheShownTextAndFollowsBrightnessComposingAndLanguage)
{
    ShownDocument shown;
    CodeSyntaxEditingController controller;
    const QString source = "def f():\n    return 1\n";
    shown.show(source);
    controller.setText(source);
    controller.attachDocument(shown.quickDocument());
    EXPECT_FALSE(shown.colourAt(0).isValid()) << "no language yet";

    controller.configure(true, "/home/pi/app/main.py");
    EXPECT_EQ(controller.languageLabel(), "Python");
    EXPECT_TRUE(controller.highlighted());
    EXPECT_EQ(shown.colourAt(0).name(), "#ff7ab2");

    controller.setSelection(3, 3); // a caret move keeps the colours
    EXPECT_TRUE(controller.highlighted());

    controller.configure(false, "/home/pi/app/main.py");
    EXPECT_EQ(shown.colourAt(0).name(), "#9b2393");

    controller.setComposing(true);
    EXPECT_FALSE(shown.colourAt(0).isValid());
    controller.setComposing(false);
    EXPECT_EQ(shown.colourAt(0).name(), "#9b2393");

    // An edit, as the editor makes it: the document first, then the controller.
    const QString edited = "x = 5\n" + source;
    shown.show(edited);
    controller.setText(edited);
    EXPECT_EQ(shown.colourAt(int(edited.indexOf("def"))).name(), "#9b2393");
    EXPECT_EQ(shown.colourAt(4).name(), "#1c00cf");

    controller.configure(false, "notes.txt");
    EXPECT_EQ(controller.languageLabel(), QString());
    EXPECT_FALSE(shown.colourAt(int(edited.indexOf("def"))).isValid());
    EXPECT_FALSE(controller.highlighted());

    controller.configure(true, "main.cpp");
    const QString big = QString("int x;\n").repeated(kCodeHighlightLimit / 7 + 1);
    shown.show(big);
    controller.setText(big);
    EXPECT_FALSE(shown.colourAt(0).isValid()) << "over the limit";
}

} // namespace
