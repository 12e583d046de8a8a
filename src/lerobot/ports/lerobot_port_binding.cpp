/*
 * Decides which present serial port an arm's saved binding means and writes the answer into a copy
 * of the profile. Resolving looks up the saved name first and falls back to a search by serial
 * number. Reconciling resolves both arms against the input profile, then applies the two results
 * in turn and compares the outcome with the input. Binding skips the search and takes the port
 * name from its caller. The profile passed in stays as it was, since changes are made through
 * copyWith.
 */
#include "lerobot/ports/lerobot_port_binding.h"

namespace {

const QString &armPort(const LeRobotProfile &profile, bool leader)
{
    return leader ? profile.leaderPort() : profile.followerPort();
}

const LeRobotPortIdentity &armIdentity(const LeRobotProfile &profile, bool leader)
{
    return leader ? profile.leaderPortIdentity() : profile.followerPortIdentity();
}

LeRobotProfile withArm(const LeRobotProfile &profile, bool leader, const QString &port,
                       const LeRobotPortIdentity &identity)
{
    if (leader)
        return profile.copyWith({.leaderPort = port, .leaderPortIdentity = identity});
    return profile.copyWith({.followerPort = port, .followerPortIdentity = identity});
}

// An absent id stays absent instead of becoming 0, so matching can tell "not reported" from a real
// value.
std::optional<qint64> widened(std::optional<int> id) { return id ? std::optional<qint64>(*id) : std::nullopt; }

bool identityMatches(const LeRobotPortIdentity &identity, const SerialPortInfo &port)
{
    return identity.matches(port.serialNumber, widened(port.vendorId), widened(port.productId));
}

// The result points into ports and is valid only while that list is unchanged. The first match
// wins. Only the listed names are trimmed here, so the caller must trim its own.
const SerialPortInfo *portNamed(const QList<SerialPortInfo> &ports, const QString &trimmedName)
{
    for (const SerialPortInfo &port : ports)
        if (port.name.trimmed() == trimmedName)
            return &port;
    return nullptr;
}

// A missing, mismatched or ambiguous port leaves the saved name and identity alone, so a board
// that is plugged in again later can still be found.
LeRobotProfile applyResolution(const LeRobotProfile &profile, bool leader,
                               const LeRobotPortBindingResolution &resolution)
{
    const bool bound = resolution.status == LeRobotPortBindingStatus::available ||
                       resolution.status == LeRobotPortBindingStatus::remapped;
    if (!bound || !resolution.port)
        return profile;
    const SerialPortInfo &port = *resolution.port;
    const LeRobotPortIdentity &identity = armIdentity(profile, leader);
    // Profiles bound before identities were kept, or while the board was unplugged,
    // learn the identity the first time the board is seen under its name.
    const bool fill = identity.serialNumber.trimmed().isEmpty() && !port.serialNumber.value_or(QString()).trimmed().isEmpty();
    // With nothing to learn, the profile is returned untouched: a saved name with blanks around it
    // is not rewritten and does not count as a change.
    if (resolution.status == LeRobotPortBindingStatus::available && !fill)
        return profile;
    return withArm(profile, leader, port.name.trimmed(), fill ? leRobotPortIdentityOf(port) : identity);
}

} // namespace

LeRobotPortIdentity leRobotPortIdentityOf(const SerialPortInfo &port)
{
    return {port.serialNumber.value_or(QString()).trimmed(), widened(port.vendorId), widened(port.productId)};
}

LeRobotPortBindingResolution resolveLeRobotPortBinding(const LeRobotProfile &profile,
                                                       const QList<SerialPortInfo> &ports, bool leader)
{
    const QString saved = armPort(profile, leader).trimmed();
    const LeRobotPortIdentity &identity = armIdentity(profile, leader);
    // A blank saved name resolves to missing even when an identity is stored: an identity alone
    // does not bind an arm.
    if (saved.isEmpty())
        return {};
    const SerialPortInfo *byName = portNamed(ports, saved);
    // Without a serial number there is nothing to check the name against, so the name alone
    // decides.
    if (byName && (!identity.canTrack() || identityMatches(identity, *byName)))
        return {LeRobotPortBindingStatus::available, *byName};
    // Example: the arm was saved as COM3 with serial A1. If A1 is now only on COM5, the result is
    // remapped to COM5; if it is on COM5 and COM6, ambiguous; if it is nowhere and COM3 reports
    // B2, identityMismatch.
    if (identity.canTrack()) {
        QList<const SerialPortInfo *> candidates;
        for (const SerialPortInfo &port : ports)
            if (identityMatches(identity, port))
                candidates << &port;
        if (candidates.size() == 1)
            return {LeRobotPortBindingStatus::remapped, *candidates.front()};
        if (candidates.size() > 1)
            return {LeRobotPortBindingStatus::ambiguous, std::nullopt};
        if (byName)
            return {LeRobotPortBindingStatus::identityMismatch, *byName};
    }
    return {};
}

LeRobotPortReconciliation reconcileLeRobotPortBindings(const LeRobotProfile &profile,
                                                       const QList<SerialPortInfo> &ports)
{
    const LeRobotPortBindingResolution follower = resolveLeRobotPortBinding(profile, ports, false);
    const LeRobotPortBindingResolution leader = resolveLeRobotPortBinding(profile, ports, true);
    LeRobotProfile reconciled = applyResolution(profile, false, follower);
    reconciled = applyResolution(reconciled, true, leader);
    const bool changed = reconciled.followerPort() != profile.followerPort() ||
                         reconciled.leaderPort() != profile.leaderPort() ||
                         reconciled.followerPortIdentity() != profile.followerPortIdentity() ||
                         reconciled.leaderPortIdentity() != profile.leaderPortIdentity();
    return {reconciled, changed};
}

LeRobotProfile bindLeRobotPort(const LeRobotProfile &profile, const QList<SerialPortInfo> &ports, bool leader,
                               const std::optional<QString> &portName)
{
    const QString name = portName.value_or(QString()).trimmed();
    LeRobotPortIdentity identity;
    // An unlisted name other than the saved one gets an empty identity; keeping the old serial
    // number would let the next reconciliation move the arm back to the old board.
    if (const SerialPortInfo *port = portNamed(ports, name))
        identity = leRobotPortIdentityOf(*port);
    else if (name == armPort(profile, leader).trimmed())
        identity = armIdentity(profile, leader); // the board is unplugged, not replaced
    return withArm(profile, leader, name, identity);
}
