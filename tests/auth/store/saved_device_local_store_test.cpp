/*
 * Tests how the saved device list is validated, merged, written and recovered. Most tests build
 * devices with device(), then either put their JSON rows straight into the file and load them, or
 * send them through the store's upsert and look at the raw file. Merging is also tested alone on
 * plain vectors. The last test leaves the store out and calls the file read and write functions
 * directly, killing a forked writer at random moments to see what remains on disk.
 */
#include "auth/store/saved_device_local_store.h"

#include "support/await_task.h"
#include "support/task_outcome.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using Json = nlohmann::ordered_json;

namespace {

// Rows of this series are the ones load() hands back in these tests; rows of other series are held
// back or dropped.
const QString kNetwork = QStringLiteral("jetson-raspberry-pi");

// The id follows from the serial, and a larger minute means a newer connection. The minute must be
// 0 to 59, or the time is invalid, which is why the loops below pass i % 60.
SavedDevice device(const QString &serial, int minute, const QString &series = kNetwork, const QString &host = {})
{
    return SavedDevice{QStringLiteral("id-") + serial, series, QStringLiteral("dovrel"), serial,
                       host.isEmpty() ? QStringLiteral("10.0.0.1") : host, 22, QStringLiteral("pi"),
                       QDateTime(QDate(2024, 5, 1), QTime(10, minute), Qt::UTC)};
}

// Keeps the order of the devices, so comparing the result checks sorting as well as content.
QStringList serials(const std::vector<SavedDevice> &devices)
{
    QStringList list;
    for (const SavedDevice &d : devices)
        list.append(d.serial);
    return list;
}

// The store takes its path from the member above it, and path comes from dir, so this declaration
// order has to stay.
struct StoreFixture {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("support/saved_devices.json"));
    SavedDeviceLocalStore store{path};

    void writeFile(const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Reads the file directly, without going through the store. An unopenable file gives a null
    // value and broken JSON gives a discarded one instead of an exception, so is_object() is false
    // for both and a test can poll this during a rewrite.
    Json file() const
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return Json();
        const QByteArray bytes = f.readAll();
        return Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    }
};

Json row(const SavedDevice &d) { return AuthRecords::savedDeviceToJson(d); }

} // namespace

TEST(SavedDeviceRows, OnlyValidRowsAreRead)
{
    struct Case {
        const char *name;
        // Alters one field of a row that is valid to begin with, so a refusal can be put down to
        // that field.
        std::function<void(Json &)> change;
        bool kept;
        int port = 22;
    };
    // The port's range is judged before its fraction is cut off: 65535.5 would truncate to the
    // valid 65535 and is still refused, while 22.7 is in range and becomes 22.
    const Case cases[] = {
        {"valid", [](Json &) {}, true},
        {"port 1", [](Json &r) { r["port"] = 1; }, true, 1},
        {"port 65535", [](Json &r) { r["port"] = 65535; }, true, 65535},
        {"fractional port truncated", [](Json &r) { r["port"] = 22.7; }, true, 22},
        {"port 0", [](Json &r) { r["port"] = 0; }, false},
        {"port 0.5", [](Json &r) { r["port"] = 0.5; }, false},
        {"port 70000", [](Json &r) { r["port"] = 70000; }, false},
        {"port 65535.5", [](Json &r) { r["port"] = 65535.5; }, false},
        {"text port", [](Json &r) { r["port"] = "22"; }, false},
        {"missing username", [](Json &r) { r.erase("username"); }, false},
        {"numeric serial", [](Json &r) { r["serial"] = 5; }, false},
        {"unparseable time", [](Json &r) { r["lastConnectedAt"] = "last week"; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture fixture;
        Json changed = row(device(QStringLiteral("A"), 1));
        c.change(changed);
        // The number 42 and the text "x" are not rows at all; they must be skipped without costing
        // the row beside them.
        fixture.writeFile(QByteArray::fromStdString(Json{{"version", 1}, {"devices", {changed, 42, "x"}}}.dump()));
        const auto loaded = awaitTask(fixture.store.load());
        // Must be an ASSERT, since front() below is undefined on an empty vector.
        ASSERT_EQ(loaded.size(), c.kept ? 1u : 0u);
        if (c.kept)
            EXPECT_EQ(loaded.front().port, c.port);
    }
}

TEST(MergeSavedDevices, NewestRowOfEachDeviceWinsAndTiesGoToTheLaterRow)
{
    const SavedDevice oldA = device(QStringLiteral("A"), 1, kNetwork, QStringLiteral("old"));
    const SavedDevice newA = device(QStringLiteral("A"), 5, kNetwork, QStringLiteral("new"));
    const SavedDevice tieA = device(QStringLiteral("A"), 5, kNetwork, QStringLiteral("tie"));
    // Older than newA, so if the serial alone named a device this row would lose and the merged
    // list would hold one entry, not two.
    const SavedDevice boardA = device(QStringLiteral("A"), 2, QStringLiteral("embedded"));

    EXPECT_EQ(mergeSavedDevices({newA}, {oldA}).front().host, "new") << "an older incoming row loses";
    EXPECT_EQ(mergeSavedDevices({oldA}, {newA}).front().host, "new");
    EXPECT_EQ(mergeSavedDevices({newA}, {tieA}).front().host, "tie") << "equal times: incoming wins";
    EXPECT_EQ(mergeSavedDevices({}, {tieA, newA}).front().host, "new") << "equal times: the later row wins";
    EXPECT_EQ(mergeSavedDevices({newA}, {boardA}).size(), 2u) << "same serial, other series: another device";

    // Z at 10:09 comes first. The other three share 10:03, so the serial decides, whichever list
    // they came from: A, B, C.
    const auto ordered = mergeSavedDevices({device(QStringLiteral("C"), 3), device(QStringLiteral("B"), 3)},
                                           {device(QStringLiteral("Z"), 9), device(QStringLiteral("A"), 3)});
    EXPECT_EQ(serials(ordered), (QStringList{"Z", "A", "B", "C"})) << "newest first, then by serial";
}

TEST(SavedDeviceLocalStore, FileLifecycle)
{
    StoreFixture fixture;
    EXPECT_TRUE(awaitTask(fixture.store.load()).empty());
    awaitTask(fixture.store.upsertAll({}));
    EXPECT_FALSE(QFileInfo::exists(fixture.path)) << "an empty upsert writes nothing";

    awaitTask(fixture.store.upsert(device(QStringLiteral("A"), 5)));
    const Json written = fixture.file();
    EXPECT_EQ(written["version"], 1);
    ASSERT_EQ(written["devices"].size(), 1u);
    EXPECT_EQ(written["devices"][0], row(device(QStringLiteral("A"), 5)));

    // An older copy of the same device leaves the stored row as it is.
    awaitTask(fixture.store.upsert(device(QStringLiteral("A"), 1, kNetwork, QStringLiteral("stale"))));
    EXPECT_EQ(awaitTask(fixture.store.load()).front().host, "10.0.0.1");

    // load() waits for a write that was only started.
    fixture.store.upsert(device(QStringLiteral("B"), 7));
    // B at 10:07 sorts ahead of A at 10:05.
    EXPECT_EQ(serials(awaitTask(fixture.store.load())), (QStringList{"B", "A"}));
}

TEST(SavedDeviceLocalStore, BareListsBoardsAndOtherSeries)
{
    StoreFixture fixture;
    // A top-level array, with no version and no "devices" key around it.
    const Json list{row(device(QStringLiteral("N"), 1)), row(device(QStringLiteral("E"), 2, QStringLiteral("embedded"))),
                    row(device(QStringLiteral("X"), 3, QStringLiteral("third-series")))};
    fixture.writeFile(QByteArray::fromStdString(list.dump()));

    EXPECT_EQ(serials(awaitTask(fixture.store.load())), QStringList{"N"});
    // Polled, because load() may return its result before the rewritten file is in place.
    ASSERT_TRUE(spinUntil([&] { return fixture.file().is_object(); })) << "the rewrite uses the object form";
    QStringList kept;
    // Kept in a named variable because looping over fixture.file().at("devices") would, before
    // C++23, refer into a temporary that is already destroyed.
    const Json rewritten = fixture.file();
    for (const Json &r : rewritten.at("devices"))
        kept.append(QString::fromStdString(r["serial"].get<std::string>()));
    // X at 10:03 comes before N at 10:01, so the rewritten file is sorted newest first too.
    EXPECT_EQ(kept, (QStringList{"X", "N"})) << "boards are dropped, a third series stays in the file";
}

TEST(SavedDeviceLocalStore, HundredConcurrentUpsertsAllLand)
{
    StoreFixture fixture;
    std::vector<std::shared_ptr<TaskOutcome>> outcomes;
    // Starts all the upserts without waiting for any. The serials run from S000 to S099 and are
    // distinct, while minutes repeat, as with S000 and S060. If two upserts began from the same
    // old list, one row would be lost and the count would fall below 100.
    for (int i = 0; i < 100; ++i)
        outcomes.push_back(startTask(fixture.store.upsert(device(QStringLiteral("S%1").arg(i, 3, 10, QChar('0')), i % 60))));
    // file() does not wait for the store's writes, so every task has to be finished before the raw
    // count is taken.
    ASSERT_TRUE(spinUntil([&] {
        return std::all_of(outcomes.begin(), outcomes.end(), [](const auto &o) { return o->finished; });
    }));
    EXPECT_EQ(fixture.file()["devices"].size(), 100u);
    EXPECT_EQ(awaitTask(fixture.store.load()).size(), 100u);
}

TEST(SavedDeviceLocalStore, ALoneTemporaryFileIsRecovered)
{
    StoreFixture fixture;
    QDir().mkpath(QFileInfo(fixture.path).absolutePath());
    QFile tmp(fixture.path + QStringLiteral(".tmp"));
    ASSERT_TRUE(tmp.open(QIODevice::WriteOnly));
    tmp.write(QByteArray::fromStdString(Json{{"version", 1}, {"devices", {row(device(QStringLiteral("T"), 4))}}}.dump()));
    // tmp stays in scope during the load, so it must be closed here to flush its buffer first.
    tmp.close();
    EXPECT_EQ(serials(awaitTask(fixture.store.load())), QStringList{"T"});
    EXPECT_TRUE(QFileInfo::exists(fixture.path));
}

TEST(SavedDeviceFileKilledWriter, LeavesTheOldOrTheNewList)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved_devices.json"));
    std::vector<SavedDevice> first;
    std::vector<SavedDevice> second;
    for (int i = 0; i < 3000; ++i) {
        // The first letter, F or G, tells which list a row came from, and both lists have the same
        // length.
        first.push_back(device(QStringLiteral("F%1").arg(i), i % 60));
        second.push_back(device(QStringLiteral("G%1").arg(i), i % 60));
    }
    // Puts one complete list in place, so there is something to read even if the first kill comes
    // before the child has written anything.
    ASSERT_TRUE(writeSavedDevicesFile(path, first));

    for (int iteration = 0; iteration < 30; ++iteration) {
        // The child sends one byte just before it starts writing, so the parent's random delay is
        // counted from that point and not from the fork.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never leaves this block and so never returns into the test framework. As its
        // loop has no end, it also asks the kernel to kill it if the parent dies.
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            (void)!::write(ready[1], "r", 1);
            for (int round = 0;; ++round)
                writeSavedDevicesFile(path, round % 2 ? first : second);
        }
        ::close(ready[1]);
        char signal = 0;
        // The parent has closed its own write end, so if the child dies early this returns 0 and
        // fails instead of blocking.
        ASSERT_EQ(::read(ready[0], &signal, 1), 1);
        ::close(ready[0]);
        ::usleep(useconds_t(QRandomGenerator::global()->bounded(2000, 40000)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        // The child was killed after 2 to 40 ms and reaped, so nothing is writing now. The next
        // iteration starts from whatever this kill left on disk.
        const auto loaded = readSavedDevicesFile(path);
        ASSERT_EQ(loaded.size(), 3000u) << "iteration " << iteration;
        const QString firstSerial = loaded.front().serial;
        const QChar generation = firstSerial.front();
        // A full count could still hide a mixture of both lists, so each row must carry the same
        // first letter as the first one.
        EXPECT_TRUE(std::all_of(loaded.begin(), loaded.end(), [&](const SavedDevice &d) { return d.serial.front() == generation; }));
    }
}
