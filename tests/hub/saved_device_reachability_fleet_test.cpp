/*
 * Checks saved-device probing end to end, in real time, against a fleet of fake robots reached
 * over real connections. The rig supplies the discoverer, the services and the saved devices. A
 * prober runs passes over them, and the tests compare its verdicts with what the robots themselves
 * recorded. One test looks closely at a single pass; the other repeats passes and watches for
 * connections and descriptors that stay open.
 */
#include "robot_fleet_rig.h"
#include "support/coro_test_support.h"

#include <gtest/gtest.h>

namespace {

class ReachabilityFleetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no prober runs without
        // its fleet.
        if (!rig_.start())
            FAIL() << "the fake robots did not start: " << rig_.fleet().error().toStdString();
    }

    // Outlives the prober, which each test holds in a local and which uses services built by this
    // rig.
    RobotFleetRig rig_;
};

TEST_F(ReachabilityFleetTest, OnePassFindsTheMovedRobotTheSimulatorAndTheLockedOne)
{
    auto prober = std::make_unique<SavedDeviceReachability>(rig_.services(rig_.discoverer(std::chrono::milliseconds(900))),
                                                            SavedDeviceReachabilityOptions{},
                                                            std::make_shared<MyDevicesProbeCache>());
    const QList<SavedDevice> saved = rig_.savedDevices();
    prober->setDevices(saved);
    ASSERT_TRUE(spinUntil([&] { return !prober->isProbing(); }, 60000));

    const SavedDevice &moved = saved[RobotFleetRig::kMoved];
    const SavedDevice &simulator = saved[RobotFleetRig::kSimulator];
    const SavedDevice &locked = saved[RobotFleetRig::kLocked];
    EXPECT_EQ(prober->reachOf(moved.id), SavedDeviceReach::Online);
    // Found at the address ending in .2 while the saved record still ends in .9: the new address
    // comes from the prober, not from the list.
    EXPECT_EQ(prober->resolvedDevice(moved).host, QStringLiteral("127.0.0.2"));
    EXPECT_EQ(moved.host, QStringLiteral("127.0.0.9"));
    EXPECT_FALSE(prober->isSimulator(moved.id));
    EXPECT_FALSE(prober->needsLogin(moved.id));

    EXPECT_EQ(prober->reachOf(simulator.id), SavedDeviceReach::Online);
    EXPECT_TRUE(prober->isSimulator(simulator.id));

    EXPECT_EQ(prober->reachOf(locked.id), SavedDeviceReach::Online);
    EXPECT_TRUE(prober->needsLogin(locked.id));
    EXPECT_FALSE(prober->isSimulator(locked.id));
    // Only gives the robot time to record the refusal; the next check decides, and fails on 0 as
    // well as on 2.
    spinUntil([&] { return rig_.failedLogins(RobotFleetRig::kLocked) >= 1; }, 3000);
    EXPECT_EQ(rig_.failedLogins(RobotFleetRig::kLocked), 1) << "a refused login is not tried again in the pass";

    EXPECT_TRUE(pollUntil([&] { return establishedConnectionsTo(rig_.fleet().sshPort()) == 0; }, 5000))
        << "every probe login is closed";
}

// Two hundred passes in four processes of fifty, each its own suite, so CTest runs them
// side by side (a pass waits out its discovery scan).
class ReachabilityFleetPasses : public ReachabilityFleetTest, public ::testing::WithParamInterface<int> {};

TEST_P(ReachabilityFleetPasses, FiftyPassesLeaveNoDescriptorOrConnectionBehind)
{
    auto prober = std::make_unique<SavedDeviceReachability>(rig_.services(rig_.discoverer(std::chrono::milliseconds(300))),
                                                            SavedDeviceReachabilityOptions{},
                                                            std::make_shared<MyDevicesProbeCache>());
    const int sshPort = rig_.fleet().sshPort();
    auto runPass = [&](int number) {
        if (number == 1)
            prober->setDevices(rig_.savedDevices(true));
        else
            prober->probeAll(true);
        // The generation must match too: a requested pass may not have begun yet, and isProbing()
        // alone would then accept the pass before it.
        return spinUntil([&] { return prober->generation() == number && !prober->isProbing(); }, 30000);
    };
    // The first pass brings up what lives for the run (network stack, thread pools).
    ASSERT_TRUE(runPass(1));
    ASSERT_TRUE(pollUntil([&] { return establishedConnectionsTo(sshPort) == 0; }, 5000));
    // The predicate never holds, so this waits out the full 300 ms and lets late closing finish
    // before the baseline is counted.
    spinUntil([] { return false; }, 300);
    const int descriptors = openFileDescriptors();

    // Generations 2 to 51 are the fifty measured passes; generation 1 only set the baseline.
    for (int pass = 2; pass <= 51; ++pass) {
        ASSERT_TRUE(runPass(pass)) << "pass " << pass;
        for (const SavedDevice &device : rig_.savedDevices(true))
            ASSERT_EQ(prober->reachOf(device.id), SavedDeviceReach::Online) << "pass " << pass;
    }
    EXPECT_TRUE(pollUntil([&] { return establishedConnectionsTo(sshPort) == 0; }, 5000));
    EXPECT_TRUE(spinUntil([&] { return openFileDescriptors() <= descriptors; }, 5000))
        << openFileDescriptors() << " descriptors open, " << descriptors << " after the first pass";
}

INSTANTIATE_TEST_SUITE_P(Passes1To50, ReachabilityFleetPasses, ::testing::Values(1));
INSTANTIATE_TEST_SUITE_P(Passes51To100, ReachabilityFleetPasses, ::testing::Values(2));
INSTANTIATE_TEST_SUITE_P(Passes101To150, ReachabilityFleetPasses, ::testing::Values(3));
INSTANTIATE_TEST_SUITE_P(Passes151To200, ReachabilityFleetPasses, ::testing::Values(4));

} // namespace
