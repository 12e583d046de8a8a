/*
 * Checks the scanWifiNetworks call from request to answer, with fake location access, a fake Wi-Fi
 * client and, in all but the last channel test, a clock moved by hand. A request first settles the
 * location status, waiting while the user is undecided; an allowed one then scans as background
 * work. On the manual clock a test has to drain posted calls, advance the time or finish the
 * background scan before a list can appear. The last test uses the real scheduler and its worker
 * thread instead.
 */
#include "host/qt_host_task_scheduler.h"
#include "host/wifi_location_authorizer.h"
#include "host/wifi_network_records.h"
#include "host/wifi_scan_channel.h"
#include "host_channels/method_channel.h"
#include "runner/host/fake_wifi_services.h"
#include "runner/host/manual_host_scheduler.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;
using CallState = await_detail::State<MethodCallResult>;
namespace Status = LocationAuthorizationStatus;

// The host's Wi-Fi side on the manual clock, with its channel installed.
struct WifiHost {
    explicit WifiHost(int status = Status::authorizedWhenInUse) : authorization(status)
    {
        registerWifiScannerChannel(channels, {wifi, &authorizer, &scheduler});
    }

    std::shared_ptr<CallState> request(const QString &method = QStringLiteral("scanWifiNetworks"))
    {
        auto state = std::make_shared<CallState>();
        await_detail::drive(channels.invoke(OrvexChannels::wifi, method, QVariantMap{{"ignored", 1}}), state);
        return state;
    }

    // authorizer is initialised from authorization and scheduler, so both must stand above it.
    // Destruction runs from the bottom up, so the registry goes before the parts its channel was
    // given.
    ManualHostScheduler scheduler;
    FakeLocationAuthorization authorization;
    std::shared_ptr<FakeWifiInterfaceClient> wifi = std::make_shared<FakeWifiInterfaceClient>();
    WifiLocationAuthorizer authorizer{authorization, scheduler};
    MethodChannelRegistry channels;
};

QVariantMap record(const QString &ssid, int signal, bool secure, bool connected)
{
    return {{"ssid", ssid}, {"signalPercent", signal}, {"secure", secure}, {"connected", connected}};
}

QVariantList answerOf(const std::shared_ptr<CallState> &call)
{
    // A pending call has no value to read, and EXPECT_TRUE does not leave the function, hence the
    // early return. Its empty list may equal an expected empty answer; the failure recorded here
    // tells the two apart.
    EXPECT_TRUE(call->done);
    if (!call->done)
        return {};
    EXPECT_EQ(call->value->kind, MethodCallResult::Kind::Value);
    return call->value->value.toList();
}

// The last field says open, the opposite sense of `secure` in a record: ap("Lab", -55, true) comes
// back with secure false. The third field of WifiInterfaceReading has the same sense as `secure`.
WifiScannedNetwork ap(const char *ssid, int rssi, bool open = false) { return {QString::fromUtf8(ssid), rssi, open}; }

// One full request with the given interface and scan, authorised.
QVariantList scanThroughChannel(std::optional<WifiInterfaceReading> interface,
                                std::optional<QList<WifiScannedNetwork>> scan)
{
    WifiHost host;
    host.wifi->interface = std::move(interface);
    host.wifi->scanResult = std::move(scan);
    const auto call = host.request();
    // The drain carries an allowed request as far as its background scan; finishing that scan runs
    // the fake and delivers the result. With no background work waiting, finishOldestBackground
    // does nothing.
    host.scheduler.drain();
    host.scheduler.finishOldestBackground();
    return answerOf(call);
}

} // namespace

TEST(WifiSignalPercent, FollowsTwiceTheDistanceFromMinusOneHundredWithinBounds)
{
    // The percentage is 2 * (rssi + 100), held to 0..100: -75 gives 50 and -51 gives 98, while -40
    // would give 120 and -120 would give -40, so they stop at 100 and 0.
    const std::pair<int, int> cases[] = {{-40, 100}, {-50, 100}, {-51, 98}, {-75, 50}, {-99, 2},
                                         {-100, 0},  {-120, 0},  {0, 100}};
    for (const auto &[rssi, percent] : cases)
        EXPECT_EQ(wifiSignalPercent(rssi), percent) << rssi << " dBm";
}

TEST(WifiScanChannel, RecordsKeepTheStrongestAccessPointPerNameAndDropNamelessOnes)
{
    // Lab's strongest sighting, -55, gives 2 * 45 = 90 and brings its own open flag, so secure is
    // false. Cafe ties at -70, where the first one seen stays. The nameless point is dropped
    // though it is the strongest, and the nameless interface adds no connected record.
    const QVariantList answer = scanThroughChannel(
        WifiInterfaceReading{QString(), -60, true},
        QList<WifiScannedNetwork>{ap("Lab", -80), ap("", -30), ap("Lab", -55, true), ap("Cafe", -70, true),
                                  ap("Cafe", -70), ap("Lab", -90)});
    EXPECT_EQ(answer, (QVariantList{record("Lab", 90, false, false), record("Cafe", 60, false, false)}));
}

TEST(WifiScanChannel, OrdersJoinedNetworkThenRobotHotspotsThenSignalKeepingFirstSeenOrderOnTies)
{
    struct Case {
        const char *name;
        WifiInterfaceReading interface;
        QList<WifiScannedNetwork> scan;
        QVariantList expected;
    };
    // Group comes before signal: ZQ-arm-01 with 20 precedes Strong with 100. In the second case
    // the scan's -70 replaces the interface's -45, so Home shows 60. In the third, zq-lower is no
    // hotspot because the prefix is matched with its case, and B, A and C share 80 and stay in
    // scan order.
    const Case cases[] = {
        {"joined network missing from the scan goes first, connected",
         {QStringLiteral("Home"), -45, true},
         {ap("Strong", -40), ap("ZQ-arm-01", -90, true)},
         {record("Home", 100, true, true), record("ZQ-arm-01", 20, false, false), record("Strong", 100, true, false)}},
        {"joined network in the scan is first with its scanned signal",
         {QStringLiteral("Home"), -45, true},
         {ap("Strong", -40), ap("Home", -70), ap("ZQ-car", -60, true)},
         {record("Home", 60, true, true), record("ZQ-car", 80, false, false), record("Strong", 100, true, false)}},
        {"hotspots strongest first, ahead of stronger networks; ties in first-seen order",
         {QString(), 0, false},
         {ap("B", -60), ap("ZQ-b", -80), ap("A", -60), ap("ZQ-a", -70), ap("zq-lower", -40), ap("C", -60)},
         {record("ZQ-a", 60, true, false), record("ZQ-b", 40, true, false), record("zq-lower", 100, true, false),
          record("B", 80, true, false), record("A", 80, true, false), record("C", 80, true, false)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scanThroughChannel(c.interface, c.scan), c.expected);
    }
}

TEST(WifiScanChannel, NoInterfaceOrRefusedLocationAccessAnswersAnEmptyList)
{
    {
        SCOPED_TRACE("no Wi-Fi interface");
        EXPECT_EQ(scanThroughChannel(std::nullopt, QList<WifiScannedNetwork>{ap("Lab", -50)}), QVariantList{});
    }
    for (const int status : {Status::denied, Status::restricted, 7}) {
        SCOPED_TRACE(status);
        WifiHost host(status);
        // Both sources hold a network, so an empty answer can only come from the status.
        host.wifi->interface = WifiInterfaceReading{QStringLiteral("Home"), -50, true};
        host.wifi->scanResult = QList<WifiScannedNetwork>{ap("Lab", -50)};
        const auto call = host.request();
        EXPECT_FALSE(call->done); // answered later, never inside the call
        host.scheduler.drain();
        EXPECT_EQ(answerOf(call), QVariantList{});
        EXPECT_TRUE(host.scheduler.background().empty()); // nothing scanned
        EXPECT_EQ(host.authorization.systemRequests, 0);
        EXPECT_EQ(host.scheduler.pendingTimers(), 0u);
    }
}

TEST(WifiScanChannel, AFailedEmptyOrSlowScanAnswersTheJoinedNetworkAlone)
{
    // Home at -65 gives 2 * 35 = 70. A failed scan (no value) and an empty one (a list without
    // entries) have to end in this same answer.
    const QVariantList joined{record("Home", 70, false, true)};
    const WifiInterfaceReading home{QStringLiteral("Home"), -65, false};
    {
        SCOPED_TRACE("scan fails");
        EXPECT_EQ(scanThroughChannel(home, std::nullopt), joined);
    }
    {
        SCOPED_TRACE("scan finds nothing");
        EXPECT_EQ(scanThroughChannel(home, QList<WifiScannedNetwork>{}), joined);
    }
    {
        SCOPED_TRACE("scan finds nothing, not joined");
        EXPECT_EQ(scanThroughChannel(WifiInterfaceReading{}, QList<WifiScannedNetwork>{}), QVariantList{});
    }
    {
        SCOPED_TRACE("scan takes longer than 8 s");
        WifiHost host;
        host.wifi->interface = home;
        host.wifi->scanResult = QList<WifiScannedNetwork>{ap("Lab", -50)};
        const auto call = host.request();
        // The drain inside this advance starts the scan at time 0. advanceTo also fires timers due
        // exactly at the new time, so the answer is absent at 7999 and there at 8000.
        host.scheduler.advanceTo(7999ms);
        EXPECT_FALSE(call->done);
        host.scheduler.advanceTo(8000ms);
        EXPECT_EQ(answerOf(call), joined);
        // The late scan is dropped: the one answer stands.
        host.scheduler.finishOldestBackground();
        EXPECT_EQ(answerOf(call), joined);
    }
}

TEST(WifiScanChannel, RequestsDuringOnePromptShareOneSystemRequestAndTheDecision)
{
    for (const bool allowed : {true, false}) {
        for (const bool reportCarriesStatus : {true, false}) {
            SCOPED_TRACE(testing::Message() << "allowed " << allowed << ", status in report " << reportCarriesStatus);
            WifiHost host(Status::notDetermined);
            host.wifi->interface = WifiInterfaceReading{QStringLiteral("Home"), -50, true};
            host.wifi->scanResult = QList<WifiScannedNetwork>{ap("Lab", -60)};
            const auto first = host.request();
            // The second request arrives while the first one's prompt is still open, so it has to
            // join that prompt rather than raise another.
            host.scheduler.advanceTo(3000ms);
            const auto second = host.request();
            host.scheduler.advanceTo(5000ms);
            EXPECT_EQ(host.authorization.systemRequests, 1);
            EXPECT_FALSE(first->done || second->done);

            // A report that leaves the decision open changes nothing.
            host.authorization.decide(Status::notDetermined, reportCarriesStatus);
            host.scheduler.drain();
            EXPECT_FALSE(first->done || second->done);

            // Without a status in the report the handler gets nullopt, and the new status can only
            // be read back through authorizationStatus().
            host.authorization.decide(allowed ? Status::authorizedWhenInUse : Status::denied, reportCarriesStatus);
            host.scheduler.drain();
            // The prompt is shared but the scans are not: each allowed request starts its own.
            EXPECT_EQ(host.scheduler.background().size(), allowed ? 2u : 0u);
            while (!host.scheduler.background().empty())
                host.scheduler.finishOldestBackground();
            const QVariantList expected = allowed ? QVariantList{record("Home", 100, true, true),
                                                                 record("Lab", 80, true, false)}
                                                  : QVariantList{};
            EXPECT_EQ(answerOf(first), expected);
            EXPECT_EQ(answerOf(second), expected);
            // The fallback went with the decision.
            EXPECT_EQ(host.scheduler.pendingTimers(), 0u);
        }
    }
}

TEST(WifiScanChannel, ADecisionAfterTwelveSecondsComesTooLateButTheNextRequestSeesIt)
{
    WifiHost host(Status::notDetermined);
    host.wifi->interface = WifiInterfaceReading{QStringLiteral("Home"), -50, true};
    const auto first = host.request();
    host.scheduler.advanceTo(11999ms);
    EXPECT_FALSE(first->done);
    host.scheduler.advanceTo(12000ms);
    EXPECT_EQ(answerOf(first), QVariantList{});

    host.scheduler.advanceTo(15000ms);
    // No request is waiting by now, so the decision only changes the status. The next request
    // scans without a prompt, and as the fake's scan is empty by default, Home stands alone.
    host.authorization.decide(Status::authorizedAlways);
    const auto next = host.request();
    host.scheduler.drain();
    host.scheduler.finishOldestBackground();
    EXPECT_EQ(answerOf(next), (QVariantList{record("Home", 100, true, true)}));
    EXPECT_EQ(host.authorization.systemRequests, 1);
}

TEST(WifiScanChannel, ARequestJoiningALatePromptIsAnsweredByItsSharedFallback)
{
    WifiHost host(Status::notDetermined);
    const auto first = host.request();
    host.scheduler.advanceTo(11000ms);
    // The fallback counts from the moment the prompt opened, so this request is answered after 1
    // s, not after 12 s of its own.
    const auto joined = host.request();
    host.scheduler.advanceTo(12000ms);
    EXPECT_EQ(answerOf(first), QVariantList{});
    EXPECT_EQ(answerOf(joined), QVariantList{});
    EXPECT_EQ(host.authorization.systemRequests, 1);
}

TEST(WifiScanChannel, ARequestWhoseAuthorisationNeverCompletesEndsAtFourteenSeconds)
{
    // The authorizer goes away with its window while a prompt is open: its waiting
    // completions are dropped, and only the overall limit answers.
    ManualHostScheduler scheduler;
    // WifiHost holds its authorizer by value; here the parts are built one by one so that the
    // authorizer can be destroyed while the call is still pending.
    FakeLocationAuthorization authorization(Status::notDetermined);
    auto authorizer = std::make_unique<WifiLocationAuthorizer>(authorization, scheduler);
    MethodChannelRegistry channels;
    registerWifiScannerChannel(channels, {std::make_shared<FakeWifiInterfaceClient>(), authorizer.get(), &scheduler});
    auto call = std::make_shared<CallState>();
    await_detail::drive(channels.invoke(OrvexChannels::wifi, QStringLiteral("scanWifiNetworks")), call);
    scheduler.advanceTo(5000ms);
    authorizer.reset();
    // The 12 s mark of the prompt's fallback has passed here with no answer; 14000 is the
    // channel's own limit, counted from the request.
    scheduler.advanceTo(13999ms);
    EXPECT_FALSE(call->done);
    scheduler.advanceTo(14000ms);
    EXPECT_EQ(answerOf(call), QVariantList{});
}

TEST(WifiScanChannel, OtherMethodsAreNotImplemented)
{
    // The name must match in full and in case: a prefix, a missing last letter, an empty name and
    // capitals are turned down.
    for (const char *method : {"scan", "scanWifiNetwork", "", "SCANWIFINETWORKS"}) {
        WifiHost host;
        const auto call = host.request(QString::fromLatin1(method));
        // No drain comes first, so this reply is ready as soon as invoke has run, unlike a scan's.
        ASSERT_TRUE(call->done) << method;
        EXPECT_EQ(call->value->kind, MethodCallResult::Kind::NotImplemented) << method;
        EXPECT_EQ(host.scheduler.pendingTimers(), 0u);
    }
}

TEST(WifiScanChannel, TheRealSchedulerScansOnAWorkerAndAnswersOnTheMainThread)
{
    QtHostTaskScheduler scheduler;
    FakeLocationAuthorization authorization(Status::authorizedWhenInUse);
    WifiLocationAuthorizer authorizer(authorization, scheduler);
    auto wifi = std::make_shared<FakeWifiInterfaceClient>();
    wifi->interface = WifiInterfaceReading{QStringLiteral("Home"), -50, true};
    wifi->scanResult = QList<WifiScannedNetwork>{ap("ZQ-arm", -60, true), ap("Home", -55)};
    wifi->scanDuration = 50ms;
    MethodChannelRegistry channels;
    registerWifiScannerChannel(channels, {wifi, &authorizer, &scheduler});

    const QVariantList answer = awaitTask(channels.invoke(OrvexChannels::wifi, QStringLiteral("scanWifiNetworks"))).value.toList();
    // Home takes the scan's -55, 2 * 45 = 90, and as the joined network precedes the hotspot.
    EXPECT_EQ(answer, (QVariantList{record("Home", 90, true, true), record("ZQ-arm", 80, false, false)}));
    EXPECT_EQ(wifi->scans(), 1);
    EXPECT_NE(wifi->scanThread(), QThread::currentThread());
}
