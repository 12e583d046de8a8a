// The phone's Wi-Fi access over a scripted native side: the permissions each platform
// asks for, the scan passes and the rules that turn the native records into one sorted
// list, and every failure's sentence.
#include "support/await_task.h"
#include "support/scripted_mobile_network_peer.h"

#include <gtest/gtest.h>

namespace {

using Peer = ScriptedMobileNetworkPeer;


// Only the names are kept, in list order, so one comparison checks both which networks came back
// and how they were sorted.
QStringList names(const QList<WifiNetwork> &networks)
{
    QStringList result;
    for (const WifiNetwork &network : networks)
        result.append(network.ssid);
    return result;
}

// The failure of a task, as the exception's message and permission state.
template<typename T>
std::pair<QString, std::optional<MobileNetworkPermissionState>> failureOf(QCoro::Task<T> task)
{
    // Handlers are tried from the top, so the type that carries a permission state comes before
    // the general one. Anything neither handler matches leaves this helper and fails the test. The
    // general branch uses toString(), which puts the type's name around the sentence, as in
    // MobileNetworkRecordException(...).
    try {
        awaitTask(std::move(task));
    } catch (const MobileNetworkException &error) {
        return {error.message(), error.permissionState()};
    } catch (const OrvexException &error) {
        return {error.toString(), std::nullopt};
    }
    // A task that ends normally yields this text, which no expectation contains, so a failure that
    // does not happen shows as a mismatch.
    return {QStringLiteral("(no failure)"), std::nullopt};
}

TEST(MobileNetworkAccess, EachPlatformAsksForThePermissionsItNeeds)
{
    using P = MobilePermission;
    using S = MobilePermissionStatus;
    using State = MobileNetworkPermissionState;
    // An empty sdk means that no answer is scripted for the version question. A permission left
    // out of answers is granted: the SDK 33 rows list none and still expect granted. The asked
    // list is compared in order and must be complete.
    struct Case {
        const char *name;
        OrvexTargetPlatform platform;
        std::optional<MethodCallResult> sdk;
        std::map<P, S> answers;
        QList<P> asked;
        State state;
    };
    // SDK 33 asks only for nearby devices and SDK 30 only for location. With no usable version,
    // nearby devices comes first and location follows if that was refused, but a permanent denial
    // ends the asking at once. The last answer decides: nearby denied, then location granted gives
    // granted. Limited, restricted and provisional do not count as granted.
    const std::vector<Case> cases{
        {"SDK 33 as text", OrvexTargetPlatform::Android, MethodCallResult::success(QStringLiteral("33")), {},
         {P::nearbyWifiDevices}, State::granted},
        {"SDK 33.4 as a number", OrvexTargetPlatform::Android, MethodCallResult::success(33.4), {},
         {P::nearbyWifiDevices}, State::granted},
        {"SDK 30", OrvexTargetPlatform::Android, MethodCallResult::success(30), {{P::locationWhenInUse, S::restricted}},
         {P::locationWhenInUse}, State::denied},
        {"no SDK answer, nearby denied", OrvexTargetPlatform::Android, std::nullopt, {{P::nearbyWifiDevices, S::denied}},
         {P::nearbyWifiDevices, P::locationWhenInUse}, State::granted},
        {"SDK error, nearby permanently denied", OrvexTargetPlatform::Android,
         MethodCallResult::failure(MethodCallError{QStringLiteral("x"), {}, {}}),
         {{P::nearbyWifiDevices, S::permanentlyDenied}}, {P::nearbyWifiDevices}, State::permanentlyDenied},
        {"SDK not a number", OrvexTargetPlatform::Android, MethodCallResult::success(QStringLiteral("tiramisu")),
         {{P::nearbyWifiDevices, S::limited}, {P::locationWhenInUse, S::permanentlyDenied}},
         {P::nearbyWifiDevices, P::locationWhenInUse}, State::permanentlyDenied},
        {"iOS", OrvexTargetPlatform::IOS, std::nullopt, {{P::locationWhenInUse, S::provisional}}, {P::locationWhenInUse},
         State::denied},
        {"another platform", OrvexTargetPlatform::Linux, std::nullopt, {}, {}, State::denied},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own phone, since the recorded requests would otherwise run on from the
        // row before.
        ScriptedMobileNetwork phone(c.platform);
        if (c.sdk)
            phone.peer.answer(Peer::kSdk, *c.sdk);
        phone.permissions->answers = c.answers;
        EXPECT_EQ(awaitTask(phone.access->ensurePermissions()), c.state);
        EXPECT_EQ(phone.permissions->requests, c.asked);
    }
}

TEST(MobileNetworkAccess, WithoutThePermissionNothingIsScannedOrJoined)
{
    {
        // This platform has no permission to ask for, so the state is denied straight away and
        // both calls stop there, before the native side is reached.
        ScriptedMobileNetwork phone(OrvexTargetPlatform::Linux);
        EXPECT_EQ(failureOf(phone.access->scanWifiNetworks()),
                  std::make_pair(QStringLiteral("需要 Wi-Fi 权限后才能扫描网络。"),
                                 std::optional(MobileNetworkPermissionState::denied)));
        EXPECT_EQ(failureOf(phone.access->connect(WifiConnectionRequest{QStringLiteral("ZQ-1"), false, std::nullopt})),
                  std::make_pair(QStringLiteral("需要 Wi-Fi 权限后才能连接网络。"),
                                 std::optional(MobileNetworkPermissionState::denied)));
        EXPECT_TRUE(phone.permissions->requests.isEmpty()) << "no prompt on another platform";
        EXPECT_TRUE(phone.peer.calls.isEmpty());
    }
    ScriptedMobileNetwork phone(OrvexTargetPlatform::IOS);
    phone.permissions->answers[MobilePermission::locationWhenInUse] = MobilePermissionStatus::permanentlyDenied;
    // A permanent denial changes the scan's sentence to one that points to the system settings,
    // because another prompt would not help. The join keeps its sentence in both states, and only
    // the state in the pair tells them apart.
    EXPECT_EQ(failureOf(phone.access->scanWifiNetworks()),
              std::make_pair(QStringLiteral("请在系统设置中允许 OrvexDeck 使用 Wi-Fi 和附近设备。"),
                             std::optional(MobileNetworkPermissionState::permanentlyDenied)));
    EXPECT_EQ(failureOf(phone.access->connect(WifiConnectionRequest{QStringLiteral("ZQ-1"), false, std::nullopt})),
              std::make_pair(QStringLiteral("需要 Wi-Fi 权限后才能连接网络。"),
                             std::optional(MobileNetworkPermissionState::permanentlyDenied)));
    EXPECT_TRUE(phone.peer.calls.isEmpty());
}

TEST(MobileNetworkAccess, AndroidScansFourTimesAndKeepsTheLastPassThatFoundAnything)
{
    ScriptedMobileNetwork phone(OrvexTargetPlatform::Android);
    phone.peer.answerValue(Peer::kSdk, 34);
    // The signal drops by 10 before each record is made, so five names get 80, 70, 60, 50 and 40.
    // Falling signals make the sorted order equal to the written one.
    const auto list = [](std::initializer_list<const char *> ssids) {
        QVariantList records;
        int signal = 90;
        for (const char *ssid : ssids)
            records.append(Peer::record(QString::fromUtf8(ssid), signal -= 10));
        return records;
    };
    // The answers are used up in order, one for each pass: three networks, none, five, then a
    // value that is no list. The third pass is the last with a result, so its five names are
    // returned. The first pass's names are gone, which shows that passes replace each other and
    // are not merged.
    phone.peer.answerValue(Peer::kScan, list({"a1", "a2", "a3"}));
    phone.peer.answerValue(Peer::kScan, QVariantList{});
    phone.peer.answerValue(Peer::kScan, list({"c1", "c2", "c3", "c4", "c5"}));
    phone.peer.answerValue(Peer::kScan, QVariant()); // not a list: no networks
    phone.peer.answerValue(Peer::kCurrent, QVariant());
    const QList<WifiNetwork> networks = awaitTask(phone.access->scanWifiNetworks());
    EXPECT_EQ(names(networks), (QStringList{"c1", "c2", "c3", "c4", "c5"}));
    EXPECT_EQ(phone.peer.count(Peer::kScan), 4);
    // Four passes have three gaps between them, so no wait follows the last one.
    EXPECT_EQ(phone.waits, (QList<int>{900, 900, 900}));

    ScriptedMobileNetwork ios(OrvexTargetPlatform::IOS);
    // The joined network is left unscripted here, which counts as not joined and does not fail the
    // scan. One pass is enough on this platform, so there is nothing to wait for.
    ios.peer.answerValue(Peer::kScan, list({"x"}));
    EXPECT_EQ(names(awaitTask(ios.access->scanWifiNetworks())), QStringList{"x"});
    EXPECT_EQ(ios.peer.count(Peer::kScan), 1);
    EXPECT_TRUE(ios.waits.isEmpty());
}

TEST(MobileNetworkAccess, RecordsBecomeOneSortedNetworkPerName)
{
    // The scan is the list of native records, and current is the separate report of the joined
    // network, either one record or a list holding it. A record given just a name and a signal
    // ends with true and false as its last two values.
    struct Case {
        const char *name;
        QVariantList scan;
        QVariant current;
        QList<WifiNetwork> expected;
    };
    // The joined network sorts first, then names starting with ZQ-, then the stronger signal: Home
    // at 10 and ZQ-a at 20 both stand before Office at 95. Names are trimmed before they are
    // merged. Within one name a connected report wins, so Office keeps 40 over 90. Otherwise the
    // stronger signal wins, so Cafe keeps 60 over 20, and on equal signals the first record stays.
    const std::vector<Case> cases{
        {"the joined network the scan missed goes first",
         {Peer::record("ZQ-robot", 70), Peer::record("Office", 90)},
         Peer::record("Home", 30, true, true),
         {{"Home", 30, true, true}, {"ZQ-robot", 70, true, false}, {"Office", 90, true, false}}},
        {"a connected report wins over a stronger unconnected one",
         {Peer::record("Office", 90)},
         QVariantList{Peer::record("Office", 40, true, true)},
         {{"Office", 40, true, true}}},
        {"names differing by spaces are one network",
         {Peer::record("  Cafe ", 20, false), Peer::record("Cafe", 60, false)},
         QVariant(),
         {{"Cafe", 60, false, false}}},
        {"a hotspot comes before a stronger network unless that one is joined",
         {Peer::record("Office", 95), Peer::record("ZQ-a", 20), Peer::record("Home", 10, true, true)},
         QVariant(),
         {{"Home", 10, true, true}, {"ZQ-a", 20, true, false}, {"Office", 95, true, false}}},
        {"ties keep the order first seen; an equal later signal does not replace",
         {Peer::record("b", 50), Peer::record("a", 50), Peer::record("b", 50, false)},
         QVariant(),
         {{"b", 50, true, false}, {"a", 50, true, false}}},
        {"reading rules",
         {QStringLiteral("not a map"), Peer::record("   ", 50), Peer::record("r", 44.6, QStringLiteral("yes"), QStringLiteral("true")),
          QVariantMap{{QStringLiteral("ssid"), 42}}, Peer::record("lo", -10)},
         QVariant(),
         {{"r", 45, true, false}, {"42", std::nullopt, true, false}, {"lo", -10, true, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // This platform scans once, so the row's scan list is the whole input and no second pass
        // can replace it.
        ScriptedMobileNetwork phone(OrvexTargetPlatform::IOS);
        // In the reading rules row, the entry that is no map and the blank name are skipped. 44.6
        // rounds to 45, and the number 42 becomes the name "42". Text in place of a boolean is
        // ignored, so "yes" and "true" leave the defaults true and false. The missing signal stays
        // empty and sorts between 45 and -10.
        phone.peer.answerValue(Peer::kScan, c.scan);
        phone.peer.answerValue(Peer::kCurrent, c.current);
        EXPECT_EQ(awaitTask(phone.access->scanWifiNetworks()), c.expected);
    }
}

TEST(MobileNetworkAccess, FailuresCarryTheNativeMessageOrAFixedSentence)
{
    // Permissions are left unscripted and so granted, which means that each failure here comes
    // from the native answers. The script runs before the scan because the answers must be in
    // place by then.
    const auto scanFailure = [](std::function<void(Peer &)> script) {
        ScriptedMobileNetwork phone(OrvexTargetPlatform::IOS);
        script(phone.peer);
        return failureOf(phone.access->scanWifiNetworks()).first;
    };
    // No answer at all and an explicit missing handler must read the same to the user: the system
    // does not support scanning.
    EXPECT_EQ(scanFailure([](Peer &) {}), QStringLiteral("当前系统暂不支持 Wi-Fi 扫描。"));
    EXPECT_EQ(scanFailure([](Peer &peer) { peer.answer(Peer::kScan, MethodCallResult::missingHandler()); }),
              QStringLiteral("当前系统暂不支持 Wi-Fi 扫描。"));
    // An error without a message gets the fixed sentence, while one with a message is shown in the
    // native side's own words.
    EXPECT_EQ(scanFailure([](Peer &peer) { peer.answerError(Peer::kScan); }), QStringLiteral("无法读取当前 Wi-Fi，请检查系统网络设置。"));
    EXPECT_EQ(scanFailure([](Peer &peer) { peer.answerError(Peer::kScan, QStringLiteral("Wi-Fi 已关闭")); }),
              QStringLiteral("Wi-Fi 已关闭"));
    EXPECT_EQ(scanFailure([](Peer &peer) {
                  peer.answerValue(Peer::kScan, QVariantList{});
                  peer.answerError(Peer::kCurrent, QStringLiteral("读取失败"));
              }),
              QStringLiteral("读取失败"))
        << "nothing found and the joined network unreadable";
    // A signal that is present but unreadable fails the whole scan, unlike a record that is no
    // map, which is merely skipped.
    EXPECT_EQ(scanFailure([](Peer &peer) {
                  peer.answerValue(Peer::kScan, QVariantList{Peer::record("x", QStringLiteral("strong"))});
              }),
              QStringLiteral("MobileNetworkRecordException(Wi-Fi 信号强度的格式无法识别。)"));
    {
        // The one scripted error serves both reads below. The scan hides it because it has a
        // network to show, but asking for the joined network directly must report it.
        ScriptedMobileNetwork phone(OrvexTargetPlatform::IOS);
        phone.peer.answerValue(Peer::kScan, QVariantList{Peer::record("ZQ-1", 50)});
        phone.peer.answerError(Peer::kCurrent);
        EXPECT_EQ(names(awaitTask(phone.access->scanWifiNetworks())), QStringList{"ZQ-1"})
            << "a pass found networks: the unreadable joined network is left out";
        EXPECT_EQ(failureOf(phone.access->currentWifiNetwork()).first, QStringLiteral("无法读取当前 Wi-Fi，请检查系统网络设置。"));
    }
    {
        ScriptedMobileNetwork phone(OrvexTargetPlatform::IOS);
        EXPECT_EQ(awaitTask(phone.access->currentWifiNetwork()), std::nullopt) << "no native side: not joined";
        EXPECT_EQ(failureOf(phone.access->openWifiSettings()).first, QStringLiteral("无法打开系统 Wi-Fi 设置。"));
        // The settings call now has a native side that refuses. Its message arrives inside the
        // platform exception, not as the bare sentence used when there is no native side.
        phone.peer.answerError(QStringLiteral("openWifiSettings"), QStringLiteral("denied by policy"));
        EXPECT_EQ(failureOf(phone.access->openWifiSettings()).first,
                  QStringLiteral("MobileNetworkPlatformException(denied by policy)"));
    }
    // The request is secured and has a password, so it passes the checks made before a join and
    // the failure comes from the native answer.
    const auto connectFailure = [](std::function<void(Peer &)> script) {
        ScriptedMobileNetwork phone(OrvexTargetPlatform::IOS);
        script(phone.peer);
        return failureOf(phone.access->connect(WifiConnectionRequest{QStringLiteral("ZQ-1"), true, QStringLiteral("pw")})).first;
    };
    EXPECT_EQ(connectFailure([](Peer &) {}), QStringLiteral("当前系统暂不支持自动连接 Wi-Fi。"));
    EXPECT_EQ(connectFailure([](Peer &peer) { peer.answerError(Peer::kConnect); }), QStringLiteral("Wi-Fi 连接失败，请确认密码后重试。"));
    EXPECT_EQ(connectFailure([](Peer &peer) { peer.answerError(Peer::kConnect, QStringLiteral("密码错误")); }),
              QStringLiteral("密码错误"));
}

TEST(MobileNetworkAccess, AJoinIsValidatedBeforeAnythingAndSentUnchanged)
{
    ScriptedMobileNetwork phone(OrvexTargetPlatform::IOS);
    // A null answer means that the join succeeded. It is scripted before the bad requests, so one
    // that slipped past the checks would return normally and hit the explicit failure below.
    phone.peer.answerValue(Peer::kConnect, QVariant());
    for (const auto &[request, message] :
         std::vector<std::pair<WifiConnectionRequest, QString>>{
             {{QStringLiteral("  "), false, std::nullopt}, QStringLiteral("WifiConnectionException(请选择要连接的 Wi-Fi。)")},
             {{QStringLiteral("ZQ-1"), true, std::nullopt}, QStringLiteral("WifiConnectionException(请输入 Wi-Fi 密码后再连接。)")}}) {
        try {
            awaitTask(phone.access->connect(request));
            ADD_FAILURE() << "joined";
        } catch (const WifiConnectionException &error) {
            EXPECT_EQ(error.toString(), message);
        }
    }
    // Both bad requests stop before the permission prompt as well, so the user is not asked for
    // access on behalf of a join that cannot happen.
    EXPECT_TRUE(phone.permissions->requests.isEmpty());
    EXPECT_TRUE(phone.peer.calls.isEmpty());

    // The spaces around and inside the password belong to it and must reach the native side as
    // typed.
    awaitTask(phone.access->connect(WifiConnectionRequest{QStringLiteral("ZQ-1"), true, QStringLiteral(" pass word ")}));
    awaitTask(phone.access->connect(WifiConnectionRequest{QStringLiteral("Cafe"), false, std::nullopt}));
    // The indexing below needs both entries, so a wrong count ends the test here.
    ASSERT_EQ(phone.peer.callArguments.size(), 2);
    EXPECT_EQ(phone.peer.callArguments[0].toMap(),
              (QVariantMap{{QStringLiteral("ssid"), QStringLiteral("ZQ-1")}, {QStringLiteral("secure"), true},
                           {QStringLiteral("password"), QStringLiteral(" pass word ")}}));
    const QVariantMap open = phone.peer.callArguments[1].toMap();
    EXPECT_EQ(open.value(QStringLiteral("ssid")), QStringLiteral("Cafe"));
    EXPECT_EQ(open.value(QStringLiteral("secure")), false);
    // An open network still sends the password key, with a null value. Reading an absent key also
    // gives a null value, so the presence check is what tells the two apart.
    EXPECT_TRUE(open.contains(QStringLiteral("password")) && open.value(QStringLiteral("password")).isNull());
    EXPECT_EQ(phone.permissions->requests.size(), 2) << "each join asks for its own permission";
}

} // namespace
