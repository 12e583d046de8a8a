/*
 * Builds a wizard whose network, login, dialogs and time are all fakes that a test can script and
 * inspect. The rig's constructor wires them into one services struct, and start() makes a
 * controller from it and logs hand-overs. Answers are set in public fields, while calls are logged
 * in others beside them. Since the callbacks capture the rig, it has to outlive the wizard, so
 * tests declare it first.
 */
#pragma once

#include "hub/setup_wizard/device_scan_panel_model.h"
#include "hub/setup_wizard/jetson_setup_controller.h"
#include "hub/setup_wizard/wifi_connect_panel_model.h"

#include "../fake_hub_clock.h"
#include "../hub_rig.h"

#include <functional>
#include <optional>
#include <vector>

// Fakes of everything the wizard talks to, over a clock the test moves.

// Answers each scan with the next scripted list (the last one repeats), or fails.
class FakeWifiScanner : public WifiScanner {
public:
    std::vector<QList<WifiNetwork>> answers;
    bool fail = false;
    TestGate *gate = nullptr;
    int scans = 0;

    QCoro::Task<QList<WifiNetwork>> scan() override
    {
        // The index is taken before the gate, so a scan that is held or fails still uses up its
        // place in the script.
        const int index = scans++;
        if (gate)
            co_await gate->wait();
        // Read after the gate, so a test can decide the outcome while the scan is waiting.
        if (fail)
            throw WifiConnectionException(QStringLiteral("扫描失败"));
        if (answers.empty())
            co_return QList<WifiNetwork>();
        // With two answers, scans 0 and 1 get their own list, and scan 2 and later get min(2, 1) =
        // 1, the second list again.
        co_return QList<WifiNetwork>(answers[std::min<size_t>(size_t(index), answers.size() - 1)]);
    }
};

// The fake Wi-Fi service: records each join and succeeds unless `failure` throws.
class FakeWifiConnector : public WifiConnector {
public:
    std::vector<WifiConnectionRequest> requests;
    std::function<void()> failure;
    TestGate *gate = nullptr;

    QCoro::Task<> connect(WifiConnectionRequest request) override
    {
        requests.push_back(request);
        if (gate)
            co_await gate->wait();
        // `failure` is expected to throw; if it returns normally, the join counts as a success.
        if (failure)
            failure();
    }
};

// Discovery runs played on the fake clock: each run's snapshots after their pauses, then
// the run's tail; the run ends 6400 ms after it started, as the system scan does.
class ScriptedSetupDiscoverer : public DeviceDiscoverer {
public:
    struct Run {
        std::vector<std::pair<qint64, QList<DiscoveredDevice>>> snapshots; // pause before, snapshot
        qint64 lengthMs = 6400;
    };

    explicit ScriptedSetupDiscoverer(std::shared_ptr<FakeHubClock> clock) : clock_(std::move(clock)) {}

    std::function<Run(int runIndex)> script;
    std::vector<qint64> runStarts;

    std::shared_ptr<DiscoveredDeviceStream> discoverStream() override
    {
        // The index is the number of runs started before this one, so the first run gets 0.
        const int index = int(runStarts.size());
        runStarts.push_back(clock_->elapsedMs());
        auto stream = std::make_shared<DiscoveredDeviceStream>();
        // Nobody keeps the returned task. The coroutine holds its own references to the stream and
        // the clock, so it does not depend on this object while it sleeps. Without a script the
        // run is empty and lasts the default length.
        play(stream, script ? script(index) : Run{}, clock_);
        return stream;
    }
    QCoro::Task<QList<DiscoveredDevice>> discoverTargets(QList<QHostAddress>) override { co_return {}; }
    std::shared_ptr<DiscoveredDeviceStream> discoverTargetsStream(QList<QHostAddress>) override
    {
        auto stream = std::make_shared<DiscoveredDeviceStream>();
        // Returned already closed, so a caller sees a finished run without devices instead of
        // waiting for one.
        stream->close();
        return stream;
    }

private:
    static QCoro::Task<> play(std::shared_ptr<DiscoveredDeviceStream> stream, Run run,
                              std::shared_ptr<FakeHubClock> clock)
    {
        qint64 spent = 0;
        for (const auto &[pause, snapshot] : run.snapshots) {
            auto pausing = clock->sleep(std::chrono::milliseconds(pause));
            co_await pausing;
            spent += pause;
            stream->add(snapshot);
        }
        // Fills the run up to its full length: one snapshot after 2000 ms leaves 4400 ms, three
        // pauses of 100 ms leave 6100 ms. If the pauses exceed the length, the tail is 0 and the
        // run ends after its last snapshot.
        auto tail = clock->sleep(std::chrono::milliseconds(std::max<qint64>(0, run.lengthMs - spent)));
        co_await tail;
        stream->close();
    }

    std::shared_ptr<FakeHubClock> clock_;
};

inline WifiNetwork network(QString ssid, std::optional<int> signal, bool secure, bool connected = false)
{
    return WifiNetwork{std::move(ssid), signal, secure, connected};
}

inline DiscoveredDevice robotAt(QString serial, QString address, QString type = QStringLiteral("JETSON_NANO"))
{
    return DiscoveredDevice{std::move(type), std::move(serial), QHostAddress(address), 9027, kNow, false};
}

class SetupWizardRig {
public:
    SetupWizardRig()
    {
        services.discoverer = discoverer;
        services.sshConnector = connector;
        services.wifiScanner = scanner;
        services.wifiConnector = wifiConnector;
        services.clock = clock;
        services.simulatorProbe = [this](QString host) -> QCoro::Task<bool> {
            probedHosts.append(host);
            co_return simulatorHosts.contains(host);
        };
        services.askWifiPassword = [this]() -> QCoro::Task<std::optional<QString>> {
            ++passwordPrompts;
            co_return std::optional<QString>(wifiPassword);
        };
        services.askManualLogin = [this](QString address,
                                         QString initialUsername) -> QCoro::Task<std::optional<DeviceSshCredentials>> {
            manualPrompts.append(address + u'|' + initialUsername);
            if (manualGate)
                co_await manualGate->wait();
            // Read after the gate, so it is the value at the moment the dialog closes, not when it
            // opened.
            co_return std::optional<DeviceSshCredentials>(manualLogin);
        };
        services.confirmNonDeviceWifi = [this]() -> QCoro::Task<bool> {
            ++confirmations;
            co_return bool(confirmAnswer);
        };
    }

    std::unique_ptr<JetsonSetupController> start()
    {
        auto wizard = std::make_unique<JetsonSetupController>(services);
        wizard->setOnConnected([this](DiscoveredDevice device, DeviceSshCredentials credentials,
                                      std::shared_ptr<DeviceSshSession> session, std::optional<QRectF> rect) {
            // The stored session pointer keeps the session alive after the wizard is gone, so
            // tests can still inspect or close it.
            handedOver.push_back(HandOver{device, credentials, session, rect});
        });
        return wizard;
    }

    // Walks a fresh wizard to the scan step over a connected robot hotspot.
    void toScanStep(JetsonSetupController &wizard)
    {
        // Leaves step 0. The network below is marked connected and is a hotspot, so it needs
        // neither a join nor a confirmation, and the second action reaches step 2 without moving
        // the clock.
        wizard.handlePrimaryAction();
        wizard.selectWifiNetwork(network(QStringLiteral("ZQ-robot"), 80, true, true));
        wizard.handlePrimaryAction();
    }

    struct HandOver {
        DiscoveredDevice device;
        DeviceSshCredentials credentials;
        std::shared_ptr<DeviceSshSession> session;
        std::optional<QRectF> rect;
    };

    // Has to stay above `discoverer`, whose initializer uses it: members are initialized in the
    // order they are declared.
    std::shared_ptr<FakeHubClock> clock = std::make_shared<FakeHubClock>(kNow);
    std::shared_ptr<ScriptedSetupDiscoverer> discoverer = std::make_shared<ScriptedSetupDiscoverer>(clock);
    std::shared_ptr<ScriptedDeviceConnector> connector = std::make_shared<ScriptedDeviceConnector>();
    std::shared_ptr<FakeWifiScanner> scanner = std::make_shared<FakeWifiScanner>();
    std::shared_ptr<FakeWifiConnector> wifiConnector = std::make_shared<FakeWifiConnector>();
    SetupWizardServices services;

    QStringList simulatorHosts;
    QStringList probedHosts;
    // No value stands for a dialog closed without an answer; the same holds for `manualLogin`.
    std::optional<QString> wifiPassword;
    int passwordPrompts = 0;
    QStringList manualPrompts;
    std::optional<DeviceSshCredentials> manualLogin;
    TestGate *manualGate = nullptr;
    bool confirmAnswer = false;
    int confirmations = 0;
    std::vector<HandOver> handedOver;
};
