#include "common/atomic_json_file.h"
#include "device_setup/catalog/pinned_devices_store.h"
#include "support/coro_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QSet<QString> loadPins(FilePinnedDevicesStore &store)
{
    std::optional<QSet<QString>> pins;
    auto load = [&]() -> QCoro::Task<> {
        auto loading = store.load();
        pins = co_await loading;
    };
    auto running = load();
    spinUntil([&] { return pins.has_value(); });
    return pins.value_or(QSet<QString>{QStringLiteral("<never loaded>")});
}

void savePins(FilePinnedDevicesStore &store, const QSet<QString> &ids)
{
    bool saved = false;
    auto save = [&]() -> QCoro::Task<> {
        auto saving = store.save(ids);
        co_await saving;
        saved = true;
    };
    auto running = save();
    spinUntil([&] { return saved; });
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(PinnedDevicesStore, LoadsOnlyTheStringsOfAnArray)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("orvexdeck-pinned-devices.json"));
    struct Case {
        const char *name;
        std::optional<QByteArray> content;
        QSet<QString> pins;
    };
    const Case cases[] = {
        {"no file", std::nullopt, {}},
        {"object", QByteArray(R"({"a":"b"})"), {}},
        {"numbers", QByteArray("[1,2,3]"), {}},
        {"mixed", QByteArray(R"(["d1",2,null,"d2",{"x":1},"d1"])"), {QStringLiteral("d1"), QStringLiteral("d2")}},
        {"not json", QByteArray("[\"d1\","), {}},
        {"empty file", QByteArray(""), {}},
    };
    for (const Case &c : cases) {
        QFile::remove(path);
        if (c.content)
            writeFile(path, *c.content);
        FilePinnedDevicesStore store(path);
        EXPECT_EQ(loadPins(store), c.pins) << c.name;
    }
}

TEST(PinnedDevicesStore, SavesAnArrayOfIdsAtomically)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("nested/support/orvexdeck-pinned-devices.json"));
    FilePinnedDevicesStore store(path);
    savePins(store, {QStringLiteral("b"), QStringLiteral("a")});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(R"(["a","b"])"));
    file.close();
    EXPECT_EQ(loadPins(store), (QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}));

    // A write cut short before its rename leaves a ".tmp" beside the file: the pins
    // already stored are what loads.
    writeFile(AtomicJsonFile::temporaryPathFor(path), QByteArray(R"(["half)"));
    EXPECT_EQ(loadPins(store), (QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}));

    // Saves queued back to back land in order; a load after them sees the last.
    bool done = false;
    auto burst = [&]() -> QCoro::Task<> {
        auto first = store.save({QStringLiteral("x")});
        auto second = store.save({});
        auto third = store.save({QStringLiteral("y"), QStringLiteral("z")});
        co_await first;
        co_await second;
        co_await third;
        done = true;
    };
    auto running = burst();
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_EQ(loadPins(store), (QSet<QString>{QStringLiteral("y"), QStringLiteral("z")}));
}

TEST(PinnedDevicesStore, AFailedSaveIsSwallowedAndKeepsThePreviousPins)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("orvexdeck-pinned-devices.json"));
    FilePinnedDevicesStore store(path);
    savePins(store, {QStringLiteral("kept")});
    // The folder turns read-only (root ignores modes, so block the temporary name instead).
    QDir().mkpath(AtomicJsonFile::temporaryPathFor(path) + QStringLiteral("/blocker"));
    savePins(store, {QStringLiteral("lost")});
    QDir(AtomicJsonFile::temporaryPathFor(path)).removeRecursively();
    EXPECT_EQ(loadPins(store), QSet<QString>{QStringLiteral("kept")});
}

TEST(PinnedDevicesStore, DefaultsToTheApplicationSupportFile)
{
    FilePinnedDevicesStore store;
    EXPECT_TRUE(store.path().endsWith(QStringLiteral("/orvexdeck-pinned-devices.json")));
}

} // namespace
