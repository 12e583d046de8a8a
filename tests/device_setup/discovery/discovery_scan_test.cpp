/*
 * Runs whole scans over real UDP sockets on loopback addresses and checks which devices are found,
 * when a scan ends and which addresses were probed. Each test picks a free port, binds responders
 * to it on different 127.0.0.x addresses and starts a discoverer whose target providers return
 * fixed lists. Scan and responders share one thread and its event loop, so both advance only while
 * a test spins that loop. Responders have to be bound before the scan starts, and their probe
 * counters are read after it ends.
 */
#include "device_setup/discovery/system_udp_device_discoverer.h"
#include "support/coro_test_support.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <memory>

// Scans against responders on loopback addresses, with injected target providers, so
// nothing leaves this machine.
namespace {

using namespace std::chrono_literals;

// A device answering the probe on one loopback address.
class LoopbackResponder : public QObject {
public:
    LoopbackResponder(const QString &address, quint16 port, QByteArray reply, QByteArray probe = "PELMA_NET_DISCOVER")
        : reply_(std::move(reply)), probe_(std::move(probe))
    {
        // A failed bind does not throw; it only leaves bound false, for the test to assert on.
        // Without that check a port conflict would look like a device that was not found.
        bound = socket_.bind(QHostAddress(address), port);
        connect(&socket_, &QUdpSocket::readyRead, this, [this] {
            // The loop must empty the socket: QUdpSocket does not signal readyRead again while an
            // earlier datagram is still unread, so taking one per signal could stall the
            // responder.
            while (socket_.hasPendingDatagrams()) {
                const QNetworkDatagram datagram = socket_.receiveDatagram();
                // Counted before the text is compared, so probes covers datagrams that get no
                // answer, also while answering is false.
                ++probes;
                if (datagram.data() == probe_ && answering)
                    socket_.writeDatagram(reply_, datagram.senderAddress(), datagram.senderPort());
            }
        });
    }
    bool bound = false;
    bool answering = true;
    int probes = 0;

private:
    QUdpSocket socket_;
    QByteArray reply_;
    QByteArray probe_;
};

// A free UDP port on loopback for one test.
quint16 freePort()
{
    QUdpSocket probe;
    // Port 0 lets the system choose. The socket closes on return, which releases the number so
    // that several responders can bind it on different addresses.
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

DeviceDiscoveryScanConfig loopbackConfig(quint16 port, std::chrono::milliseconds duration)
{
    DeviceDiscoveryScanConfig config;
    config.probe = "PELMA_NET_DISCOVER";
    config.port = port;
    config.scanDuration = duration;
    // With all three providers empty, a test replaces just the one it is about, and no address of
    // the real machine gets into the scan.
    const auto none = []() -> QCoro::Task<QStringList> { co_return QStringList(); };
    config.broadcastTargets = none;
    config.directTargets = none;
    config.sweepTargets = none;
    return config;
}

QList<DiscoveredDevice> runScan(SystemUdpDeviceDiscoverer &discoverer, QList<QHostAddress> targets, qint64 *elapsedMs = nullptr)
{
    std::optional<QList<DiscoveredDevice>> result;
    QElapsedTimer clock;
    clock.start();
    // The closure needs a name that outlives the scan: the coroutine reaches its captures through
    // this object each time it resumes, so a temporary lambda would leave it with dangling
    // references.
    auto scan = [&]() -> QCoro::Task<> {
        auto scanning = discoverer.discoverTargets(targets);
        result = co_await scanning;
    };
    auto running = scan();
    spinUntil([&] { return result.has_value(); }, 120000);
    if (elapsedMs)
        *elapsedMs = clock.elapsed();
    // A scan that has not finished within 120 s gives an empty list, so the caller's check on the
    // size fails instead of the test hanging.
    return result.value_or(QList<DiscoveredDevice>());
}

TEST(DiscoveryScan, EndsEarlyOnceEveryRequestedAddressAnswered)
{
    const quint16 port = freePort();
    LoopbackResponder first(QStringLiteral("127.0.0.7"), port, "DEMO_B:2");
    LoopbackResponder second(QStringLiteral("127.0.0.8"), port, "DEMO_A:1");
    ASSERT_TRUE(first.bound && second.bound);
    // A window far longer than the test may take: only the early stop ends it.
    SystemUdpDeviceDiscoverer discoverer(loopbackConfig(port, 120s));
    qint64 elapsed = 0;
    // No responder listens on ::1, yet the scan must not wait for it: only the two IPv4 addresses
    // have to answer for the early stop. The result is in sorted order, so DEMO_A comes first
    // although its address was requested last.
    const QList<DiscoveredDevice> found =
        runScan(discoverer, {QHostAddress(QStringLiteral("127.0.0.7")), QHostAddress(QStringLiteral("::1")),
                             QHostAddress(QStringLiteral("127.0.0.8"))},
                &elapsed);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.at(0).productType, QStringLiteral("DEMO_A"));
    EXPECT_EQ(found.at(0).address, QHostAddress(QStringLiteral("127.0.0.8")));
    EXPECT_EQ(found.at(0).port, port);
    EXPECT_FALSE(found.at(0).isLocal); // not among the local addresses of this scan
    EXPECT_EQ(found.at(1).productType, QStringLiteral("DEMO_B"));
    // The window is 120 s, so finishing within 60 s can only come from the early stop.
    EXPECT_LT(elapsed, 60000);
}

TEST(DiscoveryScan, LoopbackRepliesAreLocalAndDirectTargetsMarkDevicesLocalLater)
{
    const quint16 port = freePort();
    LoopbackResponder atLoopback(QStringLiteral("127.0.0.1"), port, "HOME:1");
    LoopbackResponder elsewhere(QStringLiteral("127.0.0.9"), port, "AWAY:2");
    ASSERT_TRUE(atLoopback.bound && elsewhere.bound);
    DeviceDiscoveryScanConfig config = loopbackConfig(port, 2500ms);
    config.broadcastTargets = []() -> QCoro::Task<QStringList> { co_return QStringList{QStringLiteral("127.0.0.9")}; };
    // The direct targets arrive only after the device at 127.0.0.9 answered.
    auto gate = std::make_shared<TestGate>();
    config.directTargets = [gate]() -> QCoro::Task<QStringList> {
        co_await gate->wait();
        // The second entry cannot be parsed as an address and must be skipped without spoiling the
        // first.
        co_return QStringList{QStringLiteral("127.0.0.9"), QStringLiteral("not an address")};
    };
    SystemUdpDeviceDiscoverer discoverer(config);
    std::shared_ptr<DiscoveredDeviceStream> stream = discoverer.discoverStream();
    QList<QList<DiscoveredDevice>> snapshots;
    bool done = false;
    stream->listen([&](const QList<DiscoveredDevice> &snapshot) { snapshots.append(snapshot); }, [&] { done = true; });
    // Waiting for both devices before the gate opens fixes the order: AWAY is first reported as
    // not local, and only the direct targets can change that afterwards.
    ASSERT_TRUE(spinUntil([&] { return !snapshots.isEmpty() && snapshots.last().size() == 2; }));
    EXPECT_EQ(snapshots.last().at(0).productType, QStringLiteral("AWAY"));
    EXPECT_FALSE(snapshots.last().at(0).isLocal);
    EXPECT_TRUE(snapshots.last().at(1).isLocal); // answered from 127.0.0.1
    const qsizetype before = snapshots.size();
    gate->open();
    ASSERT_TRUE(spinUntil([&] { return done; }));
    // The late direct targets made AWAY local: one more snapshot, and nothing repeats
    // the final list when the scan ends.
    ASSERT_EQ(snapshots.size(), before + 1);
    EXPECT_TRUE(snapshots.last().at(0).isLocal);
    EXPECT_EQ(snapshots.last().at(0).address, QHostAddress(QStringLiteral("127.0.0.9")));
    // A second listener is refused.
    EXPECT_FALSE(stream->listen([](const QList<DiscoveredDevice> &) {}));
}

TEST(DiscoveryScan, SnapshotsWaitForTheListenerAndAScanFindingNothingEndsSilently)
{
    const quint16 port = freePort();
    LoopbackResponder device(QStringLiteral("127.0.0.11"), port, "DEMO:1");
    ASSERT_TRUE(device.bound);
    SystemUdpDeviceDiscoverer discoverer(loopbackConfig(port, 120s));
    auto stream = discoverer.discoverTargetsStream({QHostAddress(QStringLiteral("127.0.0.11"))});
    // Nobody listens yet. The stream closes once the only requested address has answered, long
    // before the 120 s window is over.
    ASSERT_TRUE(spinUntil([&] { return stream->isClosed(); }, 120000));
    // Pulled after the scan ended: the snapshot was held.
    std::optional<std::optional<QList<DiscoveredDevice>>> first, second;
    // The outer optional tells whether the pull has completed, the inner one whether it brought a
    // snapshot. An empty inner value is the end of the stream, so one snapshot and then the end is
    // expected.
    auto pull = [&]() -> QCoro::Task<> {
        auto a = stream->next();
        first = co_await a;
        auto b = stream->next();
        second = co_await b;
    };
    auto pulling = pull();
    ASSERT_TRUE(spinUntil([&] { return second.has_value(); }));
    ASSERT_TRUE(first->has_value());
    EXPECT_EQ((*first)->size(), 1);
    EXPECT_FALSE(second->has_value());

    // Nobody answers: the stream ends without any snapshot.
    SystemUdpDeviceDiscoverer quiet(loopbackConfig(freePort(), 300ms));
    auto silent = quiet.discoverStream();
    int events = 0;
    bool done = false;
    silent->listen([&](const QList<DiscoveredDevice> &) { ++events; }, [&] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_EQ(events, 0);
}

TEST(DiscoveryScan, ProbeTextAndPortComeFromTheSettingsAndRepliesEqualToTheProbeAreIgnored)
{
    const quint16 port = freePort();
    // Something echoing the default probe text back, and a device answering a custom probe.
    LoopbackResponder echo(QStringLiteral("127.0.0.12"), port, "PELMA_NET_DISCOVER", "HELLO ROBOTS");
    // Both responders wait for the custom probe, so an answer from either shows that the
    // configured text was sent. The echoed default probe contains no colon and so cannot be read
    // as type and serial.
    LoopbackResponder device(QStringLiteral("127.0.0.13"), port, "CUSTOM:9", "HELLO ROBOTS");
    ASSERT_TRUE(echo.bound && device.bound);
    DeviceDiscoveryScanConfig config = loopbackConfig(port, 1500ms);
    config.probe = "HELLO ROBOTS";
    SystemUdpDeviceDiscoverer discoverer(config);
    const QList<DiscoveredDevice> found = runScan(
        discoverer, {QHostAddress(QStringLiteral("127.0.0.12")), QHostAddress(QStringLiteral("127.0.0.13"))});
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().productType, QStringLiteral("CUSTOM"));
    // The echo was reached and did reply, so its absence from the list comes from the reply being
    // ignored, not from a probe that never arrived.
    EXPECT_GT(echo.probes, 0);
}

TEST(DiscoveryScan, FailingProvidersLeaveTheScanRunning)
{
    const quint16 port = freePort();
    LoopbackResponder device(QStringLiteral("127.0.0.14"), port, "DEMO:1");
    ASSERT_TRUE(device.bound);
    DeviceDiscoveryScanConfig config = loopbackConfig(port, 120s);
    // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
    // exception is thereby stored in the task and surfaces where the scan awaits it, not at the
    // call.
    const auto failing = []() -> QCoro::Task<QStringList> {
        throw std::runtime_error("no interfaces");
        co_return QStringList();
    };
    config.broadcastTargets = failing;
    config.directTargets = failing;
    config.sweepTargets = failing;
    SystemUdpDeviceDiscoverer discoverer(config);
    EXPECT_EQ(runScan(discoverer, {QHostAddress(QStringLiteral("127.0.0.14"))}).size(), 1);
}

TEST(DiscoveryScan, SweepStartsOnlyWhenNothingAnsweredAndStopsAfterTheAnsweringPass)
{
    const quint16 port = freePort();
    // Two scans: in the first a device answers at once (broadcast to 127.0.0.1), in the
    // second nobody answers before the sweep reaches the device at 127.0.0.40.
    QStringList sweep;
    for (int host = 30; host <= 60; ++host)
        sweep << QStringLiteral("127.0.0.%1").arg(host);
    const auto sweepTargets = [sweep]() -> QCoro::Task<QStringList> { co_return sweep; };

    {
        LoopbackResponder home(QStringLiteral("127.0.0.1"), port, "HOME:1");
        LoopbackResponder swept(QStringLiteral("127.0.0.40"), port, "SWEPT:1");
        DeviceDiscoveryScanConfig config = loopbackConfig(port, 2500ms);
        config.sweepTargets = sweepTargets;
        SystemUdpDeviceDiscoverer discoverer(config);
        const QList<DiscoveredDevice> found = runScan(discoverer, {});
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.first().productType, QStringLiteral("HOME"));
        EXPECT_EQ(swept.probes, 0);
    }
    {
        LoopbackResponder swept(QStringLiteral("127.0.0.40"), port, "SWEPT:1");
        LoopbackResponder last(QStringLiteral("127.0.0.60"), port, "LAST:1");
        // A silent responder still counts its probes, so it shows how far the sweep went without
        // adding a second device to the result.
        last.answering = false;
        // With the sweep starting at about 1600 ms, some 2400 ms remain. A second pass would fit
        // into that and would raise both counters to 2.
        DeviceDiscoveryScanConfig config = loopbackConfig(port, 4000ms);
        config.sweepTargets = sweepTargets;
        SystemUdpDeviceDiscoverer discoverer(config);
        const QList<DiscoveredDevice> found = runScan(discoverer, {});
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.first().productType, QStringLiteral("SWEPT"));
        // The answering pass is finished, then the sweep stops: one probe each.
        EXPECT_EQ(swept.probes, 1);
        EXPECT_EQ(last.probes, 1);
    }
}

} // namespace
