#include "device_setup/discovery/device_discovery_targets.h"
#include "device_setup/discovery/system_udp_device_discoverer.h"
#include "support/coro_test_support.h"
#include "support/discovery_test_network.h"
#include "support/private_network_test.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>

// End-to-end scans with the real target providers, inside a network namespace each test
// makes for itself: responders on two /24 subnets and a /22, a counter that sees every
// datagram sent into those subnets.
namespace {

using namespace std::chrono_literals;

class DiscoveryInNamespace : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!DiscoveryTestNamespace::inside())
            return;
        const auto error = network_.setUp(DiscoveryTestNetwork::standardSubnets());
        ASSERT_FALSE(error) << error->toStdString();
    }

    DiscoveryTestNetwork network_;
};

QStringList destinations(const QList<DiscoveryFarProcess::Datagram> &datagrams)
{
    QStringList list;
    for (const auto &datagram : datagrams)
        list << datagram.destination;
    return list;
}

TEST_F(DiscoveryInNamespace, RespondersOnSeveralSubnetsAreAllFoundInOneScan)
{
    ENTER_PRIVATE_NETWORK();
    auto counter = network_.startCounter();
    auto responders = network_.startResponders({{QStringLiteral("10.31.1.20"), QStringLiteral("DEMO_B2:sn-2")},
                                                {QStringLiteral("10.31.2.30"), QStringLiteral("DEMO_A1 : sn-00:42")},
                                                {QStringLiteral("10.32.2.40"), QStringLiteral("Demo C3:7")}});
    auto twin = network_.startResponders({{QStringLiteral("10.31.1.21"), QStringLiteral("DEMO_B2:SN 2")}});
    SystemUdpDeviceDiscoverer discoverer;
    auto stream = discoverer.discoverStream();
    QList<QList<DiscoveredDevice>> snapshots;
    bool done = false;
    stream->listen([&](const QList<DiscoveredDevice> &snapshot) { snapshots.append(snapshot); }, [&] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }, 60000));
    ASSERT_FALSE(snapshots.isEmpty());
    const QList<DiscoveredDevice> &found = snapshots.last();
    // DEMO_B2 answered from two addresses with the same key: listed once.
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found.at(0).productType, QStringLiteral("DEMO_A1"));
    EXPECT_EQ(found.at(0).serial, QStringLiteral("sn-00:42"));
    EXPECT_EQ(found.at(0).address, QHostAddress(QStringLiteral("10.31.2.30")));
    EXPECT_EQ(found.at(1).productType, QStringLiteral("DEMO_B2"));
    EXPECT_EQ(found.at(2).productType, QStringLiteral("Demo C3"));
    QList<DiscoveredDevice> resorted = found;
    EXPECT_EQ(sortDiscoveredDevices(resorted), found);
    EXPECT_EQ(found.at(2).address, QHostAddress(QStringLiteral("10.32.2.40")));
    for (const DiscoveredDevice &device : found) {
        EXPECT_EQ(device.port, 9027);
        EXPECT_FALSE(device.isLocal);
    }
    // Found by broadcast: the sweep never started, so no host address but the
    // responders' own was probed.
    const QStringList probed = destinations(counter->received());
    EXPECT_TRUE(probed.contains(QStringLiteral("10.31.1.255")));
    EXPECT_TRUE(probed.contains(QStringLiteral("10.32.3.255")));
    EXPECT_TRUE(probed.contains(QStringLiteral("10.33.7.255")));
    EXPECT_FALSE(probed.contains(QStringLiteral("10.31.1.2")));
    EXPECT_FALSE(probed.contains(QStringLiteral("10.32.0.2")));
}

TEST_F(DiscoveryInNamespace, SweepStartsAfter1600msWhenNothingAnswersInPacedBatches)
{
    ENTER_PRIVATE_NETWORK();
    auto counter = network_.startCounter();
    // What the sweep must cover: the hosts of the two /24 and the /22, not the /21.
    QProcess ifconfig;
    ifconfig.start(QStringLiteral("ifconfig"), QStringList());
    ASSERT_TRUE(ifconfig.waitForFinished(10000));
    const QStringList expected =
        sweepTargetsFrom(parseIfconfigInterfaces(QString::fromUtf8(ifconfig.readAllStandardOutput())), 1024, 4096);
    ASSERT_EQ(expected.size(), 253 + 253 + 1021);
    const QSet<QString> sweepSet(expected.begin(), expected.end());

    SystemUdpDeviceDiscoverer discoverer;
    const qint64 start = DiscoveryTestNetwork::monotonicMicroseconds();
    auto stream = discoverer.discoverStream();
    bool done = false;
    int snapshots = 0;
    stream->listen([&](const QList<DiscoveredDevice> &) { ++snapshots; }, [&] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }, 60000));
    const qint64 end = DiscoveryTestNetwork::monotonicMicroseconds();
    spinUntil([] { return false; }, 300); // the counter's last lines
    EXPECT_EQ(snapshots, 0);

    QList<DiscoveryFarProcess::Datagram> swept;
    for (const auto &datagram : counter->received()) {
        EXPECT_FALSE(datagram.destination.startsWith(QStringLiteral("10.33.")) && datagram.destination != QStringLiteral("10.33.7.255"))
            << "the /21 is too large to sweep: " << datagram.destination.toStdString();
        if (sweepSet.contains(datagram.destination))
            swept.append(datagram);
    }
    ASSERT_GE(swept.size(), expected.size()) << "the first pass covers every host";
    // Not before 1600 ms, and never after the scan ended.
    EXPECT_GE(swept.first().microseconds - start, 1600 * 1000);
    EXPECT_LE(swept.last().microseconds, end);
    // The first pass probes every host once, in order.
    EXPECT_EQ(destinations(swept.mid(0, expected.size())), expected);
    // Batches of 16: at least a 12 ms pause (less a little delivery jitter) after every
    // 16th datagram, and the next pass only after a 250 ms pause.
    int shortPauses = 0;
    for (qsizetype i = 16; i < expected.size(); i += 16)
        if (swept.at(i).microseconds - swept.at(i - 1).microseconds < 11000)
            ++shortPauses;
    EXPECT_EQ(shortPauses, 0);
    const qint64 firstPassMs = (swept.at(expected.size() - 1).microseconds - swept.first().microseconds) / 1000;
    EXPECT_GE(firstPassMs, (expected.size() / 16) * 12 - 5);
    if (swept.size() > expected.size()) {
        EXPECT_EQ(swept.at(expected.size()).destination, expected.first());
        EXPECT_GE(swept.at(expected.size()).microseconds - swept.at(expected.size() - 1).microseconds, 249000);
    }
    std::printf("sweep: first datagram after %lld ms, first pass of %lld datagrams in %lld ms, %lld swept in all\n",
                (swept.first().microseconds - start) / 1000, qlonglong(expected.size()), firstPassMs,
                qlonglong(swept.size()));
}

TEST_F(DiscoveryInNamespace, EndsEarlyWhenEveryRequestedTargetAnswered)
{
    ENTER_PRIVATE_NETWORK();
    auto responders = network_.startResponders({{QStringLiteral("10.31.1.20"), QStringLiteral("ARM:1")},
                                                {QStringLiteral("10.32.1.7"), QStringLiteral("CAR:2")}});
    auto quiet = network_.startResponders({{QStringLiteral("10.31.2.30"), QStringLiteral("OTHER:3")}});
    // A window no test run would wait out: only the early stop ends this scan.
    SystemUdpDeviceDiscoverer discoverer(120s);
    std::optional<QList<DiscoveredDevice>> found;
    QElapsedTimer clock;
    clock.start();
    auto scan = [&]() -> QCoro::Task<> {
        auto scanning =
            discoverer.discoverTargets({QHostAddress(QStringLiteral("10.31.1.20")), QHostAddress(QStringLiteral("10.32.1.7"))});
        found = co_await scanning;
    };
    auto running = scan();
    ASSERT_TRUE(spinUntil([&] { return found.has_value(); }, 90000));
    EXPECT_LT(clock.elapsed(), 60000);
    QStringList addresses;
    for (const DiscoveredDevice &device : *found)
        addresses << device.address.toString();
    EXPECT_TRUE(addresses.contains(QStringLiteral("10.31.1.20")));
    EXPECT_TRUE(addresses.contains(QStringLiteral("10.32.1.7")));
}

TEST_F(DiscoveryInNamespace, CancellingTheListenerDoesNotStopTheScan)
{
    ENTER_PRIVATE_NETWORK();
    auto first = network_.startResponders({{QStringLiteral("10.31.1.20"), QStringLiteral("ARM:1")}});
    SystemUdpDeviceDiscoverer discoverer(3000ms);
    auto stream = discoverer.discoverStream();
    int delivered = 0;
    stream->listen([&](const QList<DiscoveredDevice> &) {
        ++delivered;
        stream->cancel();
    });
    ASSERT_TRUE(spinUntil([&] { return delivered > 0; }));
    // A device that appears only now is still probed (and answers), but nothing more is
    // delivered; the stream ends with the scan window.
    auto second = network_.startResponders({{QStringLiteral("10.31.2.30"), QStringLiteral("CAR:2")}});
    ASSERT_TRUE(spinUntil([&] { return stream->isClosed(); }, 30000));
    EXPECT_FALSE(second->received().isEmpty());
    EXPECT_GT(first->received().size(), 2);
    EXPECT_EQ(delivered, 1);
}

} // namespace
