/*
 * Runs SavedDeviceStore against a scripted account, a real pins file in a temporary folder and a
 * virtual clock. A test fills the account's lists, builds a store, drives its coroutines to the
 * end and compares the ids, the notifications and the calls the account recorded. The callbacks
 * read the fixture's fields when they are called, so a test can go offline or change the account's
 * answers halfway. Together the cases show that the list changes in memory first and the account
 * is told afterwards.
 */
#include "hub/saved_device_store.h"

#include "fake_hub_clock.h"
#include "scripted_account.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

// The type is JETSON_NANO for boards as well, so a test that matches a saved board cannot be
// relying on its type.
SavedDevice saved(QString id, QString series, QString serial, QString host, QDateTime at)
{
    return SavedDevice{id, series, QStringLiteral("JETSON_NANO"), serial, host, 9027, QStringLiteral("orvex"), at};
}

// Fixed in UTC so that the machine's time zone has no effect; tests add days to it to set the
// order.
const QDateTime kT0(QDate(2025, 2, 1), QTime(8, 0), QTimeZone::utc());

class SavedDeviceStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        pinsPath_ = dir_.filePath(QStringLiteral("pins.json"));
    }

    // Wires a new store to the fixture. The callbacks capture this and the account is handed out
    // as a plain pointer, so the fixture must outlive the store; tests keep the store in a local,
    // which is destroyed first.
    std::unique_ptr<SavedDeviceStore> makeStore()
    {
        SavedDeviceStoreServices services;
        services.authClient = [this] { return &account_; };
        // Read again on every call. An empty optional means offline, so resetting token_ takes an
        // existing store offline.
        services.accessToken = [this] { return token_; };
        services.embeddedProductLoader = [this]() -> QCoro::Task<QList<EmbeddedProductPtr>> {
            // Counted before the throw, so failed loads show up in productLoads_ too.
            ++productLoads_;
            if (productsFail_)
                throw std::runtime_error("catalog unreachable");
            co_return products_;
        };
        services.pins = std::make_shared<FilePinnedDevicesStore>(pinsPath_);
        services.clock = clock_;
        services.ensureOwnAddressesLoaded = []() -> QCoro::Task<> { co_return; };
        auto store = std::make_unique<SavedDeviceStore>(services);
        // The count runs on over every store the fixture makes, so a test that builds several
        // cannot expect it to start at zero.
        QObject::connect(store.get(), &SavedDeviceStore::changed, [this] { ++notifications_; });
        return store;
    }

    void run(QCoro::Task<> task)
    {
        bool done = false;
        // The task and the flag are parameters because a coroutine copies its parameters into its
        // own frame, while captures stay in the lambda object. The flag is set only after a normal
        // return, so a task that throws never counts as done.
        auto drive = [](QCoro::Task<> inner, bool *flag) -> QCoro::Task<> {
            co_await std::move(inner);
            *flag = true;
        };
        drive(std::move(task), &done);
        ASSERT_TRUE(clock_->runUntil([&] { return done; }));
    }

    bool runRemove(SavedDeviceStore &store, SavedDevice device)
    {
        std::optional<bool> answer;
        auto drive = [](QCoro::Task<bool> inner, std::optional<bool> *out) -> QCoro::Task<> {
            *out = co_await std::move(inner);
        };
        drive(store.remove(std::move(device)), &answer);
        EXPECT_TRUE(clock_->runUntil([&] { return answer.has_value(); }));
        return answer.value_or(false);
    }

    // Lets the virtual clock settle and then waits 50 ms of real time for the write to reach the
    // disk. A missing file gives an empty list, the same as a file with no pins. The ids are
    // sorted because pins have no order of their own.
    QStringList pinsOnDisk()
    {
        clock_->settle();
        spinUntil([] { return false; }, 50);
        QFile file(pinsPath_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList ids;
        for (const auto &value : QJsonDocument::fromJson(file.readAll()).array())
            ids.append(value.toString());
        ids.sort();
        return ids;
    }

    // Keeps the list's order, which is part of what the tests compare.
    static QStringList idsOf(const QList<SavedDevice> &devices)
    {
        QStringList ids;
        for (const auto &device : devices)
            ids.append(device.id);
        return ids;
    }

    static EmbeddedProductPtr product(QString id)
    {
        auto made = std::make_shared<EmbeddedProduct>();
        made->id = id;
        made->title = id.toUpper();
        return made;
    }

    QTemporaryDir dir_;
    QString pinsPath_;
    ScriptedAccount account_;
    std::optional<QString> token_ = QStringLiteral("tok");
    std::shared_ptr<FakeHubClock> clock_ = std::make_shared<FakeHubClock>();
    QList<EmbeddedProductPtr> products_;
    bool productsFail_ = false;
    int productLoads_ = 0;
    int notifications_ = 0;
};

TEST_F(SavedDeviceStoreTest, LoadAllReadsRobotsAndBoardsBackMostRecentFirst)
{
    account_.lists[QStringLiteral("jetson-raspberry-pi")] = {
        saved("r1", "jetson-raspberry-pi", "S1", "10.0.0.5", kT0.addDays(3)),
        saved("r2", "jetson-raspberry-pi", "S2", "10.0.0.6", kT0.addDays(1))};
    account_.lists[QStringLiteral("embedded")] = {saved("b1", "embedded", "arduino", "-", kT0.addDays(2))};
    auto store = makeStore();
    run(store->loadAll());
    // Both series are merged and sorted by last connection: r1 at three days, b1 at two, r2 at
    // one.
    EXPECT_EQ(idsOf(store->devices()), (QStringList{"r1", "b1", "r2"}));
    // One notification for the whole load, not one per series.
    EXPECT_EQ(notifications_, 1);
    // No virtual time passed, so the retry pauses apply only after a failure.
    EXPECT_EQ(clock_->elapsedMs(), 0);
}

TEST_F(SavedDeviceStoreTest, UnreachableAccountIsAskedThreeTimesThenKeepsRobotsAndDropsBoards)
{
    auto store = makeStore();
    // Filling the lists after makeStore() works because the store asks the account only when it
    // loads.
    account_.lists[QStringLiteral("jetson-raspberry-pi")] = {saved("r1", "jetson-raspberry-pi", "S1", "10.0.0.5", kT0)};
    account_.lists[QStringLiteral("embedded")] = {saved("b1", "embedded", "arduino", "-", kT0)};
    run(store->loadAll());
    ASSERT_EQ(store->devices().size(), 2);

    // A series with no entry in lists counts as unreachable; an empty list, as other tests set, is
    // a valid answer. The first load has to succeed so that there is something to keep or drop
    // here.
    account_.lists.clear();
    account_.listCalls.clear();
    const qint64 before = clock_->elapsedMs();
    run(store->loadAll());
    // Measured from before the second load and virtual throughout, so the retry pauses take no
    // real time.
    EXPECT_EQ(clock_->elapsedMs() - before, 5500);
    EXPECT_EQ(account_.listCalls.size(), 6u); // three per series
    EXPECT_EQ(idsOf(store->devices()), QStringList{"r1"});
}

TEST_F(SavedDeviceStoreTest, OfflineLoadAllAsksNothingAndStillNotifies)
{
    token_.reset();
    auto store = makeStore();
    run(store->loadAll());
    EXPECT_TRUE(store->devices().isEmpty());
    EXPECT_EQ(notifications_, 1);
    EXPECT_TRUE(account_.listCalls.empty());
}

TEST_F(SavedDeviceStoreTest, ConnectingASavedSerialLeavesOneEntryFirstAndWritesTheAccount)
{
    account_.lists[QStringLiteral("jetson-raspberry-pi")] = {
        saved("acct-7", "jetson-raspberry-pi", "S1", "10.0.0.5", kT0),
        saved("r2", "jetson-raspberry-pi", "S2", "10.0.0.6", kT0)};
    account_.lists[QStringLiteral("embedded")] = {};
    auto store = makeStore();
    run(store->loadAll());

    DiscoveredDevice device{QStringLiteral("JETSON_NANO"), QStringLiteral("S1"), QHostAddress(QStringLiteral("10.0.0.9")),
                            40123, kT0, false};
    store->recordConnectedDevice(device, DeviceSshCredentials{QStringLiteral("jet"), QStringLiteral("secret")});
    // The account's entry acct-7 has the same serial, so it is replaced instead of joined by a
    // second one. The new id is built from the series and the serial, and the entry moves to the
    // front.
    EXPECT_EQ(idsOf(store->devices()), (QStringList{"jetson-raspberry-pi:S1", "r2"}));
    const SavedDevice &first = store->devices().first();
    EXPECT_EQ(first.host, QStringLiteral("10.0.0.9"));
    EXPECT_EQ(first.port, 40123);
    EXPECT_EQ(first.username, QStringLiteral("jet"));
    EXPECT_EQ(first.lastConnectedAt, clock_->now());
    // The list changed inside the call, but the account is written by a task that needs the clock
    // to settle.
    clock_->settle();
    ASSERT_EQ(account_.saves.size(), 1u);
    // The user name is sent and the password is not.
    EXPECT_EQ(account_.saves[0], (QStringList{"tok", "jetson-raspberry-pi", "JETSON_NANO", "S1", "10.0.0.9", "40123", "jet"}));

    token_.reset();
    store->recordConnectedDevice(device, DeviceSshCredentials{QStringLiteral("jet"), QStringLiteral("secret")});
    clock_->settle();
    EXPECT_EQ(account_.saves.size(), 1u) << "offline connections live only in memory";
}

TEST_F(SavedDeviceStoreTest, OpeningABoardTwiceKeepsOneEntryWithTheAccountsId)
{
    account_.lists[QStringLiteral("jetson-raspberry-pi")] = {};
    account_.lists[QStringLiteral("embedded")] = {saved("acct-board-3", "embedded", "arduino", "-", kT0)};
    auto store = makeStore();
    run(store->loadAll());

    store->rememberEmbeddedProduct(product(QStringLiteral("arduino")));
    store->rememberEmbeddedProduct(product(QStringLiteral("esp32-devkit")));
    store->rememberEmbeddedProduct(product(QStringLiteral("arduino")));
    // The third call brings arduino back to the front of esp32-devkit. Unlike a reconnected robot,
    // a board the account already knows keeps the account's id; only the new board gets one built
    // from series and product.
    EXPECT_EQ(idsOf(store->devices()), (QStringList{"acct-board-3", "embedded:esp32-devkit"}));
    EXPECT_EQ(store->devices().first().host, QStringLiteral("-"));
    clock_->settle();
    // Each opening is written to the account, the repeated one included.
    ASSERT_EQ(account_.saves.size(), 3u);
    EXPECT_EQ(account_.saves[0], (QStringList{"tok", "embedded", "arduino", "arduino", "-", "0", "-"}));

    // The map is no longer empty: the catalog is not loaded.
    products_ = {product(QStringLiteral("stm32-blue"))};
    run(store->loadEmbeddedProducts());
    EXPECT_EQ(productLoads_, 0);
    // Remembering a product also put it in the map, so it is found without a catalog load.
    EXPECT_TRUE(store->embeddedProduct(QStringLiteral("arduino")));
}

TEST_F(SavedDeviceStoreTest, EmbeddedProductsLoadOnceAndFailuresChangeNothing)
{
    auto store = makeStore();
    productsFail_ = true;
    // That run() finishes at all shows the store catches the loader's exception. The map stays
    // empty, which lets the next call try again.
    run(store->loadEmbeddedProducts());
    EXPECT_EQ(notifications_, 0);
    EXPECT_TRUE(store->embeddedProducts().isEmpty());

    productsFail_ = false;
    auto later = product(QStringLiteral("a"));
    // The shared pointer is to const, but product() created the object non-const, so changing it
    // through the cast is well defined.
    std::const_pointer_cast<EmbeddedProduct>(later)->title = QStringLiteral("later");
    products_ = {product(QStringLiteral("a")), product(QStringLiteral("b")), later};
    run(store->loadEmbeddedProducts());
    EXPECT_EQ(notifications_, 1);
    // Three products came in but two share the id "a"; the later one replaces the earlier, as its
    // title shows.
    EXPECT_EQ(store->embeddedProducts().size(), 2);
    EXPECT_EQ(store->embeddedProduct(QStringLiteral("a"))->title, QStringLiteral("later"));
    run(store->loadEmbeddedProducts());
    // One failed load and one successful one; the third call found the map filled and did not ask.
    EXPECT_EQ(productLoads_, 2);
}

TEST_F(SavedDeviceStoreTest, RemovalIsImmediateAndAFailureRestoresOnlyThatEntryAndItsPin)
{
    struct Case {
        const char *name;
        bool online;
        bool accountDeletes;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"account removes it", true, true, true},
        {"account refuses", true, false, false},
        {"offline", false, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in place, so the pointer the store gets stays valid, and the deletes recorded
        // by the previous case are cleared.
        account_ = ScriptedAccount();
        account_.lists[QStringLiteral("jetson-raspberry-pi")] = {
            saved("r1", "jetson-raspberry-pi", "S1", "10.0.0.5", kT0),
            saved("r2", "jetson-raspberry-pi", "S2", "10.0.0.6", kT0),
            saved("r3", "jetson-raspberry-pi", "S3", "10.0.0.7", kT0)};
        account_.lists[QStringLiteral("embedded")] = {};
        token_ = QStringLiteral("tok");
        // Pins written by the previous case must not show up in this one.
        QFile::remove(pinsPath_);
        auto store = makeStore();
        run(store->loadAll());
        store->togglePin(QStringLiteral("r2"));
        TestGate gate;
        // Holds the account's delete open until gate.open(), which gives the test time to change
        // the list and the pins meanwhile.
        account_.deleteGate = &gate;
        account_.deleteSucceeds = c.accountDeletes;
        // Only now, because loading the list needed the token.
        if (!c.online)
            token_.reset();

        // An optional tells a removal that is still pending from one that answered false.
        std::optional<bool> answer;
        auto drive = [](QCoro::Task<bool> inner, std::optional<bool> *out) -> QCoro::Task<> {
            *out = co_await std::move(inner);
        };
        // Index 1 is r2, the pinned entry. The removal runs up to the closed gate before this call
        // returns, so its first effects can be checked at once.
        drive(store->remove(store->devices()[1]), &answer);
        // Offline the removal fails at once and the entry is already back.
        if (c.online) {
            EXPECT_EQ(idsOf(store->devices()), (QStringList{"r1", "r3"}));
            EXPECT_FALSE(store->pinnedIds().contains(QStringLiteral("r2")));
        }

        // Changes made while the account is asked survive a failure.
        store->togglePin(QStringLiteral("r3"));
        DiscoveredDevice fresh{QStringLiteral("JETSON_NANO"), QStringLiteral("S9"), QHostAddress(QStringLiteral("10.0.0.9")),
                               1, kT0, false};
        // Puts S9 at the front, so the old index 1 is no longer the right place for r2.
        store->recordConnectedDevice(fresh, DeviceSshCredentials{QStringLiteral("jet"), QString()});
        gate.open();
        ASSERT_TRUE(clock_->runUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, c.expected);
        if (c.expected) {
            EXPECT_EQ(idsOf(store->devices()), (QStringList{"jetson-raspberry-pi:S9", "r1", "r3"}));
            EXPECT_EQ(pinsOnDisk(), QStringList{"r3"});
        } else {
            // r2 returns between r1 and r3, now at index 2. Putting back a copy of the old list
            // would have lost S9, and a copy of the old pins would have lost r3.
            EXPECT_EQ(idsOf(store->devices()), (QStringList{"jetson-raspberry-pi:S9", "r1", "r2", "r3"}));
            EXPECT_TRUE(store->pinnedIds().contains(QStringLiteral("r2")));
            EXPECT_EQ(pinsOnDisk(), (QStringList{"r2", "r3"}));
        }
        if (c.online) {
            ASSERT_EQ(account_.deletes.size(), 1u);
            // The account deletes by series and serial; the entry's id is not sent.
            EXPECT_EQ(account_.deletes[0], (QStringList{"tok", "jetson-raspberry-pi", "S2"}));
        } else {
            EXPECT_TRUE(account_.deletes.empty());
        }
    }
}

TEST_F(SavedDeviceStoreTest, PinsAreReadFromAndWrittenToTheFile)
{
    {
        // The inner scope closes the file, which flushes it, before the store reads it.
        QFile file(pinsPath_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"(["a","b"])");
    }
    auto store = makeStore();
    run(store->loadPins());
    EXPECT_EQ(store->pinnedIds(), (QSet<QString>{"a", "b"}));
    store->togglePin(QStringLiteral("a"));
    store->togglePin(QStringLiteral("c"));
    // Toggling removes "a", which was pinned, and adds "c", which was not.
    EXPECT_EQ(pinsOnDisk(), (QStringList{"b", "c"}));
    // One for the load and one for each toggle.
    EXPECT_EQ(notifications_, 3);
}

TEST_F(SavedDeviceStoreTest, AfterDisposeAPendingLoadStillReplacesTheListButNotifiesNobody)
{
    account_.lists[QStringLiteral("jetson-raspberry-pi")] = {saved("r1", "jetson-raspberry-pi", "S1", "10.0.0.5", kT0)};
    account_.lists[QStringLiteral("embedded")] = {saved("b1", "embedded", "arduino", "-", kT0)};
    auto store = makeStore();
    run(store->loadAll());
    const int before = notifications_;

    account_.lists.clear();
    account_.listCalls.clear();
    bool done = false;
    auto drive = [](QCoro::Task<> inner, bool *flag) -> QCoro::Task<> {
        co_await std::move(inner);
        *flag = true;
    };
    // The load begins at once and is waiting when dispose() is called; disposing must not leave it
    // hanging, or the wait below would fail.
    drive(store->loadAll(), &done);
    store->dispose();
    ASSERT_TRUE(clock_->runUntil([&] { return done; }));
    // The failed load still applies its usual result: the robot is kept and the board is dropped.
    EXPECT_EQ(idsOf(store->devices()), QStringList{"r1"});
    EXPECT_EQ(notifications_, before);
    // One question per series, where a live store would ask three times.
    EXPECT_EQ(account_.listCalls.size(), 2u) << "no retry after dispose";
}

} // namespace
