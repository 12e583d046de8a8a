/*
 * Tests how a board drive is recognised, how it is searched for under the mount roots, and how the
 * wait after a copy tells success from failure. The locator's calls are coroutines, so await()
 * runs each on the event loop and hands back a plain value. The fixture builds its folder trees in
 * a temporary directory. For the wait, the firmware file is written and closed first; then the
 * folder is removed and created again in the background while the locator polls it.
 */
#include "embedded/flash/microbit_volume_locator.h"
#include "microbit_drive/microbit_drive_simulator.h"
#include "support/coro_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Runs a task to its end on the event loop and gives its result.
template<typename T>
T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    // The task is passed as a parameter, so it lives in the coroutine's own frame. The captured
    // reference lives in the lambda object, which must therefore stay in scope until the coroutine
    // has finished; a temporary lambda would leave it dangling.
    auto run = [&](QCoro::Task<T> inner) -> QCoro::Task<> { result = co_await std::move(inner); };
    QCoro::Task<> running = run(std::move(task));
    EXPECT_TRUE(spinUntil([&] { return result.has_value(); }, 20000));
    // After a time-out this gives a default value, which for an optional looks like "no error".
    // The expectation above has marked the test as failed by then.
    return result.value_or(T{});
}

class MicrobitVolumes : public ::testing::Test {
protected:
    QString make(const QString &relative)
    {
        const QString path = root_.filePath(relative);
        QDir().mkpath(path);
        return path;
    }
    // Creates an empty file. The parent folder must exist, so make() has to be called first.
    void touch(const QString &relative)
    {
        QFile file(root_.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    MicrobitVolumeLocator locatorOver(const QStringList &roots) const { return MicrobitVolumeLocator(roots, 20ms); }

    QTemporaryDir root_;
};

// Names match in any letter case and may carry a suffix, as in daplink-7F. A drive with another
// name counts if it holds a marker file, and an empty one is enough. A plain file with a fitting
// name and a path that does not exist are both rejected.
TEST_F(MicrobitVolumes, BoardDrivesAreKnownByNameOrMarkerFile)
{
    make(QStringLiteral("v/MICROBIT"));
    make(QStringLiteral("v/daplink-7F"));
    make(QStringLiteral("v/Mbed"));
    make(QStringLiteral("v/USBDISK"));
    touch(QStringLiteral("v/USBDISK/DETAILS.TXT"));
    make(QStringLiteral("v/OTHER"));
    touch(QStringLiteral("v/OTHER/readme.txt"));
    touch(QStringLiteral("v/MICROBIT-FILE"));
    const struct {
        const char *name;
        bool board;
    } cases[] = {
        {"MICROBIT", true}, {"daplink-7F", true}, {"Mbed", true}, {"USBDISK", true},
        {"OTHER", false},   {"MICROBIT-FILE", false}, {"GONE", false},
    };
    // No search roots are needed, since isBoardVolume() is given the folder directly.
    const auto locator = locatorOver({});
    for (const auto &c : cases) {
        const QString folder = root_.filePath(QStringLiteral("v/") + QString::fromUtf8(c.name));
        EXPECT_EQ(await(locator.isBoardVolume(folder)), c.board) << c.name;
    }
}

TEST_F(MicrobitVolumes, LocateSearchesEachRootOneLevelDeepWithoutFollowingLinks)
{
    const QString first = make(QStringLiteral("media/user"));
    const QString second = make(QStringLiteral("run/media/user"));
    make(QStringLiteral("media/user/DATA/MICROBIT")); // two levels down: not a drive
    const QString linkTarget = make(QStringLiteral("elsewhere/MICROBIT"));
    ASSERT_TRUE(QFile::link(linkTarget, first + QStringLiteral("/MICROBIT")));
    // The first root does not exist and must be skipped without ending the search. The second
    // holds only a nested drive and a link, so the first call finds nothing.
    const QStringList roots = {root_.filePath(QStringLiteral("missing")), first, second};

    // One locator serves all three calls, which shows that it reads the folders afresh each time
    // instead of keeping an earlier answer.
    const MicrobitVolumeLocator locator = locatorOver(roots);
    EXPECT_EQ(await(locator.locate()), std::nullopt);

    const QString drive = make(QStringLiteral("run/media/user/MICROBIT"));
    EXPECT_EQ(await(locator.locate()), std::optional<QString>(drive));

    // The first root that holds a drive wins.
    const QString earlier = make(QStringLiteral("media/user/NODE"));
    touch(QStringLiteral("media/user/NODE/MBED.HTM"));
    EXPECT_EQ(await(locator.locate()), std::optional<QString>(earlier));
}

TEST(MicrobitVolumeLocatorDefaults, LinuxSearchesTheUsersMountFolders)
{
    // Falls back to the name of the home folder where USER is not set. With USER=dev the roots are
    // /media/dev and /run/media/dev, in that order.
    const QString user = qEnvironmentVariable("USER", QDir::home().dirName());
    EXPECT_EQ(MicrobitVolumeLocator().searchRoots(),
              (QStringList{QStringLiteral("/media/") + user, QStringLiteral("/run/media/") + user}));
    EXPECT_EQ(MicrobitVolumeLocator().pollInterval(), 250ms);
}

// Writes the file the way the engine does, then waits for the board.
std::optional<QString> copyAndAwait(const MicrobitDriveSimulator &drive, std::chrono::milliseconds timeout)
{
    QFile file(QDir(drive.folder()).filePath(QStringLiteral("firmware.hex")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(":00000001FF\n");
    // Closed before the wait, so that the data is flushed and the complete file is there for the
    // board to take.
    file.close();
    const auto clock = systemFlashClock();
    const MicrobitVolumeLocator locator({}, 20ms);
    return await(locator.awaitProgrammed(drive.folder(), QStringLiteral("firmware.hex"), timeout, *clock));
}

TEST_F(MicrobitVolumes, ProgrammingEndsWithTheRemountAndItsFailureMarker)
{
    using Behaviour = MicrobitDriveSimulator::Behaviour;
    // An empty outcome means success, and a text is the message to show. The lines of FAIL.TXT are
    // joined with spaces and the last line break is dropped. An empty FAIL.TXT is still a failure,
    // because its presence decides and not its content. A remount that falls between two polls
    // must count as success, although the folder was never seen missing.
    const struct {
        const char *what;
        Behaviour behaviour;
        std::optional<QString> outcome;
    } cases[] = {
        {"gone and back", Behaviour{}, std::nullopt},
        {"gone and back with FAIL.TXT",
         Behaviour{true, true, 150ms, QByteArray("The hex file cannot be decoded.\r\ntype: user\r\n")},
         MicrobitMessages::boardReportedFailure(QStringLiteral("The hex file cannot be decoded. type: user"))},
        {"empty FAIL.TXT", Behaviour{true, true, 150ms, QByteArray()}, MicrobitMessages::boardReportedFailure({})},
        {"remounted too fast to see it gone", Behaviour{true, true, 150ms, std::nullopt, true}, std::nullopt},
        {"never goes away", Behaviour{false}, MicrobitMessages::neverWentAway},
        {"never comes back", Behaviour{true, false}, MicrobitMessages::neverCameBack},
    };
    int index = 0;
    for (const auto &c : cases) {
        // Each case gets its own folder (MICROBIT1, MICROBIT2 and so on), so a failure file left
        // by one cannot affect the next.
        MicrobitDriveSimulator drive(root_.filePath(QStringLiteral("MICROBIT%1").arg(++index)), c.behaviour);
        EXPECT_EQ(copyAndAwait(drive, 4000ms), c.outcome) << c.what;
    }
}

TEST_F(MicrobitVolumes, ABareMountPointIsNotTheDriveBack)
{
    // The folder reappears empty (mounting has not finished) and stays so.
    const QString folder = root_.filePath(QStringLiteral("MICROBIT"));
    MicrobitDriveSimulator::populate(folder);
    QFile written(QDir(folder).filePath(QStringLiteral("firmware.hex")));
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.close();
    // The folder is gone for about 100 ms, which spans several polls of 20 ms, so the locator can
    // see it leave. It then returns with the right name but without the drive's files.
    // isBoardVolume() would accept it by name, so the wait has to ask for more than that.
    std::thread board([folder] {
        std::this_thread::sleep_for(100ms);
        QDir(folder).removeRecursively();
        std::this_thread::sleep_for(100ms);
        QDir().mkpath(folder);
    });
    const auto clock = systemFlashClock();
    const MicrobitVolumeLocator locator({}, 20ms);
    const auto outcome = await(locator.awaitProgrammed(folder, QStringLiteral("firmware.hex"), 3000ms, *clock));
    // Joined before the thread object is destroyed, as destroying a joinable std::thread ends the
    // program.
    board.join();
    EXPECT_EQ(outcome, std::optional<QString>(MicrobitMessages::neverCameBack));
}

} // namespace
