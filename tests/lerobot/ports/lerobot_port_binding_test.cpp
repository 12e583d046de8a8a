/*
 * Checks the way from a raw list of serial ports to the port saved in a profile. A filter drops
 * ports that cannot be an arm, a parser reads a port name out of a tool's text output, and an
 * identity made of a serial number and optional ids recognises a board again after its name has
 * changed. Binding stores name and identity together, resolving compares the saved pair with the
 * ports present, and reconciling writes what was resolved back into the profile. The ports are
 * made up by the helpers at the top.
 */
#include "lerobot/ports/lerobot_find_port_output.h"
#include "lerobot/ports/lerobot_port_binding.h"
#include "lerobot/ports/lerobot_serial_port_filter.h"

#include <gtest/gtest.h>

namespace {

// The default ids equal those that boundFollower saves, so a port made here agrees by ids unless a
// case passes others. A serial or id of std::nullopt stands for a port that does not report it,
// which differs from reporting a blank or another value.
SerialPortInfo usbPort(const char *name, std::optional<QString> serial, std::optional<int> vendor = 6790,
                       std::optional<int> product = 29987)
{
    return {QString::fromLatin1(name), QStringLiteral("USB Single Serial"), QStringLiteral("QinHeng"),
            QStringLiteral("USB Single Serial"), std::move(serial), vendor, product};
}

SerialPortInfo plainPort(const char *name, const char *description = nullptr)
{
    // Fields not named here keep the defaults of SerialPortInfo, so such a port has no USB details
    // by which it could be recognised.
    SerialPortInfo port{QString::fromLatin1(name)};
    if (description)
        port.description = QString::fromLatin1(description);
    return port;
}

// Names are taken over untrimmed and in list order, so a comparison also shows reordered ports.
QStringList namesOf(const QList<SerialPortInfo> &ports)
{
    QStringList names;
    for (const SerialPortInfo &port : ports)
        names << port.name;
    return names;
}

TEST(LeRobotSerialPortFilter, KeepsOnlyPortsThatCanBeAnArm)
{
    struct Case {
        const char *what;
        QList<SerialPortInfo> ports;
        QStringList kept;
    };
    // A name is judged by its last path part: "rfcomm" followed by digits to the end is dropped in
    // either letter case, so \\.\RFCOMM3 goes while rfcomm0x, rfcomm and myrfcomm1 stay. Names are
    // compared trimmed, which makes " /dev/ttyACM0 " a duplicate, and a blank name is dropped. The
    // last case fixes the order of steps: a name must be noted as seen before the system port
    // test, or the second /dev/ttyS0, which has no description, would slip through.
    const std::vector<Case> cases = {
        {"a Mac's system ports and one arm",
         {plainPort("/dev/cu.Bluetooth-Incoming-Port"), plainPort("/dev/cu.debug-console"),
          usbPort("/dev/cu.usbmodem5A7A0185691", QStringLiteral("5A7A018569"))},
         {"/dev/cu.usbmodem5A7A0185691"}},
        {"system ports known by their texts",
         {plainPort("/dev/ttyS9", "Debug Console"), plainPort("/dev/cu.AirPods", "Wireless Serial Port"),
          plainPort("COM7", "Standard Serial over Bluetooth link"), plainPort("/dev/ttyACM0")},
         {"/dev/ttyACM0"}},
        {"rfcomm devices, bare or in a folder",
         {plainPort("rfcomm0"), plainPort("/dev/rfcomm12"), plainPort("\\\\.\\RFCOMM3"), plainPort("/dev/rfcomm0x"),
          plainPort("/dev/rfcomm"), plainPort("/dev/myrfcomm1")},
         {"/dev/rfcomm0x", "/dev/rfcomm", "/dev/myrfcomm1"}},
        {"a name counts once, the first port wins",
         {usbPort("/dev/ttyACM0", QStringLiteral("A")), usbPort(" /dev/ttyACM0 ", QStringLiteral("B")),
          plainPort("  ")},
         {"/dev/ttyACM0"}},
        {"a dropped system port still claims its name",
         {plainPort("/dev/ttyS0", "bluetooth"), plainPort("/dev/ttyS0")},
         {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(namesOf(filterLeRobotSerialPorts(c.ports)), c.kept) << c.what;

    // Trimming serves the comparison alone; the blanks around name and serial number must still be
    // there in the returned record.
    const SerialPortInfo kept = usbPort(" /dev/ttyUSB0 ", QStringLiteral(" S1 "));
    EXPECT_EQ(filterLeRobotSerialPorts({kept}), QList<SerialPortInfo>{kept}) << "records are kept unchanged";
}

TEST(LeRobotFindPortOutput, ReadsThePortSentence)
{
    // The sentence may stand anywhere in the output, and the name ends with its line. Quotes,
    // backticks, a trailing carriage return and blanks inside the quotes are stripped. A sentence
    // with nothing after it gives std::nullopt rather than an empty name, so a caller cannot
    // mistake it for a port.
    const std::vector<std::pair<const char *, std::optional<QString>>> cases = {
        {"Finding all available ports for the MotorsBus.\n"
         "The port of this MotorsBus is '/dev/tty.usbmodem575E0031751'\nReconnect the USB cable.",
         QStringLiteral("/dev/tty.usbmodem575E0031751")},
        {"The port of this MotorsBus is `/dev/ttyACM1`", QStringLiteral("/dev/ttyACM1")},
        {"The port of this MotorsBus is COM4\r\n", QStringLiteral("COM4")},
        {"The port of this MotorsBus is ' /dev/ttyUSB0 '", QStringLiteral("/dev/ttyUSB0")},
        {"The port of this MotorsBus is", std::nullopt},
        {"No port found. Please try again.", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[output, expected] : cases)
        EXPECT_EQ(parseLeRobotFindPortOutput(QString::fromUtf8(output)), expected) << output;
}

TEST(LeRobotPortIdentity, MatchesBySerialNumberAndTheIdsBothSidesHave)
{
    // The blanks around the serial number are deliberate: both sides are trimmed before they are
    // compared.
    const LeRobotPortIdentity identity{QStringLiteral(" 5A7A "), 6790, 29987};
    EXPECT_TRUE(identity.matches(QStringLiteral("5A7A"), 6790, 29987));
    // An id missing on one side is skipped and does not count as a difference; the serial number
    // alone decides then.
    EXPECT_TRUE(identity.matches(QStringLiteral("5A7A "), std::nullopt, std::nullopt)) << "a port without ids";
    // One id known on both sides and different is enough to refuse, even though the serial number
    // agrees: 1027 against 6790 here, 1 against 29987 below.
    EXPECT_FALSE(identity.matches(QStringLiteral("5A7A"), 1027, 29987));
    EXPECT_FALSE(identity.matches(QStringLiteral("5A7A"), 6790, 1));
    // Equal ids do not make up for a missing serial number, because boards of the same model share
    // them.
    EXPECT_FALSE(identity.matches(std::nullopt, 6790, 29987)) << "a port without a serial number";
    EXPECT_FALSE(identity.matches(QStringLiteral("5a7a"), 6790, 29987));
    EXPECT_TRUE((LeRobotPortIdentity{QStringLiteral("5A7A"), std::nullopt, std::nullopt}.matches(
        QStringLiteral("5A7A"), 6790, 29987)));
    // A blank serial number identifies nothing, so it must not match even the very same blank
    // text. Otherwise two boards without serial numbers would pass for one another.
    const LeRobotPortIdentity blank{QStringLiteral("  "), 6790, 29987};
    EXPECT_FALSE(blank.canTrack());
    EXPECT_FALSE(blank.matches(QStringLiteral("  "), 6790, 29987));
    EXPECT_TRUE(identity.canTrack());
}

// Fills the follower side and leaves the leader side at its default. The resolving test relies on
// that when it asks for the leader of the same profile.
LeRobotProfile boundFollower(const char *port, const char *serial)
{
    return LeRobotProfile().copyWith({
        .followerPort = QString::fromLatin1(port),
        .followerPortIdentity = LeRobotPortIdentity{QString::fromLatin1(serial), 6790, 29987},
    });
}

TEST(LeRobotPortBinding, ResolvesTheSavedPortAgainstThePortsPresent)
{
    struct Case {
        const char *what;
        LeRobotProfile profile;
        QList<SerialPortInfo> ports;
        LeRobotPortBindingStatus status;
        // The name of the port that must be returned, or none where the status comes without a
        // port.
        std::optional<QString> port;
    };
    using S = LeRobotPortBindingStatus;
    // A single match by identity outranks the name: with F1 saved at ttyACM0 but found at ttyACM1,
    // the result is remapped to ttyACM1 although ttyACM0 is still present with L1 on it. If F1 is
    // nowhere but the name is, the status is identityMismatch and the port under that name is
    // still returned. Two matches give ambiguous without a port, so nothing is picked by chance. A
    // blank saved name is missing even while the board with the saved serial number is plugged in.
    const std::vector<Case> cases = {
        {"still there", boundFollower("/dev/ttyACM0", "F1"), {usbPort("/dev/ttyACM0", QStringLiteral("F1"))},
         S::available, QStringLiteral("/dev/ttyACM0")},
        {"moved, its old name taken by another board", boundFollower("/dev/ttyACM0", "F1"),
         {usbPort("/dev/ttyACM0", QStringLiteral("L1")), usbPort("/dev/ttyACM1", QStringLiteral("F1"))}, S::remapped,
         QStringLiteral("/dev/ttyACM1")},
        {"gone, another board under its name", boundFollower("/dev/ttyACM0", "F1"),
         {usbPort("/dev/ttyACM0", QStringLiteral("L1"))}, S::identityMismatch, QStringLiteral("/dev/ttyACM0")},
        {"two boards with its serial number", boundFollower("/dev/ttyACM9", "F1"),
         {usbPort("/dev/ttyACM0", QStringLiteral("F1")), usbPort("/dev/ttyACM1", QStringLiteral("F1"))}, S::ambiguous,
         std::nullopt},
        {"gone without a trace", boundFollower("/dev/ttyACM0", "F1"), {usbPort("/dev/ttyACM1", QStringLiteral("L1"))},
         S::missing, std::nullopt},
        {"no identity, name present", boundFollower(" /dev/ttyACM0 ", ""), {usbPort("/dev/ttyACM0", std::nullopt)},
         S::available, QStringLiteral("/dev/ttyACM0")},
        {"no identity, name absent", boundFollower("/dev/ttyACM0", ""), {usbPort("/dev/ttyACM1", QStringLiteral("F1"))},
         S::missing, std::nullopt},
        {"nothing saved", boundFollower("  ", "F1"), {usbPort("/dev/ttyACM0", QStringLiteral("F1"))}, S::missing,
         std::nullopt},
        {"vendor id unknown to the port", boundFollower("/dev/ttyACM0", "F1"),
         {usbPort("/dev/ttyACM0", QStringLiteral("F1"), std::nullopt, std::nullopt)}, S::available,
         QStringLiteral("/dev/ttyACM0")},
        {"same serial, other vendor", boundFollower("/dev/ttyACM0", "F1"),
         {usbPort("/dev/ttyACM0", QStringLiteral("F1"), 1027)}, S::identityMismatch, QStringLiteral("/dev/ttyACM0")},
        {"no ports at all", boundFollower("/dev/ttyACM0", "F1"), {}, S::missing, std::nullopt},
    };
    for (const Case &c : cases) {
        // The last argument chooses the side: false asks for the follower, true for the leader.
        const LeRobotPortBindingResolution resolution = resolveLeRobotPortBinding(c.profile, c.ports, false);
        EXPECT_EQ(resolution.status, c.status) << c.what;
        // The explicit std::optional gives both branches of the conditional one type; a QString
        // and std::nullopt have no common one.
        EXPECT_EQ(resolution.port ? std::optional<QString>(resolution.port->name) : std::nullopt, c.port) << c.what;
        // The leader of the same profile has nothing saved.
        EXPECT_EQ(resolveLeRobotPortBinding(c.profile, c.ports, true).status, S::missing) << c.what;
    }
}

TEST(LeRobotPortBinding, ReconcilingFollowsMovedBoardsAndFillsEmptyIdentities)
{
    // The padded serial number must be recorded as F1, and the absent product id of the second
    // port as absent.
    const QList<SerialPortInfo> ports = {usbPort("/dev/ttyACM0", QStringLiteral(" F1 ")),
                                         usbPort("/dev/ttyACM1", QStringLiteral("L1"), 6790, std::nullopt)};
    const LeRobotProfile unbound = LeRobotProfile().copyWith({
        .followerPort = QStringLiteral("/dev/ttyACM0"),
        .leaderPort = QStringLiteral(" /dev/ttyACM1 "),
        .followerMotorsConfigured = true,
    });
    const LeRobotPortReconciliation filled = reconcileLeRobotPortBindings(unbound, ports);
    EXPECT_TRUE(filled.changed);
    // Comparing whole profiles shows that filling in identities trims the leader's name and leaves
    // the rest alone, such as the motors flag set above.
    EXPECT_TRUE(filled.profile ==
                unbound.copyWith({.leaderPort = QStringLiteral("/dev/ttyACM1"),
                                  .followerPortIdentity = LeRobotPortIdentity{QStringLiteral("F1"), 6790, 29987},
                                  .leaderPortIdentity = LeRobotPortIdentity{QStringLiteral("L1"), 6790, std::nullopt}}));
    // A second pass over its own result must find nothing to do, so repeated scans do not keep
    // reporting a change.
    const LeRobotPortReconciliation again = reconcileLeRobotPortBindings(filled.profile, ports);
    EXPECT_FALSE(again.changed);
    EXPECT_TRUE(again.profile == filled.profile);

    // The boards swapped sockets: each name moves with its board, identities stay.
    const QList<SerialPortInfo> swapped = {usbPort("/dev/ttyACM0", QStringLiteral("L1")),
                                           usbPort("/dev/ttyACM1", QStringLiteral("F1"))};
    // Both old names are still present but belong to the other board, so following names instead
    // of serial numbers would leave the arms exchanged. L1 now reports a product id that its saved
    // identity lacks; it matches all the same.
    const LeRobotPortReconciliation moved = reconcileLeRobotPortBindings(filled.profile, swapped);
    EXPECT_TRUE(moved.changed);
    EXPECT_EQ(moved.profile.followerPort(), QStringLiteral("/dev/ttyACM1"));
    EXPECT_EQ(moved.profile.leaderPort(), QStringLiteral("/dev/ttyACM0"));
    EXPECT_EQ(moved.profile.followerPortIdentity(), filled.profile.followerPortIdentity());
    // An identity that can already track its board is not completed afterwards: the leader's
    // product id stays absent although the port now has one.
    EXPECT_EQ(moved.profile.leaderPortIdentity(), filled.profile.leaderPortIdentity());

    // Unplugged boards change nothing, nor does a port whose board has no serial number.
    EXPECT_FALSE(reconcileLeRobotPortBindings(filled.profile, {}).changed);
    // The leader's port is absent here and its saved name is padded. That padding alone must not
    // count as a change.
    EXPECT_FALSE(reconcileLeRobotPortBindings(unbound, {usbPort("/dev/ttyACM0", std::nullopt)}).changed);
    EXPECT_FALSE(reconcileLeRobotPortBindings(filled.profile, {usbPort("/dev/ttyACM0", QStringLiteral("X"))}).changed)
        << "an identity mismatch is left for the user";
}

TEST(LeRobotPortBinding, BindingRecordsTheChosenPortsIdentity)
{
    const QList<SerialPortInfo> ports = {usbPort("/dev/ttyACM0", QStringLiteral(" L1 ")),
                                         usbPort("/dev/ttyACM1", std::nullopt)};
    // Starts from a leader that is saved but not in the list, so the cases can tell keeping the
    // old identity from replacing it.
    const LeRobotProfile saved = LeRobotProfile().copyWith({
        .leaderPort = QStringLiteral("/dev/ttyACM5"),
        .leaderPortIdentity = LeRobotPortIdentity{QStringLiteral("OLD"), 6790, 29987},
    });
    struct Case {
        const char *what;
        std::optional<QString> name;
        QString port;
        LeRobotPortIdentity identity;
    };
    // The identity follows the chosen name. A listed port gives its own, with a blank serial
    // number if it reports none. An unlisted new name clears it, since the old identity would make
    // a later reconcile move the name back to the OLD board. Choosing the saved name again while
    // its board is unplugged keeps the identity, and no name clears both.
    const std::vector<Case> cases = {
        {"a listed port", QStringLiteral(" /dev/ttyACM0 "), QStringLiteral("/dev/ttyACM0"),
         {QStringLiteral("L1"), 6790, 29987}},
        {"a listed port without serial", QStringLiteral("/dev/ttyACM1"), QStringLiteral("/dev/ttyACM1"),
         {QString(), 6790, 29987}},
        {"an unlisted other name", QStringLiteral("/dev/ttyACM7"), QStringLiteral("/dev/ttyACM7"), {}},
        {"the saved name while unplugged", QStringLiteral(" /dev/ttyACM5"), QStringLiteral("/dev/ttyACM5"),
         saved.leaderPortIdentity()},
        {"no name", std::nullopt, QString(), {}},
    };
    for (const Case &c : cases) {
        const LeRobotProfile bound = bindLeRobotPort(saved, ports, true, c.name);
        EXPECT_EQ(bound.leaderPort(), c.port) << c.what;
        EXPECT_EQ(bound.leaderPortIdentity(), c.identity) << c.what;
        // Putting the two leader fields back must give the saved profile again, which shows that
        // binding touched nothing else.
        EXPECT_TRUE(bound.copyWith({.leaderPort = saved.leaderPort(), .leaderPortIdentity = saved.leaderPortIdentity()}) ==
                    saved)
            << c.what << ": the follower stays";
    }
}

} // namespace
