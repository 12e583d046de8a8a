/*
 * Pins where the application looks for its workspace and its Python runtime, and which variables a
 * task process receives. A LeRobotHostContext carries the executable, the current folder and the
 * environment, so the tests describe a host without changing the real one. Workspace paths are
 * worked out as text. Runtime paths depend on which files exist, so those tests build small folder
 * trees in a temporary directory. The last test joins the two sides: the environment of the host,
 * the values given for the task and the folder of the executable become one set.
 */
#include "lerobot/paths/lerobot_process_environment.h"
#include "lerobot/paths/lerobot_runtime_paths.h"
#include "lerobot/paths/lerobot_workspace_paths.h"

#include "common/file_system_exception.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The environment comes first because it is what most callers vary. The aggregate wants the
// executable, the current folder and then the environment, so the order changes in the return.
LeRobotHostContext hostWith(LeRobotEnvironment environment, QString executable = QStringLiteral("/opt/app/bin/OrvexDeck"),
                            QString current = QStringLiteral("/cwd"))
{
    return {std::move(executable), std::move(current), std::move(environment)};
}

TEST(LeRobotWorkspacePaths, DefaultRootFollowsTheHomeVariables)
{
    // ORVEXDECK_HOME goes before HOME, and a blank value counts as not set. The slash at the end
    // of a home folder is not doubled. With no home at all, the current folder /cwd takes its
    // place.
    const std::vector<std::pair<LeRobotEnvironment, QString>> cases = {
        {{{"ORVEXDECK_HOME", "/data/me"}, {"HOME", "/home/me"}}, "/data/me/.orvexdeck/lerobot/workspace"},
        {{{"ORVEXDECK_HOME", "  "}, {"HOME", "/home/me/"}}, "/home/me/.orvexdeck/lerobot/workspace"},
        {{{"USERPROFILE", "/users/me"}}, "/users/me/.orvexdeck/lerobot/workspace"},
        {{{"HOME", ""}}, "/cwd/.orvexdeck/lerobot/workspace"},
    };
    for (const auto &[environment, root] : cases)
        EXPECT_EQ(LeRobotWorkspacePaths::defaults(hostWith(environment)).root(), root);
}

TEST(LeRobotWorkspacePaths, FoldersEnvironmentAndPathResolution)
{
    const LeRobotWorkspacePaths workspace(QStringLiteral("/w"));
    EXPECT_EQ(workspace.calibrationDirectory(), QStringLiteral("/w/lerobot/calibration"));
    EXPECT_EQ(workspace.environment(),
              (LeRobotEnvironment{{"HF_LEROBOT_HOME", "/w/lerobot"},
                                  {"HF_LEROBOT_CALIBRATION", "/w/lerobot/calibration"},
                                  {"HF_HOME", "/w/huggingface"},
                                  {"HF_HUB_CACHE", "/w/huggingface/hub"},
                                  {"HF_XET_CACHE", "/w/huggingface/xet"},
                                  {"HF_HUB_DISABLE_TELEMETRY", "1"}}));
    // Without a root there is no folder to point to, so no variable is set, not even the telemetry
    // switch.
    EXPECT_TRUE(LeRobotWorkspacePaths().environment().isEmpty());

    // Each case is root, path and result. Relative paths are trimmed, put below the root and
    // cleaned: outputs//train/../x becomes outputs/x. A blank path stays empty and does not turn
    // into the root itself. Absolute paths ignore the root, and without a root a relative path
    // stays relative.
    const std::vector<std::tuple<QString, QString, QString>> cases = {
        {"/w", "outputs/x", "/w/outputs/x"},
        {"/w", "  ./outputs//train/../x ", "/w/outputs/x"},
        {"/w", "   ", ""},
        {"/w", " /data/set ", "/data/set"},
        {"", " outputs/x ", "outputs/x"},
    };
    for (const auto &[root, path, resolved] : cases)
        EXPECT_EQ(LeRobotWorkspacePaths(root).resolvePath(path), resolved) << path.toStdString();
}

// GoogleTest builds a new fixture for each test, so each one gets its own empty directory, which
// is removed with it.
class RuntimeFolderTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    // Builds the path and creates nothing, so a test can also name files that must be absent.
    QString at(const QString &relative) const { return dir_.filePath(relative); }
};

TEST_F(RuntimeFolderTest, InterpreterChoiceInARuntimeRoot)
{
    // files are created empty of meaning, since the choice rests on names and places alone.
    // interpreter is the expected path relative to the root.
    struct Case {
        const char *what;
        QStringList files;
        QString interpreter;
        bool portable;
    };
    // Fixed names are tried first: python3, python3.12, python. After them the last python3.* by
    // string order wins, so 3.9 beats 3.11 because 9 sorts after 1. When nothing is found the
    // portable python3 is still returned, so a path from here does not prove that the file exists.
    const std::vector<Case> cases = {
        {"portable python3 first", {"python/bin/python3", "python/bin/python", "bin/python"}, "python/bin/python3", true},
        {"then python3.12", {"python/bin/python3.12", "python/bin/python"}, "python/bin/python3.12", true},
        {"then python", {"python/bin/python", "python/bin/python3.11"}, "python/bin/python", true},
        {"last python3.* by string order", {"python/bin/python3.11", "python/bin/python3.9"}, "python/bin/python3.9",
         true},
        {"a folder named like an interpreter is no file", {"python/bin/python3/x", "python/bin/python3.10"},
         "python/bin/python3.10", true},
        {"bin/python without a portable one", {"bin/python", "python/bin/pip"}, "bin/python", false},
        {"neither: the portable one expected", {"bin/lerobot-train"}, "python/bin/python3", true},
    };
    for (const Case &c : cases) {
        const QString root = at(QStringLiteral("case"));
        // The cases share one folder. Without this, python3 from the first case would stay and win
        // in those after it.
        QDir(root).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(root));
        for (const QString &file : c.files)
            writeTestFile(root + u'/' + file);
        const LeRobotRuntimePaths runtime = LeRobotRuntimePaths::fromRuntimeRoot(root);
        EXPECT_EQ(runtime.pythonExecutable(), root + u'/' + c.interpreter) << c.what;
        EXPECT_EQ(runtime.portablePython(), c.portable) << c.what;
        EXPECT_EQ(runtime.binDirectory(), root + QStringLiteral("/bin")) << c.what;
    }
    // A link to an interpreter counts as one.
    const QString linked = at(QStringLiteral("linked"));
    writeTestFile(at(QStringLiteral("real/python3.13")));
    ASSERT_TRUE(QDir().mkpath(linked + QStringLiteral("/python/bin")));
    // The target lies outside the runtime root. The expected path is the link itself and not the
    // file it leads to, so the interpreter stays inside the runtime folder.
    ASSERT_TRUE(QFile::link(at(QStringLiteral("real/python3.13")), linked + QStringLiteral("/python/bin/python3.13")));
    EXPECT_EQ(LeRobotRuntimePaths::fromRuntimeRoot(linked).pythonExecutable(),
              linked + QStringLiteral("/python/bin/python3.13"));
}

TEST_F(RuntimeFolderTest, LocatingTheRuntime)
{
    const QString app = at(QStringLiteral("OrvexDeck.app/Contents"));
    // In this macOS bundle layout the resources folder is beside the folder of the executable, not
    // below it.
    const QString executable = app + QStringLiteral("/MacOS/OrvexDeck");
    writeTestFile(executable);
    const LeRobotEnvironment home{{"HOME", at(QStringLiteral("home"))}};

    // Nothing shipped: the installed runtime under the home folder, present or not.
    LeRobotRuntimePaths runtime = LeRobotRuntimePaths::defaults(hostWith(home, executable));
    // The home folder was never created, so this last choice is returned without a look at the
    // disk.
    EXPECT_EQ(runtime.root(), at(QStringLiteral("home")) + QStringLiteral("/.orvexdeck/lerobot/runtime"));

    // A shipped folder without its interpreter is passed over for the next one.
    ASSERT_TRUE(QDir().mkpath(app + QStringLiteral("/Resources/orvexdeck-runtime/bin")));
    writeTestFile(app + QStringLiteral("/Resources/lerobot-runtime/bin/python"));
    runtime = LeRobotRuntimePaths::defaults(hostWith(home, executable));
    EXPECT_EQ(runtime.root(), app + QStringLiteral("/Resources/lerobot-runtime"));
    EXPECT_EQ(runtime.pythonExecutable(), app + QStringLiteral("/Resources/lerobot-runtime/bin/python"));
    // The interpreter is in bin and not in python/bin, so the runtime is found but does not count
    // as portable.
    EXPECT_FALSE(runtime.portablePython());
    EXPECT_EQ(runtime.script(QStringLiteral("lerobot-record")),
              app + QStringLiteral("/Resources/lerobot-runtime/bin/lerobot-record"));

    // Beside the executable comes after the resources folder.
    writeTestFile(app + QStringLiteral("/MacOS/orvexdeck-runtime/python/bin/python3"));
    EXPECT_EQ(LeRobotRuntimePaths::defaults(hostWith(home, executable)).root(),
              app + QStringLiteral("/Resources/lerobot-runtime"));
    // With this folder gone, the one beside the executable is next. The first resources folder is
    // still there and is passed over again for lack of an interpreter.
    QDir(app + QStringLiteral("/Resources/lerobot-runtime")).removeRecursively();
    EXPECT_EQ(LeRobotRuntimePaths::defaults(hostWith(home, executable)).root(),
              app + QStringLiteral("/MacOS/orvexdeck-runtime"));

    // The variable wins without any check; blanks alone do not count.
    const LeRobotEnvironment configured{{"ORVEXDECK_LEROBOT_RUNTIME", " /opt/rt "}, {"HOME", "/h"}};
    runtime = LeRobotRuntimePaths::defaults(hostWith(configured, executable));
    EXPECT_EQ(runtime.root(), QStringLiteral("/opt/rt"));
    EXPECT_EQ(runtime.binDirectory(), QStringLiteral("/opt/rt/bin"));
    EXPECT_EQ(runtime.pythonExecutable(), QStringLiteral("/opt/rt/python/bin/python3"));
    const LeRobotEnvironment blank{{"ORVEXDECK_LEROBOT_RUNTIME", "   "}, {"ORVEXDECK_HOME", "/data/me"}};
    // Another executable path is used because the bundle still holds a runtime, which would be
    // found before the home folder is tried.
    EXPECT_EQ(LeRobotRuntimePaths::defaults(hostWith(blank, at(QStringLiteral("bare/bin/OrvexDeck")))).root(),
              QStringLiteral("/data/me/.orvexdeck/lerobot/runtime"));

    // Without a root the script keeps its bare name, so no path that starts at the file system
    // root is made up.
    EXPECT_EQ(LeRobotRuntimePaths().script(QStringLiteral("lerobot-train")), QStringLiteral("lerobot-train"));
}

TEST_F(RuntimeFolderTest, AShippedFolderThatCannotBeExaminedIsAnError)
{
    const QString executable = at(QStringLiteral("app/bin/OrvexDeck"));
    writeTestFile(executable);
    // A link loop answers neither "there" nor "not there".
    ASSERT_TRUE(QFile::link(at(QStringLiteral("app/Resources")), at(QStringLiteral("app/Resources"))));
    // The search must stop here. Treating the error as absence would quietly pick the installed
    // runtime in place of the shipped one.
    EXPECT_THROW(LeRobotRuntimePaths::defaults(hostWith({{"HOME", "/h"}}, executable)), FileSystemException);
}

TEST_F(RuntimeFolderTest, TaskEnvironment)
{
    const QString bin = at(QStringLiteral("rt/bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    // HOME and the two keys must not reach the task. Names are matched without regard to case or
    // outer blanks but passed on as written, which is why path and the padded TMPDIR survive in
    // that form.
    const LeRobotEnvironment inherited{
        {"path", "/usr/bin"},      {"HOME", "/home/me"},    {"LANG", "zh_CN.UTF-8"},   {"HF_TOKEN", "secret"},
        {"https_proxy", "http://proxy"}, {" TMPDIR ", "/t"}, {"OPENAI_API_KEY", "sk"}, {"LC_ALL", "C"},
    };
    struct Case {
        const char *what;
        LeRobotEnvironment host;
        QString executable;
        LeRobotEnvironment explicitEnvironment;
        LeRobotEnvironment expected;
    };
    // A lower-case path is not taken for PATH, so a new PATH with just the folder is added. A
    // folder already listed keeps its place at the end. A bare python3 has no folder to add. A
    // blank PATH is replaced, not extended, so no stray entry follows the separator.
    const std::vector<Case> cases = {
        {"allow-listed names as found, no PATH to extend", inherited, bin + QStringLiteral("/python3"),
         {{"HF_HOME", "/w/huggingface"}},
         {{"path", "/usr/bin"},
          {"LANG", "zh_CN.UTF-8"},
          {"https_proxy", "http://proxy"},
          {" TMPDIR ", "/t"},
          {"LC_ALL", "C"},
          {"HF_HOME", "/w/huggingface"},
          {"PYTHONUNBUFFERED", "1"},
          {"PATH", bin}}},
        {"folder put in front of PATH", {{"PATH", "/usr/bin:/bin"}}, bin + QStringLiteral("/lerobot-train"), {},
         {{"PATH", bin + QStringLiteral(":/usr/bin:/bin")}, {"PYTHONUNBUFFERED", "1"}}},
        {"folder already listed", {{"PATH", QStringLiteral("/usr/bin:") + bin}}, QStringLiteral(" ") + bin +
         QStringLiteral("/python3 "), {}, {{"PATH", QStringLiteral("/usr/bin:") + bin}, {"PYTHONUNBUFFERED", "1"}}},
        {"explicit values win, unbuffered kept as given", {{"PATH", "/usr/bin"}, {"LANG", "C"}}, QStringLiteral("python3"),
         {{"LANG", "en_US.UTF-8"}, {"PYTHONUNBUFFERED", "0"}},
         {{"PATH", "/usr/bin"}, {"LANG", "en_US.UTF-8"}, {"PYTHONUNBUFFERED", "0"}}},
        {"a folder that does not exist", {{"PATH", "/usr/bin"}}, at(QStringLiteral("nowhere/python3")), {},
         {{"PATH", "/usr/bin"}, {"PYTHONUNBUFFERED", "1"}}},
        {"a blank PATH", {{"PATH", " "}}, bin + QStringLiteral("/python3"), {},
         {{"PATH", bin}, {"PYTHONUNBUFFERED", "1"}}},
        {"a relative executable below the current folder", {}, QStringLiteral("rt/bin/python3"), {},
         {{"PYTHONUNBUFFERED", "1"}, {"PATH", "rt/bin"}}},
    };
    for (const Case &c : cases) {
        // The temporary directory is the current folder here. That lets the relative rt/bin be
        // found on disk, while PATH receives it in its relative form.
        const LeRobotHostContext host = hostWith(c.host, QStringLiteral("/app/OrvexDeck"), dir_.path());
        // The full sets are compared, so a variable that leaks through fails the case just as a
        // missing one does.
        EXPECT_EQ(buildLeRobotProcessEnvironment(c.executable, c.explicitEnvironment, host), c.expected) << c.what;
    }
}

} // namespace
