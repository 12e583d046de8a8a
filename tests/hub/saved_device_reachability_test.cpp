/*
 * Runs SavedDeviceReachability on a virtual clock with scripted discovery, logins and simulator
 * probes, so long waits cost no real time. A World says how the surroundings answer, and a Rig
 * turns it into the services the prober calls and logs those calls. A test hands over saved
 * devices, advances the clock until the pass ends, then reads verdicts, scan counts and login
 * counts. Later tests drive the prober step by step to look at a pass while it runs, at its
 * cancelling and at what starts a new one.
 */
#include "hub/saved_device_reachability.h"

#include "reachability_test_support.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

using Reach = SavedDeviceReach;
using Answer = SavedDeviceProbeAnswer;

SavedDevice robot(QString id, QString serial, QString host, QString type = QStringLiteral("JETSON_NANO"))
{
    return SavedDevice{id, QStringLiteral("jetson-raspberry-pi"), type, serial, host, 9027, QStringLiteral("jet"),
                       QDateTime(QDate(2025, 1, 1), QTime(0, 0))};
}

// A board has no network address: the host and user are "-" and the port is 0. The product id
// serves as both type and serial.
SavedDevice board(QString id, QString product)
{
    return SavedDevice{id, QStringLiteral("embedded"), product, product, QStringLiteral("-"), 0, QStringLiteral("-"),
                       QDateTime(QDate(2025, 1, 1), QTime(0, 0))};
}

// Turns a verdict into a word so that a failed comparison prints "offline" instead of a number.
// Without a default label, a compiler that checks enum switches can flag a new enumerator here.
const char *nameOf(Reach reach)
{
    switch (reach) {
    case Reach::Probing: return "probing";
    case Reach::Online: return "online";
    case Reach::Offline: return "offline";
    case Reach::Local: return "local";
    }
    return "?";
}

// The world a pass sees: what discovery finds, how logins and simulator probes answer.
struct World {
    // The scripts in these tests ignore the argument, so each scan of a pass sees the same
    // replies.
    std::function<ScriptedDiscoverer::Scan(int)> discovery;
    QMap<QString, Answer> logins;        // host -> answer; absent: unreachable
    QMap<QString, qint64> loginDelayMs;  // host -> virtual time a login takes
    // Hosts where the simulator probe says yes. A simulator on this computer is listed under the
    // loopback address, even when the robot was saved under another of the computer's addresses.
    QSet<QString> simulatorHosts;
    QSet<QString> ownAddresses;
};

// Owns the prober and the fakes behind it. The service callbacks capture this, so a Rig must stay
// where it was built. The clock is declared before the discoverer because the discoverer is
// constructed from it.
class Rig {
public:
    explicit Rig(World world, std::shared_ptr<MyDevicesProbeCache> cache = std::make_shared<MyDevicesProbeCache>())
        : world_(std::move(world)), clock(std::make_shared<FakeHubClock>()),
          discoverer(std::make_shared<ScriptedDiscoverer>(clock))
    {
        discoverer->script = world_.discovery;
        SavedDeviceReachabilityServices services;
        services.discoverer = discoverer;
        services.clock = clock;
        services.savedDeviceProbe = [this](SavedDevice device) -> QCoro::Task<Answer> {
            // Logged before the pause, so a login that is still waiting, or is given up on, is
            // counted as well. The entry reads id@host.
            loginCalls.append(device.id + u'@' + device.host);
            // A host without its own delay answers after 50 ms of virtual time.
            const qint64 delay = world_.loginDelayMs.value(device.host, 50);
            auto pausing = clock->sleep(std::chrono::milliseconds(delay));
            co_await pausing;
            co_return world_.logins.value(device.host, Answer::Unreachable);
        };
        services.simulatorProbe = [this](QString host) -> QCoro::Task<bool> {
            simulatorCalls.append(host);
            co_return world_.simulatorHosts.contains(host);
        };
        // An address of this computer expands to the loopback address first and then itself; any
        // other host stands alone. This is how a robot saved under the computer's network address
        // can reach a simulator that answers on loopback.
        services.resolveCandidates = [this](QString host) -> QCoro::Task<QStringList> {
            if (host == QLatin1String("127.0.0.1"))
                co_return QStringList{host};
            if (world_.ownAddresses.contains(host))
                co_return QStringList{QStringLiteral("127.0.0.1"), host};
            co_return QStringList{host};
        };
        prober = std::make_unique<SavedDeviceReachability>(services, SavedDeviceReachabilityOptions{}, cache);
    }

    bool passDone() const { return !prober->isProbing(); }
    // Meant for the first list a prober gets, whose pass begins inside setDevices. A later change
    // starts its pass only after the frame, so passDone() could be true too early; such tests wait
    // on generation() instead. A failed ASSERT leaves only this helper, and the caller's checks
    // still run.
    void runPass(const QList<SavedDevice> &devices)
    {
        prober->setDevices(devices);
        ASSERT_TRUE(clock->runUntil([this] { return passDone(); }));
        clock->settle();
    }

    World world_;
    std::shared_ptr<FakeHubClock> clock;
    std::shared_ptr<ScriptedDiscoverer> discoverer;
    std::unique_ptr<SavedDeviceReachability> prober;
    QStringList loginCalls;
    QStringList simulatorCalls;
};

// Builds one scan that reports the given devices in a single snapshot. An empty list gives a scan
// with no snapshot, which still takes its full time.
ScriptedDiscoverer::Scan findsEachScan(QList<DiscoveredDevice> devices)
{
    ScriptedDiscoverer::Scan scan;
    if (!devices.isEmpty())
        scan.snapshots.push_back({120, devices});
    return scan;
}

TEST(SavedDeviceReachability, PassOutcomes)
{
    struct Case {
        const char *name;
        QList<SavedDevice> devices;
        World world;
        // Compared only for the ids listed, so a row must name each device whose verdict matters.
        QMap<QString, Reach> reach;
        QMap<QString, QString> hosts;  // resolved host per id (only those listed are checked)
        // Checked for every device of the row, as is needsLogin: leaving an id out means the
        // answer must be false.
        QSet<QString> simulators;
        QSet<QString> needsLogin;
        // 1 when the first round confirms every robot, 3 when one stays unconfirmed, and 0 when
        // there is no robot to look for.
        int scans;
        // Rows where discovery finds nothing expect 0, since an undiscovered robot is not asked to
        // log in.
        int loginCalls; // -1: not checked
    };
    // The list is captured by value because the returned script is stored in the World and runs
    // after this call has ended.
    const auto found = [](QList<DiscoveredDevice> devices) {
        return [devices](int) { return findsEachScan(devices); };
    };
    // In the first row r1 is saved at .5, discovery reports S1 at .8 and only .8 accepts a login:
    // one scan, one login, online, resolved to .8. The 3'600'000 ms delay is a virtual hour,
    // longer than the prober waits, so its Reachable never arrives. The host name row also shows
    // that identity ignores case and treats a space like an underscore: "jetson nano" with "s1"
    // matches JETSON_NANO with S1. In the last row the simulator mark and the verdict are
    // independent: marked, yet offline.
    const std::vector<Case> cases = {
        {"moved robot is online at the address discovery found",
         {robot("r1", "S1", "10.0.0.5")},
         {found({foundDevice("JETSON_NANO", "S1", "10.0.0.8")}), {{"10.0.0.8", Answer::Reachable}}},
         {{"r1", Reach::Online}}, {{"r1", "10.0.0.8"}}, {}, {}, 1, 1},
        {"default login refused: online, asked once, login wanted at connect",
         {robot("r1", "S1", "10.0.0.5")},
         {found({foundDevice("JETSON_NANO", "S1", "10.0.0.5")}), {{"10.0.0.5", Answer::LoginRefused}}},
         {{"r1", Reach::Online}}, {{"r1", "10.0.0.5"}}, {}, {"r1"}, 1, 1},
        {"discovered but no login: retried at every step, offline after three rounds",
         {robot("r1", "S1", "10.0.0.5")},
         {found({foundDevice("JETSON_NANO", "S1", "10.0.0.5")}), {}},
         {{"r1", Reach::Offline}}, {{"r1", "10.0.0.5"}}, {}, {}, 3, 10},
        {"a login that never answers counts as no",
         {robot("r1", "S1", "10.0.0.5")},
         {found({foundDevice("JETSON_NANO", "S1", "10.0.0.5")}), {{"10.0.0.5", Answer::Reachable}},
          {{"10.0.0.5", 3'600'000}}},
         {{"r1", Reach::Offline}}, {}, {}, {}, 3, 10},
        {"same identity saved twice: only the first is confirmed",
         {robot("r1", "S1", "10.0.0.5"), robot("r2", "s-1", "10.0.0.6")},
         {found({foundDevice("JETSON_NANO", "S1", "10.0.0.5")}), {{"10.0.0.5", Answer::Reachable}}},
         {{"r1", Reach::Online}, {"r2", Reach::Offline}}, {}, {}, {}, 3, -1},
        {"simulator saved at the loopback address is confirmed without discovery",
         {robot("r1", "S1", "127.0.0.1")},
         {found({}), {}, {}, {"127.0.0.1"}},
         {{"r1", Reach::Online}}, {{"r1", "127.0.0.1"}}, {"r1"}, {}, 1, 0},
        {"simulator saved at one of this computer's addresses",
         {robot("r1", "S1", "192.168.7.20")},
         {found({}), {}, {}, {"127.0.0.1"}, {"192.168.7.20"}},
         {{"r1", Reach::Online}}, {{"r1", "192.168.7.20"}}, {"r1"}, {}, 1, 0},
        {"a discovered local device answering as simulator needs no login",
         {robot("r1", "S1", "10.0.0.5")},
         {found({foundDevice("JETSON_NANO", "S1", "10.0.0.4", true)}), {}, {}, {"127.0.0.1"}},
         {{"r1", Reach::Online}}, {{"r1", "10.0.0.4"}}, {"r1"}, {}, 1, 0},
        {"a host name is no target but a broadcast reply confirms it",
         {robot("r1", "S1", "robot.local")},
         {found({foundDevice("jetson nano", "s1", "10.0.0.7")}), {{"10.0.0.7", Answer::Reachable}}},
         {{"r1", Reach::Online}}, {{"r1", "10.0.0.7"}}, {}, {}, 1, 1},
        {"boards only: local at once, no scan",
         {board("b1", "arduino")},
         {found({}), {}},
         {{"b1", Reach::Local}}, {}, {}, {}, 0, 0},
        {"all confirmed in round one: no further rounds, nothing offline",
         {robot("r1", "S1", "10.0.0.5"), robot("r2", "S2", "10.0.0.6", "RPI_4"), board("b1", "arduino")},
         {found({foundDevice("JETSON_NANO", "S1", "10.0.0.5"), foundDevice("RPI_4", "S2", "10.0.0.6")}),
          {{"10.0.0.5", Answer::Reachable}, {"10.0.0.6", Answer::Reachable}}},
         {{"r1", Reach::Online}, {"r2", Reach::Online}, {"b1", Reach::Local}}, {}, {}, {}, 1, 2},
        {"the side probe marks a remote simulator without confirming it",
         {robot("r1", "S1", "10.0.0.5")},
         {found({}), {}, {}, {"10.0.0.5"}},
         {{"r1", Reach::Offline}}, {}, {"r1"}, {}, 3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig with its own cache and clock keeps one row's marks and counts out of the
        // next.
        Rig rig(c.world);
        rig.runPass(c.devices);
        for (auto it = c.reach.cbegin(); it != c.reach.cend(); ++it)
            EXPECT_STREQ(nameOf(rig.prober->reachOf(it.key())), nameOf(it.value())) << it.key().toStdString();
        for (const SavedDevice &device : c.devices) {
            if (c.hosts.contains(device.id))
                EXPECT_EQ(rig.prober->resolvedDevice(device).host, c.hosts.value(device.id));
            EXPECT_EQ(rig.prober->isSimulator(device.id), c.simulators.contains(device.id)) << device.id.toStdString();
            EXPECT_EQ(rig.prober->needsLogin(device.id), c.needsLogin.contains(device.id)) << device.id.toStdString();
        }
        EXPECT_EQ(int(rig.discoverer->scans.size()), c.scans);
        if (c.loginCalls >= 0)
            EXPECT_EQ(rig.loginCalls.size(), c.loginCalls) << rig.loginCalls.join(u' ').toStdString();
    }
}

TEST(SavedDeviceReachability, ScansAimAtSavedIPv4AddressesOnce)
{
    World world;
    world.discovery = [](int) { return findsEachScan({}); };
    Rig rig(world);
    // Of six devices two addresses remain: r1 and r2 share .5, r3 is IPv6, r4 is a host name and
    // b1 has no address, which leaves .5 and .9 in saved order.
    rig.runPass({robot("r1", "S1", "10.0.0.5"), robot("r2", "S2", "10.0.0.5"), robot("r3", "S3", "fe80::1"),
                 robot("r4", "S4", "robot.local"), robot("r5", "S5", "10.0.0.9"), board("b1", "arduino")});
    ASSERT_EQ(rig.discoverer->scans.size(), 3u);
    EXPECT_EQ(rig.discoverer->scans[0],
              (QList<QHostAddress>{QHostAddress(QStringLiteral("10.0.0.5")), QHostAddress(QStringLiteral("10.0.0.9"))}));
    // Three scans of 400 ms and two pauses of 500 ms between rounds.
    EXPECT_EQ(rig.clock->elapsedMs(), 3 * 400 + 2 * 500);
    // A saved record is never changed by what a pass finds.
    EXPECT_EQ(rig.prober->resolvedDevice(robot("r1", "S1", "10.0.0.5")).host, QStringLiteral("10.0.0.5"));
}

TEST(SavedDeviceReachability, CardsShowProbingWhileAPassRunsAndRechecksCollapseIntoOnePass)
{
    World world;
    world.discovery = [](int) {
        ScriptedDiscoverer::Scan scan;
        scan.tailMs = 2000;
        return scan;
    };
    Rig rig(world);
    const QList<SavedDevice> devices{robot("r1", "S1", "10.0.0.5")};
    rig.prober->setDevices(devices);
    EXPECT_TRUE(rig.prober->isProbing());
    EXPECT_EQ(rig.prober->reachOf(QStringLiteral("r1")), Reach::Probing);
    EXPECT_EQ(rig.prober->generation(), 1);

    // Requests made during a pass are remembered as one follow-up pass, however many there are,
    // and the closing probeAll(false) neither adds another nor withdraws it.
    rig.prober->probeAll(true);
    rig.prober->probeAll(true);
    rig.prober->probeAll(true);
    rig.prober->probeAll(false);
    ASSERT_TRUE(rig.clock->runUntil([&] { return rig.prober->generation() == 2 && rig.passDone(); }));
    rig.clock->settle();
    // Checked again after settling, to show that no third pass was queued. Two passes of three
    // rounds give the six scans.
    EXPECT_EQ(rig.prober->generation(), 2);
    EXPECT_EQ(rig.discoverer->scans.size(), 6u);
    EXPECT_EQ(rig.prober->reachOf(QStringLiteral("r1")), Reach::Offline);
}

TEST(SavedDeviceReachability, ClosingMidPassFreezesTheCardsAndCancelsTheScan)
{
    World world;
    world.discovery = [](int) {
        ScriptedDiscoverer::Scan scan;
        scan.snapshots.push_back({100, {foundDevice("JETSON_NANO", "S1", "10.0.0.5")}});
        scan.snapshots.push_back({300, {foundDevice("JETSON_NANO", "S1", "10.0.0.5")}});
        return scan;
    };
    world.logins = {{"10.0.0.5", Answer::Reachable}};
    // The login outlasts both snapshots, so close() arrives while the scan is known and the answer
    // is still pending.
    world.loginDelayMs = {{"10.0.0.5", 1000}};
    Rig rig(world);
    int changes = 0;
    QObject::connect(rig.prober.get(), &SavedDeviceReachability::changed, [&] { ++changes; });
    rig.prober->setDevices({robot("r1", "S1", "10.0.0.5")});
    ASSERT_TRUE(rig.clock->runUntil([&] { return rig.loginCalls.size() == 1; }));
    rig.prober->close();
    // Read after close() returns, so only signals sent later, as the login and the scan wind down,
    // would make the check fail.
    const int changesAtClose = changes;
    rig.clock->settle();
    EXPECT_EQ(rig.prober->reachOf(QStringLiteral("r1")), Reach::Probing);
    EXPECT_EQ(changes, changesAtClose);
    ASSERT_EQ(rig.discoverer->streams.size(), 1u);
    EXPECT_TRUE(rig.discoverer->streams[0]->isCancelled());
}

TEST(SavedDeviceReachability, OnlyIdentityOrAddressChangesStartANewPass)
{
    World world;
    world.discovery = [](int) { return findsEachScan({foundDevice("JETSON_NANO", "S1", "10.0.0.5")}); };
    world.logins = {{"10.0.0.5", Answer::Reachable}, {"10.0.0.6", Answer::Reachable}};
    Rig rig(world);
    SavedDevice first = robot("r1", "S1", "10.0.0.5");
    SavedDevice second = robot("r2", "S2", "10.0.0.6");
    rig.runPass({first, second});
    // Later checks are relative to this generation, so they do not depend on how many passes came
    // before.
    const int passes = rig.prober->generation();

    SavedDevice touched = first;
    touched.lastConnectedAt = touched.lastConnectedAt.addDays(3);
    touched.username = QStringLiteral("other");
    touched.seriesId = QStringLiteral("jetson");
    // The list is reordered and three fields differ, yet type, serial and host are as before, so
    // no pass may follow.
    rig.prober->setDevices({second, touched});
    rig.clock->settle();
    EXPECT_EQ(rig.prober->generation(), passes) << "order, time, user and series do not count";

    SavedDevice moved = first;
    moved.host = QStringLiteral("10.0.0.7");
    rig.prober->setDevices({moved, second});
    EXPECT_EQ(rig.prober->generation(), passes) << "the new pass starts after the frame";
    // Exactly one more generation, and finished: isProbing() alone could still describe the old
    // pass.
    ASSERT_TRUE(rig.clock->runUntil([&] { return rig.prober->generation() == passes + 1 && rig.passDone(); }));
}

TEST(SavedDeviceReachability, SimulatorMarksOutliveTheProberInTheHubsCache)
{
    auto cache = std::make_shared<MyDevicesProbeCache>();
    World world;
    world.discovery = [](int) { return findsEachScan({}); };
    world.simulatorHosts = {"127.0.0.1"};
    {
        Rig rig(world, cache);
        rig.runPass({robot("r1", "S1", "127.0.0.1"), robot("r2", "S2", "127.0.0.1", "RPI_4")});
    }
    // The first prober is gone by now, so the marks can only come from the shared cache.
    EXPECT_EQ(cache->simulatorIds(), (QSet<QString>{"r1", "r2"}));

    World silent;
    silent.discovery = [](int) { return findsEachScan({}); };
    Rig again(silent, cache);
    // No simulator answers in this world and the clock has not moved, so the mark for r1 must come
    // from the cache. r2 is still in the cache but not in this list, and the prober answers only
    // for listed devices.
    again.prober->setDevices({robot("r1", "S1", "127.0.0.1")});
    EXPECT_TRUE(again.prober->isSimulator(QStringLiteral("r1"))) << "shown at once";
    EXPECT_FALSE(again.prober->isSimulator(QStringLiteral("r2"))) << "not listed any more";
}

} // namespace
