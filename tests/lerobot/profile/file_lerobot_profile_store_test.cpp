/*
 * Checks a store that keeps one profile in a JSON file and must survive being stopped at any
 * moment. A save goes through a ".tmp" and a ".bak" companion beside the file, and a load picks
 * the best text among the three, restores it as the main file and renames unreadable files instead
 * of deleting them. Operations of one store run in the order they were started, so a load sees the
 * saves begun before it. Tests drive the coroutines through the task helpers, and the last one
 * kills real writer processes.
 */
#include "lerobot/profile/file_lerobot_profile_store.h"
#include "lerobot/profile/lerobot_profile_store_exception.h"

#include "common/app_paths.h"
#include "support/task_outcome.h"
#include "support/test_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <random>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct LoadOutcome {
    TaskOutcome task;
    // Stays at its default if the task failed, so check task.failed before reading it.
    LeRobotProfileLoad loaded;
};

LoadOutcome loadFrom(LeRobotProfileStore &store)
{
    LoadOutcome outcome;
    // The lambda needs a name: a coroutine reaches the captures through the lambda object, not
    // through its own frame, so a temporary lambda would leave the references dangling once the
    // coroutine resumes.
    auto body = [&store, &outcome]() -> QCoro::Task<> { outcome.loaded = co_await store.load(); };
    outcome.task = runTask(body());
    return outcome;
}

// The port text serves as a label that tells profiles apart in the tests below; it need not be a
// real port.
LeRobotProfile profileOn(const char *port)
{
    return LeRobotProfile().copyWith({.followerPort = QString::fromLatin1(port), .lastStepId = QStringLiteral("ports")});
}

class ProfileStoreTest : public ::testing::Test {
protected:
    // The order of these members matters, as they are initialised from top to bottom and each path
    // is built from one above it.
    QTemporaryDir dir_;
    // The "support" folder does not exist yet. The store has to create it when saving and must not
    // do so when loading.
    QString path_ = dir_.filePath(QStringLiteral("support/orvexdeck-lerobot-profile.json"));
    QString backup_ = path_ + QStringLiteral(".bak");
    QString tmp_ = path_ + QStringLiteral(".tmp");
    // The store takes a function rather than a path and asks it for the location; one test below
    // uses this to send two saves to different places.
    FileLeRobotProfileStore store_{[this] { return path_; }};

    QStringList filesBeside() const
    {
        // Hidden files are listed too, so a leftover companion cannot escape an exact comparison.
        return QDir(QFileInfo(path_).absolutePath()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

TEST_F(ProfileStoreTest, FirstStartGivesTheDefaultAndCreatesNothing)
{
    const LoadOutcome outcome = loadFrom(store_);
    ASSERT_FALSE(outcome.task.failed) << outcome.task.message.toStdString();
    EXPECT_TRUE(outcome.loaded.profile == LeRobotProfile());
    EXPECT_TRUE(outcome.loaded.setAsidePaths.isEmpty());
    // Checks the folder and not just the file: reading on a first start must leave no trace on
    // disk.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(path_).absolutePath()));
}

TEST_F(ProfileStoreTest, SaveWritesThePrettyTextAndLeavesNoCompanions)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path_).absolutePath()));
    writeTestFile(backup_, profileOn("stale").toPrettyJson()); // left by a save cut between its renames

    const LeRobotProfile profile = profileOn("/dev/ttyACM0");
    const TaskOutcome saved = runTask(store_.save(profile));
    ASSERT_FALSE(saved.failed) << saved.message.toStdString();
    EXPECT_EQ(readTestFile(path_), profile.toPrettyJson());
    // The complete listing proves that both the new temporary file and the old backup are gone.
    EXPECT_EQ(filesBeside(), QStringList{QStringLiteral("orvexdeck-lerobot-profile.json")});
    EXPECT_TRUE(loadFrom(store_).loaded.profile == profile);
}

TEST_F(ProfileStoreTest, DefaultLocationIsTheApplicationSupportFile)
{
    const QString expected = OrvexPaths::applicationSupportFile(QStringLiteral("orvexdeck-lerobot-profile.json"));
    // This location does not depend on the fixture's temporary folder, so the file is removed
    // before the test and again at its end.
    QFile::remove(expected);
    FileLeRobotProfileStore store;
    const LeRobotProfile profile = profileOn("/dev/ttyUSB3");
    ASSERT_FALSE(runTask(store.save(profile)).failed);
    EXPECT_EQ(readTestFile(expected), profile.toPrettyJson());
    EXPECT_TRUE(loadFrom(store).loaded.profile == profile);
    QFile::remove(expected);
}

// What is on disk before a load, and what the load must give and leave.
struct RecoveryCase {
    const char *what;
    // An empty optional means that the file is not created for the case.
    std::optional<QByteArray> file, backup, temporary;
    LeRobotProfile expected;
    // How many unreadable files the load must rename, which is 2 when file and backup are both
    // broken.
    int setAside;
    std::optional<QByteArray> fileAfter; // none: P must not exist
    bool backupAfter;
};

TEST_F(ProfileStoreTest, LoadFallsBackAndKeepsUnreadableFilesAside)
{
    const QByteArray older = profileOn("older").toPrettyJson();
    const QByteArray newer = profileOn("newer").toPrettyJson();
    // Half of a valid text is no longer valid JSON, like a write that was cut short.
    const QByteArray broken = newer.left(newer.size() / 2);
    const QByteArray array = "[1, 2]";
    // Valid JSON that still counts as unreadable, because LeRobotProfile refuses a text in a
    // number field.
    const QByteArray wronglyTyped = R"({"profileVersion": 8, "numEpisodes": "10"})";
    // Without a main file, a complete temporary text wins over the backup: "newer" becomes the
    // file and "older" stays as backup. With the backup alone, that one is moved back into place
    // and is gone afterwards. A readable main file wins over the backup, and a broken temporary
    // file beside it is removed without being counted as set aside. If nothing can be read, the
    // load gives the default and leaves no main file.
    const std::vector<RecoveryCase> cases = {
        {"interrupted between the renames", std::nullopt, older, std::nullopt, profileOn("older"), 0, older, false},
        {"interrupted with the new text complete", std::nullopt, older, newer, profileOn("newer"), 0, newer, true},
        {"broken file, good backup", broken, older, std::nullopt, profileOn("older"), 1, older, false},
        {"array", array, std::nullopt, std::nullopt, LeRobotProfile(), 1, std::nullopt, false},
        {"wrongly typed field, good backup", wronglyTyped, older, std::nullopt, profileOn("older"), 1, older, false},
        {"both broken", broken, broken, std::nullopt, LeRobotProfile(), 2, std::nullopt, false},
        {"good file wins over a backup", newer, older, std::nullopt, profileOn("newer"), 0, newer, true},
        {"broken partial write beside a good file", newer, std::nullopt, broken, profileOn("newer"), 0, newer, false},
    };
    for (const RecoveryCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Files set aside by the case before would otherwise still be lying there.
        QDir(QFileInfo(path_).absolutePath()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path_).absolutePath()));
        if (c.file)
            writeTestFile(path_, *c.file);
        if (c.backup)
            writeTestFile(backup_, *c.backup);
        if (c.temporary)
            writeTestFile(tmp_, *c.temporary);

        const LoadOutcome outcome = loadFrom(store_);
        ASSERT_FALSE(outcome.task.failed) << outcome.task.message.toStdString();
        EXPECT_TRUE(outcome.loaded.profile == c.expected);
        ASSERT_EQ(outcome.loaded.setAsidePaths.size(), c.setAside);
        if (c.setAside > 0) {
            EXPECT_TRUE(outcome.loaded.setAsidePaths.front().startsWith(path_ + QStringLiteral(".unreadable-")));
            // Reading c.file is valid here because the cases that expect a file set aside all
            // start with a main file.
            EXPECT_EQ(readTestFile(outcome.loaded.setAsidePaths.front()), *c.file) << "the user's file is kept whole";
        }
        EXPECT_EQ(QFileInfo::exists(path_), c.fileAfter.has_value());
        if (c.fileAfter)
            EXPECT_EQ(readTestFile(path_), *c.fileAfter);
        EXPECT_EQ(QFileInfo::exists(backup_), c.backupAfter);
        // Whatever the load did with the temporary text, used it or dropped it, the file itself
        // must be gone.
        EXPECT_FALSE(QFileInfo::exists(tmp_));

        // Saving afterwards never touches what was set aside.
        ASSERT_FALSE(runTask(store_.save(profileOn("after"))).failed);
        for (const QString &aside : outcome.loaded.setAsidePaths)
            EXPECT_FALSE(readTestFile(aside).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(backup_));
    }
}

TEST_F(ProfileStoreTest, BackToBackSavesLandInOrderEvenAfterAFailedOne)
{
    // The first write goes below a plain file, where no folder can be made.
    writeTestFile(dir_.filePath(QStringLiteral("blocker")), "x");
    int calls = 0;
    const QString blocked = dir_.filePath(QStringLiteral("blocker/orvexdeck-lerobot-profile.json"));
    // Gives the blocked place on the first call and the good one from then on, so just the first
    // save can fail.
    FileLeRobotProfileStore store([&] { return ++calls == 1 ? blocked : path_; });

    // Both saves are started without waiting for the first. Its failure must not stop the queue or
    // reach the second one.
    auto first = startTask(store.save(profileOn("first")));
    auto second = startTask(store.save(profileOn("second")));
    // The load starts while the saves may still be pending and must return "second", so it has to
    // wait for them.
    LoadOutcome loaded = loadFrom(store);
    ASSERT_TRUE(spinUntil([&] { return first->finished && second->finished; }));

    EXPECT_TRUE(first->failed);
    EXPECT_TRUE(first->message.startsWith(QStringLiteral("无法保存 LeRobot 工作流配置"))) << first->message.toStdString();
    EXPECT_FALSE(second->failed);
    EXPECT_TRUE(loaded.loaded.profile == profileOn("second"));
    EXPECT_EQ(readTestFile(path_), profileOn("second").toPrettyJson());
}

TEST(FileLeRobotProfileStore, WithoutAPlaceForTheFileLoadAndSaveFail)
{
    // An empty path means there is no place for the file. Load and save must both report that with
    // the same message.
    FileLeRobotProfileStore store([] { return QString(); });
    const LoadOutcome loaded = loadFrom(store);
    EXPECT_TRUE(loaded.task.failed);
    EXPECT_EQ(loaded.task.message, QStringLiteral("找不到应用数据文件夹，无法读取或保存 LeRobot 工作流配置。"));
    const TaskOutcome saved = runTask(store.save(LeRobotProfile()));
    EXPECT_TRUE(saved.failed);
    EXPECT_EQ(saved.message, loaded.task.message);
}

// Saves the two profiles alternately until killed. Runs in a forked child: the store's
// saves finish without an event loop (the chain is idle, the write synchronous); the
// child tells the parent through readyFd that it is about to write and ends with _exit.
[[noreturn]] void saveForever(int readyFd, FileLeRobotProfileStore &store, const LeRobotProfile &first,
                              const LeRobotProfile &second)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive a test that died
    const char ready = 'r';
    (void)!::write(readyFd, &ready, 1);
    // Starts with the second profile because the parent has just saved the first, so the first
    // child changes the content with its very first write.
    for (int round = 0; round < 1000000; ++round) {
        auto saving = store.save(round % 2 == 0 ? second : first);
    }
    ::_exit(0);
}

TEST_F(ProfileStoreTest, AWriterKilledAtAnyPointLeavesTheOldOrTheNewProfile)
{
    // Long texts make each write take long enough for kills to land inside it.
    const LeRobotProfile first =
        profileOn("first").copyWith({.taskDescription = QString(20000, QChar(u'甲'))});
    const LeRobotProfile second =
        profileOn("second").copyWith({.taskDescription = QString(30000, QChar(u'乙'))});
    // Puts a known profile on disk before the first kill; without it an early kill would leave the
    // default, which is neither of the two.
    ASSERT_FALSE(runTask(store_.save(first)).failed);

    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 5; ++i)
        ASSERT_FALSE(runTask(store_.save(first)).failed);
    // Nanoseconds for five saves divided by 5000 are microseconds for one: 10,000,000 ns give
    // 2000. The floor of 100 keeps the range of delays usable on a fast disk.
    const qint64 saveMicros = std::max<qint64>(clock.nsecsElapsed() / 5000, 100);

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    // Kills fall between zero and about six saves after the ready signal, so they can hit
    // different writes and the gaps between them.
    std::uniform_int_distribution<qint64> delay(0, saveMicros * 6);
    int sawFirst = 0;
    int sawSecond = 0;
    int cutWrites = 0;
    constexpr int kLoops = 200;
    for (int loop = 0; loop < kLoops; ++loop) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            saveForever(pipeFds[1], store_, first, second);
        ::close(pipeFds[1]);
        // The parent has closed its own write end, so if the child dies early the read meets the
        // end of the pipe and returns 0 instead of blocking.
        char ready = 0;
        ASSERT_EQ(::read(pipeFds[0], &ready, 1), 1);
        ::close(pipeFds[0]);
        ::usleep(useconds_t(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone; before that it could still change the files that
        // are examined next.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that ran through its rounds would end by _exit instead, and the kill would have
        // tested nothing.
        ASSERT_TRUE(WIFSIGNALED(status));

        // Must be counted before the load, which removes the temporary file.
        cutWrites += QFileInfo::exists(tmp_) ? 1 : 0;
        // A fresh store stands for the next start of the program and knows nothing of earlier
        // saves.
        FileLeRobotProfileStore reader([this] { return path_; });
        const LoadOutcome outcome = loadFrom(reader);
        ASSERT_FALSE(outcome.task.failed) << "loop " << loop << ", seed " << seed;
        // A half-written main file would be renamed by the load and show up in this list, even if
        // the backup then supplied a good profile.
        ASSERT_TRUE(outcome.loaded.setAsidePaths.isEmpty()) << "loop " << loop << ": a torn file, seed " << seed;
        const bool isFirst = outcome.loaded.profile == first;
        const bool isSecond = outcome.loaded.profile == second;
        ASSERT_TRUE(isFirst || isSecond) << "loop " << loop << ": neither profile, seed " << seed;
        sawFirst += isFirst;
        sawSecond += isSecond;
    }
    // How the kills fell is for the reader; timing varies per machine.
    std::cout << "seed " << seed << ": first " << sawFirst << ", second " << sawSecond << ", writes cut " << cutWrites
              << " (one save: " << saveMicros << " us)\n";
}

} // namespace
