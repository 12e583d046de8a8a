/*
 * Plays random schedules of requests, user decisions and scan times against the scan channel on a
 * manual clock, and checks that each request is answered once, in time and with one of the
 * possible lists. The test's loop is a small event simulation: it jumps the clock to the next
 * thing due, which fires timers, then ends finished scans, applies the decision and sends new
 * requests. The limits checked afterwards rely on that order within one instant.
 */
#include "host/wifi_location_authorizer.h"
#include "host/wifi_scan_channel.h"
#include "host_channels/method_channel.h"
#include "runner/host/fake_wifi_services.h"
#include "runner/host/manual_host_scheduler.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;
namespace Status = LocationAuthorizationStatus;

// Larger than any time a schedule draws, so std::min passes over it; when it is the minimum,
// nothing is left to happen.
constexpr Ms never{std::numeric_limits<int>::max()};

// One random schedule: when requests arrive, whether and when the user decides, how
// long each scan takes (or never returns) and whether it finds anything.
struct Schedule {
    int initialStatus = Status::notDetermined;
    std::vector<Ms> requests;
    Ms decisionAt = never;
    int decision = Status::notDetermined;
    bool decisionCarriesStatus = true;
    std::vector<Ms> scanDurations; // by the order scans start; `never` for a hung scan
    bool scanFinds = true;
};

Schedule randomSchedule(std::mt19937 &random)
{
    auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    Schedule schedule;
    // notDetermined fills three of the eight places, so about three schedules in eight begin
    // undecided. uniform includes both ends, so 0 to 7 covers the array.
    const int statuses[] = {Status::notDetermined, Status::notDetermined, Status::notDetermined, Status::denied,
                            Status::restricted,    Status::authorizedAlways, Status::authorizedWhenInUse, 9};
    schedule.initialStatus = statuses[uniform(0, 7)];
    const int requestCount = uniform(1, 5);
    for (int i = 0; i < requestCount; ++i)
        schedule.requests.push_back(Ms(uniform(0, 30000)));
    // The test's loop looks only at the next unsent request, so they have to be in time order.
    std::sort(schedule.requests.begin(), schedule.requests.end());
    if (uniform(0, 3) > 0) {
        schedule.decisionAt = Ms(uniform(0, 30000));
        const int decisions[] = {Status::authorizedWhenInUse, Status::authorizedAlways, Status::denied,
                                 Status::restricted, Status::notDetermined};
        schedule.decision = decisions[uniform(0, 4)];
        schedule.decisionCarriesStatus = uniform(0, 1) == 1;
    }
    // About one scan in six hangs; the others take up to 12 s, so some outlast the 8 s limit.
    for (int i = 0; i < requestCount; ++i)
        schedule.scanDurations.push_back(uniform(0, 5) == 0 ? never : Ms(uniform(0, 12000)));
    schedule.scanFinds = uniform(0, 3) > 0;
    return schedule;
}

struct Request {
    Ms at;
    std::shared_ptr<await_detail::State<MethodCallResult>> call;
    std::optional<Ms> answeredAt;
    int answers = 0;
};

// Counts how often a call completes and when (on the manual clock).
QCoro::Task<> observe(QCoro::Task<MethodCallResult> task, Request *request, const ManualHostScheduler *clock)
{
    // The manual clock stands still while posted work runs, so now() after resuming is the moment
    // of the answer.
    request->call->value.emplace(co_await std::move(task));
    request->call->done = true;
    ++request->answers;
    request->answeredAt = clock->now();
}

std::string describe(const Schedule &schedule)
{
    std::string text = "status " + std::to_string(schedule.initialStatus) + ", requests";
    for (Ms at : schedule.requests)
        text += " " + std::to_string(at.count());
    text += ", decision " + std::to_string(schedule.decision) + " at " + std::to_string(schedule.decisionAt.count());
    text += ", scans";
    for (Ms d : schedule.scanDurations)
        text += " " + std::to_string(d.count());
    return text;
}

} // namespace

TEST(WifiScanSchedules, EveryRequestGetsExactlyOneAnswerWithinItsLimits)
{
    // A fixed seed draws the same schedules on each run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 random(20240613);
    // Home at -40 would be 120 and stops at 100; the hotspot at -60 gives 80 and comes second,
    // behind the joined network.
    const QVariantList joined{QVariantMap{{"ssid", "Home"}, {"signalPercent", 100}, {"secure", true}, {"connected", true}}};
    const QVariantList found{joined.first(),
                             QVariantMap{{"ssid", "ZQ-arm"}, {"signalPercent", 80}, {"secure", false}, {"connected", false}}};

    for (int round = 0; round < 10000; ++round) {
        const Schedule schedule = randomSchedule(random);
        SCOPED_TRACE(describe(schedule));

        ManualHostScheduler clock;
        FakeLocationAuthorization authorization(schedule.initialStatus);
        WifiLocationAuthorizer authorizer(authorization, clock);
        auto wifi = std::make_shared<FakeWifiInterfaceClient>();
        wifi->interface = WifiInterfaceReading{QStringLiteral("Home"), -40, true};
        if (schedule.scanFinds)
            wifi->scanResult = QList<WifiScannedNetwork>{{QStringLiteral("ZQ-arm"), -60, true}};
        MethodChannelRegistry channels;
        registerWifiScannerChannel(channels, {wifi, &authorizer, &clock});

        std::vector<Request> requests;
        requests.reserve(schedule.requests.size());
        for (Ms at : schedule.requests)
            requests.push_back({at, std::make_shared<await_detail::State<MethodCallResult>>(), std::nullopt, 0});

        // Scans end `duration` after they start; hung ones never do.
        std::map<quint64, Ms> scanEnds;
        std::size_t scansStarted = 0;
        std::size_t nextRequest = 0;
        bool decided = false;
        while (true) {
            for (const auto &job : clock.background()) {
                if (!scanEnds.contains(job.id)) {
                    // Durations go to scans in the order they start; the index stops at the last
                    // entry.
                    const Ms duration = schedule.scanDurations[std::min(scansStarted, schedule.scanDurations.size() - 1)];
                    ++scansStarted;
                    scanEnds[job.id] = duration == never ? never : job.startedAt + duration;
                }
            }
            Ms next = never;
            if (nextRequest < requests.size())
                next = std::min(next, requests[nextRequest].at);
            if (!decided)
                next = std::min(next, schedule.decisionAt);
            for (const auto &job : clock.background())
                next = std::min(next, scanEnds[job.id]);
            if (const auto timer = clock.nextTimerDeadline())
                next = std::min(next, *timer);
            if (next == never)
                break;
            // Timers due now fire before scans due now are ended, so when both fall on one instant
            // the timer goes first.
            clock.advanceTo(next);
            // finishBackground erases from the live queue, so the loop walks a copy.
            for (const auto &job : std::deque(clock.background())) {
                if (scanEnds[job.id] <= clock.now())
                    clock.finishBackground(job.id);
            }
            if (!decided && schedule.decisionAt <= clock.now()) {
                decided = true;
                authorization.decide(schedule.decision, schedule.decisionCarriesStatus);
                // Runs what the decision posted at once, so that scans it starts are already in
                // background() when the top of the loop hands out durations.
                clock.drain();
            }
            while (nextRequest < requests.size() && requests[nextRequest].at <= clock.now()) {
                // The vector was filled before the loop and does not grow again, so the pointer
                // given to observe stays valid.
                Request &request = requests[nextRequest++];
                observe(channels.invoke(OrvexChannels::wifi, QStringLiteral("scanWifiNetworks")), &request, &clock);
                clock.drain();
            }
        }

        for (const Request &request : requests) {
            ASSERT_EQ(request.answers, 1) << "request at " << request.at.count();
            ASSERT_TRUE(request.answeredAt);
            // A status decided when the request came allows 8 s for the scan; otherwise
            // the request waits at most 14 s, or 8 s past a decision made meanwhile (a
            // fallback answers earlier still).
            const bool decisionBefore = schedule.decisionAt <= request.at;
            const int statusThen = decisionBefore ? schedule.decision : schedule.initialStatus;
            // For a request at 1000 that finds the status open and is allowed at 10000, the later
            // of 15000 and 18000 counts; allowed at 3000, the scan limit would be 11000, so 15000
            // stays.
            Ms limit = request.at + WifiScanChannelLimits::overall;
            if (statusThen != Status::notDetermined)
                limit = request.at + WifiScanChannelLimits::scan;
            else if (!decisionBefore && schedule.decision != Status::notDetermined
                     && schedule.decisionAt < request.at + WifiScanChannelLimits::overall)
                limit = std::max(limit, schedule.decisionAt + WifiScanChannelLimits::scan);
            ASSERT_GE(*request.answeredAt, request.at);
            ASSERT_LE(*request.answeredAt, limit) << "request at " << request.at.count();
            const QVariantList answer = request.call->value->value.toList();
            // The list is empty when access is refused or stays undecided, holds Home alone when
            // the scan finds nothing or comes late, and holds both after a full scan.
            ASSERT_TRUE(answer.isEmpty() || answer == joined || answer == found) << "request at " << request.at.count();
        }
    }
}
