/*
 * Lets a test run the real MobileNetworkAccess without a phone. Its channel calls land in a
 * handler that records them and replies from per-method queues, its permission requests read a
 * table, and its waits between passes are logged and end at once. Script the answers before the
 * call that needs them, then check the recorded calls, requests and waits.
 */
#pragma once

#include "host_channels/method_channel.h"
#include "mobile/setup/mobile_network_access.h"
#include "mobile/setup/mobile_permissions.h"
#include "support/coro_test_support.h"

#include <QHash>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <deque>
#include <map>
#include <memory>
#include <optional>

// The phone's native side of "orvexdeck/mobile_network", played by a test: each method
// answers its scripted results in turn (the last one repeats); a method with no script
// answers "not implemented". Calls and their arguments are recorded; a gate holds the
// joins.
class ScriptedMobileNetworkPeer {
public:
    static inline const QString kScan = QStringLiteral("scanWifiNetworks");
    static inline const QString kCurrent = QStringLiteral("currentWifiNetwork");
    static inline const QString kConnect = QStringLiteral("connectWifi");
    static inline const QString kSdk = QStringLiteral("androidSdkInt");

    ScriptedMobileNetworkPeer()
    {
        channels.setHandler(OrvexChannels::mobileNetwork,
                            [this](const QString &method, const QVariant &arguments) -> QCoro::Task<MethodCallResult> {
                                // Recorded before the gate, so a test can see that a join has
                                // arrived while it is still held.
                                calls.append(method);
                                callArguments.append(arguments);
                                if (method == kConnect && joinGate)
                                    co_await joinGate->wait();
                                // Looked up after the gate, so an answer scripted while a join is
                                // held still counts for it.
                                auto found = answers.find(method);
                                if (found == answers.end() || found->empty())
                                    co_return MethodCallResult::notImplemented();
                                MethodCallResult result = found->front();
                                // The last answer stays queued: with A and B scripted, three calls
                                // get A, B, B.
                                if (found->size() > 1)
                                    found->pop_front();
                                co_return result;
                            });
    }

    void answer(const QString &method, MethodCallResult result) { answers[method].push_back(std::move(result)); }
    void answerValue(const QString &method, QVariant value) { answer(method, MethodCallResult::success(std::move(value))); }
    void answerError(const QString &method, QString message = {})
    {
        answer(method, MethodCallResult::failure(MethodCallError{QStringLiteral("failed"), std::move(message), {}}));
    }
    // Methods answer "not implemented" again until scripted anew; the handler and joinGate stay as
    // they were.
    void reset()
    {
        answers.clear();
        calls.clear();
        callArguments.clear();
    }
    int count(const QString &method) const { return int(calls.count(method)); }

    // The QVariant parameters let a test put a null or a value of another type in a field; the key
    // is present either way.
    static QVariantMap record(const QString &ssid, QVariant signal, QVariant secure = true, QVariant connected = false)
    {
        return QVariantMap{{QStringLiteral("ssid"), ssid},
                           {QStringLiteral("signalPercent"), signal},
                           {QStringLiteral("secure"), secure},
                           {QStringLiteral("connected"), connected}};
    }

    MethodChannelRegistry channels;
    QHash<QString, std::deque<MethodCallResult>> answers;
    QStringList calls;
    QVariantList callArguments;
    // Not owned: a gate set here must outlive the joins waiting on it. Null lets joins through.
    TestGate *joinGate = nullptr;
};

// The platform's permission prompts, answered from a table (granted when not listed).
class ScriptedMobilePermissions : public MobilePermissions {
public:
    QCoro::Task<MobilePermissionStatus> request(MobilePermission permission) override
    {
        requests.append(permission);
        // Answers are not used up: a permission gets the same status on every request until the
        // table changes.
        const auto found = answers.find(permission);
        co_return found == answers.end() ? MobilePermissionStatus::granted : found->second;
    }

    std::map<MobilePermission, MobilePermissionStatus> answers;
    QList<MobilePermission> requests;
};

// The phone's Wi-Fi access over the scripted peer; the waits between scan passes are
// recorded and take no time.
struct ScriptedMobileNetwork {
    // The access keeps pointers into this object (the peer's channels, and this in the wait
    // callback), so the object must stay at its address and outlive any use of the access.
    explicit ScriptedMobileNetwork(OrvexTargetPlatform platform = OrvexTargetPlatform::IOS)
        : access(std::make_shared<MobileNetworkAccess>(platform, &peer.channels, permissions,
                                                       [this](std::chrono::milliseconds wait) -> QCoro::Task<> {
                                                           waits.append(int(wait.count()));
                                                           co_return;
                                                       }))
    {
    }

    ScriptedMobileNetworkPeer peer;
    std::shared_ptr<ScriptedMobilePermissions> permissions = std::make_shared<ScriptedMobilePermissions>();
    QList<int> waits;
    // Declared last because members are initialised in this order: its constructor arguments need
    // the peer and permissions to exist already.
    std::shared_ptr<MobileNetworkAccess> access;
};
