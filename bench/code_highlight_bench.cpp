// Syntax highlighting of the code editor: a full highlight of a 120,000-character
// Python file, and of a YAML and an XML file of the same size (a robot's parameters and
// its URDF), against highlight.js under node on the same file, both sides on the same
// one processor and then the same two (a two-processor machine has no more to give), and
// the re-highlight after a one-character edit of the Python file against a 16.7 ms frame
// (keystroke to paint is measured in the real editor column by bench_code_keystroke).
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

// Ends at the last whole line that fits, so the file is well formed where its language
// needs it.
QString cutAtLine(const QString &text, int length)
{
    return text.left(text.lastIndexOf(u'\n', length - 1) + 1);
}

// A robot's parameters: nested mappings, lists, strings, numbers, booleans, comments.
QString yamlSource(int length)
{
    QString text = "# Parameters of the rover's nodes\n";
    for (int i = 0; text.size() < length + 1000; ++i) {
        text += QString("wheel_controller_%1:\n  ros__parameters:\n    use_sim_time: false\n"
                        "    update_rate: %2  # Hz\n    joint_name: \"wheel_%1_joint\"\n"
                        "    gains: {p: %3, i: 0.01, d: 0.002}\n    limits:\n      - velocity: 1.5\n"
                        "        effort: %4\n      - position: null\n    frames: ['base_link', 'odom']\n\n")
                    .arg(i)
                    .arg(50 + i % 7 * 10)
                    .arg(0.5 + i % 5)
                    .arg(2.5 + i % 3);
    }
    return cutAtLine(text, length);
}

// A URDF: links and joints with attributes, nested elements and comments.
QString xmlSource(int length)
{
    QString text = "<?xml version=\"1.0\"?>\n<robot name=\"rover\" xmlns:xacro=\"http://www.ros.org/wiki/xacro\">\n";
    const QString end = "</robot>\n";
    for (int i = 0; text.size() < length - end.size(); ++i) {
        text += QString("  <!-- Wheel %1 and its joint -->\n  <link name=\"wheel_%1\">\n    <visual>\n"
                        "      <origin xyz=\"0 0 0\" rpy=\"1.5708 0 0\"/>\n      <geometry>\n"
                        "        <cylinder radius=\"0.033\" length=\"%2\"/>\n      </geometry>\n"
                        "    </visual>\n  </link>\n  <joint name=\"wheel_%1_joint\" type=\"continuous\">\n"
                        "    <parent link=\"base_link\"/>\n    <child link=\"wheel_%1\"/>\n"
                        "    <axis xyz=\"0 1 0\"/>\n  </joint>\n")
                    .arg(i)
                    .arg(0.018 + i % 4 * 0.001);
    }
    return cutAtLine(text, length - int(end.size())) + end;
}

struct BenchLanguage {
    const char *id;       // ours
    const char *hljsName; // highlight.js's
    const char *fileName;
    QString source;
};

std::vector<double> fullHighlightTimes(const BenchLanguage &language, int rounds)
{
    const QString &text = language.source;
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        const auto spans = highlightedCodeSpans(CodeSyntaxBrightness::dark, language.id, text);
        times.push_back(clock.nsecsElapsed() / 1e6);
        if (!spans || spans->size() < 1000) {
            std::fprintf(stderr, "highlighting %s failed\n", language.id);
            std::exit(1);
        }
    }
    return times;
}

// highlight.js under node on the file, one process for the whole comparison.
class HighlightJs {
public:
    HighlightJs(const QString &path, const QString &language)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("NODE_PATH", ORVEX_HLJS_MODULES);
        node_.setProcessEnvironment(environment);
        node_.start("node", {ORVEX_HLJS_SCRIPT, path, language});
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
    const char *language;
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
    std::vector<BenchLanguage> languages = {
        {"python", "python", "sensors.py", pythonSource(120000)},
        {"yaml", "yaml", "rover_params.yaml", yamlSource(120000)},
        {"xml", "xml", "rover.urdf", xmlSource(120000)},
    };
    for (const BenchLanguage &language : languages) {
        QFile file(dir.filePath(language.fileName));
        if (!file.open(QIODevice::WriteOnly) || file.write(language.source.toUtf8()) <= 0)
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
        for (const BenchLanguage &language : languages) {
            // As highlightedCodeSpans cuts it, and gone before the timed rounds.
            const int pieces = [&] {
                CodeSyntaxHighlighter once(language.id, CodeSyntaxHighlighter::FirstParse::inPiecesOnce);
                once.update(language.source);
                return once.firstParsePieces();
            }();
            // The round above and one in node are untimed, so neither side pays its
            // first-use costs in the median. Node starts here, on the processors just chosen.
            HighlightJs highlightJs(dir.filePath(language.fileName), language.hljsName);
            std::vector<double> ours;
            std::vector<double> hljs;
            for (int block = 0; block < blocks; ++block) {
                const std::vector<double> oursBlock = fullHighlightTimes(language, roundsPerBlock);
                const std::vector<double> hljsBlock = highlightJs.times(roundsPerBlock);
                ours.insert(ours.end(), oursBlock.begin(), oursBlock.end());
                hljs.insert(hljs.end(), hljsBlock.begin(), hljsBlock.end());
            }
            comparisons.push_back({language.id, processors, pieces, median(ours), median(hljs)});
        }
    }
    sched_setaffinity(0, sizeof allowed, &allowed);
    const double edit = editMs(languages.front().source, 41);

    std::printf("files: %lld characters of Python, %lld of YAML, %lld of XML; median of %d rounds a side, in %d "
                "alternating blocks\n",
                qlonglong(languages[0].source.size()), qlonglong(languages[1].source.size()),
                qlonglong(languages[2].source.size()), rounds, blocks);
    for (const Comparison &c : comparisons)
        std::printf("%s, %d processor(s): tree-sitter full highlight in %d piece(s): %.2f ms; highlight.js under "
                    "node: %.2f ms\n",
                    c.language, c.processors, c.pieces, c.oursMs, c.hljsMs);
    std::printf("re-highlight after a one-character edit (median of 41): %.3f ms\n", edit);
    std::printf("one-character re-highlight / 16.7 ms frame (bar <= 0.12): %.3f\n", edit / kFrameMs);
    for (const Comparison &c : comparisons)
        if (c.processors == 1)
            std::printf("%s full highlight / highlight.js time ratio, one processor: %.3f\n", c.language,
                        c.oursMs / c.hljsMs);
    for (const Comparison &c : comparisons)
        if (c.processors == 2)
            std::printf("%s full highlight / highlight.js time ratio, two processors (bar <= 0.5): %.3f\n",
                        c.language, c.oursMs / c.hljsMs);
    return 0;
}
