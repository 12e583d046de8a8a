/*
 * Checks what the hub's pages show: the phase it starts in, how long the first load may keep the
 * spinner, where each product series leads and what each card says and allows. A test fills its
 * rig with account lists, pins, products or scan results before start(), because start() already
 * begins the load. Time is the rig's virtual clock, so waits such as 800 ms can be compared
 * exactly. Cards are read back by id as variant maps, the form in which the hub offers them.
 */
#include "hub/device_hub_state.h"

#include "hub_rig.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(DeviceHubState, OfflineStartShowsMyDevicesAtOnceWithPinsAndNoRemoval)
{
    HubRig rig;
    rig.token.reset();
    {
        // The inner scope closes the file, and so writes it out, before the hub starts and reads
        // it.
        QFile pins(rig.pinsPath);
        ASSERT_TRUE(pins.open(QIODevice::WriteOnly));
        pins.write(R"(["r1"])");
    }
    auto hub = rig.start();
    EXPECT_EQ(hub->phase(), QStringLiteral("myDevices"));
    EXPECT_FALSE(hub->signedIn());
    // The page shows at once, but the pins are read in the background and need the clock to run.
    rig.clock->runUntil([&] { return !hub->store()->pinnedIds().isEmpty(); });
    // A pin is kept even though no device with that id is listed.
    EXPECT_EQ(hub->store()->pinnedIds(), QSet<QString>{QStringLiteral("r1")});
    EXPECT_TRUE(rig.account.listCalls.empty());
    EXPECT_TRUE(hub->cards().isEmpty());
    EXPECT_FALSE(hub->probing()) << "an empty list finishes its pass at once";
}

TEST(DeviceHubState, FirstLoadWaitsForAStalledCatalogAndPicturesOnlyUpToTheirCaps)
{
    struct Case {
        const char *name;
        bool boards;
        bool catalogStalls;
        bool picturesStall;
        qint64 spinnerMs; // virtual time from the account's answer to My Devices
    };
    // Stalled pictures alone hold the page for 800 ms. With the catalog stalled as well the total
    // is 2000 ms, which leaves 1200 ms for the catalog.
    const std::vector<Case> cases = {
        {"robots only, quick pictures", false, false, false, 0},
        {"robots only, stalled pictures", false, false, true, 800},
        {"boards, stalled catalog and pictures", true, true, true, 2000},
        {"boards, quick catalog, stalled pictures", true, false, true, 800},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HubRig rig;
        rig.account.lists[QStringLiteral("jetson-raspberry-pi")] = {robot("r1", "S1", "10.0.0.5")};
        rig.account.lists[QStringLiteral("embedded")] = {};
        if (c.boards)
            rig.account.lists[QStringLiteral("embedded")] = {board("b1", "arduino")};
        rig.products = {product("arduino", "Arduino Uno", "https://media.example/uno.png")};
        // A gate holds something back only when it is attached to the rig below. Otherwise opening
        // it later has no effect.
        TestGate catalog;
        TestGate pictures;
        if (c.catalogStalls)
            rig.catalogGate = &catalog;
        if (c.picturesStall)
            rig.pictureGate = &pictures;
        auto hub = rig.start();
        // Quick answers end the load within start().
        if (c.spinnerMs > 0)
            EXPECT_EQ(hub->phase(), QStringLiteral("loading"));
        ASSERT_TRUE(rig.runUntilPhase(*hub, QStringLiteral("myDevices")));
        EXPECT_EQ(rig.clock->elapsedMs(), c.spinnerMs);
        // Holds in every case: pictures are asked for even where their answer never comes in time.
        EXPECT_FALSE(rig.warmed.isEmpty());
        // The address of the board's picture is known only from the catalog, so it can be warmed
        // only if the catalog answered in time.
        if (c.boards)
            EXPECT_EQ(rig.warmed.contains(QStringLiteral("https://media.example/uno.png")), !c.catalogStalls);

        // The catalog's late answer still reaches the card.
        catalog.open();
        // Both gates are opened in every case, so no waiting task is left behind when the rig goes
        // away.
        pictures.open();
        if (c.boards) {
            ASSERT_TRUE(rig.clock->runUntil([&] { return hub->store()->embeddedProduct(QStringLiteral("arduino")) != nullptr; }));
            EXPECT_EQ(cardOf(*hub, QStringLiteral("b1")).value(QStringLiteral("title")).toString(), QStringLiteral("Arduino Uno"));
        }
        hub->close();
        rig.clock->settle();
    }
}

TEST(DeviceHubState, ChoosingMyDevicesWhileLoadingShowsItAndTheLoadKeepsIt)
{
    HubRig rig; // the account never answers: three tries over 5.5 s
    auto hub = rig.start();
    hub->showMyDevices();
    EXPECT_EQ(hub->phase(), QStringLiteral("myDevices"));
    // Six calls are three tries for each of the two lists. Only after the last of them has failed
    // can the end of the load try to change the page.
    rig.clock->runUntil([&] { return rig.account.listCalls.size() == 6; });
    rig.clock->settle();
    EXPECT_EQ(hub->phase(), QStringLiteral("myDevices"));
}

TEST(DeviceHubState, SeriesRouting)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {"jetson", "wizard"},         {"raspberry-pi", "wizard"}, {"lerobot-vla", "lerobot"},
        {"esp32", "embedded"},        {"arduino", "embedded"},    {"stm32", "embedded"},
        {"k12", "embedded"},          {"vision-modules", "embedded"},
        {"something-else", "wizard"},
    };
    HubRig rig;
    rig.token.reset();
    auto hub = rig.start();
    for (const auto &[id, phase] : cases) {
        SCOPED_TRACE(id.toStdString());
        // Goes back to the series page first, so each case starts from there and not from where
        // the last one led.
        hub->showProductSeries();
        // The added mark makes each title the test's own, so the check below sees the series
        // handed in and not a built-in title.
        hub->selectProductSeries(QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("title"), id + u'!'}});
        EXPECT_EQ(hub->phase(), phase);
        EXPECT_EQ(hub->selectedSeries().value(QStringLiteral("title")).toString(), id + u'!');
    }
    // Every routed series is offered on the page.
    QStringList offered;
    for (const QVariant &series : hub->productSeries())
        offered.append(series.toMap().value(QStringLiteral("id")).toString());
    for (const auto &[id, phase] : cases)
        if (id != QLatin1String("something-else"))
            EXPECT_TRUE(offered.contains(id)) << id.toStdString();

    // Started without a choice, the wizard takes the Jetson series and drops the last selection,
    // which was "something-else!".
    hub->startDeviceWizard();
    EXPECT_EQ(hub->phase(), QStringLiteral("wizard"));
    EXPECT_EQ(hub->selectedSeries().value(QStringLiteral("title")).toString(), QStringLiteral("Jetson 系列产品"));
}

TEST(DeviceHubState, CardsShowPinsFirstWithTheirTextsAndReach)
{
    HubRig rig;
    // 59 minutes is still given in minutes, while 40 days before kNow is shown as the date
    // 2025-01-20.
    rig.account.lists[QStringLiteral("jetson-raspberry-pi")] = {
        robot("r1", "S1", "10.0.0.5", kNow.addSecs(-59 * 60)), robot("r2", "S2", "10.0.0.6", kNow.addDays(-40))};
    rig.account.lists[QStringLiteral("embedded")] = {board("b1", "mystery-board")};
    auto discoverer = std::static_pointer_cast<ScriptedDiscoverer>(rig.services.reachability.discoverer);
    discoverer->script = [](int) {
        ScriptedDiscoverer::Scan scan;
        scan.snapshots.push_back({100, {foundDevice("JETSON_NANO", "S1", "10.0.0.8")}});
        return scan;
    };
    // Only the new address answers. r2 is neither found by the scan nor reachable, which makes it
    // offline.
    rig.reachableHosts = {QStringLiteral("10.0.0.8")};
    auto hub = rig.start();
    ASSERT_TRUE(rig.runUntilPhase(*hub, QStringLiteral("myDevices")));
    // Reach and addresses are final only once the pass is over.
    ASSERT_TRUE(rig.clock->runUntil([&] { return !hub->probing(); }));

    // The board comes last without a pin and first with one. The robots keep their order.
    hub->togglePin(QStringLiteral("b1"));
    EXPECT_EQ(cardIds(*hub), (QStringList{"b1", "r1", "r2"}));
    const QVariantMap moved = cardOf(*hub, QStringLiteral("r1"));
    EXPECT_EQ(moved.value(QStringLiteral("reach")).toString(), QStringLiteral("online"));
    EXPECT_EQ(moved.value(QStringLiteral("subtitle")).toString(), QStringLiteral("10.0.0.8"));
    EXPECT_EQ(moved.value(QStringLiteral("detail")).toString(), QStringLiteral("上次连接 59 分钟前"));
    EXPECT_TRUE(moved.value(QStringLiteral("canConnect")).toBool());
    EXPECT_EQ(moved.value(QStringLiteral("removeMessage")).toString(),
              QStringLiteral("将从“我的设备”中移除 10.0.0.5 的连接记录。设备本身不受影响，之后可以重新连接添加。"));

    const QVariantMap away = cardOf(*hub, QStringLiteral("r2"));
    EXPECT_EQ(away.value(QStringLiteral("reach")).toString(), QStringLiteral("offline"));
    EXPECT_FALSE(away.value(QStringLiteral("canConnect")).toBool());
    EXPECT_EQ(away.value(QStringLiteral("detail")).toString(), QStringLiteral("上次连接 2025-01-20"));

    const QVariantMap unknownBoard = cardOf(*hub, QStringLiteral("b1"));
    // A board is attached by serial port and has no network reach to probe, so it can be opened
    // without being online.
    EXPECT_EQ(unknownBoard.value(QStringLiteral("reach")).toString(), QStringLiteral("local"));
    EXPECT_EQ(unknownBoard.value(QStringLiteral("subtitle")).toString(), QStringLiteral("串口烧录"));
    EXPECT_TRUE(unknownBoard.value(QStringLiteral("pinned")).toBool());
    EXPECT_EQ(unknownBoard.value(QStringLiteral("imageAsset")).toString(), QStringLiteral("assets/embedded/pictures/board.svg"))
        << "a board, not the robot icon";
    EXPECT_TRUE(unknownBoard.value(QStringLiteral("canConnect")).toBool());
    EXPECT_TRUE(unknownBoard.value(QStringLiteral("removeMessage")).toString().contains(QStringLiteral("连接新设备")));

    // An unknown board opens the series page; a tapped robot is logged in to at the
    // address it was found at.
    hub->connectDevice(QStringLiteral("b1"));
    EXPECT_EQ(hub->phase(), QStringLiteral("series"));
    hub->connectDevice(QStringLiteral("r1"));
    ASSERT_TRUE(rig.clock->runUntil([&] { return hub->inWorkbench(); }));
    // A single target also shows that the tap on the board started no login.
    ASSERT_EQ(rig.connector->targets.size(), 1u);
    EXPECT_EQ(rig.connector->targets[0].address.toString(), QStringLiteral("10.0.0.8"));
    hub->close();
    rig.clock->settle();
}

TEST(DeviceHubState, AFailedRemovalPutsTheCardBackAndShowsTheNotice)
{
    for (const bool accountDeletes : {true, false}) {
        SCOPED_TRACE(accountDeletes ? "removed" : "refused");
        HubRig rig;
        rig.account.lists[QStringLiteral("jetson-raspberry-pi")] = {robot("r1", "S1", "10.0.0.5")};
        rig.account.lists[QStringLiteral("embedded")] = {};
        rig.account.deleteSucceeds = accountDeletes;
        auto hub = rig.start();
        ASSERT_TRUE(rig.runUntilPhase(*hub, QStringLiteral("myDevices")));
        EXPECT_TRUE(cardOf(*hub, QStringLiteral("r1")).value(QStringLiteral("removable")).toBool());
        hub->removeDevice(QStringLiteral("r1"));
        // The account's answer arrives on the clock, and only then is it settled whether the card
        // stays away.
        rig.clock->settle();
        EXPECT_EQ(cardIds(*hub), accountDeletes ? QStringList() : QStringList{"r1"});
        EXPECT_EQ(hub->connectionNotice(),
                  accountDeletes ? QString() : QString::fromUtf8(DeviceHubState::kRemoveFailedText));
        // Runs in both cases: dismissing when there is no notice must simply leave it empty.
        hub->dismissConnectionNotice();
        EXPECT_TRUE(hub->connectionNotice().isEmpty());
        hub->close();
        rig.clock->settle();
    }
}

} // namespace
