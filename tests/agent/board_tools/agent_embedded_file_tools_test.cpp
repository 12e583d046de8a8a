/*
 * Checks listing, reading, writing, editing and searching against a real temporary folder, mostly
 * by comparing the exact reply text. SetUp writes a sample tree, tests add files through put, and
 * tools() makes a new tool object per call, so what carries over between calls is the files on
 * disk. Order inside a test therefore matters: a folder made early shows up in later answers.
 * Failures come as exceptions, which failure() turns into text. The last test needs no folder and
 * calls capOutput directly.
 */
#include "agent/board_tools/agent_embedded_file_tools.h"
#include "agent/board_tools/agent_embedded_tool_exception.h"
#include "agent/board_tools/agent_workspace_exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A project copy named "proj" with a sketch, a header and dependency folders.
class AgentEmbeddedFileToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch_.isValid());
        // The canonical path resolves symbolic links in the temporary folder, so root_ has no link
        // in it. The last component, "proj", is the name that tests put in front of paths to see
        // it dropped.
        root_ = QDir(scratch_.path()).canonicalPath() + QStringLiteral("/proj");
        put(QStringLiteral("blink/blink.ino"), "#include \"pins.h\"\nvoid setup() {\n  pinMode(LED, OUTPUT);\n}\n");
        put(QStringLiteral("blink/pins.h"), "#define LED 2\n");
        put(QStringLiteral("build/out.h"), "#define LED 9\n");
        put(QStringLiteral("managed_components/lib/x.h"), "#define LED 7\n");
        put(QStringLiteral(".hidden/y.h"), "#define LED 5\n");
        put(QStringLiteral("notes.log"), "LED wiring\n");
    }

    // Creates the parent folders first, since opening a file for writing does not make them. The
    // ASSERT leaves only this helper, so a test that calls it runs on after a failed open.
    void put(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(root_ + QLatin1Char('/') + path).path());
        QFile file(root_ + QLatin1Char('/') + path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Reads the bytes straight from disk, past the tools under test. A missing file and an empty
    // one both come back as an empty array.
    QByteArray contents(const QString &path) const
    {
        QFile file(root_ + QLatin1Char('/') + path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    AgentEmbeddedFileTools tools() const { return AgentEmbeddedFileTools(AgentEmbeddedWorkspace(root_, QStringLiteral("p1"))); }

    // Runs the call and returns the message of either exception type, so one EXPECT_EQ checks both
    // that it failed and what it said. A call that succeeds gives a marker text that matches no
    // expected message; an exception of another type passes through to the test framework.
    template<typename Call>
    QString failure(Call call) const
    {
        try {
            call();
        } catch (const AgentEmbeddedToolException &error) {
            return error.message();
        } catch (const AgentWorkspaceException &error) {
            return error.message();
        }
        return QStringLiteral("<no failure>");
    }

    QTemporaryDir scratch_;
    QString root_;
};

TEST_F(AgentEmbeddedFileToolsTest, ListingShowsSizesHiddenEntriesAndNearbyNamesOnAMiss)
{
    EXPECT_EQ(tools().listDirectory(QStringLiteral("blink")),
              QStringLiteral("blink.ino  (59 字节)\npins.h  (14 字节)"));
    // A leading "proj/" is the copy's own folder name and is dropped, so both spellings list the
    // same folder.
    EXPECT_EQ(tools().listDirectory(QStringLiteral("proj/blink")), tools().listDirectory(QStringLiteral("blink")));
    EXPECT_TRUE(tools().listDirectory(QString()).startsWith(QStringLiteral(".hidden/\nblink/\nbuild/")));
    // This folder also appears as "empty/" in the root listing expected further down, so it has to
    // be created before that check.
    QDir(root_).mkpath(QStringLiteral("empty"));
    EXPECT_EQ(tools().listDirectory(QStringLiteral("empty")), QStringLiteral("（空目录）"));
    // Neither blink/src nor blink/src/deep exists, so the message goes up to the nearest folder
    // that does, blink, and lists its entries.
    EXPECT_EQ(failure([&] { tools().listDirectory(QStringLiteral("blink/src/deep")); }),
              QStringLiteral("目录不存在：blink/src/deep。blink 下实际有：blink.ino、pins.h。"));
    EXPECT_EQ(failure([&] { tools().readFile(QStringLiteral("nope.ino"), std::nullopt); }),
              QStringLiteral("文件不存在：nope.ino。工程根目录 下实际有：.hidden/、blink/、build/、empty/、managed_components/、"
                             "notes.log。"));
    EXPECT_EQ(failure([&] { tools().listDirectory(QStringLiteral("../..")); }),
              QStringLiteral("路径超出工作区范围：../..。Agent 只能读写本产品的源码副本。"));
}

TEST_F(AgentEmbeddedFileToolsTest, ReadingWindowsLongFilesAndRefusesOtherEncodings)
{
    QByteArray hundred;
    for (int line = 1; line <= 100; ++line)
        hundred += "line " + QByteArray::number(line) + (line < 100 ? "\n" : "");
    put(QStringLiteral("long.txt"), hundred);
    // A start beyond the end is pulled back to the last line: 500 becomes 100. Without a
    // start_line, the same file comes back whole and without a header.
    EXPECT_EQ(tools().readFile(QStringLiteral("long.txt"), 500), QStringLiteral("（文件共 100 行；本段为第 100-100 行。）\nline 100"));
    EXPECT_EQ(tools().readFile(QStringLiteral("proj/long.txt"), std::nullopt), QString::fromUtf8(hundred));

    put(QStringLiteral("exact.txt"), QByteArray(79600, 'a'));
    EXPECT_EQ(tools().readFile(QStringLiteral("exact.txt"), std::nullopt).size(), 79600);
    put(QStringLiteral("over.txt"), QByteArray(40000, 'a') + "\n" + QByteArray(40000, 'b'));
    const QString windowed = tools().readFile(QStringLiteral("over.txt"), std::nullopt);
    EXPECT_TRUE(windowed.startsWith(QStringLiteral("（文件共 2 行；本段为第 1-1 行。继续读取传 start_line: 2。）\naaa")))
        << windowed.left(60).toStdString();
    EXPECT_EQ(windowed.size(), QStringLiteral("（文件共 2 行；本段为第 1-1 行。继续读取传 start_line: 2。）\n").size() + 40001);

    // The explicit length is needed because the third byte is zero; without it the array would end
    // after two bytes.
    put(QStringLiteral("image.bin"), QByteArray("\xff\xfe\x00\x81", 4));
    EXPECT_EQ(failure([&] { tools().readFile(QStringLiteral("image.bin"), std::nullopt); }),
              QStringLiteral("image.bin 不是 UTF-8 文本（可能是其他编码或二进制），无法作为文本读取。"));
}

TEST_F(AgentEmbeddedFileToolsTest, WritingDropsTheCopysOwnNameAndCreatesFolders)
{
    // The reply counts characters, not bytes: the two characters take six bytes in UTF-8. It also
    // names the path without the "proj/" prefix.
    EXPECT_EQ(tools().writeFile(QStringLiteral("proj/src/new/a.h"), QStringLiteral("中文")),
              QStringLiteral("已写入 src/new/a.h（2 字符）。源码已变更，需重新 build 才能烧录。"));
    EXPECT_EQ(contents(QStringLiteral("src/new/a.h")), QStringLiteral("中文").toUtf8());
    EXPECT_FALSE(QFile::exists(root_ + QStringLiteral("/proj")));
}

TEST_F(AgentEmbeddedFileToolsTest, EditingIsExactThenTolerantAndExplainsMisses)
{
    // Mixes trailing spaces, CRLF and LF so that exact and tolerant matching give different
    // results. "int x = 1;" occurs twice, which makes the first edit ambiguous and leaves the file
    // unchanged for the next one.
    put(QStringLiteral("a.c"), "int x = 1;   \r\nint y = 2;\r\nint x = 1;\n");
    EXPECT_EQ(failure([&] { tools().editFile(QStringLiteral("a.c"), QStringLiteral("int x = 1;"), QStringLiteral("-")); }),
              QStringLiteral("要替换的内容在 a.c 中出现 2 次，无法确定改哪一处。请提供更长的唯一片段。"));
    // The text has a bare newline where the file has three spaces and CRLF, so only the tolerant
    // match finds it. The replacement covers the two matched lines up to "int y = 2;", and the
    // CRLF after them stays. One "int x = 1;" is then left, so the next edit matches exactly.
    EXPECT_EQ(tools().editFile(QStringLiteral("proj/a.c"), QStringLiteral("int x = 1;\nint y = 2;"),
                               QStringLiteral("int z = 3;")),
              QStringLiteral("已修改 a.c（按行尾空白/换行差异容错匹配）。源码已变更，需重新 build。"));
    EXPECT_EQ(contents(QStringLiteral("a.c")), QByteArray("int z = 3;\r\nint x = 1;\n"));
    EXPECT_EQ(tools().editFile(QStringLiteral("a.c"), QStringLiteral("int x = 1;"), QStringLiteral("int w;")),
              QStringLiteral("已修改 a.c。源码已变更，需重新 build。"));

    put(QStringLiteral("b.c"), "void loop() {\n  digitalWrite(LED, HIGH);\n}\n");
    EXPECT_EQ(failure([&] {
                  tools().editFile(QStringLiteral("b.c"), QStringLiteral("\n  digitalWrite(LED, LOW);"), QStringLiteral("x"));
              }),
              QStringLiteral("在 b.c 中找不到要替换的内容。相近内容出现在第 2 行附近，但与磁盘不完全一致——请用 read_file"
                             "（大文件传 start_line 定位到该段）重新读取后，逐字复制原文再编辑。"));
    // The lone "}" does occur in the file, but that is not enough for a line hint, so the advice
    // about reading in segments is given instead.
    EXPECT_EQ(failure([&] { tools().editFile(QStringLiteral("b.c"), QStringLiteral("}\nint more;"), QStringLiteral("x")); }),
              QStringLiteral("在 b.c 中找不到要替换的内容。若此前 read_file 显示分段/截断，说明这段内容尚未真正读到；先用 "
                             "start_line 读到目标片段，逐字复制原文再编辑。"));
    EXPECT_EQ(failure([&] { tools().editFile(QStringLiteral("c.c"), QStringLiteral("a"), QStringLiteral("b")); }),
              QStringLiteral("文件不存在：c.c"));
}

TEST_F(AgentEmbeddedFileToolsTest, SearchSkipsDependenciesUnlessAimedAtThem)
{
    // Six sample files contain "LED", yet two lines may come back: a search from the root leaves
    // out dependency folders among others. Naming build or notes.log as the path, as below, does
    // search them.
    EXPECT_EQ(tools().searchFiles(QStringLiteral("LED"), QString()).split(QLatin1Char('\n')).size(), 2);
    EXPECT_TRUE(tools().searchFiles(QStringLiteral("LED"), QString()).contains(QStringLiteral("blink/pins.h:1: #define LED 2")));
    EXPECT_EQ(tools().searchFiles(QStringLiteral("LED"), QStringLiteral("build")), QStringLiteral("build/out.h:1: #define LED 9"));
    EXPECT_EQ(tools().searchFiles(QStringLiteral("LED"), QStringLiteral("proj/notes.log")),
              QStringLiteral("notes.log:1: LED wiring"));
    // Lower-case "led" finds nothing, so the search is case-sensitive. The remark about skipped
    // folders belongs to a search from the root; the search in notes.log below gets the short
    // answer.
    EXPECT_EQ(tools().searchFiles(QStringLiteral("led"), QString()),
              QStringLiteral("没有匹配的内容。（未搜索 build/ 与 managed_components/ 等依赖目录；如需搜索依赖，把 path "
                             "指向对应目录即可。）"));
    EXPECT_EQ(tools().searchFiles(QStringLiteral("x"), QStringLiteral("notes.log")), QStringLiteral("没有匹配的内容。"));

    put(QStringLiteral("Main.INO"), "");
    // File names, unlike contents, match without regard to case. The ".h" pattern then finds
    // blink/pins.h but not the headers in build, managed_components or .hidden.
    EXPECT_EQ(tools().findFiles(QStringLiteral("main.ino")), QStringLiteral("Main.INO"));
    EXPECT_EQ(tools().findFiles(QStringLiteral(".h")), QStringLiteral("blink/pins.h"));
    EXPECT_EQ(tools().findFiles(QStringLiteral("zzz")), QStringLiteral("没有匹配的文件。"));
}

TEST(AgentEmbeddedOutputCapTest, LongAnswersKeepTheirStartAndEnd)
{
    // Of 100000 characters the first 20000 and the last 60000 are kept, so exactly the block of
    // m's, 20000 characters, gives way to the marker. At 80000 the text passes unchanged.
    const QString text = QString(20000, QLatin1Char('a')) + QString(20000, QLatin1Char('m')) + QString(60000, QLatin1Char('z'));
    const QString capped = AgentEmbeddedFileTools::capOutput(text);
    EXPECT_EQ(capped, QString(20000, QLatin1Char('a')) + QStringLiteral("\n……（中间省略 20000 字符；开头与结尾已保留）……\n")
                          + QString(60000, QLatin1Char('z')));
    EXPECT_EQ(AgentEmbeddedFileTools::capOutput(QString(80000, QLatin1Char('a'))).size(), 80000);
}

} // namespace
