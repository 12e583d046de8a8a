/*
 * Runs the real relaunch helper script against fake application bundles in a temporary folder. The
 * helper waits for the old process to exit, opens the bundle at the target path and polls for the
 * heartbeat file; without one it puts the previous version back, unless the new one is still
 * running. A fake open command and the bundles' programs append to one log, from which the tests
 * read what was started and in which order. Exit codes in these cases are 0 for a finished job, 2
 * for bad arguments and 3 for a new version left running without a heartbeat.
 */
#include "updates/relaunch_helper_script.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "support/coro_test_support.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

// A fake application bundle: its program records which version started, then writes
// the heartbeat (or not, or keeps running without it).
enum class Behaviour { WritesHeartbeat, ExitsSilently, RunsWithoutHeartbeat };

// Creates the missing parent folders first. The file is closed before anyone runs it, as Linux
// refuses to execute a file still open for writing.
void writeExecutable(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

class RelaunchHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        // Spaces and shell syntax in the folder prove that every argument stays one word.
        apps_ = QDir(root_.path()).filePath(QStringLiteral("My Apps $(touch PWNED) 'q'"));
        target_ = QDir(apps_).filePath(QStringLiteral("OrvexDeck.app"));
        stage_ = QDir(apps_).filePath(QStringLiteral(".orvexdeck-update"));
        previous_ = QDir(stage_).filePath(QStringLiteral("previous.app"));
        heartbeat_ = QDir(stage_).filePath(QStringLiteral("heartbeat"));
        bin_ = QDir(root_.path()).filePath(QStringLiteral("bin"));
        log_ = QDir(root_.path()).filePath(QStringLiteral("events.log"));
        QDir().mkpath(stage_);
        // `open -n <bundle>` starts the bundle's program in the background.
        writeExecutable(QDir(bin_).filePath(QStringLiteral("open")), R"(#!/bin/bash
echo "open $*" >> "$FAKE_EVENT_LOG"
[ "$1" = "-n" ] && shift
"$1/Contents/MacOS/OrvexDeck" </dev/null >/dev/null 2>&1 &
exit 0
)");
        // Short intervals keep the cases quick: up to 40 * 0.05 = 2 seconds for the old process to
        // exit and 30 * 0.05 = 1.5 seconds for the heartbeat.
        RelaunchHelperTiming timing;
        timing.exitPolls = 40;
        timing.exitIntervalSeconds = 0.05;
        timing.heartbeatPolls = 30;
        timing.heartbeatIntervalSeconds = 0.05;
        helper_ = QDir(stage_).filePath(QStringLiteral("relaunch.sh"));
        writeExecutable(helper_, relaunchHelperScript(timing).toUtf8());
    }

    void TearDown() override
    {
        // A fake application left running by a case.
        const QList<QByteArray> pids = readTestFile(QDir(root_.path()).filePath(QStringLiteral("running.pid"))).split('\n');
        for (const QByteArray &pid : pids) {
            // Splitting an empty file still yields one empty entry. It must be skipped, since it
            // would turn into pid 0, and kill() with 0 signals the test's own process group.
            if (!pid.trimmed().isEmpty())
                ::kill(pid.trimmed().toInt(), SIGKILL);
        }
    }

    // Builds a bundle whose program is a shell script. The version goes into the log line, the
    // heartbeat and Contents/version, so a test can tell which bundle ran and which one now lies
    // at a path.
    void makeBundle(const QString &bundle, const QByteArray &version, Behaviour behaviour)
    {
        QByteArray program = "#!/bin/bash\necho \"started " + version + "\" >> \"$FAKE_EVENT_LOG\"\n";
        switch (behaviour) {
        case Behaviour::WritesHeartbeat:
            program += "printf '%s' '" + version + "' > \"$FAKE_HEARTBEAT\"\n";
            break;
        case Behaviour::ExitsSilently:
            break;
        case Behaviour::RunsWithoutHeartbeat:
            // Stays a shell running the bundle's program (no exec), as an application would.
            program += "echo $$ >> \"$FAKE_RUNNING\"\nsleep 20 &\necho $! >> \"$FAKE_RUNNING\"\nwait\n";
            break;
        }
        writeExecutable(QDir(bundle).filePath(QStringLiteral("Contents/MacOS/OrvexDeck")), program);
        writeExecutable(QDir(bundle).filePath(QStringLiteral("Contents/version")), version);
    }

    QByteArray versionAt(const QString &bundle) const { return readTestFile(QDir(bundle).filePath("Contents/version")); }

    // Runs the helper to its end; the old process is a short sleep that ends by itself.
    int runHelper(qint64 oldPid = 0)
    {
        QProcess sleeper;
        // 0 means the caller has no old process of its own; the 0.2 second sleep ends well within
        // the 2 seconds the helper polls.
        if (oldPid == 0) {
            sleeper.start(QStringLiteral("sleep"), {QStringLiteral("0.2")});
            sleeper.waitForStarted();
            oldPid = sleeper.processId();
        }
        QProcess helper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The fake folder comes first, so the helper's open finds the script there before a system
        // command of that name.
        environment.insert(QStringLiteral("PATH"), bin_ + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        environment.insert(QStringLiteral("FAKE_EVENT_LOG"), log_);
        environment.insert(QStringLiteral("FAKE_HEARTBEAT"), heartbeat_);
        environment.insert(QStringLiteral("FAKE_RUNNING"), QDir(root_.path()).filePath(QStringLiteral("running.pid")));
        helper.setProcessEnvironment(environment);
        // A touch run by mistake from the folder's name would create its file here, one of the two
        // places noInjection() looks.
        helper.setWorkingDirectory(root_.path());
        helper.start(helper_, {QString::number(oldPid), target_, previous_, heartbeat_});
        EXPECT_TRUE(helper.waitForFinished(60000));
        sleeper.waitForFinished();
        return helper.exitCode();
    }

    // The log once it holds `count` lines: a bundle the helper opened starts in the background.
    QStringList events(int count) const
    {
        // The result of the wait is not checked: after a timeout the caller's comparison fails and
        // shows the lines that did arrive.
        spinUntil([&] { return readTestFile(log_).count('\n') >= count; });
        return events();
    }

    QStringList events() const
    {
        QStringList lines = QString::fromUtf8(readTestFile(log_)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines;
    }

    bool noInjection() const { return !QFile::exists(QDir(root_.path()).filePath("PWNED")) && !QFile::exists(QDir(apps_).filePath("PWNED")); }

    QTemporaryDir root_;
    QString apps_, target_, stage_, previous_, heartbeat_, bin_, log_, helper_;
};

} // namespace

TEST_F(RelaunchHelperTest, NewVersionThatWritesTheHeartbeatStays)
{
    makeBundle(target_, "new", Behaviour::WritesHeartbeat);
    makeBundle(previous_, "old", Behaviour::WritesHeartbeat);
    QFile::remove(heartbeat_);
    EXPECT_EQ(runHelper(), 0);

    EXPECT_EQ(versionAt(target_), "new");
    EXPECT_EQ(readTestFile(heartbeat_), "new");
    EXPECT_EQ(events(2), (QStringList{"open -n " + target_, "started new"}));
    EXPECT_TRUE(QDir(previous_).exists()) << "the new version's own start-up removes it";
    EXPECT_TRUE(noInjection());
}

TEST_F(RelaunchHelperTest, NoHeartbeatPutsThePreviousVersionBack)
{
    makeBundle(target_, "new", Behaviour::ExitsSilently);
    makeBundle(previous_, "old", Behaviour::ExitsSilently);
    // A heartbeat left from an earlier start must not count.
    QFile stale(heartbeat_);
    // The old text must not pass for the new version's sign of life, or the helper would keep a
    // bundle that exited silently.
    stale.open(QIODevice::WriteOnly);
    stale.write("0.9.0");
    stale.close();
    EXPECT_EQ(runHelper(), 0);

    EXPECT_EQ(versionAt(target_), "old");
    EXPECT_FALSE(QDir(previous_).exists());
    // Four lines: the new version is opened and starts, then the old one is opened from the same
    // target path after it was moved back.
    EXPECT_EQ(events(4), (QStringList{"open -n " + target_, "started new", "open -n " + target_, "started old"}));
    EXPECT_TRUE(noInjection());
}

TEST_F(RelaunchHelperTest, MissingApplicationIsRestoredAtOnce)
{
    makeBundle(previous_, "old", Behaviour::WritesHeartbeat);
    // The old process still runs: the restore does not wait for it.
    QProcess longRunning;
    // Runs far longer than the 2 seconds of exit polling, so a helper that waited for it could not
    // finish its normal way.
    longRunning.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(longRunning.waitForStarted());
    EXPECT_EQ(runHelper(longRunning.processId()), 0);
    longRunning.kill();
    longRunning.waitForFinished();

    EXPECT_EQ(versionAt(target_), "old");
    EXPECT_FALSE(QDir(previous_).exists());
    EXPECT_EQ(events(2), (QStringList{"open -n " + target_, "started old"}));
}

TEST_F(RelaunchHelperTest, RunningNewVersionIsNeverDeletedEvenWithoutHeartbeat)
{
    // Its program sleeps for 20 seconds, so it is still running when the 1.5 seconds for the
    // heartbeat are over.
    makeBundle(target_, "new", Behaviour::RunsWithoutHeartbeat);
    makeBundle(previous_, "old", Behaviour::WritesHeartbeat);
    EXPECT_EQ(runHelper(), 3);

    EXPECT_EQ(versionAt(target_), "new");
    EXPECT_EQ(versionAt(previous_), "old") << "kept for a later confirmation or restore";
    EXPECT_EQ(events(2), (QStringList{"open -n " + target_, "started new"}));
}

TEST_F(RelaunchHelperTest, RefusesIncompleteArguments)
{
    QProcess helper;
    // The first call has all four arguments but a relative target path, the second has just a pid;
    // both must end with code 2.
    helper.start(helper_, {QStringLiteral("1"), QStringLiteral("relative/OrvexDeck.app"), previous_, heartbeat_});
    ASSERT_TRUE(helper.waitForFinished(10000));
    EXPECT_EQ(helper.exitCode(), 2);
    helper.start(helper_, {QStringLiteral("1")});
    ASSERT_TRUE(helper.waitForFinished(10000));
    EXPECT_EQ(helper.exitCode(), 2);
}
