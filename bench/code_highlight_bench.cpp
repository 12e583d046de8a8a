// Syntax highlighting of the code editor: a full highlight of a 120,000-character
// Python file against highlight.js under node on the same file, the re-highlight after a
// one-character edit against a 16.7 ms frame (keystroke to paint is measured in the
// real editor column by bench_code_keystroke).
#include "bench_median.h"
#include "code/syntax/code_highlighted_spans.h"
#include "code/syntax/code_language.h"
#include "code/syntax/code_syntax_highlighter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

// Plausible Python: classes, methods, strings, numbers, comments; each block differs.
QString pythonSource(int length)
{
    QString text = "import math\nimport json\nfrom dataclasses import dataclass\n\n";
    for (int i = 0; text.size() < length; ++i) {
        text += QString("@dataclass\nclass Sensor%1:\n    \"\"\"Reads channel %1 of the board.\"\"\"\n"
                        "    name: str = \"sensor-%1\"\n    scale: float = %2\n\n"
                        "    def read(self, raw: int) -> float:\n"
                        "        # convert the raw count into volts\n"
                        "        value = raw * self.scale / 4096.0\n"
                        "        if value > 3.3 or value < 0:\n            raise ValueError(f\"bad {raw}\")\n"
                        "        return round(math.sqrt(value) * 1.5e-3, 4)\n\n"
                        "    def to_json(self):\n        return json.dumps({\"name\": self.name, \"id\": %1})\n\n")
                    .arg(i)
                    .arg(0.5 + i % 7);
    }
    return text.left(length);
}

double fullHighlightMs(const QString &text, int rounds)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        const auto spans = highlightedCodeSpans(CodeSyntaxBrightness::dark, "python", text);
        times.push_back(clock.nsecsElapsed() / 1e6);
        if (!spans || spans->size() < 1000) {
            std::fprintf(stderr, "highlighting failed\n");
            std::exit(1);
        }
    }
    return median(times);
}

double highlightJsMs(const QString &path, int rounds)
{
    QProcess node;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("NODE_PATH", ORVEX_HLJS_MODULES);
    node.setProcessEnvironment(environment);
    node.start("node", {ORVEX_HLJS_SCRIPT, path, QString::number(rounds)}, QIODevice::ReadOnly);
    if (!node.waitForFinished(300000) || node.exitCode() != 0) {
        std::fprintf(stderr, "highlight.js under node failed: %s\n", node.readAllStandardError().constData());
        std::exit(1);
    }
    return node.readAllStandardOutput().trimmed().toDouble();
}

double editMs(const QString &source, int rounds)
{
    CodeSyntaxHighlighter highlighter("python");
    QString text = source;
    highlighter.update(text);
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        // Type and delete a character at the middle of an identifier, in turn.
        const int at = int(text.indexOf("value = raw", text.size() / 2)) + 3;
        if (i % 2 == 0)
            text.insert(at, u'x');
        else
            text.remove(at, 1);
        QElapsedTimer clock;
        clock.start();
        highlighter.update(text);
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return median(times);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString source = pythonSource(120000);
    const QString path = dir.filePath("sensors.py");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(source.toUtf8()) <= 0)
            return 1;
    }
    const int rounds = 15;
    // One untimed round each, so neither side pays its first-use costs in the median.
    fullHighlightMs(source, 1);
    const double oursMs = fullHighlightMs(source, rounds);
    const double hljsMs = highlightJsMs(path, rounds);
    const double edit = editMs(source, 41);

    std::printf("file: %lld characters of Python; median of %d rounds\n", qlonglong(source.size()), rounds);
    std::printf("tree-sitter full highlight: %.2f ms; highlight.js under node: %.2f ms\n", oursMs, hljsMs);
    std::printf("re-highlight after a one-character edit (median of 41): %.3f ms\n", edit);
    std::printf("one-character re-highlight / 16.7 ms frame (bar <= 0.12): %.3f\n", edit / kFrameMs);
    std::printf("full highlight / highlight.js time ratio (bar <= 0.5): %.3f\n", oursMs / hljsMs);
    return 0;
}
