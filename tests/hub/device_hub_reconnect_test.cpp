/*
 * Drives the hub from a tap on a saved robot to an open workbench and back, mostly over a scripted
 * connector and a virtual clock. A gate or a thrown failure decides when and how a login ends, the
 * clock runs until the hub has reacted, and the checks read its phase, notices and session. The
 * rule behind many of the checks is ownership: a session the hub takes is closed once, when it is
 * replaced, returned from or still held at the hub's end. The last test puts a real SSH server in
 * place of the script.
 */
#include "hub/device_hub_state.h"

#include "device_tools/ssh/client_ssh_connector.h"
#include "device_tools/ssh/ssh_known_hosts.h"
#include "device_tools/ssh/ssh_messages.h"
#include "hub/flight/still_motion.h"
#include "hub_rig.h"
#include "fixtures/sshd/sshd_test_suite.h"
#include "support/await_task.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include "support/sshd_rig_connector.h"

namespace {

// Reconnecting saved robots: the login, the hand-over into the workbench, the way back
// and the failures, over a scripted login.
TEST(DeviceHubReconnect, ALoginOpensTheWorkbenchRecordsTheDeviceAndTheWayBackClosesIt)
{
    // With animations off a flight ends as soon as it starts, so the virtual clock alone carries
    // this test through the workbench and back.
    StillMotion still;
    HubRig rig;
    rig.account.lists[QStringLiteral("jetson-raspberry-pi")] = {robot("r1", "S1", "10.0.0.5"),
                                                                 robot("r2", "S2", "10.0.0.6")};
    // An empty list is still an answer. With no entry for the key, the rig's account would not
    // answer and the load would go through its retries.
    rig.account.lists[QStringLiteral("embedded")] = {};
    TestGate login;
    // Holds the login half done until open(), which leaves room to tap the second card in the
    // meantime.
    rig.connector->gate = &login;
    auto hub = rig.start();
    ASSERT_TRUE(rig.runUntilPhase(*hub, QStringLiteral("myDevices")));

    hub->connectDevice(QStringLiteral("r2"));
    EXPECT_EQ(hub->connectingDeviceId(), QStringLiteral("r2"));
    EXPECT_TRUE(cardOf(*hub, QStringLiteral("r2")).value(QStringLiteral("connecting")).toBool());
    hub->connectDevice(QStringLiteral("r1")); // ignored while a login runs
    // The gate opens only after the connector has received a target, so the login is known to be
    // under way at that point.
    rig.clock->runUntil([&] { return !rig.connector->targets.empty(); });
    login.open();
    ASSERT_TRUE(rig.clock->runUntil([&] { return hub->inWorkbench(); }));

    // One target for two taps: the tap on r1 never reached the connector.
    EXPECT_EQ(rig.connector->targets.size(), 1u);
    EXPECT_TRUE(hub->connectingDeviceId().isEmpty());
    const QVariantMap connection = hub->workbenchConnection();
    EXPECT_EQ(connection.value(QStringLiteral("host")).toString(), QStringLiteral("10.0.0.6"));
    EXPECT_EQ(connection.value(QStringLiteral("username")).toString(), QStringLiteral("jet"));
    EXPECT_EQ(connection.value(QStringLiteral("serial")).toString(), QStringLiteral("S2"));
    EXPECT_FALSE(connection.value(QStringLiteral("simulated")).toBool());
    ASSERT_NE(hub->workbenchSession(), nullptr);
    // The session wraps the very connection the connector made, so its closing can be watched on
    // connections[0] further down.
    EXPECT_EQ(hub->workbenchSession()->session()->connection(), rig.connector->connections[0]);
    // The record's id is made of the list's key and the serial, so the card that was r2 is now
    // jetson-raspberry-pi:S2. It was second in the account's list and moves to the front.
    EXPECT_EQ(cardIds(*hub).first(), QStringLiteral("jetson-raspberry-pi:S2")) << "recorded first";

    // Leaving takes two calls: this one starts the return, and runReturnFlight() brings the card
    // home and ends the workbench.
    EXPECT_TRUE(hub->returnFromWorkbench());
    hub->runReturnFlight();
    EXPECT_FALSE(hub->inWorkbench());
    EXPECT_EQ(hub->phase(), QStringLiteral("myDevices"));
    // The close runs as a task on the rig's clock, so it is not done yet when runReturnFlight()
    // returns.
    rig.clock->runUntil([&] { return rig.connector->connections[0]->closed; });
    EXPECT_TRUE(rig.connector->connections[0]->closed);
    EXPECT_EQ(hub->workbenchSession(), nullptr);
    hub->close();
    rig.clock->settle();
}

TEST(DeviceHubReconnect, FailuresShowTheirTextAndAChangedHostKeyCanBeForgottenAndRetried)
{
    // One way a login can fail: failure is called by the connector and throws, notice is the text
    // the user should see, and hostKey tells whether there is a key to forget and a login to
    // retry.
    struct Case {
        const char *name;
        std::function<void()> failure;
        QString notice;
        bool hostKey;
    };
    const std::vector<Case> cases = {
        {"no SSH service", [] { throw DeviceSshConnectionException(SshMessages::kRefused); },
         SshMessages::kRefused, false},
        {"anything else", [] { throw std::runtime_error("boom"); },
         QString::fromUtf8(DeviceHubState::kConnectFailedText), false},
        {"changed host key",
         [] {
             throw DeviceSshHostKeyChangedException(
                 SshMessages::kHostKeyChanged,
                 SshHostKeyChange{QStringLiteral("10.0.0.5"), 22, QStringLiteral("ssh-ed25519 SHA256:abc")});
         },
         SshMessages::kHostKeyChanged, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case keeps the counts of targets and forgotten keys from carrying
        // over.
        HubRig rig;
        rig.account.lists[QStringLiteral("jetson-raspberry-pi")] = {robot("r1", "S1", "10.0.0.5")};
        rig.account.lists[QStringLiteral("embedded")] = {};
        rig.connector->failure = c.failure;
        auto hub = rig.start();
        ASSERT_TRUE(rig.runUntilPhase(*hub, QStringLiteral("myDevices")));
        hub->connectDevice(QStringLiteral("r1"));
        // The connecting id is cleared on failure as well as on success, so its being empty marks
        // the end of the attempt and not its outcome.
        ASSERT_TRUE(rig.clock->runUntil([&] { return hub->connectingDeviceId().isEmpty(); }));
        EXPECT_FALSE(hub->inWorkbench());
        EXPECT_EQ(hub->connectionNotice(), c.notice);
        EXPECT_EQ(hub->hostKeyNotice().isEmpty(), !c.hostKey);

        rig.connector->failure = nullptr; // the device answers with its new key from now on
        // Called in every case. Without a changed key it must do nothing: no host is forgotten and
        // the connector still has the one target from the first attempt.
        hub->forgetHostKeyAndRetry();
        if (!c.hostKey) {
            EXPECT_TRUE(rig.forgotten.isEmpty());
            EXPECT_EQ(rig.connector->targets.size(), 1u) << "nothing to retry";
        } else {
            EXPECT_EQ(hub->hostKeyNotice().value(QStringLiteral("fingerprint")).toString(), QString())
                << "the notice goes once the key is forgotten";
            EXPECT_EQ(rig.forgotten, QStringList{QStringLiteral("10.0.0.5:22")});
            ASSERT_TRUE(rig.clock->runUntil([&] { return hub->inWorkbench(); }));
            EXPECT_TRUE(hub->connectionNotice().isEmpty());
        }
        hub->close();
        rig.clock->settle();
    }
}

TEST(DeviceHubReconnect, ALoginThatSucceedsAfterTheHubWentAwayIsClosed)
{
    HubRig rig;
    rig.account.lists[QStringLiteral("jetson-raspberry-pi")] = {robot("r1", "S1", "10.0.0.5")};
    rig.account.lists[QStringLiteral("embedded")] = {};
    TestGate login;
    rig.connector->gate = &login;
    auto hub = rig.start();
    ASSERT_TRUE(rig.runUntilPhase(*hub, QStringLiteral("myDevices")));
    hub->connectDevice(QStringLiteral("r1"));
    rig.clock->runUntil([&] { return !rig.connector->targets.empty(); });
    // The hub closes between the start of the login and its success. No one is left to take the
    // session, so the connection has to be closed or it would stay open on the device.
    hub->close();
    login.open();
    // The connection comes into being only after the gate opens, so the list is checked for being
    // empty before its first element is read.
    ASSERT_TRUE(rig.clock->runUntil([&] { return !rig.connector->connections.empty() && rig.connector->connections[0]->closed; }));
    EXPECT_FALSE(hub->inWorkbench());
    rig.clock->settle();
}

// A hub whose account lists one robot, r1 (S1 at 10.0.0.5), shown on My Devices; none
// when My Devices never showed.
std::unique_ptr<DeviceHubState> startWithOneRobot(HubRig &rig)
{
    rig.account.lists[QStringLiteral("jetson-raspberry-pi")] = {robot("r1", "S1", "10.0.0.5")};
    rig.account.lists[QStringLiteral("embedded")] = {};
    auto hub = rig.start();
    // A fatal gtest assertion cannot be used in a function that returns a value, so failure is
    // passed on as null for the caller to assert on.
    if (!rig.runUntilPhase(*hub, QStringLiteral("myDevices")))
        return nullptr;
    return hub;
}

// A session whose closes are counted.
std::shared_ptr<DeviceSshSession> countedSession(const QString &serial, int &closes)
{
    const DiscoveredDevice device{QStringLiteral("JETSON_NANO"), serial, QHostAddress(QStringLiteral("10.0.0.9")),
                                  9027, kNow, false};
    // The counter is captured by reference and must still be alive whenever the session is closed.
    return std::make_shared<DeviceSshSession>(device, DeviceSshCredentials{QStringLiteral("jet"), QStringLiteral("pw")},
                                              std::make_shared<UnusableSshConnection>([&closes] { ++closes; }));
}

TEST(DeviceHubSessionOwnership, TheHubClosesEachLoginExactlyOnceAndNeverOneItTakesAgain)
{
    StillMotion still;
    HubRig rig;
    // Without a token the hub is signed out and needs no answer from the account, so sessions can
    // be handed to it straight after start().
    rig.token.reset();
    auto hub = rig.start();
    int firstCloses = 0;
    int secondCloses = 0;
    const auto first = countedSession(QStringLiteral("S1"), firstCloses);
    const auto second = countedSession(QStringLiteral("S2"), secondCloses);

    hub->enterWorkbench(first, false);
    // Treating this as a replacement would close the login that is still in use.
    hub->enterWorkbench(first, false); // the same session taken again
    // Closes run as tasks, so a count of zero means something only after the clock has settled.
    rig.clock->settle();
    EXPECT_EQ(firstCloses, 0);
    EXPECT_EQ(hub->ownedSession(), first);

    hub->enterWorkbench(second, false); // another one replaces it
    // The replaced session goes from 0 to 1 close, while the new one stays at 0.
    rig.clock->settle();
    EXPECT_EQ(firstCloses, 1);
    EXPECT_EQ(secondCloses, 0);

    ASSERT_TRUE(hub->returnFromWorkbench());
    EXPECT_EQ(secondCloses, 0) << "held until the card has landed";
    hub->runReturnFlight();
    rig.clock->settle();
    EXPECT_EQ(secondCloses, 1);
    EXPECT_EQ(hub->ownedSession(), nullptr);
    EXPECT_FALSE(hub->returnFromWorkbench()) << "nothing to return from";
    // Nothing is held any more, so neither a second flight nor the hub's close may touch a session
    // again. Both counts stay at 1.
    hub->runReturnFlight();
    hub->close();
    rig.clock->settle();
    EXPECT_EQ(firstCloses, 1);
    EXPECT_EQ(secondCloses, 1);

    // Held when the hub goes away: closed by the hub's end, once.
    HubRig other;
    other.token.reset();
    auto gone = other.start();
    int heldCloses = 0;
    // The test keeps no reference of its own here, so the session's end is up to the hub.
    gone->enterWorkbench(countedSession(QStringLiteral("S3"), heldCloses), false);
    gone->close();
    // Both close() and the destructor run, yet the count must be 1. The clock belongs to the rig
    // and outlives the hub, so a close still pending is carried out by the settle that follows.
    gone.reset();
    other.clock->settle();
    EXPECT_EQ(heldCloses, 1);
}

TEST(DeviceHubSessionOwnership, AReconnectThatLandsWhileAWorkbenchIsShownIsClosedAndDropped)
{
    StillMotion still;
    HubRig rig;
    TestGate login;
    rig.connector->gate = &login;
    auto hub = startWithOneRobot(rig);
    ASSERT_TRUE(hub);
    hub->connectDevice(QStringLiteral("r1"));
    // r1's login is now waiting at the gate, so what follows happens in the middle of it.
    rig.clock->runUntil([&] { return !rig.connector->targets.empty(); });

    // Meanwhile the wizard hands over another robot's login.
    int wizardCloses = 0;
    const auto wizardSession = countedSession(QStringLiteral("S9"), wizardCloses);
    hub->enterWorkbench(wizardSession, false);
    // Kept for comparison: an unchanged generation after the late login shows that the open
    // workbench was not set up a second time.
    const int generation = hub->workbenchConnection().value(QStringLiteral("generation")).toInt();

    login.open();
    // The late login loses to the open workbench. Its connection is closed because no one will use
    // it.
    ASSERT_TRUE(rig.clock->runUntil([&] { return !rig.connector->connections.empty() && rig.connector->connections[0]->closed; }));
    EXPECT_TRUE(hub->connectingDeviceId().isEmpty());
    EXPECT_EQ(hub->ownedSession(), wizardSession) << "the open workbench stays";
    EXPECT_EQ(hub->workbenchConnection().value(QStringLiteral("serial")).toString(), QStringLiteral("S9"));
    EXPECT_EQ(hub->workbenchConnection().value(QStringLiteral("generation")).toInt(), generation) << "not rebuilt";
    EXPECT_EQ(wizardCloses, 0);
    // The wizard's session is still the hub's to close, so its count goes from 0 to 1 here.
    hub->close();
    rig.clock->settle();
    EXPECT_EQ(wizardCloses, 1);
}

TEST(DeviceHubReconnect, ARefusedLoginAsksForTheLoginWithTheSavedUserAndConnectsWithTheAnswer)
{
    StillMotion still;
    HubRig rig;
    SavedDevice saved = robot("r1", "S1", "10.0.0.5");
    saved.username = QStringLiteral("ada");
    rig.account.lists[QStringLiteral("jetson-raspberry-pi")] = {saved};
    rig.account.lists[QStringLiteral("embedded")] = {};
    // The exception type is the one that also reports a missing SSH service. With the login text
    // the hub asks for a user and password instead of showing a notice.
    rig.connector->failure = [] { throw DeviceSshConnectionException(SshMessages::kLoginFailed); };
    auto hub = rig.start();
    ASSERT_TRUE(rig.runUntilPhase(*hub, QStringLiteral("myDevices")));
    // The spy is attached before the tap so that it cannot miss the signal. The arguments are the
    // device id, its address and the saved user.
    QSignalSpy asked(hub.get(), &DeviceHubState::loginRequested);

    hub->connectDevice(QStringLiteral("r1"));
    ASSERT_TRUE(rig.clock->runUntil([&] { return hub->connectingDeviceId().isEmpty(); }));
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked[0][0].toString(), QStringLiteral("r1"));
    EXPECT_EQ(asked[0][1].toString(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(asked[0][2].toString(), QStringLiteral("ada"));
    EXPECT_TRUE(hub->connectionNotice().isEmpty()) << "asked, not reported";
    EXPECT_FALSE(hub->inWorkbench());

    rig.connector->failure = nullptr;
    hub->connectWithLogin(QStringLiteral("r1"), QStringLiteral("  "), QStringLiteral("pw")); // no user: ignored
    // Spaces around the user are trimmed, so " ada " logs in as "ada". The blank user in the call
    // above trims to nothing, which is why that call is dropped.
    hub->connectWithLogin(QStringLiteral("r1"), QStringLiteral(" ada "), QStringLiteral("s3cret"));
    ASSERT_TRUE(rig.clock->runUntil([&] { return hub->inWorkbench(); }));
    // Two logins: the refused one and the answered one. A third would mean that the blank user had
    // got through.
    ASSERT_EQ(rig.connector->logins.size(), 2u);
    ASSERT_TRUE(rig.connector->logins[1].has_value());
    EXPECT_EQ(rig.connector->logins[1]->username, QStringLiteral("ada"));
    EXPECT_EQ(rig.connector->logins[1]->password, QStringLiteral("s3cret"));
    EXPECT_EQ(hub->workbenchConnection().value(QStringLiteral("username")).toString(), QStringLiteral("ada"));
    hub->close();
    rig.clock->settle();
}

// The flight state of a reconnect from a card: the card flies in from where it was
// tapped onto the measured sidebar card, and back onto the My Devices card; the login
// closes only once it has landed. Runs the real spring.
TEST(DeviceHubFlight, ACardFliesIntoTheWorkbenchAndBackAndTheLoginClosesWhenItLands)
{
    HubRig rig;
    auto hub = startWithOneRobot(rig);
    ASSERT_TRUE(hub);

    // The rectangles of this test all differ, so a check cannot pass by picking up the wrong one.
    const QRectF tapped(40, 120, 232, 244);
    hub->connectDevice(QStringLiteral("r1"), tapped);
    ASSERT_TRUE(rig.clock->runUntil([&] { return hub->inWorkbench(); }));
    EXPECT_TRUE(hub->heroTransitionRunning());
    EXPECT_EQ(hub->workbenchOrigin(), QStringLiteral("myDevices"));
    EXPECT_EQ(hub->heroFrom().toRectF(), tapped);
    // The destination is unknown until the workbench has laid out its sidebar and
    // setHeroDestination() supplies the measured card.
    EXPECT_TRUE(hub->heroTo().isNull());
    EXPECT_EQ(hub->heroCard().value(QStringLiteral("id")).toString(), QStringLiteral("r1")) << "the tapped card";
    const QRectF sidebarCard(16, 140, 220, 180);
    hub->setHeroDestination(sidebarCard);
    EXPECT_EQ(hub->heroTo().toRectF(), sidebarCard);
    EXPECT_FALSE(hub->returnFromWorkbench()) << "ignored while the card flies";
    // The spring runs in real time on the event loop, so this waits with spinUntil() and not with
    // the rig's virtual clock.
    ASSERT_TRUE(spinUntil([&] { return !hub->heroTransitionRunning(); }));
    EXPECT_EQ(hub->workbenchFlight()->progress(), 1);

    ASSERT_TRUE(hub->returnFromWorkbench(sidebarCard));
    EXPECT_TRUE(hub->returningFromWorkbench());
    EXPECT_EQ(hub->phase(), QStringLiteral("myDevices"));
    // The login recorded the robot under its own id, so the card to land on is the one for S1 and
    // no longer r1.
    EXPECT_EQ(hub->myDevicesHeroKey(), QStringLiteral("my-device-jetson-raspberry-pi:S1"));
    EXPECT_EQ(hub->heroTo().toRectF(), sidebarCard);
    const QRectF myDevicesCard(28, 110, 232, 244);
    // The page has already changed to My Devices, so the place of its card can be handed over now.
    // The start and end keep their meaning on the way back: heroFrom is the My Devices card,
    // heroTo the sidebar card, and progress runs from 1 down to 0.
    hub->runReturnFlight(myDevicesCard);
    EXPECT_EQ(hub->heroFrom().toRectF(), myDevicesCard);
    EXPECT_TRUE(hub->workbenchFlight()->reversed());
    EXPECT_TRUE(hub->inWorkbench()) << "the workbench stays under the flight";
    // The workbench is still on screen during the flight, so its login must not be cut off yet.
    EXPECT_FALSE(rig.connector->connections[0]->closed);
    ASSERT_TRUE(spinUntil([&] { return !hub->inWorkbench(); }));
    EXPECT_EQ(hub->workbenchFlight()->progress(), 0);
    // The flight landed in real time, but the close it set off is a task on the virtual clock,
    // which has to be run separately.
    rig.clock->runUntil([&] { return rig.connector->connections[0]->closed; });
    EXPECT_TRUE(rig.connector->connections[0]->closed);
    EXPECT_TRUE(hub->heroCard().isEmpty());
    hub->close();
    rig.clock->settle();
}

TEST(DeviceHubFlight, FromTheWizardOrWithoutASavedEntryNoCardFlies)
{
    StillMotion still;
    HubRig rig;
    rig.token.reset(); // offline: the store keeps what it records
    auto hub = rig.start();
    int closes = 0;
    hub->enterWorkbench(countedSession(QStringLiteral("S7"), closes), false);
    EXPECT_EQ(hub->workbenchOrigin(), QStringLiteral("wizard"));
    EXPECT_TRUE(hub->heroCard().isEmpty());
    EXPECT_FALSE(hub->heroTransitionRunning()) << "animations off: the entry is done at once";

    // The wizard's device was recorded: the way back lands on its card.
    ASSERT_TRUE(hub->returnFromWorkbench());
    ASSERT_FALSE(hub->store()->devices().isEmpty());
    // The id is read from the store, because the record was made by the hub and not by this test.
    EXPECT_EQ(hub->myDevicesHeroKey(), QStringLiteral("my-device-") + hub->store()->devices().constFirst().id);
    hub->runReturnFlight();
    rig.clock->settle();
    EXPECT_FALSE(hub->inWorkbench());
    EXPECT_EQ(closes, 1);
    hub->close();
}

// The same way out of a changed host key against a real SSH server whose key changed:
// the record the connector checks is the one forgotten, and the retry gets in.
class DeviceHubHostKeyTest : public SshdTestSuite {};

TEST_F(DeviceHubHostKeyTest, AReinstalledDeviceIsTrustedAgainAfterTheUserForgetsItsOldKey)
{
    StillMotion still;
    QTemporaryDir dir;
    // One object serves both the connector and forgetHostKey below, so forgetting a key changes
    // what the next login checks. The file lies in a temporary directory and is gone after the
    // test.
    auto knownHosts = std::make_shared<SshKnownHosts>(dir.filePath(QStringLiteral("known_hosts.json")));
    // The override gives JETSON_NANO the test server's own user and password, which the built-in
    // logins would not match.
    const DeviceSshCredentialStore logins = DeviceSshCredentialStore::builtIn().withOverrides(
        {{QStringLiteral("JETSON_NANO"), DeviceSshCredentials{sshd_->user(), sshd_->password()}}});
    auto connector = std::make_shared<SystemDeviceSshConnector>(
        logins, std::make_shared<SshdRigConnector>(knownHosts), sshd_->port(), std::chrono::seconds(10));

    HubRig rig;
    rig.account.lists[QStringLiteral("jetson-raspberry-pi")] = {robot("r1", "S1", sshd_->host())};
    rig.account.lists[QStringLiteral("embedded")] = {};
    rig.services.deviceConnector = connector;
    // The lambda holds its own reference, so the records live as long as the service that uses
    // them.
    rig.services.forgetHostKey = [knownHosts](QString host, int port) { knownHosts->forget(host, port); };
    auto hub = rig.start();
    ASSERT_TRUE(rig.runUntilPhase(*hub, QStringLiteral("myDevices")));

    hub->connectDevice(QStringLiteral("r1"));
    // A real handshake takes real time, so this wait passes its own limits.
    ASSERT_TRUE(rig.clock->runUntil([&] { return hub->inWorkbench(); }, 3'600'000, 30000))
        << hub->connectionNotice().toStdString();
    // A reference of the test's own, so that the session can still be asked whether it is closed
    // after the hub has let go of it.
    const std::shared_ptr<DeviceSshSession> first = hub->ownedSession();
    hub->returnFromWorkbench();
    hub->runReturnFlight();
    // Waits for the hub's own close before the server restarts, so the restart cannot be what
    // ended the session.
    ASSERT_TRUE(rig.clock->runUntil([&] { return first->isClosed(); }));

    // The first login stored the old key, so the next one meets a key that contradicts the record.
    ASSERT_TRUE(sshd_->restartWithNewHostKey()) << sshd_->error().toStdString();
    // The login recorded the device under its own record; the card is the same device.
    ASSERT_EQ(cardIds(*hub).size(), 1);
    hub->connectDevice(cardIds(*hub).constFirst());
    ASSERT_TRUE(rig.clock->runUntil([&] { return hub->connectingDeviceId().isEmpty(); }, 3'600'000, 30000));
    EXPECT_FALSE(hub->inWorkbench());
    EXPECT_EQ(hub->connectionNotice(), SshMessages::kHostKeyChanged);
    const QString fingerprint = hub->hostKeyNotice().value(QStringLiteral("fingerprint")).toString();
    // The hash differs with each generated key, so only the form is checked: a key type, a space
    // and a SHA256 value.
    EXPECT_TRUE(fingerprint.contains(QStringLiteral(" SHA256:"))) << fingerprint.toStdString();

    hub->forgetHostKeyAndRetry();
    ASSERT_TRUE(rig.clock->runUntil([&] { return hub->inWorkbench(); }, 3'600'000, 30000))
        << hub->connectionNotice().toStdString();
    // A command shows that the new login really works, which the hub's state alone would not.
    auto running = hub->ownedSession()->connection()->runCommand(QStringLiteral("echo still-here"));
    const SshCommandResult result = awaitTask(std::move(running));
    EXPECT_EQ(result.stdoutText.trimmed(), QStringLiteral("still-here"));
    hub->close();
    rig.clock->settle();
}

} // namespace
