/*
 * Pins how parseAgentPatch turns patch text into an ordered list of AgentPatchChange values, for
 * unified diffs and for the "*** Begin Patch" envelope alike. Accepted text is compared with a
 * complete expected list, so order, stray entries and both flags count. Refused text goes through
 * failureOf, which hands back the message of the AgentFormatException.
 */
#include "agent/records/agent_format_exception.h"
#include "agent/remote_tools/agent_patch.h"

#include <gtest/gtest.h>

namespace {

// An empty result means the text parsed, so an unexpected success shows up as a mismatch with the
// expected message. Other exception types pass through to the test.
QString failureOf(const QString &patch)
{
    try {
        parseAgentPatch(patch);
    } catch (const AgentFormatException &error) {
        return error.message();
    }
    return {};
}

AgentPatchChange hunk(const QString &path, const QString &oldText, const QString &newText)
{
    return {path, oldText, newText, false, false};
}

TEST(AgentPatchTest, UnifiedDiffGivesHunksNewFilesAndDeletions)
{
    // The tab and time after a path are cut off, the a/ and b/ prefixes are dropped, and the
    // backslash in the readme path becomes a slash. The empty line and the "No newline" marker add
    // nothing to the first hunk's texts.
    const QString patch = QStringLiteral(
        "diff --git a/src/main.py b/src/main.py\n"
        "index 1..2 100644\n"
        "--- a/src/main.py\t2024-01-01 10:00:00\n"
        "+++ b/src/main.py\t2024-01-02 10:00:00\n"
        "@@ -1,3 +1,3 @@ def main\n"
        " import os\n"
        "-print('a')\n"
        "+print('b')\n"
        "\n"
        "\\ No newline at end of file\n"
        "@@ -10,2 +10,2 @@\n"
        "-x = 1\n"
        "+x = 2\n"
        "--- /dev/null\n"
        "+++ b/notes\\readme.txt\n"
        "@@ -0,0 +1,2 @@\n"
        "+first\n"
        "+second\n"
        "--- a/old.txt\n"
        "+++ /dev/null\n"
        "@@ -1 +0,0 @@\n"
        "-gone\n");
    // A new file carries no old text. For a deletion neither text is kept, so the removed line
    // "gone" appears nowhere.
    const QList<AgentPatchChange> expected{
        hunk(QStringLiteral("src/main.py"), QStringLiteral("import os\nprint('a')\n"),
             QStringLiteral("import os\nprint('b')\n")),
        hunk(QStringLiteral("src/main.py"), QStringLiteral("x = 1\n"), QStringLiteral("x = 2\n")),
        {QStringLiteral("notes/readme.txt"), std::nullopt, QStringLiteral("first\nsecond\n"), true, false},
        {QStringLiteral("old.txt"), std::nullopt, std::nullopt, false, true},
    };
    EXPECT_EQ(parseAgentPatch(patch), expected);

    // Carriage-return line ends parse exactly like line feeds.
    QString crlf = patch;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    EXPECT_EQ(parseAgentPatch(crlf), expected);
}

TEST(AgentPatchTest, EnvelopeGivesAddDeleteAndUpdateInOrder)
{
    // Inside an Add File block a line without "+" is still content. The b/ prefix is dropped here
    // too, and an End Patch line with trailing blanks still ends the patch, so after-end.txt gives
    // no change.
    const QString patch = QStringLiteral(
        "some words before\n"
        "*** Begin Patch\n"
        "*** Add File: b/app/new.txt\n"
        "+hello\n"
        "plain line\n"
        "*** Delete File: stale.log\n"
        "\n"
        "*** Update File: app/main.c\n"
        "@@ int main\n"
        " int a;\n"
        "-int b;\n"
        "+int c;\n"
        "*** Move to: app/renamed.c\n"
        "@@\n"
        "-lost\n"
        "*** End Patch  \n"
        "*** Delete File: after-end.txt\n");
    const QList<AgentPatchChange> expected{
        {QStringLiteral("app/new.txt"), std::nullopt, QStringLiteral("hello\nplain line\n"), true, false},
        {QStringLiteral("stale.log"), std::nullopt, std::nullopt, false, true},
        hunk(QStringLiteral("app/main.c"), QStringLiteral("int a;\nint b;\n"), QStringLiteral("int a;\nint c;\n")),
    };
    // The rename line ends the update block; the hunk after it is outside any block.
    EXPECT_EQ(parseAgentPatch(patch), expected);
}

TEST(AgentPatchTest, EveryFormatErrorHasItsMessage)
{
    struct Case {
        const char *name;
        QString patch;
        QString message;
    };
    // A removed line whose own text starts with "-- " looks like a file header, which is why that
    // row asks for +++. "*** Begin Patch " with a trailing blank is no marker line, yet its
    // presence changes the message from "no file changes" to "missing marker".
    const QList<Case> cases{
        {"path of a prefix only", QStringLiteral("*** Begin Patch\n*** Add File: a/\n+x\n*** End Patch\n"),
         QStringLiteral("补丁文件路径无效。")},
        {"header of a prefix only", QStringLiteral("--- a/\n+++ b/\n@@\n-x\n"), QStringLiteral("补丁文件路径无效。")},
        {"path with NUL", QStringLiteral("*** Begin Patch\n*** Add File: a") + QChar(u'\0') + QStringLiteral("b\n+x\n"),
         QStringLiteral("补丁文件路径无效。")},
        {"missing +++", QStringLiteral("--- a/x\n@@\n-x\n"), QStringLiteral("统一补丁缺少 +++ 文件头。")},
        {"--- at the very end", QStringLiteral("--- a/x"), QStringLiteral("统一补丁缺少 +++ 文件头。")},
        {"removed line reading as a header",
         QStringLiteral("--- a/x\n+++ b/x\n@@\n-a\n--- b\n+c\n"), QStringLiteral("统一补丁缺少 +++ 文件头。")},
        {"both paths /dev/null", QStringLiteral("--- /dev/null\n+++ /dev/null\n"), QStringLiteral("补丁缺少文件路径。")},
        {"no file section", QStringLiteral("just text\n"), QStringLiteral("补丁没有文件变更。")},
        {"empty envelope", QStringLiteral("*** Begin Patch\n*** End Patch\n"), QStringLiteral("补丁没有文件变更。")},
        {"marker inside a line", QStringLiteral("*** Begin Patch \n*** Delete File: a\n"),
         QStringLiteral("补丁缺少 *** Begin Patch。")},
        {"only added lines", QStringLiteral("--- a/f.txt\n+++ b/f.txt\n@@\n+new\n"),
         QStringLiteral("文件 f.txt 没有可应用的补丁块。")},
        {"no hunk header", QStringLiteral("*** Begin Patch\n*** Update File: g.txt\n-x\n+y\n*** End Patch\n"),
         QStringLiteral("文件 g.txt 没有可应用的补丁块。")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(failureOf(c.patch), c.message) << c.name;
}

TEST(AgentPatchTest, LinesThatAreNotHunkLinesAreIgnored)
{
    // An empty line inside a hunk is not an empty context line, and a hunk without old
    // lines is skipped while its neighbours are kept.
    const auto changes = parseAgentPatch(
        QStringLiteral("--- a/k\n+++ b/k\n@@\n+only added\n@@\n a\n\n-b\n+c\n"));
    ASSERT_EQ(changes.size(), 1);
    // The first hunk has no old text to look for and disappears. In the second, "a" goes to both
    // sides, "b" to the old text and "c" to the new.
    EXPECT_EQ(changes[0], hunk(QStringLiteral("k"), QStringLiteral("a\nb\n"), QStringLiteral("a\nc\n")));
}

} // namespace
