#pragma once

#include <QString>

// The reply the agent view benchmarks stream: 60 KB of Markdown, forty sections of a
// paragraph and a fenced block of seventeen lines, with two tables among them and a
// closing paragraph.
namespace agent_bench_reply {

inline QString markdownReply()
{
    QString text = QStringLiteral("# Building the workspace\n\nThe plan, step by step:\n\n");
    const auto table = [](int rows) {
        QString t = QStringLiteral("| Package | Build | Tests | Notes |\n|:--|--:|:-:|:--|\n");
        for (int r = 0; r < rows; ++r)
            t += QStringLiteral("| talker_%1 | %2 s | ok | uses `rclpy` and **launch** files |\n").arg(r).arg(r * 3 + 1);
        return t + u'\n';
    };
    for (int block = 0; block < 40; ++block) {
        if (block == 13 || block == 29)
            text += table(8);
        text += QStringLiteral("Step %1 edits `node_%1.py` so the node publishes on *topic_%1*; see "
                               "[the docs](https://docs.ros.org/) for the QoS settings.\n\n```python\n").arg(block);
        for (int line = 0; line < 17; ++line)
            text += QStringLiteral("    self.publisher_%1 = self.create_publisher(String, 'topic_%1', %2)  # line %2\n")
                        .arg(block).arg(line);
        text += QStringLiteral("```\n\n");
    }
    text += QStringLiteral("That is all: the workspace builds, and every node publishes on its own topic.\n");
    return text;
}

} // namespace agent_bench_reply
