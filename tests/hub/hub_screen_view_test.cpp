/*
 * Drives the hub's screen in a window: a test taps items by their object names, then compares the
 * texts, positions and opacity shown with the hub's own state. Two kinds of time are involved. The
 * hub's sleeps and probes run on the rig's virtual clock, moved by runUntil(), while flights and
 * layout need real frames and are awaited with spinUntil() or the view's own waits. The hub tests
 * script the account and gates first, create the hub unstarted, load it into the view, and at the
 * end close it and settle the clock so that pending sleeps finish before the rig goes away.
 */
#include "hub_view_driver.h"

#include "device_tools/ssh/ssh_messages.h"
#include "support/quick_item_search.h"

#include <QAbstractAnimation>
#include <QPointer>
#include <QQmlComponent>
#include <gtest/gtest.h>

namespace {

// The order of the cards on screen: top to bottom, left to right.
QStringList cardOrder(HubViewDriver &view, const QStringList &ids)
{
    // Ids with no card on screen are skipped, so a missing card shows up as a shorter list.
    // Positions are taken in scene coordinates, which compare correctly even between cards with
    // different parents.
    QList<QPair<QPointF, QString>> placed;
    for (const QString &id : ids)
        if (QQuickItem *card = view.shown(QStringLiteral("my-device-") + id))
            placed.append({card->mapToScene(QPointF(0, 0)), id});
    std::sort(placed.begin(), placed.end(), [](const auto &a, const auto &b) {
        // Rows are told apart by exact y, so call this once the cards have stopped moving; in
        // mid-move, two cards of one row could sort by height instead of by x.
        return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
    });
    QStringList order;
    for (const auto &entry : placed)
        order.append(entry.second);
    return order;
}

TEST(HubScreenView, OfflineShowsMyDevicesAtOnceWithTheOfflineFooterAndTwoWaysBackToSignIn)
{
    HubRig rig;
    // Has to come before start(), which hands the token to the hub.
    rig.token.reset();
    auto hub = rig.start(false);
    HubViewDriver view(rig);
    view.load(hub.get());

    EXPECT_EQ(view.shown(QStringLiteral("hub-loading")), nullptr);
    ASSERT_TRUE(view.waitShown(QStringLiteral("my-devices-empty-hint")));
    EXPECT_NE(view.shown(QStringLiteral("my-devices-add-card")), nullptr) << "the grid holds only the add tile";
    const QStringList footer = view.texts(QStringLiteral("workbench-sidebar-footer"));
    EXPECT_TRUE(footer.contains(QStringLiteral("离线模式"))) << footer.join(u'|').toStdString();
    EXPECT_TRUE(footer.contains(QStringLiteral("未登录"))) << footer.join(u'|').toStdString();
    EXPECT_EQ(view.shown(QStringLiteral("account-chip-name")), nullptr) << "the plain name, no account chip";

    view.tap(QStringLiteral("workbench-back-button"));
    // The root counts the requests, so the second tap must raise it to 2 rather than just leave it
    // set.
    EXPECT_EQ(view.root()->property("backToLogin").toInt(), 1);
    view.tap(QStringLiteral("workbench-account-sign-in"));
    EXPECT_EQ(view.root()->property("backToLogin").toInt(), 2) << "the footer's avatar leads to sign-in too";
    hub->close();
    rig.clock->settle();
}

TEST(HubScreenView, SignedInTheSpinnerWaitsForTheStalledCatalogAndPicturesOnlyUpToTheirCaps)
{
    HubRig rig;
    rig.account.lists[QStringLiteral("jetson-raspberry-pi")] = {robot("r1", "S1", "10.0.0.5")};
    rig.account.lists[QStringLiteral("embedded")] = {board("b1", "esp32-s3")};
    // The gates are declared before the hub, so they outlive it and whatever it still has waiting
    // on them.
    TestGate catalog;
    TestGate pictures;
    rig.catalogGate = &catalog;
    rig.pictureGate = &pictures;
    auto hub = rig.start(false);
    HubViewDriver view(rig);
    view.load(hub.get());

    ASSERT_TRUE(view.waitShown(QStringLiteral("hub-loading")));
    EXPECT_EQ(view.shown(QStringLiteral("workbench-back-button")), nullptr) << "no way back while signed in";
    // The wait is measured from here as a difference, so the clock's own starting value does not
    // matter.
    const qint64 start = rig.clock->elapsedMs();
    // Timed on the state: while the page fades in, the virtual clock runs on to later sleeps.
    ASSERT_TRUE(rig.runUntilPhase(*hub, QStringLiteral("myDevices")));
    // The two caps run one after the other, 2000 ms in all; side by side they would end after
    // 1200. The exact comparison works because virtual time jumps straight to the deadlines.
    EXPECT_EQ(rig.clock->elapsedMs() - start, 1200 + 800);
    ASSERT_TRUE(view.waitShown(QStringLiteral("my-devices-embedded")));
    EXPECT_NE(view.shown(QStringLiteral("my-device-r1")), nullptr);
    EXPECT_NE(view.shown(QStringLiteral("my-device-b1")), nullptr);
    EXPECT_NE(view.shown(QStringLiteral("my-device-delete-r1")), nullptr) << "removable while signed in";
    const QStringList footer = view.texts(QStringLiteral("workbench-sidebar-footer"));
    EXPECT_FALSE(footer.contains(QStringLiteral("离线模式")));
    EXPECT_NE(view.shown(QStringLiteral("account-chip-name")), nullptr) << "the account chip, not the plain name";
    // Opened only after the checks, so the page appeared while both were still stalled. This lets
    // the waiting tasks end before the hub closes.
    catalog.open();
    pictures.open();
    hub->close();
    rig.clock->settle();
}

TEST(HubScreenView, CardsShowTheirReachabilityAndAConnectingCardIgnoresTaps)
{
    HubRig rig;
    // Three outcomes from one setup: "on" is heard and reachable, "slow" is heard but its probe
    // hangs, and "off" is never heard by discovery.
    rig.account.lists[QStringLiteral("jetson-raspberry-pi")] = {
        robot("on", "S1", "10.0.0.5"), robot("off", "S2", "10.0.0.6"), robot("slow", "S3", "10.0.0.7")};
    rig.account.lists[QStringLiteral("embedded")] = {board("b1", "esp32-s3")};
    rig.reachableHosts = {QStringLiteral("10.0.0.5")};
    TestGate slowProbe;
    // Tells the test that the probe of "slow" has begun and now hangs at the gate.
    bool slowAsked = false;
    // Replaces the rig's probe before the hub is created. It captures locals by reference, which
    // are declared ahead of the hub and so outlive it.
    rig.services.reachability.savedDeviceProbe = [&](SavedDevice device) -> QCoro::Task<SavedDeviceProbeAnswer> {
        if (device.host == QStringLiteral("10.0.0.7")) {
            slowAsked = true;
            co_await slowProbe.wait();
        }
        // The address of "slow" is not among the reachable hosts, so once its gate opens it is
        // answered as unreachable.
        co_return rig.reachableHosts.contains(device.host) ? SavedDeviceProbeAnswer::Reachable
                                                           : SavedDeviceProbeAnswer::Unreachable;
    };
    // S1 answers discovery first, S3 a moment later and then its login probe hangs.
    answerDiscovery(rig, {foundDevice("JETSON_NANO", "S1", "10.0.0.5")}, {foundDevice("JETSON_NANO", "S3", "10.0.0.7")});
    TestGate login;
    // Keeps the login open long enough to tap again while the card is connecting.
    rig.connector->gate = &login;
    auto hub = rig.start(false);
    HubViewDriver view(rig);
    view.load(hub.get());

    const QStringList statusTexts{QStringLiteral("在线"), QStringLiteral("离线"), QStringLiteral("检测中…"),
                                  QStringLiteral("正在连接")};
    // Returns the status texts found on a card as a list, so a card showing two at once fails the
    // comparison, and a board, which has none, gives an empty list.
    const auto statusOf = [&](const QString &id) {
        QStringList found;
        for (const QString &text : view.texts(QStringLiteral("my-device-") + id))
            if (statusTexts.contains(text))
                found.append(text);
        return found;
    };
    struct Expect {
        const char *id;
        const char *shownText; // null: none of the status texts
    };
    const auto expectShown = [&](std::initializer_list<Expect> expected) {
        for (const Expect &e : expected) {
            SCOPED_TRACE(e.id);
            EXPECT_EQ(statusOf(QString::fromLatin1(e.id)),
                      e.shownText ? QStringList{QString::fromUtf8(e.shownText)} : QStringList());
        }
    };

    // Waiting for both conditions fixes the moment: one card has its answer while the other two
    // are still being checked.
    ASSERT_TRUE(rig.clock->runUntil(
        [&] { return cardOf(*hub, QStringLiteral("on")).value("reach") == "online" && slowAsked; }));
    // The hub's state changes before the texts on screen do, so the view gets time to follow.
    view.settle();
    expectShown({{"on", "在线"}, {"off", "检测中…"}, {"slow", "检测中…"}, {"b1", nullptr}});

    slowProbe.open();
    ASSERT_TRUE(rig.clock->runUntil([&] { return cardOf(*hub, QStringLiteral("off")).value("reach") == "offline"; }));
    view.settle();
    // "slow" was heard by discovery, yet it ends up offline: the failed probe decides.
    expectShown({{"on", "在线"}, {"off", "离线"}, {"slow", "离线"}});

    view.tap(QStringLiteral("my-device-tap-off")); // offline: no tap action
    view.tap(QStringLiteral("my-device-tap-on"));
    // The second tap has to wait for this text, otherwise it could land before the card counts as
    // connecting.
    ASSERT_TRUE(rig.clock->runUntil([&] { return statusOf(QStringLiteral("on")) == QStringList{"正在连接"}; }));
    view.tap(QStringLiteral("my-device-tap-on"));
    view.tap(QStringLiteral("my-device-tap-b1"));
    // The connector records a target before it waits at its gate, so a login started by the
    // offline card or by the second tap would be counted here.
    EXPECT_EQ(rig.connector->targets.size(), 1u) << "one login, nothing else while it runs";
    // The tap on the board must not have opened its experience either.
    EXPECT_FALSE(view.root()->findChild<QObject *>(QStringLiteral("built-view")));

    login.open();
    ASSERT_TRUE(view.waitShown(QStringLiteral("built-view-title")));
    EXPECT_EQ(view.shown(QStringLiteral("built-view-title"))->property("text").toString(), QStringLiteral("workbench S1"));
    // The way back is tapped only after the flight in has ended, so the two flights do not
    // overlap.
    ASSERT_TRUE(spinUntil([&] { return !hub->heroTransitionRunning(); })) << "the card has landed";
    view.tap(QStringLiteral("built-view-back"));
    ASSERT_TRUE(view.waitShown(QStringLiteral("my-devices-embedded")));
    // Awaited separately, because the login may close after My Devices is already showing.
    ASSERT_TRUE(spinUntil([&] { return rig.connector->connections[0]->closed; })) << "the way back closes the login";
    EXPECT_FALSE(hub->inWorkbench());
    hub->close();
    rig.clock->settle();
}

// The flights between My Devices and a workbench or a saved board's experience, in
// the window: the tapped card's twin flies onto the sidebar card while the real one is
// hidden, and flies back before the login closes.
TEST(HubScreenView, SavedCardsFlyIntoTheirWorkbenchOrExperienceAndBack)
{
    HubRig rig;
    rig.account.lists[QStringLiteral("jetson-raspberry-pi")] = {robot("r1", "S1", "10.0.0.5")};
    rig.account.lists[QStringLiteral("embedded")] = {board("b1", "esp32-s3")};
    rig.products = {product(QStringLiteral("esp32-s3"), QStringLiteral("ESP32-S3"))};
    rig.reachableHosts = {QStringLiteral("10.0.0.5")};
    answerDiscovery(rig, {foundDevice("JETSON_NANO", "S1", "10.0.0.5")});
    TestGate login;
    // Holds the login so that the test can hook into the flight's animation before the flight
    // begins.
    rig.connector->gate = &login;
    auto hub = rig.start(false);
    HubViewDriver view(rig);
    view.load(hub.get());
    // An offline card ignores taps, so the card must be online first.
    ASSERT_TRUE(rig.clock->runUntil([&] { return cardOf(*hub, QStringLiteral("r1")).value("reach") == "online"; }));
    view.settle();

    view.tap(QStringLiteral("my-device-tap-r1"));
    // The login has been asked for and now waits at the gate, so the flight cannot have begun.
    rig.clock->runUntil([&] { return !rig.connector->targets.empty(); });
    // The flight's clock is paused the moment it starts, so however slow this machine
    // is, it cannot land before it was looked at.
    auto *springClock = hub->workbenchFlight()->findChild<QAbstractAnimation *>();
    // Without this animation the hook below would have nothing to pause.
    ASSERT_TRUE(springClock);
    const auto hold = QObject::connect(springClock, &QAbstractAnimation::stateChanged, springClock,
                                       [springClock](QAbstractAnimation::State state) {
                                           if (state == QAbstractAnimation::Running)
                                               springClock->pause();
                                       });
    login.open();
    ASSERT_TRUE(rig.clock->runUntil([&] { return hub->inWorkbench(); }));
    ASSERT_TRUE(hub->heroFrom().isValid() && !hub->heroFrom().isNull()) << "starts at the tapped card";
    // The destination is known later than the start, because the workbench must be laid out before
    // its card can be measured. That takes real frames, not virtual time.
    ASSERT_TRUE(spinUntil([&] { return !hub->heroTo().isNull(); })) << "the sidebar card is measured";
    ASSERT_TRUE(hub->heroTransitionRunning());
    // Removed before the run further down, which would otherwise be paused at its start as well.
    QObject::disconnect(hold);
    // A jump stops the motion without reporting a finish, so the flight stays on screen at its
    // midpoint for as long as the checks need.
    hub->workbenchFlight()->jumpTo(0.5);
    ASSERT_TRUE(view.waitShown(QStringLiteral("jetson-device-card-flight")));
    const QRectF to = hub->heroTo().toRectF();
    // The sidebar card's place in the workbench's layout; a change of that layout has to change
    // these numbers too.
    EXPECT_EQ(to, QRectF(16, 120, 220, 190));
    QQuickItem *card = view.shown(QStringLiteral("jetson-device-card-flight"));
    const QRectF from = hub->heroFrom().toRectF();
    // At progress 0.5 the twin is halfway between both places: from x 316 to x 16 it would be at
    // 166. Half a pixel is left for rounding.
    EXPECT_NEAR(card->x(), (from.x() + to.x()) / 2, 0.5);
    EXPECT_NEAR(card->width(), (from.width() + to.width()) / 2, 0.5);
    // Searches from the window's content item, which also finds a card whose opacity is 0.
    const auto item = [&](const QString &key) { return findItem(view.window().contentItem(), key); };
    // The workbench's own card (the main shell under it has one of that name too).
    const auto workbenchCard = [&] { return findItem(item(QStringLiteral("device-workbench")), QStringLiteral("jetson-sidebar-product-card")); };
    ASSERT_TRUE(workbenchCard());
    // Built once: the hub's own changes (the measured destination among them) keep
    // the workbench the user works in.
    const QPointer<QQuickItem> builtWorkbench = findItem(item(QStringLiteral("device-workbench")), QStringLiteral("built-view"));
    EXPECT_EQ(itemsNamed(item(QStringLiteral("device-workbench")), QStringLiteral("built-view")).size(), 1);
    EXPECT_EQ(workbenchCard()->opacity(), 0) << "hidden under the flight";

    // Takes the flight on from the middle to its end, this time unpaused.
    hub->workbenchFlight()->run(1);
    ASSERT_TRUE(spinUntil([&] { return !hub->heroTransitionRunning(); }));
    view.settle(50);
    EXPECT_EQ(workbenchCard()->opacity(), 1);
    EXPECT_FALSE(view.shown(QStringLiteral("jetson-device-card-flight")));
    // Both halves matter: the old item must still exist and must be the one found now.
    EXPECT_TRUE(builtWorkbench && findItem(item(QStringLiteral("device-workbench")), QStringLiteral("built-view")) == builtWorkbench)
        << "the landing kept the workbench";

    view.tap(QStringLiteral("built-view-back"));
    ASSERT_TRUE(hub->returningFromWorkbench());
    const QString savedKey = hub->myDevicesHeroKey();
    // The key is now made of the kind and the serial S1 instead of the id r1, and the card on My
    // Devices is looked up by this name from here on.
    EXPECT_EQ(savedKey, QStringLiteral("my-device-jetson-raspberry-pi:S1")) << "the recorded entry";
    // On a slow machine the return may be over before the test gets to look, so either outcome
    // ends the wait.
    ASSERT_TRUE(spinUntil([&] { return !hub->heroFrom().isNull() || !hub->inWorkbench(); }));
    // The checks in mid-flight make sense only if the return is still under way: the real card is
    // hidden and the login still open.
    if (hub->inWorkbench()) {
        ASSERT_TRUE(item(savedKey));
        EXPECT_EQ(item(savedKey)->opacity(), 0) << "the real card waits for its twin";
        EXPECT_FALSE(rig.connector->connections[0]->closed);
    }
    ASSERT_TRUE(spinUntil([&] { return !hub->inWorkbench(); }));
    // The login closes after the workbench is left, so this is a wait of its own and not a check
    // on the spot.
    ASSERT_TRUE(spinUntil([&] { return rig.connector->connections[0]->closed; }));
    view.settle(50);
    // Once its twin has landed, the real card must be visible again.
    EXPECT_EQ(item(savedKey)->opacity(), 1);

    // The saved board opens its experience over My Devices and flies back onto its card.
    QObject *screen = view.root()->findChild<QObject *>(QStringLiteral("hub-screen"));
    ASSERT_TRUE(screen);
    view.tap(QStringLiteral("my-device-tap-b1"));
    // The flight starts with the tap, so the flag is checked before any wait.
    ASSERT_TRUE(screen->property("experienceFlying").toBool());
    ASSERT_TRUE(spinUntil([&] { return !screen->property("experienceFlying").toBool(); }));
    ASSERT_TRUE(view.waitShown(QStringLiteral("built-view-title")));
    // Opening the board records its use, which moves it ahead of the robot that was newer before.
    EXPECT_EQ(cardIds(*hub).first(), QStringLiteral("b1")) << "remembered first";
    EXPECT_FALSE(view.shown(QStringLiteral("my-devices-embedded"))) << "the experience shows alone";
    view.tap(QStringLiteral("built-view-back"));
    EXPECT_TRUE(screen->property("experienceReturning").toBool());
    // The property holds a script value, and "no experience" can arrive either as a null variant
    // or as a script value that is not an object. Both count as closed.
    ASSERT_TRUE(spinUntil([&] { return screen->property("experience").isNull()
                                       || !screen->property("experience").value<QJSValue>().isObject(); }));
    ASSERT_TRUE(view.waitShown(QStringLiteral("my-devices-embedded")));
    // The board's own card must not stay hidden after the flight back.
    EXPECT_EQ(item(QStringLiteral("my-device-b1"))->opacity(), 1);
    hub->close();
    rig.clock->settle();
}

TEST(HubScreenView, PinningMovesACardToTheFrontAndUnpinningPutsItBack)
{
    HubRig rig;
    // Both robots get the same default time, so between them the order expected below is the one
    // of this list; the board's time is older.
    rig.account.lists[QStringLiteral("jetson-raspberry-pi")] = {robot("r1", "S1", "10.0.0.5"),
                                                                 robot("r2", "S2", "10.0.0.6")};
    rig.account.lists[QStringLiteral("embedded")] = {board("b1", "esp32-s3")};
    auto hub = rig.start(false);
    HubViewDriver view(rig);
    view.load(hub.get());
    ASSERT_TRUE(view.waitShown(QStringLiteral("my-device-b1")));
    view.settle();
    const QStringList ids{"r1", "r2", "b1"};
    // The order before pinning, which unpinning has to bring back.
    EXPECT_EQ(cardOrder(view, ids), (QStringList{"r1", "r2", "b1"}));

    view.tap(QStringLiteral("my-device-pin-b1"));
    view.settle();
    // Pinning lifts only the board; the robots keep their order behind it.
    EXPECT_EQ(cardOrder(view, ids), (QStringList{"b1", "r1", "r2"}));
    // The pin must be in the store as well, not just in the order on screen.
    EXPECT_TRUE(hub->store()->pinnedIds().contains(QStringLiteral("b1")));

    // The same button takes the pin off again.
    view.tap(QStringLiteral("my-device-pin-b1"));
    view.settle();
    EXPECT_EQ(cardOrder(view, ids), (QStringList{"r1", "r2", "b1"}));
    hub->close();
    rig.clock->settle();
}

// A saved board shows a board picture (the catalog's, or the generic board when the
// catalog does not list it), never the robot icon; the cards and the add tile beside
// them share one height.
TEST(HubScreenView, BoardCardsShowABoardAndAreAsTallAsTheAddTile)
{
    HubRig rig;
    // Lists the first board's product only, so the second one has to fall back to the generic
    // board picture.
    rig.products = {product(QStringLiteral("orvex-uno"), QStringLiteral("Orvex UNO 兼容板"),
                            QStringLiteral("assets/embedded/pictures/orvex-uno.svg"))};
    rig.account.lists[QStringLiteral("embedded")] = {board("uno", "orvex-uno"), board("gone", "esp32-s3")};
    rig.account.lists[QStringLiteral("jetson-raspberry-pi")] = {robot("r1", "S1", "10.0.0.5")};
    auto hub = rig.start(false);
    HubViewDriver view(rig);
    view.load(hub.get());
    ASSERT_TRUE(view.waitShown(QStringLiteral("my-device-gone")));
    view.settle();

    QQuickItem *add = view.shown(QStringLiteral("my-devices-add-card"));
    ASSERT_NE(add, nullptr);
    // An empty picture marks the robot, for which just the height is compared.
    const QList<std::pair<QString, QString>> pictured = {
        {QStringLiteral("uno"), QStringLiteral("assets/embedded/pictures/orvex-uno.svg")},
        {QStringLiteral("gone"), QStringLiteral("assets/embedded/pictures/board.svg")},
        {QStringLiteral("r1"), QString()},
    };
    for (const auto &[id, picture] : pictured) {
        SCOPED_TRACE(id.toStdString());
        QQuickItem *card = view.shown(QStringLiteral("my-device-") + id);
        ASSERT_NE(card, nullptr);
        QQuickItem *frame = card->findChild<QQuickItem *>(QStringLiteral("device-card-frame"));
        ASSERT_NE(frame, nullptr);
        // The heights are compared exactly, so even a fraction of a pixel between a card and the
        // add tile fails.
        EXPECT_EQ(frame->height(), add->height()) << "the card's frame is as tall as the add tile";
        if (picture.isEmpty())
            continue;
        QQuickItem *image = card->findChild<QQuickItem *>(QStringLiteral("device-card-image"));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->property("source").toString(), picture);
        // The right source alone is not enough, as the item could still be showing its fallback.
        EXPECT_FALSE(image->property("showsFallback").toBool()) << "a board picture, not the robot icon";
    }
    hub->close();
    rig.clock->settle();
}

TEST(HubScreenView, RemovingAsksFirstWithTheDeviceKindsTextAndAFailureShowsTheNotice)
{
    // One row for each kind of device, and each also takes one outcome: removing the robot
    // succeeds, removing the board is refused by the account.
    struct Case {
        const char *id;
        bool accountDeletes;
        const char *title;
        const char *messagePart;
    };
    const std::vector<Case> cases = {
        {"r1", true, "移除“", "将从“我的设备”中移除 10.0.0.5 的连接记录。"},
        {"b1", false, "移除“", "将从“我的设备”中移除这个产品。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        HubRig rig;
        rig.account.lists[QStringLiteral("jetson-raspberry-pi")] = {robot("r1", "S1", "10.0.0.5")};
        rig.account.lists[QStringLiteral("embedded")] = {board("b1", "esp32-s3")};
        // Set before the hub is created, although the account reads it only when a removal is
        // confirmed.
        rig.account.deleteSucceeds = c.accountDeletes;
        auto hub = rig.start(false);
        HubViewDriver view(rig);
        view.load(hub.get());
        const QString id = QString::fromLatin1(c.id);
        ASSERT_TRUE(view.waitShown(QStringLiteral("my-device-") + id));
        view.settle();

        // Cancelling keeps the card.
        view.tap(QStringLiteral("my-device-delete-") + id);
        // The first round opens the dialog, reads it and cancels; the second one confirms.
        ASSERT_TRUE(view.waitShown(QStringLiteral("my-devices-delete-dialog")));
        const QStringList dialog = view.texts(QStringLiteral("my-devices-delete-dialog"));
        EXPECT_TRUE(std::any_of(dialog.cbegin(), dialog.cend(), [&](const QString &t) {
            return t.startsWith(QString::fromUtf8(c.title));
        })) << dialog.join(u'|').toStdString();
        EXPECT_TRUE(std::any_of(dialog.cbegin(), dialog.cend(), [&](const QString &t) {
            return t.contains(QString::fromUtf8(c.messagePart));
        })) << dialog.join(u'|').toStdString();
        view.tap(QStringLiteral("orvex-confirm-cancel"));
        ASSERT_TRUE(view.waitGone(QStringLiteral("my-devices-delete-dialog")));
        // Read from the hub rather than from the screen, so a card that was merely redrawn cannot
        // hide a removal.
        EXPECT_TRUE(cardIds(*hub).contains(id));

        view.tap(QStringLiteral("my-device-delete-") + id);
        view.tap(QStringLiteral("my-devices-delete-confirm"));
        // Waits until the account was asked, then settles so that its answer is worked in before
        // the cards are read.
        rig.clock->runUntil([&] { return !rig.account.deletes.empty(); });
        rig.clock->settle();
        // For r1 the deletion succeeds and the id must be gone; for b1 it fails and the id must
        // still be there.
        EXPECT_EQ(cardIds(*hub).contains(id), !c.accountDeletes);
        if (!c.accountDeletes) {
            ASSERT_TRUE(view.waitShown(QStringLiteral("my-devices-connection-notice")));
            const QStringList notice = view.texts(QStringLiteral("my-devices-connection-notice"));
            // The notice has to carry the hub's own text for a failed removal.
            EXPECT_TRUE(notice.contains(QString::fromUtf8(DeviceHubState::kRemoveFailedText)))
                << notice.join(u'|').toStdString();
        }
        hub->close();
        rig.clock->settle();
    }
}

TEST(HubScreenView, TheRecheckButtonStartsAnotherProbePass)
{
    HubRig rig;
    rig.account.lists[QStringLiteral("jetson-raspberry-pi")] = {robot("r1", "S1", "10.0.0.5")};
    rig.account.lists[QStringLiteral("embedded")] = {};
    auto hub = rig.start(false);
    HubViewDriver view(rig);
    view.load(hub.get());
    ASSERT_TRUE(view.waitShown(QStringLiteral("my-device-r1")));
    // The first pass must be over, or its own scans could be mistaken for the one the button
    // starts.
    ASSERT_TRUE(rig.clock->runUntil([&] { return !hub->probing(); }));
    auto discoverer = std::static_pointer_cast<ScriptedDiscoverer>(rig.services.reachability.discoverer);
    // Counted just before the tap; a single further scan proves that a new pass began.
    const size_t scans = discoverer->scans.size();
    view.tap(QStringLiteral("my-devices-recheck"));
    ASSERT_TRUE(rig.clock->runUntil([&] { return discoverer->scans.size() > scans; }));
    hub->close();
    rig.clock->settle();
}

TEST(HubScreenView, PickedSeriesLeadToTheWizardOrTheChoosersAndBackOutToWhereTheyBelong)
{
    struct Case {
        const char *series;
        const char *page;      // key of what opens
        const char *shownText; // a text it shows
        const char *backTo;    // key shown after its back
    };
    // The first two series open the setup wizard, whose back button leads to My Devices. The other
    // three open a chooser, which goes back to the list of series.
    const std::vector<Case> cases = {
        {"jetson", "jetson-setup-embedded", "Jetson 系列产品", "my-devices-embedded"},
        {"raspberry-pi", "jetson-setup-embedded", "树莓派系列产品", "my-devices-embedded"},
        {"esp32", "hub-embedded-chooser", "chooser esp32", "embedded-product-series"},
        {"vision-modules", "hub-embedded-chooser", "chooser vision-modules", "embedded-product-series"},
        {"lerobot-vla", "hub-lerobot-chooser", "chooser lerobot-vla", "embedded-product-series"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.series);
        HubRig rig;
        // No login is needed to add a device, so these cases run signed out.
        rig.token.reset();
        auto hub = rig.start(false);
        HubViewDriver view(rig);
        view.load(hub.get());
        view.tap(QStringLiteral("my-devices-add-card"));
        ASSERT_TRUE(view.waitShown(QStringLiteral("embedded-product-series")));
        view.settle();
        view.tap(QStringLiteral("product-series-") + QString::fromLatin1(c.series));
        ASSERT_TRUE(view.waitShown(QString::fromLatin1(c.page)));
        view.settle();
        const QStringList texts = view.texts(QString::fromLatin1(c.page));
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.shownText))) << texts.join(u'|').toStdString();
        // The wizard has a back button of its own; the chooser pages share the other one.
        view.tap(QString::fromLatin1(c.page) == QStringLiteral("jetson-setup-embedded") ? QStringLiteral("jetson-setup-back")
                                                                                     : QStringLiteral("built-view-back"));
        ASSERT_TRUE(view.waitShown(QString::fromLatin1(c.backTo)));
        hub->close();
        rig.clock->settle();
    }
}

// The series page at the window sizes a person uses: each card's title keeps clear of
// its logo (at 1024 wide the cards are small enough for a centred logo to touch it).
TEST(HubScreenView, SeriesTitlesKeepClearOfTheirLogos)
{
    // A fresh hub and view for each size, so no layout carries over from the previous one.
    for (const QSize size : {QSize(1024, 700), QSize(1440, 900), QSize(1920, 1200)}) {
        SCOPED_TRACE(size.width());
        HubRig rig;
        rig.token.reset();
        auto hub = rig.start(false);
        HubViewDriver view(rig);
        view.load(hub.get(), size);
        view.tap(QStringLiteral("my-devices-add-card"));
        ASSERT_TRUE(view.waitShown(QStringLiteral("product-series-arduino")));
        view.settle();
        int checked = 0;
        for (const QString id : {QStringLiteral("esp32"), QStringLiteral("arduino"), QStringLiteral("stm32"),
                                 QStringLiteral("vision-modules"), QStringLiteral("lerobot-vla")}) {
            QQuickItem *card = view.shown(QStringLiteral("product-series-") + id);
            // A card that is not on screen at this size is skipped; the count after the loop keeps
            // that from emptying the test.
            if (!card)
                continue;
            auto *logo = card->findChild<QQuickItem *>(QStringLiteral("product-series-logo"));
            auto *title = card->findChild<QQuickItem *>(QStringLiteral("product-series-title"));
            ASSERT_TRUE(logo && title) << id.toStdString();
            // Logo and title may have different parents, so both boxes are converted to the card's
            // coordinates before they are compared.
            const QRectF logoBox = logo->mapRectToItem(card, QRectF(QPointF(0, 0), logo->size()));
            const QRectF titleBox = title->mapRectToItem(card, QRectF(QPointF(0, 0), title->size()));
            // A logo ending at 60 with a title starting at 69 leaves a gap of 9, which fails.
            EXPECT_GE(titleBox.top() - logoBox.bottom(), 9.5) << id.toStdString() << " at card height " << card->height();
            // This and the height check rule out gaining the gap by pushing the logo out of the
            // card or by shrinking it away.
            EXPECT_GE(logoBox.top(), 0) << id.toStdString();
            EXPECT_GE(logoBox.height(), 32) << id.toStdString();
            ++checked;
        }
        // At least three of the five cards must really have been measured.
        EXPECT_GE(checked, 3);
        hub->close();
        rig.clock->settle();
    }
}

TEST(HubScreenView, ASeriesCardReportsOnlyItsFirstTap)
{
    HubRig rig;
    QQmlEngine engine;
    // Lets the scene below resolve its import from the compiled resources.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // A small scene that holds the grid alone and counts the selections it reports.
    component.setData(R"(
import QtQuick
import OrvexDeck
ProductSeriesGrid {
    width: 900; height: 600
    property int picks: 0
    series: [{ id: "esp32", title: "ESP32 系列", photoAsset: "assets/images/product_series/esp32.svg",
               logoAsset: "assets/images/product_series/logos/esp32.svg" }]
    onSelected: series => picks++
}
)", QUrl(QStringLiteral("qrc:/series_scene.qml")));
    QQuickWindow window;
    window.resize(900, 600);
    // Setting the visual parent later does not hand over ownership, so the pointer keeps it. It is
    // declared after the window and is therefore destroyed before it.
    std::unique_ptr<QQuickItem> grid(qobject_cast<QQuickItem *>(component.create()));
    ASSERT_TRUE(grid) << component.errorString().toStdString();
    grid->setParentItem(window.contentItem());
    window.show();
    // The clicks are sent at window positions, so the window must be showing and laid out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QQuickItem *card = findItem(grid.get(), QStringLiteral("product-series-esp32"));
    ASSERT_NE(card, nullptr);
    const QPoint centre = card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint();
    // A double-click and one more click on the same spot, quicker than a page change would take
    // the card away; one selection must come of it.
    QTest::mouseDClick(&window, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centre);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->property("picks").toInt(), 1);
}

TEST(HubScreenView, AChangedHostKeyIsForgottenOnlyAfterTheUserSawTheNewFingerprint)
{
    HubRig rig;
    rig.account.lists[QStringLiteral("jetson-raspberry-pi")] = {robot("r1", "S1", "10.0.0.5")};
    rig.account.lists[QStringLiteral("embedded")] = {};
    rig.reachableHosts = {QStringLiteral("10.0.0.5")};
    // Makes the login fail with the exception for a changed key, which carries the new fingerprint
    // and the port the key belongs to.
    rig.connector->failure = [] {
        throw DeviceSshHostKeyChangedException(
            SshMessages::kHostKeyChanged,
            SshHostKeyChange{QStringLiteral("10.0.0.5"), 22, QStringLiteral("ssh-ed25519 SHA256:n3wKeyPr1nt")});
    };
    answerDiscovery(rig, {foundDevice("JETSON_NANO", "S1", "10.0.0.5")});
    auto hub = rig.start(false);
    HubViewDriver view(rig);
    view.load(hub.get());
    // A card that cannot connect would ignore the tap and never reach the failure.
    ASSERT_TRUE(rig.clock->runUntil([&] { return cardOf(*hub, QStringLiteral("r1")).value("canConnect").toBool(); }));
    view.settle();
    view.tap(QStringLiteral("my-device-tap-r1"));
    ASSERT_TRUE(view.waitShown(QStringLiteral("my-devices-forget-host-key")));
    // The login's failure is explained first, next to the button that offers to forget the key.
    EXPECT_TRUE(view.texts(QStringLiteral("my-devices-connection-notice")).contains(SshMessages::kHostKeyChanged));

    view.tap(QStringLiteral("my-devices-forget-host-key"));
    // The button leads to a question and does not yet forget anything.
    ASSERT_TRUE(view.waitShown(QStringLiteral("my-devices-host-key-dialog")));
    const QStringList dialog = view.texts(QStringLiteral("my-devices-host-key-dialog"));
    // The user must be able to compare the new fingerprint before agreeing to it.
    EXPECT_TRUE(std::any_of(dialog.cbegin(), dialog.cend(), [](const QString &t) {
        return t.contains(QStringLiteral("ssh-ed25519 SHA256:n3wKeyPr1nt"));
    })) << dialog.join(u'|').toStdString();
    view.tap(QStringLiteral("orvex-confirm-cancel"));
    ASSERT_TRUE(view.waitGone(QStringLiteral("my-devices-host-key-dialog")));
    EXPECT_TRUE(rig.forgotten.isEmpty()) << "cancelling keeps the old key";

    // Cleared before confirming, because the confirmation logs in again without another tap on the
    // card, and that login has to succeed.
    rig.connector->failure = nullptr;
    view.tap(QStringLiteral("my-devices-forget-host-key"));
    view.tap(QStringLiteral("my-devices-host-key-confirm"));
    ASSERT_TRUE(view.waitShown(QStringLiteral("built-view-title")));
    // Exactly one entry, so the cancelled round added none. The port is 22 from the reported key
    // change, not the 9027 saved with the device.
    EXPECT_EQ(rig.forgotten, QStringList{QStringLiteral("10.0.0.5:22")});
    hub->close();
    rig.clock->settle();
}

} // namespace
