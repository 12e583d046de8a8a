#include "agent/board_tools/agent_embedded_toolchain.h"

#include "fake_board_toolchain.h"
#include "support/await_task.h"
#include "support/coro_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

class AgentEmbeddedToolchainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch_.isValid());
        base_ = QDir(scratch_.path()).canonicalPath();
    }

    // The content rarely matters here, because the tests look at which files exist; one byte is
    // enough by default.
    void touch(const QString &path, const QByteArray &bytes = "x") const
    {
        QDir().mkpath(QFileInfo(base_ + QLatin1Char('/') + path).path());
        QFile file(base_ + QLatin1Char('/') + path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Builds into the shared folder base_/out, so images from an earlier compile in the same test
    // stay there unless the test removes them. The limit can be shortened for the timeout test.
    AgentBuildResult compile(const FakeBoardToolchain &fake, const QString &sketch,
                             std::chrono::milliseconds limit = AgentEmbeddedToolchain::kCompileLimit) const
    {
        const AgentEmbeddedToolchain toolchain(fake.root(), fake.fqbn(), limit);
        return awaitTask(toolchain.compile(base_ + QStringLiteral("/out"), base_ + QLatin1Char('/') + sketch), 60000);
    }

    QTemporaryDir scratch_;
    QString base_;
};

TEST_F(AgentEmbeddedToolchainTest, ProjectsAreFoldersWithTheirOwnSketchOrExactlyOne)
{
    // blink counts although it holds two sketches, because one bears the folder's name. two has a
    // pair without such a name, deep has a sketch only one level further down, and top.ino lies
    // loose in the workspace, so none of these counts. Zeta and alpha qualify with a single sketch
    // of another name.
    touch(QStringLiteral("ws/blink/blink.ino"));
    touch(QStringLiteral("ws/blink/other.ino"));
    touch(QStringLiteral("ws/two/a.ino"));
    touch(QStringLiteral("ws/two/b.ino"));
    touch(QStringLiteral("ws/Zeta/main.ino"));
    touch(QStringLiteral("ws/alpha/sketch.ino"));
    touch(QStringLiteral("ws/deep/inner/inner.ino"));
    touch(QStringLiteral("ws/top.ino"));
    QStringList names;
    for (const QString &project : AgentEmbeddedToolchain::projectsIn(base_ + QStringLiteral("/ws")))
        names << QFileInfo(project).fileName();
    // The order is case-sensitive, which puts the upper-case Z before the lower-case a.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Zeta"), QStringLiteral("alpha"), QStringLiteral("blink")}));
    EXPECT_TRUE(AgentEmbeddedToolchain::projectsIn(base_ + QStringLiteral("/missing")).isEmpty());
}

TEST_F(AgentEmbeddedToolchainTest, RolesFollowTheLongestEnding)
{
    // The ending alone decides the role: "blink.ino.bin" is the app, while "blink.bin" lacks the
    // ".ino" part and stays unknown, as does the ELF file.
    const std::pair<const char *, const char *> cases[] = {
        {"blink.ino.bootloader.bin", "bootloader"}, {"blink.ino.partitions.bin", "partition-table"},
        {"boot_app0.bin", "otadata"},               {"blink.ino.bin", "app"},
        {"blink.bin", "unknown"},                   {"blink.ino.elf", "unknown"},
    };
    for (const auto &[name, role] : cases)
        EXPECT_EQ(AgentEmbeddedToolchain::roleOf(QString::fromLatin1(name)), QString::fromLatin1(role)) << name;
}

TEST_F(AgentEmbeddedToolchainTest, MissingProgramOrChipPackageFailsWithoutRunning)
{
    const AgentBuildResult missing = awaitTask(AgentEmbeddedToolchain::neverInstalled().compile(base_, base_));
    EXPECT_FALSE(missing.success);
    EXPECT_EQ(missing.log, QStringLiteral("编译工具链尚未安装。请先在产品页安装 ESP32 编译组件。"));
    EXPECT_FALSE(AgentEmbeddedToolchain::neverInstalled().isInstalled());

    const FakeBoardToolchain fake(base_ + QStringLiteral("/tc"));
    // Three ways to lack a chip library: no board name at all, a chip whose package is absent, and
    // a name that ends before the chip. Each fails before a process starts, so the elapsed time
    // stays 0.
    for (const QString &fqbn : {QString(), QStringLiteral("esp32:esp32:esp32s3"), QStringLiteral("esp32:esp32:")}) {
        const AgentEmbeddedToolchain toolchain(fake.root(), fqbn);
        const AgentBuildResult result = awaitTask(toolchain.compile(base_, base_));
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.log, QStringLiteral("已安装的编译组件不含 ") + fqbn
                                  + QStringLiteral(" 所需的芯片库，无法编译本产品。请重新安装 ESP32 编译组件后再试。"));
        EXPECT_EQ(result.elapsedMs, 0);
    }
    // The last part of the board name plus "-libs" is the folder looked for, so creating
    // esp32s3-libs is enough to make esp32:esp32:esp32s3 supported.
    QDir().mkpath(fake.root() + QStringLiteral("/data/packages/esp32/tools/esp32s3-libs"));
    EXPECT_TRUE(AgentEmbeddedToolchain(fake.root(), QStringLiteral("esp32:esp32:esp32s3")).supportsBoard());
    EXPECT_TRUE(fake.recorded(QStringLiteral("last-arguments")).isEmpty());
}

TEST_F(AgentEmbeddedToolchainTest, CompileRunsTheFixedCommandInTheSketchWithTheToolchainFolders)
{
    const FakeBoardToolchain fake(base_ + QStringLiteral("/tc"));
    touch(QStringLiteral("blink/blink.ino"));
    fake.setBehaviour({QStringLiteral("OUT='Sketch uses 1 byte.\n'"), QStringLiteral("ERR='warning: x\n'"),
                       QStringLiteral("IMAGES='blink.ino.bin:300'")});
    const AgentBuildResult result = compile(fake, QStringLiteral("blink"));
    ASSERT_TRUE(result.success) << result.log.toStdString();
    // Standard output comes before the error output, and the final newline is trimmed.
    EXPECT_EQ(result.log, QStringLiteral("Sketch uses 1 byte.\nwarning: x"));
    EXPECT_EQ(fake.recorded(QStringLiteral("last-arguments")).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("compile"), QStringLiteral("--fqbn"), fake.fqbn(), QStringLiteral("--build-path"),
                           base_ + QStringLiteral("/out"), QStringLiteral("--warnings"), QStringLiteral("default"),
                           base_ + QStringLiteral("/blink")}));
    // The one argument replaces all three %1 markers, so the data, downloads and user folders must
    // lie under the toolchain's own root rather than in the user's home.
    EXPECT_EQ(fake.recorded(QStringLiteral("last-environment")),
              QStringLiteral("ARDUINO_DIRECTORIES_DATA=%1/data\nARDUINO_DIRECTORIES_DOWNLOADS=%1/downloads\n"
                             "ARDUINO_DIRECTORIES_USER=%1/user\n")
                  .arg(fake.root()));
    EXPECT_EQ(fake.recorded(QStringLiteral("last-folder")).trimmed(), base_ + QStringLiteral("/blink"));
    // No upload pattern: the image named after the sketch, offset unknown.
    EXPECT_EQ(result.artifacts,
              (QList<AgentBuildArtifact>{{-1, base_ + QStringLiteral("/out/blink.ino.bin"), QStringLiteral("app")}}));
}

TEST_F(AgentEmbeddedToolchainTest, UploadPatternGivesTheImagesTheBuildMadeSortedByOffset)
{
    const FakeBoardToolchain fake(base_ + QStringLiteral("/tc"));
    touch(QStringLiteral("blink/blink.ino"));
    // IMAGES lists the files to create as name:size. The pattern names its images out of address
    // order and includes boot_app0.bin, which lies outside the build folder and is not made by
    // this build.
    fake.setBehaviour({QStringLiteral("IMAGES='blink.ino.bin:900 blink.ino.partitions.bin:96 blink.ino.bootloader.bin:400'"),
                       QStringLiteral("PATTERN='--chip esp32 0x10000 \"{build.path}/blink.ino.bin\" 0x8000 "
                                      "\"{build.path}/blink.ino.partitions.bin\" 0xe000 \"/pkg/tools/boot_app0.bin\" "
                                      "0x1000 \"{build.path}/blink.ino.bootloader.bin\"'")});
    const AgentBuildResult result = compile(fake, QStringLiteral("blink"));
    ASSERT_TRUE(result.success);
    const QString out = base_ + QStringLiteral("/out/");
    // Sorted by offset, 0x1000, 0x8000, 0x10000, not in pattern order. The 0xe000 entry is left
    // out because its file does not exist.
    EXPECT_EQ(result.artifacts, (QList<AgentBuildArtifact>{
                                    {0x1000, out + QStringLiteral("blink.ino.bootloader.bin"), QStringLiteral("bootloader")},
                                    {0x8000, out + QStringLiteral("blink.ino.partitions.bin"), QStringLiteral("partition-table")},
                                    {0x10000, out + QStringLiteral("blink.ino.bin"), QStringLiteral("app")},
                                }));

    // A failing property query only loses the offsets.
    fake.setBehaviour({QStringLiteral("IMAGES='other.ino.bin:10'"), QStringLiteral("PROPERTIES_EXIT=2"),
                       QStringLiteral("PATTERN='0x10000 \"x/other.ino.bin\"'")});
    // Clears the images of the first compile; otherwise the blink files would still be in the
    // build folder and could be reported again.
    QDir(base_ + QStringLiteral("/out")).removeRecursively();
    EXPECT_EQ(compile(fake, QStringLiteral("blink")).artifacts,
              (QList<AgentBuildArtifact>{{-1, out + QStringLiteral("other.ino.bin"), QStringLiteral("app")}}));
}

TEST_F(AgentEmbeddedToolchainTest, FailedCompilesCarryTheirLogOrExitCode)
{
    const FakeBoardToolchain fake(base_ + QStringLiteral("/tc"));
    touch(QStringLiteral("blink/blink.ino"));
    // With no output to show, the log falls back to a message with the exit code.
    fake.setBehaviour({QStringLiteral("EXIT_CODE=1")});
    AgentBuildResult result = compile(fake, QStringLiteral("blink"));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.log, QStringLiteral("编译失败（退出码 1）。"));
    EXPECT_TRUE(result.artifacts.isEmpty());

    // An image is produced even though the compile fails, to check that a non-zero exit code
    // leaves the artifact list empty. The byte 0xff is not valid UTF-8 and turns into one
    // replacement character instead of spoiling the log.
    fake.setBehaviour({QStringLiteral("EXIT_CODE=1"), QStringLiteral("IMAGES='blink.ino.bin:10'"),
                       QStringLiteral("ERR=$'blink.ino:3: error: \\xff expected'")});
    result = compile(fake, QStringLiteral("blink"));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.log, QStringLiteral("blink.ino:3: error: \uFFFD expected"));
    EXPECT_TRUE(result.artifacts.isEmpty());

    // The old program is removed first because writing into it would keep its execute permission.
    // The new file has none, so the process cannot start, which is reported differently from a
    // compile that ran and failed.
    QFile::remove(fake.root() + QStringLiteral("/bin/arduino-cli"));
    QFile program(fake.root() + QStringLiteral("/bin/arduino-cli"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("not a program");
    program.close();
    result = compile(fake, QStringLiteral("blink"));
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.log.startsWith(QStringLiteral("无法启动编译器："))) << result.log.toStdString();
}

TEST_F(AgentEmbeddedToolchainTest, TimeOutKillsTheCompilersWholeProcessGroup)
{
    const FakeBoardToolchain fake(base_ + QStringLiteral("/tc"));
    touch(QStringLiteral("blink/blink.ino"));
    fake.setBehaviour({QStringLiteral("HANG=1"), QStringLiteral("OUT='partial'")});
    const AgentBuildResult result = compile(fake, QStringLiteral("blink"), std::chrono::milliseconds(1500));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.log, QStringLiteral("编译超时（10 分钟）。"));
    const pid_t helper = fake.recorded(QStringLiteral("helper.pid")).trimmed().toInt();
    // An unreadable number converts to 0, and the check below would then take the missing /proc/0
    // for an ended process. It must also not reach kill, where 0 means the caller's own process
    // group.
    ASSERT_GT(helper, 0);
    // Gone, or left as a zombie for its new parent to reap: either way no longer running.
    const auto ended = [helper] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(helper));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        // The state letter follows the command name, which stands in parentheses and may contain
        // some itself. Searching for the last ")" and skipping two characters therefore lands on
        // the state.
        const QByteArray line = stat.readAll();
        return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
    };
    EXPECT_TRUE(pollUntil(ended));
    // Reached only when the check above has failed; it keeps the helper from outliving the test
    // run.
    if (!ended())
        ::kill(helper, SIGKILL);
}

} // namespace
