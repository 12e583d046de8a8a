#include "agent/board_tools/agent_embedded_tools.h"

#include "agent/board_tools/agent_embedded_tool_exception.h"
#include "common/atomic_json_file.h"
#include "fake_board_toolchain.h"
#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// A project copy "ws" of product "p1" with one sketch, built by the stand-in toolchain;
// the flash callback records what it was handed.
class AgentEmbeddedToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch_.isValid());
        base_ = QDir(scratch_.path()).canonicalPath();
        root_ = base_ + QStringLiteral("/ws");
        put(QStringLiteral("blink/blink.ino"), "void setup() {}\nvoid loop() {}\n");
        fake_ = std::make_unique<FakeBoardToolchain>(base_ + QStringLiteral("/tc"));
        // The two images add up to 1000 bytes, the total many tests expect. The pattern names the
        // app before the bootloader, so the order by offset in later checks comes from sorting.
        fake_->setBehaviour({QStringLiteral("IMAGES='blink.ino.bin:700 blink.ino.bootloader.bin:300'"),
                             QStringLiteral("PATTERN='0x10000 \"{p}/blink.ino.bin\" 0x1000 \"{p}/blink.ino.bootloader.bin\"'")});
        tools_ = makeTools();
    }

    // Can be called again in a test to get a new executor over the same workspace and store, which
    // stands for a restarted session. Both share the fixture's flashed_ list and changes_ counter.
    std::unique_ptr<AgentEmbeddedTools> makeTools()
    {
        // The list is a by-value parameter and so lives in the coroutine's own frame. It is
        // recorded before a set flashFailure_ is thrown, so a refused attempt is counted too.
        auto flash = [this](QList<AgentBuildArtifact> artifacts) -> QCoro::Task<QString> {
            flashed_.append(artifacts);
            if (flashFailure_)
                throw AgentEmbeddedToolException(*flashFailure_);
            co_return QStringLiteral("烧录完成");
        };
        auto tools = std::make_unique<AgentEmbeddedTools>(QStringLiteral("ESP32 Dev"), flash,
                                                          AgentEmbeddedToolchain(fake_->root(), fake_->fqbn()),
                                                          AgentEmbeddedWorkspace(root_, QStringLiteral("p1")));
        tools->onFirmwareRecordsChanged = [this] { ++changes_; };
        return tools;
    }

    void put(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(root_ + QLatin1Char('/') + path).path());
        QFile file(root_ + QLatin1Char('/') + path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Waits until the tool call has finished, so a test can look at files and records on the next
    // line.
    AgentToolResult run(const char *name, Json arguments = Json::object())
    {
        return awaitTask(tools_->execute(AgentToolCall{QStringLiteral("c1"), QString::fromLatin1(name), std::move(arguments)}),
                         60000);
    }

    // Reads the stored manifest from disk, so a check on it proves that a change was saved and not
    // just held in memory.
    Json manifest() const
    {
        const auto loaded = AtomicJsonFile::load(tools_->firmwareStorePath() + QStringLiteral("/manifest.json"));
        return loaded.value;
    }

    QTemporaryDir scratch_;
    QString base_;
    QString root_;
    std::unique_ptr<FakeBoardToolchain> fake_;
    std::unique_ptr<AgentEmbeddedTools> tools_;
    QList<QList<AgentBuildArtifact>> flashed_;
    // When set, the flash callback throws this text instead of finishing.
    std::optional<QString> flashFailure_;
    int changes_ = 0;
};

TEST_F(AgentEmbeddedToolsTest, ArgumentsAreCheckedAndEveryFailureIsAResult)
{
    // A wrong type, a null and an empty string count as a missing argument, just like an absent
    // key. The last entry has no message here because its text is checked in the else branch
    // below.
    const std::tuple<const char *, Json, const char *> cases[] = {
        {"read_file", Json::object(), "缺少参数 path。"},
        {"read_file", Json{{"path", 3}}, "缺少参数 path。"},
        {"write_file", Json{{"path", "a.h"}, {"content", ""}}, "缺少参数 content。"},
        {"edit_file", Json{{"path", "a.h"}, {"old_string", "x"}, {"new_string", ""}}, "缺少参数 new_string。"},
        {"search_files", Json{{"path", "blink"}}, "缺少参数 query。"},
        {"find_files", Json{{"pattern", nullptr}}, "缺少参数 pattern。"},
        {"build", Json{{"sketch", "blink"}}, "缺少参数 name。"},
        {"run_command", Json::object(), "未知工具：run_command"},
        {"read_file", Json{{"path", "../secret"}}, "路径超出工作区范围：../secret。Agent 只能读写本产品的源码副本。"},
        {"restore_factory", Json::object(), "当前无法恢复出厂固件：没有已连接的开发板。"},
        {"build", Json{{"sketch", "nope"}, {"name", "x"}}, nullptr},
    };
    put(QStringLiteral("other/other.ino"), "");
    for (const auto &[name, arguments, message] : cases) {
        const AgentToolResult result = run(name, arguments);
        EXPECT_FALSE(result.success) << name;
        EXPECT_EQ(result.call.name, QString::fromLatin1(name));
        // A failed result still carries an empty object as data, not null.
        EXPECT_EQ(result.data, Json::object());
        if (message)
            EXPECT_EQ(result.output, QString::fromUtf8(message)) << name;
        else
            EXPECT_EQ(result.output, QStringLiteral("工程不存在：nope。先 list_sketches。"));
    }
    // start_line as a number or a numeric text; the answer is capped.
    QByteArray lines;
    for (int line = 1; line <= 5; ++line)
        lines += "L" + QByteArray::number(line) + "\n";
    // Five lines that each end in a newline count as six, since the empty text after the last
    // newline is a line too.
    put(QStringLiteral("five.txt"), lines);
    // The text "4" is accepted as the number 4, and 2.9 in the next check is cut to 2, not rounded
    // to 3.
    EXPECT_TRUE(run("read_file", Json{{"path", "five.txt"}, {"start_line", "4"}}).output.startsWith(QStringLiteral("（文件共 6 行；本段为第 4-6 行。")));
    EXPECT_TRUE(run("read_file", Json{{"path", "five.txt"}, {"start_line", 2.9}}).output.startsWith(QStringLiteral("（文件共 6 行；本段为第 2-6 行。")));
    put(QStringLiteral("big.txt"), QByteArray(100000, 'a'));
    const AgentToolResult big = run("search_files", Json{{"query", "a"}, {"path", "big.txt"}});
    EXPECT_TRUE(big.success);
    put(QStringLiteral("huge.txt"), QByteArray(90000, 'b'));
    // One line of 90000 characters cannot be split into windows by line, so the answer as a whole
    // is shortened in the middle, as it exceeds 80000 characters.
    const AgentToolResult huge = run("read_file", Json{{"path", "huge.txt"}, {"start_line", 1}});
    EXPECT_TRUE(huge.output.contains(QStringLiteral("……（中间省略 ")));
}

TEST_F(AgentEmbeddedToolsTest, DescribeAndCatalogueFollowTheWorkspaceAndRecords)
{
    const Json described = Json::parse(tools_->describe().toStdString());
    // Parsing and dumping again removes the line breaks, so this compares content and key order.
    // The next check looks at the raw text, which is indented by two spaces.
    EXPECT_EQ(described.dump(), R"({"target":"embedded","product":"p1","board":"ESP32 Dev","sketches":["blink"],"note":"代码在本机的工程副本里，不在设备上。编译后用 flash 写入开发板。"})");
    EXPECT_TRUE(tools_->describe().contains(QStringLiteral("\n  \"target\": \"embedded\"")));
    EXPECT_EQ(run("list_sketches").output, QStringLiteral("blink"));

    // Taken before the first build, when there are no records, so it is the fixed part of the
    // flash description. After a build the firmware list must follow it rather than replace it.
    const QString constant = tools_->currentDefinitions()[8].description;
    run("build", Json{{"name", "灯"}});
    const QList<AgentToolDefinition> definitions = tools_->currentDefinitions();
    ASSERT_EQ(definitions.size(), 10);
    EXPECT_EQ(definitions[8].name, QStringLiteral("flash"));
    EXPECT_TRUE(definitions[8].description.startsWith(constant + QStringLiteral("\n当前固件列表（新→旧）：「灯」（1000 字节 · ")));
}

TEST_F(AgentEmbeddedToolsTest, BuildRecordsNamedFirmwareAndFlashChoosesWhatToWrite)
{
    // The name is trimmed before it becomes the label. The sketch may be left out because the
    // workspace has just one project.
    const AgentToolResult built = run("build", Json{{"name", " 灯 "}});
    ASSERT_TRUE(built.success) << built.output.toStdString();
    EXPECT_TRUE(built.output.contains(QStringLiteral("s），2 个镜像共 1000 字节，可以 flash：\n  0x1000  bootloader  300 字节\n"
                                                     "  0x10000  app  700 字节")))
        << built.output.toStdString();
    ASSERT_EQ(tools_->firmwareRecords().size(), 1);
    const AgentFirmwareRecord first = tools_->firmwareRecords().first();
    EXPECT_EQ(first.label, QStringLiteral("灯"));
    EXPECT_EQ(first.totalBytes, 1000);
    // The stored copy has its position in the sorted list in front of its name, so the bootloader
    // at 0x1000 gets "0_". The copies lie in a folder named after the record's id.
    EXPECT_EQ(QFileInfo(first.artifacts[0].file).fileName(), QStringLiteral("0_blink.ino.bootloader.bin"));
    EXPECT_EQ(QFileInfo(first.artifacts[0].file).path(), tools_->firmwareStorePath() + QLatin1Char('/') + first.id);
    EXPECT_EQ(tools_->lastBuildBytes(), 1000);
    EXPECT_EQ(changes_, 1);

    // The same name again gets a number; the bare name then finds the newer one.
    run("build", Json{{"name", "灯"}});
    ASSERT_EQ(tools_->firmwareRecords().size(), 2);
    EXPECT_EQ(tools_->firmwareRecords().first().label, QStringLiteral("灯 2"));
    EXPECT_EQ(manifest().size(), 2u);
    EXPECT_EQ(manifest()[0]["label"], "灯 2");

    // Without a name right after a build: the build's own images.
    EXPECT_EQ(tools_->confirmationPrompt(AgentToolCall{{}, QStringLiteral("flash"), Json::object()}),
              QStringLiteral("把 2 个镜像（共 1000 字节）烧录到开发板？会先整片擦除，板上原有程序和数据都会清空。"));
    EXPECT_EQ(run("flash").output, QStringLiteral("烧录完成"));
    // These are the files in the build folder, not the record's copies, which is why the prompt
    // above speaks of images and names no firmware.
    EXPECT_EQ(flashed_.last(), tools_->lastBuildArtifacts());

    // After an edit the newest record is written instead.
    ASSERT_TRUE(run("edit_file", Json{{"path", "blink/blink.ino"}, {"old_string", "loop() {}"}, {"new_string", "loop() { }"}}).success);
    EXPECT_TRUE(tools_->lastBuildArtifacts().isEmpty());
    EXPECT_EQ(tools_->confirmationPrompt(AgentToolCall{{}, QStringLiteral("flash"), Json::object()}),
              QStringLiteral("把固件「灯 2」（共 1000 字节）烧录到开发板？会先整片擦除，板上原有程序和数据都会清空。"));
    run("flash");
    EXPECT_EQ(flashed_.last(), tools_->firmwareRecords().first().artifacts);
    // The name may be given in the quotation marks used by the firmware list; they are removed
    // before the search.
    run("flash", Json{{"name", "「灯」"}});
    EXPECT_EQ(flashed_.last(), tools_->firmwareRecords().first().artifacts);

    const AgentToolResult unknown = run("flash", Json{{"name", "舵机"}});
    EXPECT_FALSE(unknown.success);
    EXPECT_EQ(unknown.output, QStringLiteral("固件列表中没有「舵机」。用固件面板里显示的名称，或先 build。"));
    // The prompt does not fail on an unknown name but falls back to a general question; the error
    // comes when the call is executed.
    EXPECT_EQ(tools_->confirmationPrompt(AgentToolCall{{}, QStringLiteral("flash"), Json{{"name", "舵机"}}}),
              QStringLiteral("把编译产物烧录到开发板？"));
    EXPECT_EQ(tools_->confirmationPrompt(AgentToolCall{{}, QStringLiteral("restore_factory"), Json::object()}),
              QStringLiteral("恢复出厂固件？开发板上现有的程序会被覆盖。"));

    // The flash flow's own failure becomes the failed result.
    flashFailure_ = QStringLiteral("串口被占用");
    const AgentToolResult refused = run("flash", Json{{"name", "灯"}});
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.output, QStringLiteral("串口被占用"));
}

TEST_F(AgentEmbeddedToolsTest, FailedOrImagelessBuildsAndMissingFilesSayWhy)
{
    fake_->setBehaviour({QStringLiteral("EXIT_CODE=1"), QStringLiteral("ERR='blink.ino:1: error: x'")});
    const AgentToolResult failed = run("build", Json{{"sketch", "blink/"}, {"name", "a"}});
    // The tool itself worked, so the result counts as successful although the compile failed; the
    // text carries the bad news. The elapsed seconds vary, so only the start and the end are
    // compared.
    EXPECT_TRUE(failed.success);
    EXPECT_TRUE(failed.output.startsWith(QStringLiteral("编译失败（")));
    EXPECT_TRUE(failed.output.endsWith(QStringLiteral("s）。\n\nblink.ino:1: error: x")));
    EXPECT_EQ(tools_->lastBuildBytes(), 0);

    // An empty behaviour compiles without error but makes no image. Nothing is recorded then, so
    // the flash that follows finds neither a last build nor a record.
    fake_->setBehaviour({});
    const AgentToolResult imageless = run("build", Json{{"name", "a"}});
    EXPECT_TRUE(imageless.output.endsWith(QStringLiteral("s），但未找到产出镜像，无法烧录。")));
    EXPECT_TRUE(tools_->firmwareRecords().isEmpty());
    EXPECT_EQ(run("flash").output,
              QStringLiteral("没有可烧录的产物：本次会话还没有成功编译，固件列表也是空的。先 build 一次。"));

    fake_->setBehaviour({QStringLiteral("IMAGES='blink.ino.bin:10'")});
    const AgentToolResult unknownOffset = run("build", Json{{"name", "a"}});
    // Without an upload pattern the offset stays at -1, and the listing prints it in that form.
    EXPECT_TRUE(unknownOffset.output.contains(QStringLiteral("\n  0x-1  app  10 字节"))) << unknownOffset.output.toStdString();
    // Removes the build's image while the record's copy stays. The unnamed flash still chooses the
    // last build and reports its missing file, rather than turning to the record.
    QFile::remove(tools_->buildPath() + QStringLiteral("/blink.ino.bin"));
    EXPECT_EQ(run("flash").output, QStringLiteral("产物已不存在：") + tools_->buildPath()
                                       + QStringLiteral("/blink.ino.bin。请重新编译。"));
    // Now the record's own copy goes too, which a flash by name reports with a message of its own.
    QFile::remove(tools_->firmwareRecords().first().artifacts.first().file);
    EXPECT_EQ(run("flash", Json{{"name", "a"}}).output, QStringLiteral("固件文件已丢失，无法烧录。"));
    // Called directly, not through execute, so the exception reaches the caller instead of
    // becoming a failed result.
    EXPECT_THROW(awaitTask(tools_->flashFirmwareRecord(QStringLiteral("fw_gone"))), AgentEmbeddedToolException);
}

TEST_F(AgentEmbeddedToolsTest, RecordsSurviveANewExecutorAndDeletingRemovesOnlyTheirOwnFolder)
{
    run("build", Json{{"name", "一"}});
    run("build", Json{{"name", "二"}});
    const QList<AgentFirmwareRecord> records = tools_->firmwareRecords();
    // The new executor knows nothing of the old one's builds and must get the records from the
    // store. The counter is reset so that it counts the deletions below from zero.
    tools_ = makeTools();
    changes_ = 0;
    awaitTask(tools_->ensureFirmwareRecordsLoaded());
    EXPECT_EQ(tools_->firmwareRecords(), records);
    // A new session starts without a last build: an unnamed flash writes the newest record.
    run("flash");
    EXPECT_EQ(flashed_.last(), records.first().artifacts);

    awaitTask(tools_->deleteFirmwareRecord(QStringLiteral("fw_unknown")));
    EXPECT_EQ(changes_, 0);
    // Taken as a folder name, this id would point to the parent of the store. The call must leave
    // the store in place, and the count of 1 further down shows that it sent no notification
    // either.
    awaitTask(tools_->deleteFirmwareRecord(QStringLiteral("..")));
    EXPECT_TRUE(QFileInfo(tools_->firmwareStorePath()).isDir());
    awaitTask(tools_->deleteFirmwareRecord(records.first().id));
    EXPECT_EQ(changes_, 1);
    EXPECT_FALSE(QFileInfo(tools_->firmwareStorePath() + QLatin1Char('/') + records.first().id).exists());
    // The remaining record keeps its files, and the manifest on disk shrinks to that one entry. No
    // temporary manifest may be left beside it.
    EXPECT_TRUE(QFileInfo(records.last().artifacts.first().file).isFile());
    ASSERT_EQ(manifest().size(), 1u);
    EXPECT_EQ(manifest()[0]["id"], records.last().id.toStdString());
    EXPECT_FALSE(QFile::exists(tools_->firmwareStorePath() + QStringLiteral("/manifest.json.tmp")));
}

TEST_F(AgentEmbeddedToolsTest, PreviewReadsThroughTheToolsAndWritesForgetTheBuild)
{
    // The workspace folder is called "ws", so this prefix is dropped just as in a tool call. A
    // missing file throws here, because the preview does not go through execute.
    EXPECT_EQ(awaitTask(tools_->readWorkspaceFile(QStringLiteral("ws/blink/blink.ino"))),
              QStringLiteral("void setup() {}\nvoid loop() {}\n"));
    EXPECT_THROW(awaitTask(tools_->readWorkspaceFile(QStringLiteral("missing.ino"))), AgentEmbeddedToolException);
    run("build", Json{{"name", "x"}});
    EXPECT_FALSE(tools_->lastBuildArtifacts().isEmpty());
    // The sketch does not include this new header, yet writing it still clears the last build: the
    // executor does not look at whether a change affects the compiled code.
    EXPECT_TRUE(run("write_file", Json{{"path", "blink/pins.h"}, {"content", "#define LED 2\n"}}).success);
    EXPECT_TRUE(tools_->lastBuildArtifacts().isEmpty());
}

} // namespace
