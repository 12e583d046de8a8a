/*
 * Runs the scan panel against scripted discovery runs on a clock the test moves, so the gaps
 * between runs can be compared to the millisecond. A script maps a run's index, counted from 0, to
 * the snapshots it delivers; the panel turns them into its device list and decides whether another
 * run follows. Simulator probes go through the rig, which logs the hosts asked.
 */
#include "setup_wizard_rig.h"

#include <gtest/gtest.h>

// The scan step's discovery loop and simulator marks over scripted discovery runs.
namespace {

struct ScanRig : SetupWizardRig {
    ScanRig()
    {
        wizard = start();
        panel.setWizard(wizard.get());
    }
    std::unique_ptr<JetsonSetupController> wizard;
    // Declared after `wizard`, so it is destroyed first and the wizard it was given outlives it.
    DeviceScanPanelModel panel;
};

TEST(DeviceScanPanelModel, EmptyRunsAreFollowedByANewRun900msLaterUntilSomethingAnswers)
{
    ScanRig rig;
    rig.discoverer->script = [](int run) {
        ScriptedSetupDiscoverer::Run played;
        // Runs 0, 1 and 2 stay empty and run 3 answers 2000 ms in, which makes four starts in all,
        // each 6400 + 900 = 7300 ms after the one before.
        if (run == 3)
            played.snapshots = {{2000, {robotAt(QStringLiteral("S1"), QStringLiteral("10.0.0.5"))}}};
        return played;
    };
    rig.panel.start();
    EXPECT_TRUE(rig.panel.scanning());
    ASSERT_TRUE(rig.clock->runUntil([&] { return rig.panel.deviceCount() == 1; }));
    EXPECT_TRUE(rig.panel.scanning()) << "the run that found it goes on to its end";
    ASSERT_TRUE(rig.clock->runUntil([&] { return !rig.panel.scanning(); }));
    rig.clock->settle(200'000);
    ASSERT_EQ(rig.discoverer->runStarts.size(), 4u) << "no run after one that found something";
    for (size_t i = 1; i < rig.discoverer->runStarts.size(); ++i)
        EXPECT_EQ(rig.discoverer->runStarts[i] - rig.discoverer->runStarts[i - 1], 6400 + 900);
    EXPECT_EQ(rig.panel.devices().at(0).serial, QStringLiteral("S1"));
}

TEST(DeviceScanPanelModel, RefreshEmptiesTheListAndTakingThePanelDownStopsTheLoop)
{
    ScanRig rig;
    const DiscoveredDevice device = robotAt(QStringLiteral("S1"), QStringLiteral("10.0.0.5"));
    rig.discoverer->script = [&](int run) {
        ScriptedSetupDiscoverer::Run played;
        if (run == 0)
            played.snapshots = {{100, {device}}};
        return played;
    };
    rig.panel.start();
    ASSERT_TRUE(rig.clock->runUntil([&] { return !rig.panel.scanning(); }));
    ASSERT_EQ(rig.panel.deviceCount(), 1);
    rig.panel.refresh();
    EXPECT_EQ(rig.panel.deviceCount(), 0) << "the grid empties until the new run answers";
    rig.panel.refresh();
    EXPECT_EQ(rig.discoverer->runStarts.size(), 2u) << "no refresh while a run is under way";
    // Run 1 finds nothing, so a re-scan is due 900 ms after it ends. Disposing in that gap is what
    // has to cancel it.
    rig.clock->runUntil([&] { return !rig.panel.scanning(); });
    rig.panel.dispose();
    rig.clock->settle(100'000);
    EXPECT_EQ(rig.discoverer->runStarts.size(), 2u) << "the pending re-scan is dropped";
}

TEST(DeviceScanPanelModel, EachAddressIsProbedOncePerRunAndSimulatorsAreMarked)
{
    ScanRig rig;
    rig.simulatorHosts = {QStringLiteral("10.0.0.6")};
    const DiscoveredDevice real = robotAt(QStringLiteral("S1"), QStringLiteral("10.0.0.5"));
    const DiscoveredDevice sim = robotAt(QStringLiteral("S2"), QStringLiteral("10.0.0.6"));
    rig.discoverer->script = [&](int) {
        ScriptedSetupDiscoverer::Run played;
        // Pauses add up, so the snapshots arrive at 100, 200 and 300 ms. The first address appears
        // three times and the second twice, yet each may be probed only once.
        played.snapshots = {{100, {real}}, {100, {real, sim}}, {100, {real, sim}}};
        return played;
    };
    rig.panel.start();
    ASSERT_TRUE(rig.clock->runUntil([&] { return !rig.panel.scanning(); }));
    EXPECT_EQ(rig.probedHosts, (QStringList{QStringLiteral("10.0.0.5"), QStringLiteral("10.0.0.6")}));
    EXPECT_FALSE(rig.panel.isSimulator(real));
    EXPECT_TRUE(rig.panel.isSimulator(sim));
    EXPECT_TRUE(rig.panel.devicesValue().at(1).toMap().value(QStringLiteral("simulator")).toBool());

    rig.panel.refresh();
    ASSERT_TRUE(rig.clock->runUntil([&] { return !rig.panel.scanning(); }));
    // Two addresses in each of two runs: the answers of the first run are not reused.
    EXPECT_EQ(rig.probedHosts.size(), 4) << "a refresh probes again";

    // The hand-over says the device is a simulator.
    rig.wizard->connectDevice(sim);
    rig.clock->settle(100'000);
    bool simulated = false;
    QObject::connect(rig.wizard.get(), &JetsonSetupController::connected, rig.wizard.get(),
                     [&](DeviceSshSessionHandle *, bool isSimulator, const QVariant &) { simulated = isSimulator; });
    // The login was made while the wizard was still on its first step; it survives the walk to the
    // last one, where the primary action hands it over.
    rig.toScanStep(*rig.wizard);
    rig.wizard->handlePrimaryAction();
    EXPECT_TRUE(simulated);
}

} // namespace
