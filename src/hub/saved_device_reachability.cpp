/*
 * Decides for each saved robot whether it answers now, and at which address. setDevices() and
 * setDiscoverer() lead to probeAll(), which resets the results and starts runPass(); that runs
 * verifyWithDiscovery() with a simulator probe per robot beside it, and finishPass() closes the
 * pass. The steps of one pass share a PassState, whose confirmed ids let later steps skip robots
 * already found. QCoro tasks start when called, so creating several and awaiting them afterwards
 * runs them side by side. The object may be destroyed during a co_await, so self is checked before
 * members are used again.
 */
#include "hub/saved_device_reachability.h"

#include "hub/saved_device_discovery.h"

#include "device_setup/discovery/discovered_device_merge.h"
#include "device_setup/login/device_identity.h"
#include "device_setup/login/local_host_resolver.h"
#include "hub/time_limited.h"

#include <QHostAddress>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

const QString kLoopback = QStringLiteral("127.0.0.1");
QString identityKeyOf(const SavedDevice &device) { return deviceIdentityKey(savedDeviceAsDiscovered(device)); }

} // namespace

// Outcome of verifying one saved robot against one discovered device. resolved is the record with
// the discovered address, filled only when online is true; loginRefused implies online.
struct SavedDeviceReachability::Verification {
    SavedDevice device;
    std::optional<SavedDevice> resolved;
    bool online = false;
    bool simulator = false;
    bool loginRefused = false;
};

// What one discovery verification has learnt so far, shared by its rounds, matching
// steps and fallbacks.
struct SavedDeviceReachability::PassState {
    QList<SavedDevice> network;
    DiscoveredDeviceMap discovered;
    QSet<QString> confirmed;

    // Confirmed ids are taken from network, so with distinct ids equal counts mean no robot is
    // left.
    bool allConfirmed() const { return confirmed.size() >= network.size(); }
};

// Fills in a private cache, the system clock and a resolver where the caller gave none. A cache
// passed in is shared, so simulator ids found here stay known to its other holders.
SavedDeviceReachability::SavedDeviceReachability(SavedDeviceReachabilityServices services,
                                                 SavedDeviceReachabilityOptions options,
                                                 std::shared_ptr<MyDevicesProbeCache> cache, QObject *parent)
    : QObject(parent), services_(std::move(services)), options_(options), cache_(std::move(cache))
{
    if (!cache_)
        cache_ = std::make_shared<MyDevicesProbeCache>();
    if (!services_.clock)
        services_.clock = HubClock::system();
    if (!services_.resolveCandidates)
        services_.resolveCandidates = [](QString host) {
            return LocalHostResolver::instance().resolveCandidatesAsync(std::move(host));
        };
}

SavedDeviceReachability::~SavedDeviceReachability() = default;

// The separators keep neighbouring values apart: host "a1" with port 2 differs from host "a" with
// port 12. Sorting makes the list's order irrelevant, so moving a card starts no new pass; neither
// does a new username or connection time, which are left out.
QString SavedDeviceReachability::signatureFor(const QList<SavedDevice> &devices)
{
    QStringList entries;
    for (const SavedDevice &device : devices)
        entries.append(QStringList{device.id, device.productType, device.serial, device.host,
                                   QString::number(device.port)}
                           .join(QChar(0x0000)));
    std::sort(entries.begin(), entries.end());
    return entries.join(QChar(0x0001));
}

// A changed list is announced before it is probed, and ids not probed yet read as Probing through
// reachOf(). The signature is stored before the deferred probe, so a repeat of the same list
// queues no second one.
void SavedDeviceReachability::setDevices(const QList<SavedDevice> &devices)
{
    devices_ = devices;
    const QString signature = signatureFor(devices);
    if (!started_) {
        started_ = true;
        deviceSignature_ = signature;
        probeAll(false);
        return;
    }
    if (signature == deviceSignature_) {
        Q_EMIT changed();
        return;
    }
    deviceSignature_ = signature;
    Q_EMIT changed();
    runLater([this] { probeAll(true); });
}

void SavedDeviceReachability::setDiscoverer(std::shared_ptr<TargetedStreamingDeviceDiscoverer> discoverer)
{
    if (discoverer == services_.discoverer)
        return;
    services_.discoverer = std::move(discoverer);
    if (started_)
        runLater([this] { probeAll(true); });
}

// Clearing shown_ makes isCurrent() false for every pass and turns work still queued by runLater()
// into a no-op; nothing sets it again.
void SavedDeviceReachability::close()
{
    shown_ = false;
}

SavedDeviceReach SavedDeviceReachability::reachOf(const QString &id) const
{
    return reach_.value(id, SavedDeviceReach::Probing);
}

SavedDevice SavedDeviceReachability::resolvedDevice(const SavedDevice &device) const
{
    return resolved_.value(device.id, device);
}

QList<SavedDevice> SavedDeviceReachability::networkDevices() const
{
    QList<SavedDevice> network;
    for (const SavedDevice &device : devices_)
        if (!isSavedBoard(device))
            network.append(device);
    return network;
}

void SavedDeviceReachability::runLater(std::function<void()> work)
{
    // The work captures this and may come due after the object was destroyed or closed, so both
    // are checked when it runs.
    QPointer<SavedDeviceReachability> self(this);
    auto guarded = [self, work = std::move(work)] {
        if (self && self->shown_)
            work();
    };
    if (services_.afterFrame)
        services_.afterFrame(this, guarded);
    else
        QTimer::singleShot(0, this, guarded);
}

void SavedDeviceReachability::probeAll(bool force)
{
    if (!shown_)
        return;
    // Requests made during a pass collapse into one flag: three forced calls still cause a single
    // further pass, and unforced ones are dropped.
    if (probing_) {
        if (force)
            pendingRecheck_ = true;
        return;
    }
    const int pass = ++generation_;
    probing_ = true;
    // Simulators known from earlier passes are marked from the start, before a probe answers; ids
    // no longer listed are filtered out below.
    simulatorIds_ = cache_->simulatorIds();

    QSet<QString> ids;
    for (const SavedDevice &device : std::as_const(devices_))
        ids.insert(device.id);
    simulatorIds_.removeIf([&](const QString &id) { return !ids.contains(id); });
    reach_.clear();
    resolved_.clear();
    loginRefusedIds_.clear();
    for (const SavedDevice &device : std::as_const(devices_)) {
        reach_.insert(device.id, !isSavedBoard(device) ? SavedDeviceReach::Probing : SavedDeviceReach::Local);
        resolved_.insert(device.id, device);
    }
    Q_EMIT changed();
    runPass(pass, networkDevices());
}

// verifying is already under way when the simulator probes are launched, so they run together.
// Only verifying is awaited: a slow simulator probe does not hold up the end of the pass and may
// still add its mark afterwards.
QCoro::Task<> SavedDeviceReachability::runPass(int pass, QList<SavedDevice> network)
{
    QPointer<SavedDeviceReachability> self(this);
    if (network.isEmpty()) {
        finishPass(pass);
        co_return;
    }
    auto verifying = verifyWithDiscovery(pass, network, services_.discoverer);
    for (const SavedDevice &device : std::as_const(network))
        probeSimulator(device);
    co_await verifying;
    if (self)
        finishPass(pass);
}

// The flag is cleared before the next pass is queued, or that pass would ask for yet another when
// it finishes. probeAll() is called without force, so if another request has started a pass by
// then, no extra one follows.
void SavedDeviceReachability::finishPass(int pass)
{
    if (!isCurrent(pass))
        return;
    const bool again = pendingRecheck_;
    pendingRecheck_ = false;
    probing_ = false;
    Q_EMIT changed();
    if (again)
        runLater([this] { probeAll(false); });
}

// Each round starts the saved-address check, merges discovery snapshots as they stream in and
// verifies matches after each one, so cards can turn online before the stream ends. The rounds
// stop early once all robots are confirmed; with the default of three, at most two pauses of 500
// ms lie between them.
QCoro::Task<> SavedDeviceReachability::verifyWithDiscovery(
    int pass, QList<SavedDevice> network, std::shared_ptr<TargetedStreamingDeviceDiscoverer> discoverer)
{
    QPointer<SavedDeviceReachability> self(this);
    auto state = std::make_shared<PassState>();
    state->network = network;

    // Saved IPv4 addresses are asked directly; names and IPv6 addresses are left to
    // the broadcast (no name lookups).
    QList<QHostAddress> targets;
    for (const SavedDevice &device : std::as_const(network)) {
        const QHostAddress address(device.host);
        if (!address.isNull() && address.protocol() == QAbstractSocket::IPv4Protocol && !targets.contains(address))
            targets.append(address);
    }

    const int rounds = std::max(1, options_.discoveryRounds);
    for (int round = 1; round <= rounds; ++round) {
        if (!self || !isCurrent(pass))
            co_return;
        // Started before the stream is read and awaited after it ends, so a simulator on this
        // computer can come online while discovery is still running.
        auto fallback = verifySavedAddressFallback(pass, state);

        std::shared_ptr<DiscoveredDeviceStream> stream;
        try {
            if (discoverer)
                stream = discoverer->discoverTargetsStream(targets);
        } catch (...) {
            stream.reset();
        }
        while (stream) {
            std::optional<QList<DiscoveredDevice>> snapshot;
            try {
                auto pulling = stream->next();
                snapshot = co_await pulling;
            } catch (...) {
                snapshot.reset();
            }
            // No value means the stream ended or threw; either way the devices merged so far are
            // kept.
            if (!snapshot)
                break;
            if (!self || !isCurrent(pass)) {
                stream->cancel();
                co_return;
            }
            for (const DiscoveredDevice &device : std::as_const(*snapshot))
                mergeDevice(state->discovered, device);
            auto matching = verifyDiscoveredMatches(pass, state);
            co_await matching;
            if (!self)
                co_return;
        }

        co_await fallback;
        if (!self || !isCurrent(pass))
            co_return;
        if (state->allConfirmed())
            co_return;
        if (round == rounds)
            break;
        // Devices found earlier whose probe failed get another try before the pause; the last
        // round has already left the loop.
        auto matching = verifyDiscoveredMatches(pass, state);
        co_await matching;
        if (!self || !isCurrent(pass))
            co_return;
        if (state->allConfirmed())
            co_return;
        if (options_.discoveryRoundDelay.count() > 0) {
            auto clock = services_.clock;
            auto pausing = clock->sleep(options_.discoveryRoundDelay);
            co_await pausing;
        }
    }

    if (!self || !isCurrent(pass))
        co_return;
    // Offline is given only here, so a robot stays Probing while a further round could still find
    // it.
    for (const SavedDevice &device : std::as_const(network))
        if (!state->confirmed.contains(device.id))
            reach_.insert(device.id, SavedDeviceReach::Offline);
    Q_EMIT changed();
}

// Tries robots not yet confirmed against the devices merged so far. All probes start in the loop
// below and run together; their results are applied only after the slowest has answered, then
// announced with one signal.
QCoro::Task<> SavedDeviceReachability::verifyDiscoveredMatches(int pass, std::shared_ptr<PassState> state)
{
    QPointer<SavedDeviceReachability> self(this);
    // Starting with the identities of confirmed robots keeps a device that already stands for one
    // saved record from verifying a second record with the same identity.
    QSet<QString> taken;
    for (const SavedDevice &device : std::as_const(state->network))
        if (state->confirmed.contains(device.id))
            taken.insert(identityKeyOf(device));

    // One discovered device verifies at most one saved device per step: the first
    // unconfirmed one in list order with its identity.
    std::vector<QCoro::Task<Verification>> running;
    for (const SavedDevice &device : std::as_const(state->network)) {
        if (state->confirmed.contains(device.id))
            continue;
        const QString key = identityKeyOf(device);
        const DiscoveredDevice *found = state->discovered.find(key);
        if (!found || taken.contains(key))
            continue;
        taken.insert(key);
        // *found is copied into the coroutine, so later merges into the map cannot change or
        // invalidate what it probes.
        running.push_back(verifyDiscoveredDevice(device, *found, services_, options_));
    }
    std::vector<Verification> results;
    for (auto &task : running) {
        Verification result = co_await std::move(task);
        results.push_back(std::move(result));
    }
    if (!self || !isCurrent(pass))
        co_return;
    bool any = false;
    for (const Verification &result : results) {
        if (!result.online || !result.resolved)
            continue;
        any = true;
        state->confirmed.insert(result.device.id);
        if (result.simulator) {
            cache_->addSimulator(result.device.id);
            simulatorIds_.insert(result.device.id);
        }
        if (result.loginRefused)
            loginRefusedIds_.insert(result.device.id);
        reach_.insert(result.device.id, SavedDeviceReach::Online);
        resolved_.insert(result.device.id, *result.resolved);
    }
    if (any || !results.empty())
        Q_EMIT changed();
}

// For a device on this computer a simulator is asked for first, at loopback before the discovered
// address, and a yes confirms it without a login probe. Otherwise the login probe runs against the
// saved record with its host replaced by the discovered address. A refused login still counts as
// online, since something answered there.
QCoro::Task<SavedDeviceReachability::Verification> SavedDeviceReachability::verifyDiscoveredDevice(
    SavedDevice saved, DiscoveredDevice discovered, SavedDeviceReachabilityServices services,
    SavedDeviceReachabilityOptions options)
{
    const QString address = discovered.address.toString();
    const SavedDevice candidate = saved.copyWith(address);
    if (discovered.isLocal) {
        QStringList hosts{kLoopback};
        if (address != kLoopback)
            hosts.append(address);
        auto asking = anySimulator(hosts, services.simulatorProbe);
        if (co_await asking)
            co_return Verification{saved, candidate, true, true, false};
    }
    auto probing = probeDevice(candidate, services, options);
    const SavedDeviceProbeAnswer answer = co_await probing;
    const bool online = answer != SavedDeviceProbeAnswer::Unreachable;
    co_return Verification{saved, online ? std::optional<SavedDevice>(candidate) : std::nullopt, online, false,
                           answer == SavedDeviceProbeAnswer::LoginRefused};
}

// Tries at least once, pausing before each repeat but not before the first try. A probe that runs
// out of time counts as unreachable and is repeated: with the defaults a silent robot takes about
// 5000 + 180 + 5000 = 10180 ms.
QCoro::Task<SavedDeviceProbeAnswer> SavedDeviceReachability::probeDevice(SavedDevice device,
                                                                         SavedDeviceReachabilityServices services,
                                                                         SavedDeviceReachabilityOptions options)
{
    const int attempts = std::max(1, options.probeAttempts);
    auto clock = services.clock;
    auto probe = services.savedDeviceProbe;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0 && options.probeRetryDelay.count() > 0) {
            auto pausing = clock->sleep(options.probeRetryDelay);
            co_await pausing;
        }
        if (!probe)
            co_return SavedDeviceProbeAnswer::Unreachable;
        auto asking = withinTimeLimit(probe(device), options.probeTimeout, clock);
        const std::optional<SavedDeviceProbeAnswer> answer = co_await asking;
        // A refused login is not tried again: repeated failures lock accounts.
        if (answer && *answer != SavedDeviceProbeAnswer::Unreachable)
            co_return *answer;
    }
    co_return SavedDeviceProbeAnswer::Unreachable;
}

// Asks the saved addresses of unconfirmed robots without waiting for discovery. A yes marks the
// robot as both online and a simulator, and its saved record, unchanged, becomes the resolved one.
QCoro::Task<> SavedDeviceReachability::verifySavedAddressFallback(int pass, std::shared_ptr<PassState> state)
{
    QPointer<SavedDeviceReachability> self(this);
    QList<SavedDevice> unconfirmed;
    std::vector<QCoro::Task<bool>> running;
    for (const SavedDevice &device : std::as_const(state->network)) {
        if (state->confirmed.contains(device.id))
            continue;
        unconfirmed.append(device);
        running.push_back(probeSavedEndpoint(device, services_, options_));
    }
    QList<bool> online;
    for (auto &task : running) {
        const bool yes = co_await std::move(task);
        online.append(yes);
    }
    if (!self || !isCurrent(pass))
        co_return;
    bool any = false;
    for (qsizetype i = 0; i < unconfirmed.size(); ++i) {
        if (!online[i])
            continue;
        const SavedDevice &device = unconfirmed[i];
        any = true;
        state->confirmed.insert(device.id);
        cache_->addSimulator(device.id);
        simulatorIds_.insert(device.id);
        reach_.insert(device.id, SavedDeviceReach::Online);
        resolved_.insert(device.id, device);
    }
    if (any)
        Q_EMIT changed();
}

QCoro::Task<bool> SavedDeviceReachability::probeSavedEndpoint(SavedDevice device,
                                                              SavedDeviceReachabilityServices services,
                                                              SavedDeviceReachabilityOptions options)
{
    auto resolving = candidatesFor(device.host, services, options.resolveLimit);
    const QStringList candidates = co_await resolving;
    // Only a simulator on this computer is confirmed without discovery.
    if (!candidates.contains(kLoopback))
        co_return false;
    auto asking = anySimulator(candidates, services.simulatorProbe);
    co_return co_await asking;
}

// Also marks simulators on other computers, but leaves reach_ alone: the mark says what the robot
// is, not that it is online.
QCoro::Task<> SavedDeviceReachability::probeSimulator(SavedDevice device)
{
    QPointer<SavedDeviceReachability> self(this);
    const auto services = services_;
    auto resolving = candidatesFor(device.host, services, options_.resolveLimit);
    const QStringList candidates = co_await resolving;
    auto asking = anySimulator(candidates, services.simulatorProbe);
    const bool yes = co_await asking;
    if (yes && self && shown_)
        markSimulator(device.id);
}

void SavedDeviceReachability::markSimulator(const QString &id)
{
    cache_->addSimulator(id);
    simulatorIds_.insert(id);
    Q_EMIT changed();
}

// Falls back to the host as saved when there is no resolver, when it exceeds the limit or when it
// returns nothing, so callers get at least one host to ask.
QCoro::Task<QStringList> SavedDeviceReachability::candidatesFor(QString host,
                                                                SavedDeviceReachabilityServices services,
                                                                std::chrono::milliseconds limit)
{
    if (!services.resolveCandidates)
        co_return QStringList{host};
    auto resolving = withinTimeLimit(services.resolveCandidates(host), limit, services.clock);
    const std::optional<QStringList> candidates = co_await resolving;
    if (!candidates || candidates->isEmpty())
        co_return QStringList{host};
    co_return *candidates;
}

// Asks the hosts one at a time and stops at the first yes, so their order matters. A probe that
// throws counts as a no, and the next host is still asked.
QCoro::Task<bool> SavedDeviceReachability::anySimulator(QStringList hosts,
                                                        std::function<QCoro::Task<bool>(QString host)> probe)
{
    if (!probe)
        co_return false;
    for (const QString &host : std::as_const(hosts)) {
        bool yes = false;
        try {
            auto asking = probe(host);
            yes = co_await asking;
        } catch (...) {
            yes = false;
        }
        if (yes)
            co_return true;
    }
    co_return false;
}
