/*
 * Checks the free-space probe in three layers: whether a probed path may speak for a target, how
 * the marker line in the output becomes a report, and how the service runs the probe. The first
 * two need no process. The service tests use a counting runner, the test runtime's Python, or
 * small shell scripts posing as Python that hang or exit badly. A report carries either a probed
 * path with its free bytes or a message for the user.
 */
#include "fixtures/lerobot_runtime/lerobot_test_runtime.h"
#include "lerobot/runner/lerobot_process_tree.h"
#include "lerobot/storage/system_lerobot_storage_service.h"
#include "support/await_task.h"

#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// One message covers malformed output, a timeout, a bad exit code and an interpreter that cannot
// be started.
const QString kFailed =
    QStringLiteral("无法检查保存位置的可用空间。请确认该磁盘已连接，并且当前用户可以访问此位置。");

// Only the executable varies; the two folder paths do not exist, so the outcome depends on what
// that executable does.
LeRobotRuntimePaths pythonAt(const QString &executable)
{
    return LeRobotRuntimePaths(QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent/bin"), executable, true);
}

// The file is closed before anyone runs it, since Linux refuses to execute a file that is open for
// writing. The owner's execute bit is needed because the script is started directly, through its
// #! line.
void writeScript(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Free bytes as this process sees them; the probe's answer differs by what others
// wrote meanwhile.
bool nearlyEqual(qint64 a, qint64 b) { return std::llabs(a - b) < (256LL << 20); }

} // namespace

TEST(LeRobotStorageReportTest, TrustsOnlyTheTargetsOwnVolume)
{
    struct Case {
        const char *target;
        const char *probed; // nullptr: no answer
        bool trusted;
    };
    // Being a parent folder is not enough. "/" may answer for /Users/a/x, but not for
    // /Volumes/Data/x, where it would mean the volume is not mounted and another disk was
    // measured. Folders that hold mount points, such as /media/ana or /mnt, are refused for the
    // same reason, yet /mnt may answer for itself. Drive letters are compared with case.
    const Case cases[] = {
        {"/Users/a/x", "/Users/a", true},
        {"/Users/a/x", "/Users/a/", true},
        {"/Users/a/x", "/", true},
        {"/Users/a", "/Users/a", true},
        {"/Volumes/Data/lerobot", "/Volumes/DataOld", false},
        {"/Volumes/Data/x", "/", false},
        {"/Volumes/Data/x", "/Volumes/Data", true},
        {"D:\\datasets\\x", "D:/", true},
        {"D:\\datasets\\x", "C:/", false},
        {"D:\\datasets\\x", "d:/", false},
        {"/data2/set", "/data", false}, // by whole components
        {"/media/ana/usb/set", "/media/ana", false},
        {"/run/media/ana/usb/set", "/run/media/ana", false},
        {"/mnt/disk/set", "/mnt", false},
        {"/media/ana/usb/set", "/media/ana/usb", true},
        {"/mnt", "/mnt", true},
        {"/x", nullptr, false},
    };
    for (const Case &c : cases) {
        LeRobotStorageReport report;
        report.targetPath = QString::fromUtf8(c.target);
        // Without an answer both fields stay unset, which must count as untrusted.
        if (c.probed) {
            report.probedPath = QString::fromUtf8(c.probed);
            // The same value in every probed row, so only the paths decide the outcome.
            report.availableBytes = 1;
        }
        EXPECT_EQ(report.probeTrustworthy(), c.trusted) << c.target << " / " << (c.probed ? c.probed : "-");
    }
}

TEST(LeRobotStorageReportTest, ReadsTheFirstMarkerLine)
{
    struct Case {
        const char *output;
        std::optional<qint64> available; // nothing: the failure report
    };
    // Whole numbers, numeric strings and 1.5e3 (read as 1500) are accepted; negative numbers,
    // booleans and blank paths are not. The first marker line is final: an empty object there
    // fails the report even though a valid line follows. The path is trimmed, so " /d " becomes
    // "/d".
    const Case cases[] = {
        {"noise\nORVEXDECK_STORAGE_PROBE={\"probedPath\": \" /d \", \"availableBytes\": 12345}\n", 12345},
        {"ORVEXDECK_STORAGE_PROBE={\"probedPath\": \"/d\", \"availableBytes\": \"12345\"}", 12345},
        {"ORVEXDECK_STORAGE_PROBE={\"probedPath\": \"/d\", \"availableBytes\": 1.5e3}", 1500},
        {"ORVEXDECK_STORAGE_PROBE={\"probedPath\": \"/d\", \"availableBytes\": -1}", std::nullopt},
        {"ORVEXDECK_STORAGE_PROBE={\"probedPath\": \"/d\", \"availableBytes\": true}", std::nullopt},
        {"ORVEXDECK_STORAGE_PROBE={\"probedPath\": \"  \", \"availableBytes\": 5}", std::nullopt},
        {"ORVEXDECK_STORAGE_PROBE=[5]", std::nullopt},
        {"ORVEXDECK_STORAGE_PROBE={}\nORVEXDECK_STORAGE_PROBE={\"probedPath\": \"/d\", \"availableBytes\": 5}",
         std::nullopt},
        {"probedPath /d availableBytes 5", std::nullopt},
    };
    for (const Case &c : cases) {
        const LeRobotStorageReport report = SystemLeRobotStorageService::reportFromOutput("/d/x", c.output);
        EXPECT_EQ(report.availableBytes, c.available) << c.output;
        if (c.available) {
            EXPECT_EQ(report.probedPath.value_or(""), "/d");
            EXPECT_FALSE(report.message.has_value());
        } else {
            // A rejected line must leave no partial data: the message is set and the path stays
            // empty, even if the line had a good path.
            EXPECT_EQ(report.message.value_or(""), kFailed) << c.output;
            EXPECT_FALSE(report.probedPath.has_value());
        }
    }
}

TEST(LeRobotStorageServiceTest, AnEmptyLocationStartsNothing)
{
    int runs = 0;
    // Replaces the process runner and only counts its calls. It holds a reference to runs, which
    // is declared first and so outlives the service.
    LeRobotProbeRunner counting = [&runs](QString, QStringList,
                                          std::chrono::milliseconds) -> QCoro::Task<LeRobotProbeResult> {
        ++runs;
        co_return LeRobotProbeResult{};
    };
    SystemLeRobotStorageService service(pythonAt("/usr/bin/python3"), counting);
    // Three spaces trim to an empty target, which gets its own message and must be turned away
    // before the runner is called.
    const LeRobotStorageReport report = awaitTask(service.inspect("   "));
    EXPECT_EQ(report.targetPath, "");
    EXPECT_EQ(report.message.value_or(""), "保存位置为空，请重新选择保存位置。");
    EXPECT_EQ(runs, 0);
}

TEST(LeRobotStorageServiceTest, MeasuresTmpfsAndTheRootFileSystemWithTheRuntimesPython)
{
    QTemporaryDir folder;
    LeRobotTestRuntime runtime(QDir(folder.path()).filePath("runtime"));
    ASSERT_TRUE(runtime.ok());
    SystemLeRobotStorageService service(runtime.paths());

    // The target need not exist; existing is its nearest existing ancestor and the path the probe
    // should report. For /dev/shm/orvexdeck-lerobot-test/not/yet that is /dev/shm, three levels
    // up.
    struct Case {
        QString existing;
        QString target;
    };
    const Case cases[] = {
        {"/dev/shm", "/dev/shm/orvexdeck-lerobot-test/not/yet"}, // tmpfs
        {folder.path(), " " + folder.path() + "/datasets/new "},
    };
    for (const Case &c : cases) {
        const LeRobotStorageReport report = awaitTask(service.inspect(c.target), 60000);
        // The streamed message is read only when this assertion fails, which is exactly when it
        // has a value.
        ASSERT_FALSE(report.message.has_value()) << report.message->toStdString();
        EXPECT_EQ(report.targetPath, c.target.trimmed());
        EXPECT_EQ(report.probedPath.value_or(""), c.existing);
        EXPECT_TRUE(nearlyEqual(report.availableBytes.value_or(-1), QStorageInfo(c.existing).bytesAvailable()));
        EXPECT_TRUE(report.probeTrustworthy());
    }
}

TEST(LeRobotStorageServiceTest, EndsAHangingProbeWithItsTreeAndFailsOnABadExit)
{
    QTemporaryDir folder;
    const QString pidFile = QDir(folder.path()).filePath("child.pid");
    const QString hanging = QDir(folder.path()).filePath("hanging-python");
    // The shell starts a sleeping child, records its process id and waits. Ending only the shell
    // would leave the child running, which is what the check below detects.
    writeScript(hanging, "#!/bin/sh\nsleep 600 &\necho $! > '" + QFile::encodeName(pidFile) + "'\nwait\n");
    // The 500 ms limit has to leave the shell time to write the id file, yet end the probe long
    // before the 600 second sleep does.
    SystemLeRobotStorageService slow(pythonAt(hanging), runLeRobotProbe, 500ms);
    EXPECT_EQ(awaitTask(slow.inspect("/tmp/x")).message.value_or(""), kFailed);
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    // Text that is not a number converts to 0, which the next assertion rejects before the id is
    // used.
    const qint64 sleeper = pid.readAll().trimmed().toLongLong();
    ASSERT_GT(sleeper, 0);
    // Polled for up to ten seconds because the child may vanish a little after inspect has
    // returned.
    EXPECT_TRUE(pollUntil([&] { return !leRobotProcessAlive(sleeper); }, 10000));

    const QString failing = QDir(folder.path()).filePath("failing-python");
    // Prints a well-formed marker line and then exits with 3, so the failure can come only from
    // the exit code.
    writeScript(failing,
                "#!/bin/sh\necho 'ORVEXDECK_STORAGE_PROBE={\"probedPath\": \"/\", \"availableBytes\": 5}'\nexit 3\n");
    SystemLeRobotStorageService broken(pythonAt(failing));
    EXPECT_EQ(awaitTask(broken.inspect("/tmp/x")).message.value_or(""), kFailed);

    // Nothing exists at this path, so the probe cannot start; that must end in the usual report as
    // well.
    SystemLeRobotStorageService missing(pythonAt(QDir(folder.path()).filePath("no-python")));
    EXPECT_EQ(awaitTask(missing.inspect("/tmp/x")).message.value_or(""), kFailed);
}
