/*
 * Checks the catalogue sent to the model, path resolution, result texts and the folder listing as
 * plain functions, then reading, searching, writing, editing, patching, skills, the folder picker
 * and connection sharing on an SSH test device. A call names a tool and gives JSON arguments;
 * paths are held inside the working root, and the device's output, errors and exit status become
 * the result text. That root is the home folder until selectWorkingDirectory changes it. shell()
 * prepares and inspects files without the tools. The last suite repeats the main routes with
 * busybox applets alone.
 */
#include "remote_tools_test_support.h"

#include "agent/remote_tools/agent_remote_script_runner.h"
#include "agent/remote_tools/agent_remote_scripts.h"
#include "agent/remote_tools/agent_remote_tool_catalogue.h"
#include "device_tools/ssh/ssh_exceptions.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>

namespace {

using Json = nlohmann::ordered_json;

TEST(AgentRemoteToolCatalogueTest, OffersEverythingButSkillWithExactSchemas)
{
    const auto &all = agentRemoteToolDefinitions();
    // Later lines index up to 21, so a wrong size has to end the test here.
    ASSERT_EQ(all.size(), 22);
    QStringList names;
    for (const auto &tool : agentRemoteToolsOffered())
        names.append(tool.name);
    EXPECT_EQ(names, (QStringList{"get_device_info", "web_fetch", "WebFetch", "list_directory", "read_file",
                                  "search_files", "find_files", "edit_file", "update_tasks", "write_file",
                                  "run_command", "Read", "Glob", "Grep", "Write", "MultiEdit", "Edit", "ApplyPatch",
                                  "Bash", "TodoWrite", "AskUserQuestion"}));
    // Skill is defined but not offered, and execute still answers it. Entries after it sit one
    // place further on than in the offered list: the question tool is 21 here and 20 there.
    EXPECT_EQ(all[19].name, QStringLiteral("Skill"));

    // Key order and values as sent to the model.
    EXPECT_EQ(all[0].parameters.dump(), R"({"type":"object","properties":{},"additionalProperties":false})");
    EXPECT_EQ(all[18].parameters.dump(),
              R"({"type":"object","required":["command"],"properties":{"command":{"type":"string"},)"
              R"("timeout_seconds":{"type":"integer","minimum":1,"maximum":60}},"additionalProperties":false})");
    EXPECT_EQ(all[7].parameters.dump(),
              R"({"type":"object","required":["path","edits"],"properties":{"path":{"type":"string"},)"
              R"("edits":{"type":"array","minItems":1,"items":{"type":"object","required":["old","new"],)"
              R"("properties":{"old":{"type":"string"},"new":{"type":"string"},"replaceAll":{"type":"boolean"}},)"
              R"("additionalProperties":false}}},"additionalProperties":false})");
    EXPECT_EQ(all[8].parameters["properties"]["tasks"]["items"]["properties"]["status"].dump(),
              R"({"type":"string","enum":["pending","in_progress","completed"]})");
    EXPECT_EQ(all[2].description, all[1].description);
    EXPECT_EQ(all[2].parameters, all[1].parameters);
    // The question tool has no additionalProperties anywhere.
    EXPECT_EQ(all[21].parameters.dump().find("additionalProperties"), std::string::npos);
    EXPECT_EQ(all[21].parameters["properties"]["questions"]["maxItems"], 4);
    EXPECT_EQ(all[21].parameters["properties"]["questions"]["items"]["properties"]["options"]["minItems"], 2);
    EXPECT_EQ(all[19].parameters["properties"]["skill"]["description"], "设备可用 Skill 列表中的准确名称。");
}

TEST(AgentRemoteToolPathTest, ToolPathsStayInsideTheWorkingRoot)
{
    const std::optional<QString> root = QStringLiteral("/home/pi/work");
    struct Case {
        QString path;
        QString resolved; // empty: refused with message
        QString message;
    };
    // Repeated slashes are merged while a "." in the middle stays, and "~" stands for the working
    // root. /home/pi/workshop begins with the same letters as the root, so a plain prefix
    // comparison would let it in; the match has to end at a slash. ".." gets a message of its own,
    // apart from the one for paths outside the root.
    const QList<Case> cases{
        {"", "/home/pi/work", {}},
        {" . ", "/home/pi/work", {}},
        {"~", "/home/pi/work", {}},
        {"~/a.txt", "/home/pi/work/a.txt", {}},
        {"src//./main.py", "/home/pi/work/src/./main.py", {}},
        {"/home/pi/work//x", "/home/pi/work/x", {}},
        {"/home/pi/work", "/home/pi/work", {}},
        {"../etc", {}, "路径不能包含 ..。"},
        {"a/../../b", {}, "路径不能包含 ..。"},
        {"/home/pi/workshop/x", {}, "只能访问设备用户工作目录。"},
        {"/etc/passwd", {}, "只能访问设备用户工作目录。"},
    };
    for (const Case &c : cases) {
        try {
            EXPECT_EQ(AgentRemoteScripts::resolvePath(root, c.path), c.resolved) << s(c.path);
            // Reached when the path was accepted: a row that expects a refusal fails here, while a
            // row that expects a path fails in the catch block when it is refused.
            EXPECT_TRUE(c.message.isEmpty()) << s(c.path);
        } catch (const SshConnectionException &error) {
            EXPECT_EQ(error.message(), c.message) << s(c.path);
        }
    }
    try {
        // No root means no connection yet. The path itself would be acceptable, so the refusal
        // comes from the missing root.
        AgentRemoteScripts::resolvePath(std::nullopt, QStringLiteral("a"));
        FAIL();
    } catch (const SshConnectionException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("SSH 尚未连接。"));
    }
}

TEST(AgentRemoteToolResultTest, ResultTextJoinsPartsAndCapsAt20000)
{
    // Trailing blanks and line feeds go from both streams, standard error gets a heading, and exit
    // status 0 is not mentioned.
    EXPECT_EQ(agentCommandResult({"out  \n\n", "warn\n", 0}).output, QStringLiteral("out\nstderr:\nwarn"));
    EXPECT_TRUE(agentCommandResult({"out", "", 0}).success);
    const auto failedRun = agentCommandResult({"", " \n", 2});
    EXPECT_EQ(failedRun.output, QStringLiteral("exit code: 2"));
    EXPECT_FALSE(failedRun.success);
    // A process that ends without a status counts as failed, even with output.
    const auto unknown = agentCommandResult({"x", "", std::nullopt});
    EXPECT_EQ(unknown.output, QStringLiteral("x\nexit code: unknown"));
    EXPECT_FALSE(unknown.success);
    EXPECT_EQ(agentCommandResult({"", "", 0}).output, QStringLiteral("(没有输出)"));
    EXPECT_TRUE(agentCommandResult({"", "", 0}).success);

    // 20000 characters pass untouched; of 20001 the first 20000 are kept and the notice is added
    // on top, so a cut result is longer than the cap.
    const QString exact(20000, u'a');
    EXPECT_EQ(agentCommandResult({exact, "", 0}).output, exact);
    EXPECT_EQ(agentCommandResult({exact + u'b', "", 0}).output,
              exact + QStringLiteral("\n\n[输出过长，已截断。请缩小搜索范围或分段读取。]"));
}

TEST(AgentRemoteDirectoryListingTest, ParentNeverLeavesTheHomeFolder)
{
    // The walk upwards stops at home: /home/pi/a/b goes to /home/pi/a, that goes to /home/pi, and
    // home itself has no parent. A path outside home, such as /srv/x, leads back to home instead
    // of /srv.
    const QString home = QStringLiteral("/home/pi");
    EXPECT_EQ(AgentRemoteDirectoryListing(home, home, {}).parentPath(), std::nullopt);
    EXPECT_EQ(AgentRemoteDirectoryListing("/home/pi/a/b", home, {}).parentPath(), QStringLiteral("/home/pi/a"));
    EXPECT_EQ(AgentRemoteDirectoryListing("/home/pi/a", home, {}).parentPath(), home);
    EXPECT_EQ(AgentRemoteDirectoryListing("/srv/x", home, {}).parentPath(), home);
    EXPECT_EQ(AgentRemoteDirectoryListing("/srv", home, {}).parentPath(), home);
    EXPECT_EQ(AgentRemoteDirectoryListing(home, home, {"/home/pi/b", "/home/pi/A", "/home/pi/c"}).directories(),
              (QStringList{"/home/pi/A", "/home/pi/b", "/home/pi/c"}));
}

// Adds nothing to the base fixture; its name makes it a suite, and the tests of a suite share one
// device user. Files left in the home folder can therefore still be there for a later test, so new
// tests need file names of their own.
class AgentRemoteFileToolsTest : public RemoteToolsTest {};

TEST_F(AgentRemoteFileToolsTest, ConnectsToTheHomeFolderAndAnswersTheSimpleTools)
{
    // The tools connect on the first call, so home and working root are read after it.
    const auto info = call(QStringLiteral("get_device_info"));
    EXPECT_TRUE(info.success) << s(info.output);
    EXPECT_TRUE(info.output.contains(QStringLiteral("python3: "))) << s(info.output);
    EXPECT_EQ(tools_->homeDirectory(), home());
    EXPECT_EQ(tools_->workingRoot(), home());

    const auto tasks = call(QStringLiteral("TodoWrite"), Json{{"todos", Json::array()}});
    EXPECT_TRUE(tasks.success);
    EXPECT_EQ(tasks.output, QStringLiteral("任务清单已更新。"));
    // The question tool is offered in the catalogue, but a call to it is not answered here.
    const auto question = call(QStringLiteral("AskUserQuestion"), Json{{"questions", Json::array()}});
    EXPECT_FALSE(question.success);
    EXPECT_EQ(question.output, QStringLiteral("不支持的工具。"));

    // The message uses the argument name of the tool that was called, file_path for Read.
    const auto missing = call(QStringLiteral("Read"));
    EXPECT_EQ(missing.output, QStringLiteral("工具参数 file_path 不能为空。"));
    const auto outside = call(QStringLiteral("read_file"), Json{{"path", "/etc/passwd"}});
    EXPECT_EQ(outside.output, QStringLiteral("只能访问设备用户工作目录。"));
    EXPECT_FALSE(outside.success);

    EXPECT_TRUE(AgentRemoteTools::isFileMutation({"1", "ApplyPatch", {}}));
    EXPECT_FALSE(AgentRemoteTools::isFileMutation({"1", "Bash", {}}));
    EXPECT_TRUE(AgentRemoteTools::isCommandExecution({"1", "run_command", {}}));
}

TEST_F(AgentRemoteFileToolsTest, ReadsWindowsOfNumberedLines)
{
    shell(QStringLiteral("seq 1 2500 | sed 's/^/line /' > big.txt"));
    const auto first = call(QStringLiteral("Read"), Json{{"file_path", "big.txt"}});
    ASSERT_TRUE(first.success) << s(first.output);
    const QStringList lines = first.output.split(u'\n');
    // Without a limit the window is 500 lines. Numbers are padded to six places and followed by
    // one blank.
    EXPECT_EQ(lines.size(), 500);
    EXPECT_EQ(lines.first(), QStringLiteral("     1 line 1"));
    EXPECT_EQ(lines.last(), QStringLiteral("   500 line 500"));

    struct Case {
        Json arguments;
        QString firstLine;
        qsizetype count;
    };
    const QList<Case> cases{
        {Json{{"path", "big.txt"}, {"offset", 2498}, {"limit", 10}}, "  2499 line 2499", 2},
        {Json{{"path", "~/big.txt"}, {"offset", -5}, {"limit", 0}}, "     1 line 1", 1},
        {Json{{"file_path", "big.txt"}, {"offset", "7"}, {"limit", 2.9}}, "     8 line 8", 2},
        {Json{{"file_path", "big.txt"}, {"limit", 5000}}, "     1 line 1", 2000},
    };
    // 2000 numbered lines come to about 32900 characters, so that row ends with the cut notice and
    // its count merely selects the branch.
    for (const Case &c : cases) {
        const auto result = call(QStringLiteral("read_file"), c.arguments);
        const QStringList window = result.output.split(u'\n');
        EXPECT_EQ(window.first(), c.firstLine) << c.arguments.dump();
        // Windows over 20000 characters are cut with the notice.
        if (c.count < 1000)
            EXPECT_EQ(window.size(), c.count) << c.arguments.dump();
        else
            EXPECT_TRUE(result.output.endsWith(QStringLiteral("[输出过长，已截断。请缩小搜索范围或分段读取。]")));
    }
    // Skipping past the end is no error, unlike the missing file below.
    const auto beyond = call(QStringLiteral("Read"), Json{{"file_path", "big.txt"}, {"offset", 3000}});
    EXPECT_TRUE(beyond.success);
    EXPECT_EQ(beyond.output, QStringLiteral("(没有输出)"));

    const auto absent = call(QStringLiteral("Read"), Json{{"file_path", "absent.txt"}});
    EXPECT_FALSE(absent.success);
    EXPECT_TRUE(absent.output.endsWith(QStringLiteral("exit code: 2"))) << s(absent.output);
}

TEST_F(AgentRemoteFileToolsTest, SearchesAndFindsWithTheirLimits)
{
    // 250 matching files exceed the cap of 200. The .git folder and the file with a NUL byte also
    // contain the word and have to stay out of the results.
    shell(QStringLiteral("mkdir -p proj/src proj/.git && cd proj && "
                         "printf 'alpha\\nneedle one\\n' > src/a.py && printf 'needle two\\n' > src/b.txt && "
                         "printf 'needle in git\\n' > .git/config && printf 'needle\\0binary' > blob.bin && "
                         "for i in $(seq 1 250); do echo needle > many_$i.log; done"));
    // The blanks around the include filter are trimmed; kept, they would stop a.py from matching.
    const auto included = call(QStringLiteral("Grep"), Json{{"pattern", "needle"}, {"path", "proj/src"}, {"include", " *.py "}});
    EXPECT_EQ(included.output, QStringLiteral("%1/proj/src/a.py:2:needle one").arg(home()));

    // query is used when both names are given. It is a regular expression: e* takes both letters
    // of "needle", and the blank and t rule out "needle one".
    const auto queryWins = call(QStringLiteral("search_files"),
                                Json{{"query", "ne*dle t"}, {"pattern", "alpha"}, {"path", "proj/src"}});
    EXPECT_EQ(queryWins.output, QStringLiteral("%1/proj/src/b.txt:1:needle two").arg(home()));

    const auto many = call(QStringLiteral("Grep"), Json{{"pattern", "needle"}, {"path", "proj"}});
    EXPECT_EQ(many.output.split(u'\n').size(), 200);
    EXPECT_FALSE(many.output.contains(QStringLiteral(".git")));
    EXPECT_FALSE(many.output.contains(QStringLiteral("blob.bin")));

    // A pattern beginning with two dashes must be taken as a pattern, not as an option. Finding
    // nothing is a success, not a failure.
    const auto none = call(QStringLiteral("Grep"), Json{{"pattern", "-- no such"}, {"path", "proj/src"}});
    EXPECT_TRUE(none.success);
    EXPECT_EQ(none.output, QStringLiteral("(没有输出)"));
    EXPECT_EQ(call(QStringLiteral("Grep"), Json{{"pattern", "  "}}).output, QStringLiteral("搜索内容不能为空。"));

    // Without a path the search starts at the working root, here the home folder.
    const auto found = call(QStringLiteral("Glob"), Json{{"pattern", " *.py "}});
    EXPECT_EQ(found.output, QStringLiteral("%1/proj/src/a.py").arg(home()));
    const auto capped = call(QStringLiteral("find_files"), Json{{"pattern", "many_*"}, {"path", "proj"}});
    EXPECT_EQ(capped.output.split(u'\n').size(), 200);
}

TEST_F(AgentRemoteFileToolsTest, WritesLargeFilesAndNewFoldersButNotThroughEscapingLinks)
{
    // 200000 characters of CJK text: 600000 UTF-8 bytes, far over one command argument.
    const QString content = QString(200000 - 1, QChar(0x4E2D)) + u'\n';
    const auto written = call(QStringLiteral("Write"), Json{{"file_path", "deep/er/中文.txt"}, {"content", s(content)}});
    ASSERT_TRUE(written.success) << s(written.output);
    EXPECT_EQ(written.output, QStringLiteral("(没有输出)"));
    // The digest is compared on the device because Read cuts its text at 20000 characters.
    const QByteArray digest = QCryptographicHash::hash(content.toUtf8(), QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(shellOut(QStringLiteral("sha256sum deep/er/中文.txt | cut -d' ' -f1")).trimmed().toLatin1(), digest);

    // One character over the limit, which counts characters and not bytes: the 200000 characters
    // above took about 600000 bytes and were accepted.
    const auto tooLong = call(QStringLiteral("write_file"), Json{{"path", "x.txt"}, {"content", std::string(200001, 'a')}});
    EXPECT_FALSE(tooLong.success);
    EXPECT_EQ(tooLong.output, QStringLiteral("文件内容超过 200 KB，已拒绝写入。"));
    EXPECT_EQ(shell(QStringLiteral("test -e x.txt")).exitCode, 1);

    shell(QStringLiteral("mkdir -p /tmp/%1-out && ln -s /tmp/%1-out linked && ln -s /tmp/%1-out/f.txt escape.txt")
              .arg(sshd_->user()));
    // linked/new does not exist yet, so the check has to follow the part of the path that does
    // exist before a folder is made.
    const auto throughFolder = call(QStringLiteral("Write"), Json{{"file_path", "linked/new/f.txt"}, {"content", "x"}});
    EXPECT_EQ(throughFolder.output,
              QStringLiteral("stderr:\n目标文件的父目录通过符号链接离开了设备工作目录，已拒绝写入。\nexit code: 126"));
    // The link dangles, since f.txt was not made. An existence test would call escape.txt a new
    // file, and writing it would create the target outside the root.
    const auto throughFile = call(QStringLiteral("Write"), Json{{"file_path", "escape.txt"}, {"content", "x"}});
    EXPECT_EQ(throughFile.output,
              QStringLiteral("stderr:\n目标文件通过符号链接离开了设备工作目录，已拒绝写入。\nexit code: 126"));
    // An empty listing shows that neither the folder new nor f.txt was created outside the root.
    EXPECT_EQ(shellOut(QStringLiteral("ls -A /tmp/%1-out; rm -rf /tmp/%1-out").arg(sshd_->user())), QString());
}

TEST_F(AgentRemoteFileToolsTest, ExactEditsReplaceInOrderWithTheirMessages)
{
    shell(QStringLiteral("printf 'a = 1\\na = 1\\na = 1\\n' > three.txt"));
    // Without replace_all the first of the three matches alone changes; the next call then finds
    // the remaining two.
    const auto first = call(QStringLiteral("Edit"),
                            Json{{"file_path", "three.txt"}, {"old_string", "a = 1"}, {"new_string", "b = 2"}});
    EXPECT_EQ(first.output, QStringLiteral("(没有输出)\n已完成 1 处替换。"));
    EXPECT_TRUE(first.success);
    const auto all = call(QStringLiteral("Edit"), Json{{"file_path", "three.txt"},
                                                       {"old_string", "a = 1"},
                                                       {"new_string", "c"},
                                                       {"replace_all", true}});
    EXPECT_EQ(all.output, QStringLiteral("(没有输出)\n已完成 2 处替换。"));
    EXPECT_EQ(shellOut(QStringLiteral("cat three.txt")), QStringLiteral("b = 2\nc\nc\n"));

    // The second edit matches text that the first one made.
    const auto chained = call(QStringLiteral("MultiEdit"),
                              Json{{"file_path", "three.txt"},
                                   {"edits", Json::array({Json{{"old_string", "b = 2"}, {"new_string", "d = 4"}},
                                                          "not an object",
                                                          Json{{"old_string", "d = 4\nc"}, {"new_string", "e"}}})}});
    // The lines go from "b = 2", "c", "c" to "d = 4", "c", "c" and then to "e", "c", as the second
    // edit spans a line feed. The entry that is no object is skipped and not counted.
    EXPECT_EQ(chained.output, QStringLiteral("(没有输出)\n已完成 2 处替换。"));
    const auto lower = call(QStringLiteral("edit_file"),
                            Json{{"path", "three.txt"}, {"edits", Json::array({Json{{"old", "e"}, {"new", "f"}, {"replaceAll", "true"}}})}});
    // edit_file calls the same fields old, new and replaceAll, and the flag may come as text; with
    // a single e the count is 1 either way.
    EXPECT_EQ(lower.output, QStringLiteral("(没有输出)\n已完成 1 处替换。"));
    EXPECT_EQ(shellOut(QStringLiteral("cat three.txt")), QStringLiteral("f\nc\n"));

    struct Case {
        Json arguments;
        QString message;
    };
    // Edits that are no list are treated like an empty list. These failures report their message
    // alone, without an exit code.
    const QList<Case> cases{
        {Json{{"file_path", "three.txt"}, {"edits", Json::array()}}, "至少需要一处编辑。"},
        {Json{{"file_path", "three.txt"}, {"edits", "text"}}, "至少需要一处编辑。"},
        {Json{{"file_path", "three.txt"}, {"old_string", ""}, {"new_string", "x"}}, "编辑内容中的 old 不能为空。"},
        {Json{{"file_path", "three.txt"}, {"old_string", "zzz"}, {"new_string", "x"}}, "未找到要替换的内容：zzz"},
        {Json{{"file_path", "absent.txt"}, {"old_string", "a"}, {"new_string", "x"}}, "无法读取待编辑文件。"},
    };
    for (const Case &c : cases) {
        const auto result = call(QStringLiteral("Edit"), c.arguments);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.output, c.message) << c.arguments.dump();
    }
    // 1048577 bytes is 1 MB, 1048576, plus one.
    shell(QStringLiteral("head -c 1048577 /dev/zero | tr '\\0' a > huge.txt"));
    EXPECT_EQ(call(QStringLiteral("Edit"), Json{{"file_path", "huge.txt"}, {"old_string", "a"}, {"new_string", "b"}}).output,
              QStringLiteral("文件超过 1 MB，暂不支持精确编辑，请先缩小文件。"));
    // The size is checked again after replacing: 150000 letters pass the limit on reading, but
    // taking out 100000 and putting in 200000 leaves 250000.
    shell(QStringLiteral("head -c 150000 /dev/zero | tr '\\0' a > grow.txt"));
    EXPECT_EQ(call(QStringLiteral("Edit"), Json{{"file_path", "grow.txt"},
                                                {"old_string", std::string(100000, 'a')},
                                                {"new_string", std::string(200000, 'b')}})
                  .output,
              QStringLiteral("编辑后的文件超过 200 KB，已拒绝写入。"));
}

TEST_F(AgentRemoteFileToolsTest, PatchesApplyInOrderAndStopAtTheFirstFailure)
{
    shell(QStringLiteral("printf 'one\\ntwo\\nthree\\nfour\\n' > m.txt && printf 'bye\\n' > gone.txt && mkdir keep.d"));
    const QString envelope = QStringLiteral(
        "*** Begin Patch\n"
        "*** Add File: added/new.txt\n"
        "+hello\n"
        "*** Update File: m.txt\n"
        "@@\n"
        " one\n"
        "-two\n"
        "+TWO\n"
        "@@\n"
        "-four\n"
        "+FOUR\n"
        "*** End Patch\n");
    const auto applied = call(QStringLiteral("ApplyPatch"), Json{{"patch", s(envelope)}});
    // The count is of changes, not files: one added file and two hunks of m.txt.
    EXPECT_EQ(applied.output, QStringLiteral("已应用 3 个补丁块。"));
    EXPECT_EQ(shellOut(QStringLiteral("cat m.txt added/new.txt")), QStringLiteral("one\nTWO\nthree\nFOUR\nhello\n"));

    const QString unified = QStringLiteral("--- a/gone.txt\n+++ /dev/null\n@@ -1 +0,0 @@\n-bye\n"
                                           "--- a/m.txt\n+++ b/m.txt\n@@\n-three\n+3\n");
    EXPECT_EQ(call(QStringLiteral("ApplyPatch"), Json{{"patch", s(unified)}}).output, QStringLiteral("已应用 2 个补丁块。"));
    EXPECT_EQ(shell(QStringLiteral("test -e gone.txt")).exitCode, 1);

    // The first change applies, the second fails: the first stays.
    const QString partly = QStringLiteral("--- a/m.txt\n+++ b/m.txt\n@@\n-one\n+1\n@@\n-nothing like this\n+x\n");
    const auto stopped = call(QStringLiteral("ApplyPatch"), Json{{"patch", s(partly)}});
    EXPECT_FALSE(stopped.success);
    // The quoted text ends in a line feed because hunk texts keep the ends of their lines. There
    // is no rolling back, so m.txt keeps the 1 from the first hunk.
    EXPECT_EQ(stopped.output, QStringLiteral("未找到要替换的内容：nothing like this\n"));
    EXPECT_EQ(shellOut(QStringLiteral("head -n 1 m.txt")), QStringLiteral("1\n"));

    // A parse error is wrapped together with its exception type, while blank and oversized patches
    // are turned away with plain messages of their own.
    EXPECT_EQ(call(QStringLiteral("ApplyPatch"), Json{{"patch", "--- a/m.txt\n"}}).output,
              QStringLiteral("远程工具执行失败：AgentFormatException(统一补丁缺少 +++ 文件头。)"));
    EXPECT_EQ(call(QStringLiteral("ApplyPatch"), Json{{"patch", " \n"}}).output, QStringLiteral("补丁内容不能为空。"));
    EXPECT_EQ(call(QStringLiteral("ApplyPatch"), Json{{"patch", std::string(200001, 'x')}}).output,
              QStringLiteral("补丁内容超过 200 KB，已拒绝执行。"));

    // Deletions refuse folders and remove a symlink, never what it points to.
    shell(QStringLiteral("ln -s /etc/hostname host-link"));
    const auto folder = call(QStringLiteral("ApplyPatch"), Json{{"patch", "*** Begin Patch\n*** Delete File: keep.d\n"}});
    EXPECT_EQ(folder.output, QStringLiteral("stderr:\n为避免误删目录，Agent 只允许删除文件。\nexit code: 126"));
    // The link's target lies outside the root, so the deletion is refused and nothing is removed.
    // inner-link below resolves to a file inside, so the link goes and inside.txt stays.
    const auto link = call(QStringLiteral("ApplyPatch"), Json{{"patch", "*** Begin Patch\n*** Delete File: host-link\n"}});
    EXPECT_EQ(link.output, QStringLiteral("stderr:\n目标文件不在设备工作目录内，已拒绝删除。\nexit code: 126"));
    const auto absent = call(QStringLiteral("ApplyPatch"), Json{{"patch", "*** Begin Patch\n*** Delete File: no/such\n"}});
    EXPECT_EQ(absent.output, QStringLiteral("stderr:\n目标文件不存在或无法解析。\nexit code: 126"));
    shell(QStringLiteral("touch inside.txt && ln -s inside.txt inner-link"));
    EXPECT_TRUE(call(QStringLiteral("ApplyPatch"), Json{{"patch", "*** Begin Patch\n*** Delete File: inner-link\n"}}).success);
    EXPECT_EQ(shellOut(QStringLiteral("ls inside.txt inner-link 2>/dev/null")), QStringLiteral("inside.txt\n"));
}

TEST_F(AgentRemoteFileToolsTest, OddNamesTravelIntactAndLinksOutOfTheRootAreRefused)
{
    // Quotes, a command substitution, backticks and a semicolon would be acted on by a shell if a
    // name reached it unquoted, and touch pwned would leave a file that the check after the loop
    // finds.
    const QList<QString> names{QStringLiteral("with space.txt"), QStringLiteral("it's \"quoted\".txt"),
                               QStringLiteral("$(touch pwned).txt"), QStringLiteral("`id`;rm -f x.txt"),
                               QStringLiteral("目录/文件.txt")};
    for (const QString &name : names) {
        const QString content = QStringLiteral("content of ") + name + QStringLiteral("\n$HOME '\\n'\n");
        ASSERT_TRUE(call(QStringLiteral("Write"), Json{{"file_path", s(name)}, {"content", s(content)}}).success) << s(name);
        const auto read = call(QStringLiteral("Read"), Json{{"file_path", s(name)}});
        EXPECT_EQ(read.output, QStringLiteral("     1 content of %1\n     2 $HOME '\\n'").arg(name)) << s(name);
        // The pattern is matched against file names, so the folder part of the last entry is cut
        // off.
        const auto found = call(QStringLiteral("Glob"), Json{{"pattern", s(name.section(u'/', -1))}});
        EXPECT_EQ(found.output, home() + u'/' + name) << s(name);
    }
    EXPECT_EQ(shell(QStringLiteral("test -e pwned")).exitCode, 1);
    const auto listed = call(QStringLiteral("list_directory"), Json{{"path", "目录"}});
    EXPECT_TRUE(listed.output.contains(QStringLiteral("文件.txt"))) << s(listed.output);

    shell(QStringLiteral("ln -s /etc/passwd passwd-link && ln -s /etc etc-link"));
    const QString refusal = QStringLiteral("stderr:\n目标路径通过符号链接离开了设备工作目录，已拒绝访问。\nexit code: 126");
    EXPECT_EQ(call(QStringLiteral("Read"), Json{{"file_path", "passwd-link"}}).output, refusal);
    EXPECT_EQ(call(QStringLiteral("list_directory"), Json{{"path", "etc-link"}}).output, refusal);
    EXPECT_EQ(call(QStringLiteral("Grep"), Json{{"pattern", "root"}, {"path", "etc-link"}}).output, refusal);
    // Edit reports the refusal in the same words as a file that does not exist.
    EXPECT_EQ(call(QStringLiteral("Edit"), Json{{"file_path", "passwd-link"}, {"old_string", "root"}, {"new_string", "x"}}).output,
              QStringLiteral("无法读取待编辑文件。"));
}

TEST_F(AgentRemoteFileToolsTest, FolderPickerListsResolvedSubFoldersInsideHome)
{
    shell(QStringLiteral("mkdir -p work/b work/A work/.hidden work/..dots 'work/with space' && touch work/file && "
                         "ln -s /tmp work/tmp-link && ln -s ../work/A work/again-A"));
    const auto listing = awaitTask(tools_->listDirectories(QStringLiteral("~/work")));
    EXPECT_EQ(listing.path(), home() + QStringLiteral("/work"));
    EXPECT_EQ(listing.homePath(), home());
    const QString w = home() + QStringLiteral("/work/");
    // Five entries remain: file is no folder, tmp-link resolves to a place outside home, and
    // again-A resolves to the same folder as A, which is listed once. ..dots is an ordinary name
    // despite its two dots.
    EXPECT_EQ(listing.directories(), (QStringList{w + "..dots", w + ".hidden", w + "A", w + "b", w + "with space"}));
    EXPECT_EQ(listing.parentPath(), home());

    const QString selected = awaitTask(tools_->selectWorkingDirectory(QStringLiteral("work")));
    EXPECT_EQ(selected, home() + QStringLiteral("/work"));
    // A tool's "~" is the working root, the picker's "~" the home folder.
    EXPECT_TRUE(call(QStringLiteral("Write"), Json{{"file_path", "~/note.txt"}, {"content", "n"}}).success);
    EXPECT_EQ(shellOut(QStringLiteral("cat work/note.txt")), QStringLiteral("n"));
    EXPECT_EQ(awaitTask(tools_->listDirectories(QStringLiteral("~"))).path(), home());
    // The home folder now lies outside the root, so even its own .bashrc is refused.
    EXPECT_EQ(call(QStringLiteral("Read"), Json{{"file_path", s(home() + "/.bashrc")}}).output,
              QStringLiteral("只能访问设备用户工作目录。"));

    const auto failureOf = [&](const QString &path) { return ssh_test::failureOf(tools_->listDirectories(path)); };
    EXPECT_EQ(failureOf(QStringLiteral("/tmp")), QStringLiteral("只能选择设备用户目录中的文件夹。"));
    // A relative path is looked up in the selected root: file lies in work, so it exists but is no
    // folder.
    EXPECT_EQ(failureOf(QStringLiteral("file")), QStringLiteral("所选路径不是文件夹。"));
    EXPECT_EQ(failureOf(QStringLiteral("no/such/folder")), QStringLiteral("目录不存在或无法解析。"));
    EXPECT_EQ(failureOf(QStringLiteral("missing")), QStringLiteral("目录不存在或无法解析。")) << "only its last part is missing";
    EXPECT_EQ(failureOf(QStringLiteral("a\nb")), QStringLiteral("文件夹路径包含无效字符。"));

    // 205 folders, five more than the listing returns.
    shell(QStringLiteral("mkdir -p many && cd many && for i in $(seq 1 205); do mkdir d$i; done"));
    // Hundreds of folders take a while on a loaded machine; the limit only stops a hang.
    EXPECT_EQ(awaitTask(tools_->listDirectories(QStringLiteral("~/many")), 180000).directories().size(), 200);
}

TEST_F(AgentRemoteFileToolsTest, SkillsAreReadFromTheHomeFolderAndFramed)
{
    // 65537 is one byte more than 64 KB. The skill named out has a link as its SKILL.md, leading
    // outside the home folder.
    shell(QStringLiteral("mkdir -p .orvexdeck/skills/demo.v1 .orvexdeck/skills/big .orvexdeck/skills/out && "
                         "printf '\\n# Demo\\nStep 1\\n\\n' > .orvexdeck/skills/demo.v1/SKILL.md && "
                         "head -c 65537 /dev/zero | tr '\\0' s > .orvexdeck/skills/big/SKILL.md && "
                         "printf 'secret' > /tmp/%1-skill && ln -s /tmp/%1-skill .orvexdeck/skills/out/SKILL.md")
              .arg(sshd_->user()));
    const auto loaded = call(QStringLiteral("Skill"), Json{{"skill", " demo.v1 "}, {"args", " fast "}});
    EXPECT_TRUE(loaded.success);
    // The framed text is trimmed, as are the name and args; readSkill below returns the file as it
    // stands, blank lines included.
    EXPECT_EQ(loaded.output, QStringLiteral("已加载设备 Skill：demo.v1。\n本次任务补充：fast\n\n"
                                            "<orvexdeck_skill name=\"demo.v1\">\n# Demo\nStep 1\n</orvexdeck_skill>\n\n"
                                            "请按照该 Skill 的流程继续当前任务，同时遵守 OrvexDeck 的权限、路径和安全规则。"));
    EXPECT_EQ(awaitTask(tools_->readSkill(QStringLiteral("demo.v1"))), QStringLiteral("\n# Demo\nStep 1\n\n"));

    EXPECT_EQ(call(QStringLiteral("Skill"), Json{{"skill", "missing"}}).output,
              QStringLiteral("设备上没有找到 Skill：missing。请重新读取可用 Skill 列表。"));
    // A link out of the home folder gives the same answer as a skill that does not exist.
    EXPECT_EQ(call(QStringLiteral("Skill"), Json{{"skill", "out"}}).output,
              QStringLiteral("设备上没有找到 Skill：out。请重新读取可用 Skill 列表。"));
    EXPECT_EQ(call(QStringLiteral("Skill"), Json{{"skill", "big"}}).output,
              QStringLiteral("远程工具执行失败：AgentFormatException(Skill 超过 64 KB。)"));
    // A dot inside a name is accepted, as in demo.v1, but not as its first character.
    for (const std::string &name : {std::string(65, 'a'), std::string(".hidden"), std::string("a/b")}) {
        EXPECT_EQ(call(QStringLiteral("Skill"), Json{{"skill", name}}).output,
                  QStringLiteral("Skill 名称不合法，请使用设备可用 Skill 列表中的准确名称。"));
    }
    shell(QStringLiteral("rm -f /tmp/%1-skill").arg(sshd_->user()));
}

TEST_F(AgentRemoteFileToolsTest, AFailingSharedConnectionGivesWayToAnOwnOne)
{
    // The shared connection is closed before the tools get it. The first call fails on it; the
    // second no longer uses it and works over a connection the tools open themselves.
    auto shared = awaitTask(connector_->connect(ssh_test::profileFor(*sshd_)));
    awaitTask(shared->close());
    tools_ = makeTools(shared);
    const auto first = call(QStringLiteral("get_device_info"));
    EXPECT_FALSE(first.success);
    EXPECT_TRUE(first.output.startsWith(QStringLiteral("无法启动远端进程："))) << s(first.output);
    const auto second = call(QStringLiteral("get_device_info"));
    EXPECT_TRUE(second.success) << s(second.output);

    // A live shared connection is used and never closed by the tools.
    auto live = awaitTask(connector_->connect(ssh_test::profileFor(*sshd_)));
    auto borrowing = makeTools(live);
    awaitTask(borrowing->connect());
    awaitTask(borrowing->close());
    // This command runs after borrowing was closed, so it shows that closing the tools left the
    // connection open for its owner.
    EXPECT_EQ(awaitTask(live->runCommand(QStringLiteral("echo alive"))).stdoutText, QStringLiteral("alive\n"));
    awaitTask(live->close());
}

// A device whose only tools are busybox applets: the login shell and sh are busybox
// ash and there is no bash. The case changes the user's login shell and expects a home
// folder of its own, so it is a suite of its own: its own sshd and user.
class AgentRemoteBusyboxToolsTest : public RemoteToolsTest {};

TEST_F(AgentRemoteBusyboxToolsTest, ToolsWorkWithABusyboxOnlyPath)
{
    const QString applets = home() + QStringLiteral("/busybox-bin");
    const QString loginShell = home() + QStringLiteral("/busybox-login");
    // The login shell is a script that sets PATH to the applet folder and hands its arguments to
    // the busybox sh there. It must exist and be executable before usermod names it. usermod
    // itself runs on the machine of the test process, which needs the right to change accounts.
    ASSERT_EQ(shell(QStringLiteral("mkdir -p %1 && /bin/busybox --install -s %1 && "
                                   "printf '#!/bin/busybox sh\\nPATH=%1\\nexport PATH\\nexec %1/sh \"$@\"\\n' > %2 && "
                                   "chmod 755 %2")
                        .arg(applets, loginShell))
                  .exitCode,
              0);
    // Connections opened from now on get busybox ash as the login shell, with only the
    // applets on its PATH.
    ASSERT_EQ(QProcess::execute(QStringLiteral("usermod"), {QStringLiteral("-s"), loginShell, sshd_->user()}), 0);
    const auto info = call(QStringLiteral("get_device_info"));
    EXPECT_TRUE(info.success) << s(info.output);
    // Quotes, a non-ASCII line and a line of 60000 characters go through the write together; Read
    // then asks for two lines to stay clear of the long one.
    const QString content = QStringLiteral("it's \"busybox\"\n第二行\n") + QString(60000, u'x') + u'\n';
    ASSERT_TRUE(call(QStringLiteral("Write"), Json{{"file_path", "bb/a b.txt"}, {"content", s(content)}}).success);
    EXPECT_EQ(call(QStringLiteral("Read"), Json{{"file_path", "bb/a b.txt"}, {"limit", 2}}).output,
              QStringLiteral("     1 it's \"busybox\"\n     2 第二行"));
    // The edit has to bring back the complete text, long line included, and write it again with
    // the applets.
    EXPECT_EQ(call(QStringLiteral("Edit"), Json{{"file_path", "bb/a b.txt"}, {"old_string", "第二行"}, {"new_string", "2"}}).output,
              QStringLiteral("(没有输出)\n已完成 1 处替换。"));
    EXPECT_EQ(call(QStringLiteral("Glob"), Json{{"pattern", "a b.txt"}}).output, home() + QStringLiteral("/bb/a b.txt"));
    shell(QStringLiteral("ln -s /etc/passwd bb/link"));
    EXPECT_EQ(call(QStringLiteral("Read"), Json{{"file_path", "bb/link"}}).output,
              QStringLiteral("stderr:\n目标路径通过符号链接离开了设备工作目录，已拒绝访问。\nexit code: 126"));
    // busybox-login is a file, so just the two folders appear.
    EXPECT_EQ(awaitTask(tools_->listDirectories(QStringLiteral("~"))).directories(),
              (QStringList{home() + "/bb", home() + "/busybox-bin"}));

    // "$0" gives sh, the shell that runs the command where there is no bash.
    const auto quick = call(QStringLiteral("Bash"), Json{{"command", "echo \"$0\"; exit 3"}});
    EXPECT_EQ(quick.output, QStringLiteral("sh\nexit code: 3"));
    const auto slow = call(QStringLiteral("Bash"), Json{{"command", "sleep 30"}, {"timeout_seconds", 1}});
    ASSERT_EQ(slow.data.value("status", ""), "running") << s(slow.output);
    const QString id = QString::fromStdString(slow.data["backgroundTaskId"].get<std::string>());
    awaitTask(tools_->stopBackgroundTask(id));
    const auto tasks = awaitTask(tools_->listBackgroundTasks());
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_EQ(tasks[0].status, AgentBackgroundTaskStatus::stopped);
    // The full path picks the system's pgrep whatever PATH the connection has.
    EXPECT_EQ(shell(QStringLiteral("/usr/bin/pgrep -u %1 -f 'sleep 30'").arg(sshd_->user())).exitCode, 1);
}

} // namespace
