/*
 * Answers whether a saved device can be reached by racing a simulator check against an SSH login.
 * probeSavedDevice() resolves the host to candidates, starts both checks as detached coroutines
 * and polls their shared verdicts every 10 ms. A yes from either ends the wait, while a no needs
 * both checks to be over. The checks hold copies and shared pointers, so they can run on after the
 * answer is given.
 */
#include "device_setup/login/saved_device_probe.h"

#include "device_setup/login/device_ssh_session.h"
#include "device_setup/login/local_host_resolver.h"
#include "device_setup/login/simulator_probe.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QtConcurrent>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <memory>

namespace {

constexpr auto kSimulatorRetryDelay = std::chrono::milliseconds(140);
constexpr int kSimulatorAttempts = 2;
constexpr auto kPollStep = std::chrono::milliseconds(10);

// Empty while the check is running; afterwards true or false. The poll loop relies on that
// difference.
struct Verdict {
    std::optional<bool> value;
};

QCoro::Task<> simulatorCheck(QStringList candidates, std::chrono::milliseconds timeout, SimulatorCheck probe,
                             std::shared_ptr<Verdict> verdict)
{
    // Candidates are asked one after another, each up to twice with 140 ms between, so two
    // candidates that say no take four requests.
    for (const QString &candidate : candidates) {
        for (int attempt = 0; attempt < kSimulatorAttempts; ++attempt) {
            if (attempt > 0)
                co_await QCoro::sleepFor(kSimulatorRetryDelay);
            bool yes = false;
            try {
                auto asking = probe ? probe(candidate) : probeIsSimulator(candidate, 8080, timeout);
                yes = co_await asking;
            } catch (...) {
                // An exception counts as a no for this attempt only; the remaining attempts and
                // candidates still follow.
                yes = false;
            }
            if (yes) {
                verdict->value = true;
                co_return;
            }
        }
    }
    verdict->value = false;
}

// The address to log in at: an address text as it is; a host name is looked up (off
// the UI thread) rather than replaced by the loopback address.
QCoro::Task<QHostAddress> addressOf(QString host)
{
    const QHostAddress literal(host);
    if (!literal.isNull())
        co_return literal;
    // QHostInfo::fromName() blocks until the lookup ends, so it runs on the thread pool.
    auto lookup = QtConcurrent::run([host] { return QHostInfo::fromName(host); });
    const QHostInfo info = co_await lookup;
    // IPv4 is preferred. Otherwise the first address found is used, or a null address when the
    // lookup found none.
    for (const QHostAddress &address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            co_return address;
    }
    co_return info.addresses().isEmpty() ? QHostAddress() : info.addresses().first();
}

QCoro::Task<bool> sshLogin(SavedDevice device, int sshPort, std::chrono::milliseconds timeout)
{
    const auto &store = DeviceSshCredentialStore::builtIn();
    SystemDeviceSshConnector connector(store, ClientSshConnector::shared(), sshPort, timeout);
    auto resolving = addressOf(device.host);
    const QHostAddress address = co_await resolving;
    if (address.isNull())
        co_return false;
    DiscoveredDevice discovered{device.productType, device.serial, address, device.port, device.lastConnectedAt, false};
    auto connecting = connector.connect(discovered, store.credentialsFor(device.productType));
    // A failed login throws here and becomes a no in loginCheck().
    auto session = co_await connecting;
    // The caller of connect() owns the session, so the probe has to close it once the login has
    // succeeded.
    auto closing = session->close();
    co_await closing;
    co_return true;
}

QCoro::Task<> loginCheck(SavedDevice device, int sshPort, std::chrono::milliseconds timeout,
                         AuthenticatedCheck probe, std::shared_ptr<Verdict> verdict)
{
    bool yes = false;
    try {
        auto asking = probe ? probe(device) : sshLogin(device, sshPort, timeout);
        yes = co_await asking;
    } catch (...) {
        yes = false;
    }
    verdict->value = yes;
}

} // namespace

QCoro::Task<bool> probeSavedDevice(SavedDevice device, int sshPort, std::chrono::milliseconds timeout,
                                   SimulatorCheck simulatorProbe, AuthenticatedCheck authenticatedProbe)
{
    auto resolving = LocalHostResolver::instance().resolveCandidatesAsync(device.host);
    QStringList candidates = co_await resolving;
    // The list is empty when the host text is empty; first() below needs an entry.
    if (candidates.isEmpty())
        candidates = QStringList{device.host};
    // The login tries the first candidate alone, which is loopback for an own address, while the
    // simulator check goes through them all.
    SavedDevice probeDevice = device.copyWith(candidates.first());

    auto simulator = std::make_shared<Verdict>();
    auto login = std::make_shared<Verdict>();
    simulatorCheck(candidates, timeout, simulatorProbe, simulator);
    loginCheck(probeDevice, sshPort, timeout, authenticatedProbe, login);

    // The built-in login check is bounded by the time-out as a whole: a device that
    // accepts the connection and then stalls must not keep the answer pending. (It
    // runs on and closes whatever it opens; its late answer is dropped.)
    QElapsedTimer waited;
    waited.start();
    // The built-in login gets the time-out plus 250 ms, so 4000 ms becomes 4250 ms. A replacement
    // check has no limit (-1), and its verdict is awaited.
    const qint64 loginLimitMs = authenticatedProbe ? -1 : qint64(timeout.count()) + 250;
    for (;;) {
        // An empty verdict does not equal true. Testing for a yes before the limit lets a login
        // that has just succeeded still count.
        if (simulator->value == true || login->value == true)
            co_return true;
        const bool loginOver = login->value.has_value() || (loginLimitMs >= 0 && waited.elapsed() > loginLimitMs);
        if (simulator->value.has_value() && loginOver)
            co_return false;
        co_await QCoro::sleepFor(kPollStep);
    }
}
