// Syntax highlighting of the code editor: a full highlight of a 120,000-character
// Python file against highlight.js under node on the same file, both sides on the same
// one processor and then the same two (a two-processor machine has no more to give), and
// the re-highlight after a one-character edit against a 16.7 ms frame (keystroke to
// paint is measured in the real editor column by bench_code_keystroke).
//
// Ours: tree-sitter's parse and highlight query and the styled spans (one string per
// span), the text cut into pieces that one thread per processor takes in turn.
// highlight.js: its highlight into an HTML string on node's one JavaScript thread (V8's
// collector and compiler threads share the same processors).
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

#include <QThread>

#include <cstdio>
#include <sched.h>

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

std::vector<double> fullHighlightTimes(const QString &text, int rounds)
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
    return times;
}

// highlight.js under node on the file, one process for the whole comparison.
class HighlightJs {
public:
    explicit HighlightJs(const QString &path)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("NODE_PATH", ORVEX_HLJS_MODULES);
        node_.setProcessEnvironment(environment);
        node_.start("node", {ORVEX_HLJS_SCRIPT, path});
        if (!node_.waitForStarted())
            fail();
    }

    ~HighlightJs()
    {
        node_.closeWriteChannel();
        if (!node_.waitForFinished(60000) || node_.exitCode() != 0)
            fail();
    }

    std::vector<double> times(int rounds)
    {
        node_.write(QByteArray::number(rounds) + '\n');
        std::vector<double> times;
        while (int(times.size()) < rounds) {
            if (!node_.canReadLine() && !node_.waitForReadyRead(300000))
                fail();
            while (node_.canReadLine())
                times.push_back(node_.readLine().trimmed().toDouble());
        }
        return times;
    }

private:
    [[noreturn]] void fail()
    {
        std::fprintf(stderr, "highlight.js under node failed: %s\n", node_.readAllStandardError().constData());
        std::exit(1);
    }

    QProcess node_;
};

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

// Moves this thread, and every thread and process it starts from now on, onto the first
// `count` processors of `allowed`. The highlighter sizes its pieces by the processors
// the process may use, so it sees the same limit.
bool runOnProcessors(const cpu_set_t &allowed, int count)
{
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &chosen);
            ++taken;
        }
    return CPU_COUNT(&chosen) == count && sched_setaffinity(0, sizeof chosen, &chosen) == 0
           && QThread::idealThreadCount() == count;
}

struct Comparison {
    int processors;
    int pieces;
    double oursMs;
    double hljsMs;
};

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
    // The rounds of the two sides alternate in blocks, so that a change in the machine's
    // load during the run falls on both.
    const int blocks = 3;
    const int roundsPerBlock = 5;
    const int rounds = blocks * roundsPerBlock;
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return 1;
    std::vector<Comparison> comparisons;
    for (const int processors : {1, 2}) {
        if (!runOnProcessors(allowed, processors)) {
            std::fprintf(stderr, "cannot run on %d processors of the %d this process may use\n", processors,
                         CPU_COUNT(&allowed));
            return 1;
        }
        // As highlightedCodeSpans cuts it, and gone before the timed rounds.
        const int pieces = [&] {
            CodeSyntaxHighlighter once("python", CodeSyntaxHighlighter::FirstParse::inPiecesOnce);
            once.update(source);
            return once.firstParsePieces();
        }();
        // The round above and one in node are untimed, so neither side pays its first-use
        // costs in the median. Node starts here, on the processors just chosen.
        HighlightJs highlightJs(path);
        std::vector<double> ours;
        std::vector<double> hljs;
        for (int block = 0; block < blocks; ++block) {
            const std::vector<double> oursBlock = fullHighlightTimes(source, roundsPerBlock);
            const std::vector<double> hljsBlock = highlightJs.times(roundsPerBlock);
            ours.insert(ours.end(), oursBlock.begin(), oursBlock.end());
            hljs.insert(hljs.end(), hljsBlock.begin(), hljsBlock.end());
        }
        comparisons.push_back({processors, pieces, median(ours), median(hljs)});
    }
    sched_setaffinity(0, sizeof allowed, &allowed);
    const double edit = editMs(source, 41);

    std::printf("file: %lld characters of Python; median of %d rounds a side, in %d alternating blocks\n",
                qlonglong(source.size()), rounds, blocks);
    for (const Comparison &c : comparisons)
        std::printf("%d processor(s): tree-sitter full highlight in %d piece(s): %.2f ms; highlight.js under node: "
                    "%.2f ms\n",
                    c.processors, c.pieces, c.oursMs, c.hljsMs);
    std::printf("re-highlight after a one-character edit (median of 41): %.3f ms\n", edit);
    std::printf("one-character re-highlight / 16.7 ms frame (bar <= 0.12): %.3f\n", edit / kFrameMs);
    std::printf("full highlight / highlight.js time ratio, one processor: %.3f\n",
                comparisons[0].oursMs / comparisons[0].hljsMs);
    std::printf("full highlight / highlight.js time ratio, two processors (bar <= 0.5): %.3f\n",
                comparisons[1].oursMs / comparisons[1].hljsMs);
    return 0;
}
