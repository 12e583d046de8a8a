/*
 * Runs a whole workspace session against a real sshd and compares its results with the files on
 * disk. The fixture makes a folder per test under the test user's home, fills it directly through
 * the local file system and hands the files to that user, while the session reaches them over SSH.
 * startAtRoot() logs in, starts the session and opens the folder; after that a test drives the
 * session and reads the files back. Tests that write through the session also check that no
 * temporary names are left behind.
 */
#include "code/code_workspace_session.h"
#include "code/code_workspace_exception.h"
#include "fixtures/sshd/sshd_test_suite.h"
#include "support/await_task.h"
#include "workbench/terminal/terminal_test_support.h"

#include <QDirIterator>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// The workspace against the private sshd, in a folder of the test user's home that the
// user owns, as its own files would be.
class CodeWorkspaceSshdTest : public SshdTestSuite {
protected:
    void SetUp() override
    {
        // A fatal assertion in the base class returns only from the base's own SetUp, so the
        // failure has to be checked here before sshd_ is used.
        SshdTestSuite::SetUp();
        if (HasFatalFailure())
            return;
        login_ = std::make_unique<terminal_test::SshdLogin>(*sshd_);
        // Named after the running test, so tests do not share files; a folder left by an earlier
        // run is removed first.
        root_ = sshd_->home() + u'/' +
                QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir(root_).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(root_));
        own(root_);
    }
    void TearDown() override
    {
        // The session is ended before its folder is removed, so it is not working on files that
        // disappear under it.
        if (session_)
            session_->dispose();
        session_.reset();
        // The path is still empty if SetUp stopped early, and QDir takes an empty path as the
        // current directory, which would then be deleted.
        if (!root_.isEmpty())
            QDir(root_).removeRecursively();
    }
    void own(const QString &path) const { sshd_->giveToUser(path); }
    // Writes a file below the root, creating its folders, and returns the absolute path.
    QString put(const QString &relative, const QByteArray &bytes) const
    {
        const QString path = root_ + u'/' + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        file.close();
        // Climbs from the file to the last folder below the root, handing over each step. For
        // "pkg/a/b.txt" that is b.txt, a and pkg; the root itself does not match the prefix with
        // the slash and ends the loop.
        for (QString p = path; p.startsWith(root_ + u'/'); p = QFileInfo(p).absolutePath())
            own(p);
        return path;
    }
    QByteArray read(const QString &relative) const
    {
        QFile file(root_ + u'/' + relative);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    // Without a shared connection the login is given a null one. The returned reference is valid
    // until the fixture resets session_ or this is called again.
    CodeWorkspaceSession &startAtRoot(std::shared_ptr<SshConnection> shared = nullptr)
    {
        CodeWorkspaceSession::Options options;
        // Preferences go to a temporary folder of the fixture, so one test's recent folders do not
        // show up in another.
        options.storePath = store_.filePath(QStringLiteral("prefs.json"));
        session_ = std::make_unique<CodeWorkspaceSession>(login_->login(std::move(shared)), QStringLiteral("dev"), options);
        awaitTask(session_->start(), 60000);
        awaitTask(session_->openRoot(root_), 60000);
        return *session_;
    }
    // Lists paths that still carry one of the temporary-name markers. Hidden entries must be
    // included, since such names may begin with a dot.
    QStringList leftovers() const
    {
        QStringList found;
        QDirIterator it(root_, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QStringLiteral(".orvexdeck-")) || path.contains(QStringLiteral(".upload-"))
                || path.contains(QStringLiteral(".replaced-")))
                found.append(path);
        }
        return found;
    }

    std::unique_ptr<terminal_test::SshdLogin> login_;
    QTemporaryDir store_;
    QString root_;
    std::unique_ptr<CodeWorkspaceSession> session_;
};

TEST_F(CodeWorkspaceSshdTest, OwnConnectionOpensHomeAndSavesKeepModeThroughLinks)
{
    // An unusual mode, so that a save which creates the file anew with default permissions is
    // noticed.
    const QString script = put(QStringLiteral("bin/run.sh"), "#!/bin/sh\n");
    ::chmod(QFile::encodeName(script), 0750);
    ASSERT_TRUE(QFile::link(script, root_ + QStringLiteral("/run-link")));
    own(root_ + QStringLiteral("/run-link"));
    CodeWorkspaceSession &session = startAtRoot();
    ASSERT_EQ(session.stage(), CodeWorkspaceStage::ready) << session.errorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(session.rootPath(), root_);
    // start() opened the home folder first and openRoot() put the test's folder ahead of it, so
    // home is the second entry.
    EXPECT_EQ(session.preferences().recentRoots.value(1), sshd_->home());

    const QString link = root_ + QStringLiteral("/run-link");
    awaitTask(session.openFile(link), 60000);
    // With automatic saving off, the explicit save below is the one that writes.
    session.setAutoSave(false);
    session.updateDocument(link, QStringLiteral("#!/bin/sh\necho saved\n"));
    awaitTask(session.saveDocument(link), 60000);
    ASSERT_EQ(session.errorMessage(), std::nullopt);
    // Renaming a new file over the link's own path would turn the link into a plain file and leave
    // the script behind it unchanged.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(read(QStringLiteral("bin/run.sh")), QByteArray("#!/bin/sh\necho saved\n"));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(script), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0750u);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

TEST_F(CodeWorkspaceSshdTest, SharedConnectionIsUsedAndLeftOpen)
{
    auto shared = terminal_test::connectTo(*login_->connector(), *sshd_);
    CodeWorkspaceSession &session = startAtRoot(shared);
    ASSERT_EQ(session.stage(), CodeWorkspaceStage::ready);
    session.dispose();
    // A command that still runs after dispose() shows that the session did not close a connection
    // it was lent; the test closes it itself.
    const SshCommandResult result = ssh_test::await(shared->runCommand(QStringLiteral("echo alive")));
    EXPECT_EQ(result.stdoutText.trimmed(), QStringLiteral("alive"));
    ssh_test::await(shared->close());
}

TEST_F(CodeWorkspaceSshdTest, SearchAndReplaceOnTheDevice)
{
    // The quote and the colon in the name would upset a shell command without proper quoting or a
    // result line split at its first colon.
    put(QStringLiteral("it's:odd.txt"), "say it's\n");
    put(QStringLiteral("src/main.py"), "it's here\nnot there\n");
    // This matches too, but the build folder is left out of both the search and the replacement.
    put(QStringLiteral("build/out.txt"), "it's built\n");
    QTemporaryDir outside;
    // A link to a folder outside the root; following it would find s.txt and change a file that is
    // not part of the workspace.
    ASSERT_TRUE(QFile::link(outside.path(), root_ + QStringLiteral("/outside")));
    QFile secret(outside.filePath(QStringLiteral("s.txt")));
    secret.open(QIODevice::WriteOnly);
    secret.write("it's outside\n");
    secret.close();
    CodeWorkspaceSession &session = startAtRoot();
    awaitTask(session.search(QStringLiteral("it's")), 60000);
    ASSERT_EQ(session.searchError(), std::nullopt);
    QStringList hits;
    // Flattens a match to "kind path:line preview" with the path relative to the root. A file name
    // match has no line and shows as 0.
    for (const CodeSearchMatch &hit : session.searchResults())
        hits.append((hit.kind == CodeSearchMatchKind::filename ? QStringLiteral("name ") : QStringLiteral("line ")) +
                    hit.path.mid(root_.size() + 1) + u':' + QString::number(hit.line.value_or(0)) + u' ' + hit.preview);
    // Compared as sets, so the order in which the matches arrive does not matter.
    EXPECT_EQ(QSet<QString>(hits.begin(), hits.end()),
              QSet<QString>({"name it's:odd.txt:0 ", "line it's:odd.txt:1 say it's", "line src/main.py:1 it's here"}));

    const CodeReplaceSummary summary = awaitTask(session.replaceAll(QStringLiteral("it's"), QStringLiteral("it is")), 60000);
    EXPECT_EQ(summary, (CodeReplaceSummary{2, 2, 0, 0, false}));
    // Replacing changes the contents but not the name: the file is still found under its old one.
    EXPECT_EQ(read(QStringLiteral("it's:odd.txt")), QByteArray("say it is\n"));
    EXPECT_EQ(read(QStringLiteral("build/out.txt")), QByteArray("it's built\n"));
    EXPECT_EQ(secret.open(QIODevice::ReadOnly) ? secret.readAll() : QByteArray(), QByteArray("it's outside\n"));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

TEST_F(CodeWorkspaceSshdTest, TextLimitIsTheSftpLayersAndCopiesLandWhole)
{
    // Exactly 4 MiB still opens, and one byte more is refused.
    put(QStringLiteral("full.txt"), QByteArray(4 * 1024 * 1024, 'x'));
    put(QStringLiteral("over.txt"), QByteArray(4 * 1024 * 1024 + 1, 'x'));
    put(QStringLiteral("pkg/a/b.txt"), "b");
    CodeWorkspaceSession &session = startAtRoot();
    awaitTask(session.openFile(root_ + QStringLiteral("/full.txt")), 60000);
    EXPECT_EQ(session.errorMessage(), std::nullopt);
    awaitTask(session.openFile(root_ + QStringLiteral("/over.txt")), 60000);
    ASSERT_TRUE(session.errorMessage());
    // The message is matched only up to its opening bracket, so the way the limit is written after
    // it is not fixed here.
    EXPECT_TRUE(session.errorMessage()->contains(QStringLiteral("文件大小超过单次读取上限（")));

    const CodeWorkspaceEntry pkg{root_ + QStringLiteral("/pkg"), QStringLiteral("pkg"), true};
    // The folder is copied into the parent it already lies in, so the name is taken and the copy
    // becomes "pkg (1)".
    const auto copy = awaitTask(session.copyEntry(pkg, root_), 60000);
    ASSERT_TRUE(copy) << session.errorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(read(QStringLiteral("pkg (1)/a/b.txt")), QByteArray("b"));
    // The copy still holds a/b.txt, so this also covers deleting a folder that is not empty.
    awaitTask(session.deleteEntry(CodeWorkspaceEntry{copy->path, copy->name(), true}), 60000);
    EXPECT_FALSE(QFileInfo::exists(copy->path));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

} // namespace
