/*
 * Turns a login attempt and an optional simulator check into one answer about a saved robot.
 * probeSavedRobot() passes both as callbacks to probeSavedDevice(), which reports back a bool.
 * That bool cannot say why a login failed, so loginCheck() leaves the reason in a LoginFinding
 * that both functions share, and it is read once the probe has ended.
 */
#include "hub/saved_robot_probe.h"

#include "device_setup/login/saved_device_probe.h"
#include "device_tools/ssh/ssh_messages.h"

#include <QHostAddress>

namespace {

struct LoginFinding {
    bool refused = false;
};

QCoro::Task<bool> loginCheck(SavedDevice device, std::shared_ptr<DeviceSshConnector> connector,
                             std::shared_ptr<LoginFinding> finding)
{
    // My Devices probes the address discovery found a robot at: no name lookups here.
    const QHostAddress address(device.host);
    // QHostAddress parses only numeric addresses, so a host saved as "robot.local" is null here
    // and fails this check without a connection attempt.
    if (address.isNull())
        co_return false;
    DiscoveredDevice discovered{device.productType, device.serial, address, device.port, device.lastConnectedAt, false};
    try {
        auto connecting = connector->connect(discovered, std::nullopt);
        auto session = co_await connecting;
        auto closing = session->close();
        co_await closing;
        co_return true;
    } catch (const DeviceSshConnectionException &error) {
        // The server answered: it is there, only its login (or key) needs the user.
        if (error.message() == SshMessages::kLoginFailed || error.message() == SshMessages::kHostKeyChanged) {
            // Both messages count as there, but only a failed login sets the mark; a changed host
            // key ends as Reachable. Other messages fall through to false.
            finding->refused = error.message() == SshMessages::kLoginFailed;
            co_return true;
        }
    } catch (...) {
    }
    co_return false;
}

} // namespace

QCoro::Task<SavedDeviceProbeAnswer> probeSavedRobot(SavedDevice device, std::shared_ptr<DeviceSshConnector> connector,
                                                    std::function<QCoro::Task<bool>(QString host)> simulatorProbe,
                                                    std::chrono::milliseconds timeout)
{
    // Shared with the callback, so a check that outlives this coroutine still has somewhere to
    // write.
    auto finding = std::make_shared<LoginFinding>();
    AuthenticatedCheck login = [connector, finding](SavedDevice target) {
        return loginCheck(std::move(target), connector, finding);
    };
    SimulatorCheck simulator;
    // An empty simulatorProbe must leave simulator empty too: wrapped in the lambda it would look
    // callable and throw std::bad_function_call when run.
    if (simulatorProbe)
        simulator = [simulatorProbe](QString host) { return simulatorProbe(std::move(host)); };
    auto probing = probeSavedDevice(device, 22, timeout, simulator, login);
    const bool reachable = co_await probing;
    if (!reachable)
        co_return SavedDeviceProbeAnswer::Unreachable;
    co_return finding->refused ? SavedDeviceProbeAnswer::LoginRefused : SavedDeviceProbeAnswer::Reachable;
}
