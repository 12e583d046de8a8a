/*
 * Runs the path guard of a workspace against a real temporary folder with real links, because
 * whether a path is refused depends partly on where a link leads. The fixture builds the folders
 * and links anew for each test, and its helper turns a refusal into a value, so accepted and
 * refused paths can share one table. Other tests run the coroutine functions to their end with
 * awaitTask and compare the folder they land in. The last test changes the process environment and
 * puts it back afterwards.
 */
#include "agent/board_tools/agent_embedded_workspace.h"
#include "agent/board_tools/agent_workspace_exception.h"
#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

const QString kRefusedTail = QStringLiteral("。Agent 只能读写本产品的源码副本。");

// A workspace inside a scratch folder that also holds an "outside" folder and links
// pointing out of the copy, to nowhere, and to a folder inside it.
class AgentEmbeddedWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch_.isValid());
        // The temporary folder may itself be reached through a link. The guard returns link-free
        // paths, so the strings built from base_ must be link-free too or the comparisons would
        // fail.
        base_ = QDir(scratch_.path()).canonicalPath();
        QDir(base_).mkpath(QStringLiteral("outside"));
        QDir(base_).mkpath(QStringLiteral("copy/src"));
        root_ = base_ + QStringLiteral("/copy");
        QFile::link(base_ + QStringLiteral("/outside"), root_ + QStringLiteral("/escape"));
        // The target is never created, so this link exists while what it points to does not. It
        // must not pass for a name that is simply yet to be created.
        QFile::link(base_ + QStringLiteral("/nothing-here"), root_ + QStringLiteral("/dangling"));
        QFile::link(root_ + QStringLiteral("/src"), root_ + QStringLiteral("/inner"));
    }

    // The resolved path, or the refusal's message.
    std::pair<std::optional<QString>, QString> resolve(const QString &path, bool directory = false) const
    {
        const AgentEmbeddedWorkspace workspace(root_, QStringLiteral("p1"));
        try {
            return {directory ? workspace.resolveDirectory(path) : workspace.resolveFile(path), {}};
        } catch (const AgentWorkspaceException &error) {
            return {std::nullopt, error.message()};
        }
    }

    QTemporaryDir scratch_;
    QString base_;
    QString root_;
};

TEST_F(AgentEmbeddedWorkspaceTest, GuardAcceptsPathsInsideAndRefusesEveryWayOut)
{
    struct Case {
        QString path; // "@" stands for the root, "^" for the scratch folder around it
        std::optional<QString> expected; // relative to the root; none when refused
    };
    // The targets need not exist: "new/folder/file.c" is accepted with no such folder on disk.
    // "src/../../outside/x" climbs from src to the root and then out of it, so it ends in the
    // scratch folder's "outside". "inner/a.h" comes back as "src/a.h" because the link is followed
    // and still ends inside.
    const QList<Case> cases = {
        {QStringLiteral("src/main.ino"), QStringLiteral("src/main.ino")},
        {QStringLiteral("src/../src/./main.ino"), QStringLiteral("src/main.ino")},
        {QStringLiteral("src//deep///x.h"), QStringLiteral("src/deep/x.h")},
        {QStringLiteral("new/folder/file.c"), QStringLiteral("new/folder/file.c")},
        {QStringLiteral("@"), QStringLiteral(".")},
        {QStringLiteral("@/src/a.h"), QStringLiteral("src/a.h")},
        {QStringLiteral("inner/a.h"), QStringLiteral("src/a.h")},
        {QStringLiteral(".."), std::nullopt},
        {QStringLiteral("src/../../outside/x"), std::nullopt},
        {QStringLiteral("../copy-sibling"), std::nullopt},
        {QStringLiteral("/etc/passwd"), std::nullopt},
        {QStringLiteral("^/outside/x"), std::nullopt},
        {QStringLiteral("escape"), std::nullopt},
        {QStringLiteral("escape/not/yet/there.txt"), std::nullopt},
        {QStringLiteral("dangling"), std::nullopt},
        {QStringLiteral("dangling/child.txt"), std::nullopt},
    };
    for (const Case &c : cases) {
        QString path = c.path;
        path.replace(QLatin1Char('@'), root_).replace(QLatin1Char('^'), base_);
        const auto [resolved, message] = resolve(path);
        if (c.expected) {
            ASSERT_TRUE(resolved.has_value()) << c.path.toStdString() << ": " << message.toStdString();
            EXPECT_EQ(QDir(root_).relativeFilePath(*resolved), *c.expected) << c.path.toStdString();
        } else {
            // The streamed text is evaluated only when the expectation fails, which is when
            // resolved holds a value, so the dereference is valid there.
            EXPECT_FALSE(resolved.has_value()) << c.path.toStdString() << " gave " << resolved->toStdString();
            // The refusal quotes the path as the caller gave it, after the placeholders are filled
            // in and before any ".." is worked out.
            EXPECT_EQ(message, QStringLiteral("路径超出工作区范围：") + path + kRefusedTail);
        }
    }
}

TEST_F(AgentEmbeddedWorkspaceTest, EmptyPathIsTheRootAndContainmentIsByWholeComponents)
{
    EXPECT_EQ(resolve(QString(), true).first, root_);
    EXPECT_EQ(resolve(QString()).first, root_);
    // "copy-2" shares the root's text prefix but is another folder.
    QDir(base_).mkpath(QStringLiteral("copy-2"));
    EXPECT_FALSE(resolve(base_ + QStringLiteral("/copy-2/a.txt")).first.has_value());
    const AgentEmbeddedWorkspace workspace(root_, QStringLiteral("p1"));
    EXPECT_EQ(workspace.display(root_ + QStringLiteral("/src/main.ino")), QStringLiteral("src/main.ino"));
}

TEST_F(AgentEmbeddedWorkspaceTest, OpenCreatesResolvedFoldersAndMirrorNamesStayOneLevel)
{
    // The base folder is handed over through a link, and the root is expected under the link's
    // target, so open must resolve the base before building on it.
    QFile::link(base_ + QStringLiteral("/outside"), base_ + QStringLiteral("/linked-base"));
    const auto opened = awaitTask(AgentEmbeddedWorkspace::open(QStringLiteral("esp-kit_1"), QStringLiteral("main"),
                                                                base_ + QStringLiteral("/linked-base")));
    EXPECT_EQ(opened.root(), base_ + QStringLiteral("/outside/esp-kit_1/main"));
    EXPECT_EQ(opened.product(), QStringLiteral("esp-kit_1"));
    EXPECT_TRUE(QDir(opened.root()).exists());

    // The slash in "a/b" becomes a dash, which keeps the mirror a single folder, "cloud-a-b",
    // beside the product's other folders.
    const auto mirror = awaitTask(openCloudMirror(QStringLiteral("p1"), QStringLiteral("a/b"), base_));
    EXPECT_EQ(mirror.root(), base_ + QStringLiteral("/p1/cloud-a-b"));

    for (const QString &product : {QStringLiteral(".."), QStringLiteral("."), QStringLiteral("a/b"),
                                   QStringLiteral(""), QStringLiteral("x y")}) {
        EXPECT_THROW(awaitTask(AgentEmbeddedWorkspace::open(product, QStringLiteral("main"), base_)),
                     AgentWorkspaceException)
            << product.toStdString();
    }
    EXPECT_THROW(awaitTask(AgentEmbeddedWorkspace::open(QStringLiteral("p1"), QStringLiteral(".."), base_)),
                 AgentWorkspaceException);
}

TEST(AgentEmbeddedWorkspaceRootTest, HomeThenUserProfileThenTemporaryFolder)
{
    const QByteArray home = qgetenv("HOME");
    const QByteArray profile = qgetenv("USERPROFILE");
    const QString tail = QStringLiteral("/.orvexdeck/embedded/workspaces");
    // The environment belongs to the whole process. The checks below are EXPECT and not ASSERT, so
    // a failed one still reaches the lines that restore the variables.
    qputenv("HOME", "/home/a");
    qputenv("USERPROFILE", "/users/b");
    EXPECT_EQ(AgentEmbeddedWorkspace::defaultRoot(), QStringLiteral("/home/a") + tail);
    qunsetenv("HOME");
    EXPECT_EQ(AgentEmbeddedWorkspace::defaultRoot(), QStringLiteral("/users/b") + tail);
    qunsetenv("USERPROFILE");
    EXPECT_EQ(AgentEmbeddedWorkspace::defaultRoot(), QDir::tempPath() + tail);
    qputenv("HOME", home);
    // The variable is already unset at this point, so one that held nothing before is simply left
    // that way.
    if (!profile.isEmpty())
        qputenv("USERPROFILE", profile);
}

} // namespace
